// The in-game rating dialog, drawn on the stage as the topmost child, and the launch and day
// counts that decide when it shows on its own.
#include "engine/platform/panel_kit.h"
#include "engine/platform/platform_impl.h"

#include "engine/core/safe_io.h"
#include "engine/core/stage.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace eng {
namespace {

using namespace panel;

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the prompt remembers between launches. In the prefs file, one "key=value" a line:
// app, uses, first (Unix seconds of the first launch), never, rated, remind (0 or 1).
struct Counts {
    std::string app;
    int uses = 0;
    int64_t first = 0;
    bool never = false, rated = false, remind = false;
};

template <class T> bool parseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseFlag(const std::string& s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

// The counts file is a few dozen bytes; anything longer is not what we wrote.
constexpr size_t kMaxCountsBytes = 4096;

// nullopt when the file is missing, unreadable or not what we wrote. Only a small regular file
// is read: a FIFO, a device or a folder there is no counts, and is never waited on.
std::optional<Counts> readCounts(const std::string& path) {
    std::optional<std::string> text = readRegularFile(path, kMaxCountsBytes);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    Counts c;
    bool haveUses = false, haveFirst = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        bool good = true;
        if (key == "app")
            c.app = value;
        else if (key == "uses")
            good = haveUses = parseNumber(value, c.uses) && c.uses >= 0;
        else if (key == "first")
            good = haveFirst = parseNumber(value, c.first);
        else if (key == "never")
            good = parseFlag(value, c.never);
        else if (key == "rated")
            good = parseFlag(value, c.rated);
        else if (key == "remind")
            good = parseFlag(value, c.remind);
        if (!good) return std::nullopt; // unknown keys are tolerated, bad values are not
    }
    if (!haveUses || !haveFirst) return std::nullopt;
    return c;
}

// Written as a new file renamed over the old one, so a crash never leaves half a file and a
// link placed in the folder is never written through. False, with the reason, on failure.
bool writeCounts(const std::string& path, const Counts& c, std::string* error) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::ostringstream out;
    out << "app=" << c.app << "\nuses=" << c.uses << "\nfirst=" << c.first
        << "\nnever=" << int(c.never) << "\nrated=" << int(c.rated) << "\nremind=" << int(c.remind)
        << "\n";
    return writeFileReplacing(path, out.str(), 0600, error);
}

class DialogRatingPrompt final : public RatingPrompt {
  public:
    DialogRatingPrompt(Stage& stage, Platform& platform, std::string prefsPath,
                       std::string ratingUrl)
        : watch_(stage), platform_(platform), prefsPath_(std::move(prefsPath)),
          ratingUrl_(std::move(ratingUrl)) {}

    ~DialogRatingPrompt() override {
        if (!watch_.alive()) return;
        watch_.stage().off("resize", "ratingRelayout");
        if (panel_) panel_->removeFromParent();
    }

    bool supported() const override { return true; }

    void create(const std::string& appId, const RatingTexts& texts, int usesUntilPrompt,
                int daysUntilPrompt, int usesUntilRemind) override {
        texts_ = texts;
        usesUntilPrompt_ = std::max(0, usesUntilPrompt);
        daysUntilPrompt_ = std::max(0, daysUntilPrompt);
        usesUntilRemind_ = std::max(0, usesUntilRemind);
        if (created_ && appId == counts_.app) return; // same app: keep the counts
        created_ = true;
        std::optional<Counts> saved;
        if (!prefsPath_.empty()) saved = readCounts(prefsPath_);
        if (saved && saved->app == appId) {
            counts_ = *saved;
        } else {
            counts_ = Counts{};
            counts_.app = appId;
            counts_.first = nowSeconds();
            save();
        }
    }

    void launchOccasion() override {
        if (!created_) return;
        ++counts_.uses;
        save();
        if (due()) show();
    }

    void openRatingPage() override {
        if (!created_ || ratingUrl_.empty()) return;
        platform_.openUrl(ratingUrl_);
    }

    void setAutoPrompt(bool on) override { autoPrompt_ = on; }

    bool shown() const override { return panel_ && panel_->parent() == &watch_.stage(); }

    bool cancel() override {
        if (!shown()) return false;
        choose(&DialogRatingPrompt::recordLater, onLater);
        return true;
    }

  private:
    // Shown on its own once launched often enough and installed long enough. After "later"
    // the uses count again from zero and the prompt comes back after usesUntilRemind more
    // launches, or, when that is 0, after usesUntilPrompt launches as the first time.
    bool due() const {
        if (!autoPrompt_ || counts_.never || counts_.rated || shown()) return false;
        int needed = counts_.remind && usesUntilRemind_ > 0 ? usesUntilRemind_ : usesUntilPrompt_;
        int64_t days = (nowSeconds() - counts_.first) / 86400;
        return counts_.uses >= needed && days >= daysUntilPrompt_;
    }

    // The counts stay in memory when the file cannot be written; that is said once a run.
    void save() {
        std::string error;
        if (prefsPath_.empty() || writeCounts(prefsPath_, counts_, &error) || saveFailed_) return;
        saveFailed_ = true;
        std::fprintf(stderr, "rating: cannot save the counts in %s (%s)\n",
                     printable(prefsPath_, 400).c_str(), printable(error, 400).c_str());
    }

    void show() {
        layout();
        watch_.stage().on("resize", "ratingRelayout", [this](Event&) {
            if (shown()) layout();
        });
        if (onDisplayed) onDisplayed();
    }

    void hide() {
        watch_.stage().off("resize", "ratingRelayout");
        if (panel_) panel_->removeFromParent();
    }

    void choose(void (DialogRatingPrompt::*record)(), const std::function<void()>& outcome) {
        hide();
        (this->*record)();
        save();
        if (outcome) outcome();
    }
    void recordRate() {
        counts_.rated = true;
        openRatingPage();
    }
    void recordLater() {
        counts_.uses = 0;
        counts_.remind = true;
    }
    void recordNever() { counts_.never = true; }

    void layout() { putOnStage(watch_.stage(), panel_, build()); }

    std::shared_ptr<Container> build() {
        Stage& stage = watch_.stage();
        const double sw = stage.stageWidth(), sh = stage.stageHeight();
        auto panel = std::make_shared<Container>();
        panel->name = "rating";
        // The cover takes every touch that misses the buttons.
        panel->addChild(shapeOf({filledRect({0, 0, sw, sh}, Paint::solid(0, kCoverAlpha))}));

        const double w = 440, pad = 26, bw = 300, bh = 44, gap = 10;
        TextStyle title = styleOf(26, kInk, true, w);
        TextStyle message = styleOf(17, kInk, false, w);
        auto titleLines = wrap(texts_.title, title, w - 2 * pad, 2);
        auto messageLines = wrap(texts_.message, message, w - 2 * pad, 5);
        double h = pad + lineHeight(title) * double(titleLines.size()) + 10 +
                   lineHeight(message) * double(messageLines.size()) + 20 + 3 * bh + 2 * gap + pad;

        auto card = std::make_shared<Container>();
        card->name = "card";
        double s = std::min(sw / kDesignW, sh / kDesignH);
        // A long message on a short stage still fits.
        s = std::min(s, 0.94 * sh / h);
        card->setScaleX(s);
        card->setScaleY(s);
        card->setPos(sw / 2, sh / 2);
        card->addChild(cardShape({-w / 2, -h / 2, w, h}, 22));

        double y = -h / 2 + pad;
        if (!titleLines.empty()) {
            card->addChild(label(joinLines(titleLines), title, -w / 2, y));
            y += lineHeight(title) * double(titleLines.size());
        }
        y += 10;
        if (!messageLines.empty()) {
            card->addChild(label(joinLines(messageLines), message, -w / 2, y));
            y += lineHeight(message) * double(messageLines.size());
        }
        y += 20;

        struct ButtonDef {
            const char* name;
            const char* id;
            const std::string* text;
            const char* fallback;
            Paint fill, edge;
            uint32_t ink;
            void (DialogRatingPrompt::*record)();
            const std::function<void()>* outcome;
        };
        const ButtonDef buttons[] = {
            {"rateNow",
             "ratingRate",
             &texts_.rate,
             "Rate Now",
             Paint::solid(kAccent),
             {},
             0xffffff,
             &DialogRatingPrompt::recordRate,
             &onRate},
            {"later",
             "ratingLater",
             &texts_.later,
             "Ask Me Later",
             Paint::solid(kButtonSoft),
             {},
             kInk,
             &DialogRatingPrompt::recordLater,
             &onLater},
            {"never", "ratingNever", &texts_.never, "Don't ask again", Paint::solid(kCard),
             Paint::solid(kCardEdge), kInkSoft, &DialogRatingPrompt::recordNever, &onNever},
        };
        for (const ButtonDef& b : buttons) {
            auto button = std::make_shared<Container>();
            button->name = b.name;
            button->mouseChildren = false;
            button->setPos(-bw / 2, y);
            button->addChild(shapeOf({roundRectPath({0, 0, bw, bh}, bh / 2, b.fill, b.edge, 2)}));
            TextStyle text = styleOf(18, b.ink, true, bw);
            const std::string& caption = b.text->empty() ? std::string(b.fallback) : *b.text;
            button->addChild(label(joinLines(wrap(caption, text, bw - 24, 1)), text, 0,
                                   (bh - lineHeight(text)) / 2));
            auto record = b.record;
            auto outcome = b.outcome;
            button->on("tap", b.id, [this, record, outcome](Event&) { choose(record, *outcome); });
            card->addChild(button);
            y += bh + gap;
        }
        panel->addChild(card);
        return panel;
    }

    StageWatch watch_;
    Platform& platform_;
    std::string prefsPath_, ratingUrl_;
    bool created_ = false, autoPrompt_ = true, saveFailed_ = false;
    RatingTexts texts_;
    int usesUntilPrompt_ = 0, daysUntilPrompt_ = 0, usesUntilRemind_ = 0;
    Counts counts_;
    std::shared_ptr<Container> panel_;
};

} // namespace

std::unique_ptr<RatingPrompt> makeRatingPrompt(Stage& stage, Platform& platform,
                                               std::string prefsPath, std::string ratingUrl) {
    return std::make_unique<DialogRatingPrompt>(stage, platform, std::move(prefsPath),
                                                std::move(ratingUrl));
}

} // namespace eng
