// Desktop and headless device services, and the in-game rating dialog. Both panels are drawn
// on the stage from shapes and texts, as the topmost child, so that they take every touch.
#include "platform_impl.h"

#include "svgpath.h"

#include "display.h"
#include "stage.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace eng {
namespace {

// ---- drawing helpers ---------------------------------------------------------------------

// The panels are laid out in the 800 x 480 design space and scaled to the stage.
constexpr double kDesignW = 800, kDesignH = 480;

constexpr uint32_t kCard = 0xfff8ee;
constexpr uint32_t kCardEdge = 0xe8d5bb;
constexpr uint32_t kInk = 0x4a3322;
constexpr uint32_t kInkSoft = 0x8a6a50;
constexpr uint32_t kAccent = 0xe08a3c;
constexpr uint32_t kButtonSoft = 0xf2e3cd;
constexpr double kCoverAlpha = 0.55;

Path filledRect(Rect r, Paint fill) {
    Path p;
    p.cmds = rectPath(r.x, r.y, r.w, r.h);
    p.fill = std::move(fill);
    return p;
}

// A rectangle with round corners, optionally outlined.
Path roundRectPath(Rect r, double radius, Paint fill, Paint stroke = {}, double strokeWidth = 1) {
    Path p;
    p.cmds = rectPath(r.x, r.y, r.w, r.h, std::clamp(radius, 0.0, std::min(r.w, r.h) / 2));
    p.fill = std::move(fill);
    p.stroke = std::move(stroke);
    p.strokeWidth = strokeWidth;
    return p;
}

std::shared_ptr<Shape> shapeOf(std::vector<Path> paths) {
    auto s = std::make_shared<Shape>();
    s->paths = std::move(paths);
    return s;
}

// A card with a soft shadow under it, in its own space.
std::shared_ptr<Shape> cardShape(Rect r, double radius) {
    return shapeOf({
        roundRectPath({r.x - 2, r.y + 4, r.w + 4, r.h + 10}, radius + 4, Paint::solid(0, 0.10)),
        roundRectPath({r.x, r.y + 3, r.w, r.h + 3}, radius, Paint::solid(0, 0.14)),
        roundRectPath(r, radius, Paint::solid(kCard), Paint::solid(kCardEdge), 2),
    });
}

TextStyle styleOf(double size, uint32_t rgb, bool bold, double width) {
    TextStyle s;
    s.size = size;
    s.rgb = rgb;
    s.bold = bold;
    s.align = TextStyle::Center;
    s.width = width;
    return s;
}

// A centred text whose box spans `width`, its top at (x, y).
std::shared_ptr<Text> label(const std::string& text, const TextStyle& style, double x, double y) {
    auto t = std::make_shared<Text>();
    t->style = style;
    t->setText(text);
    t->setPos(x, y);
    return t;
}

double lineHeight(const TextStyle& s) {
    return s.size * s.lineHeight;
}

double measure(const std::string& text, const TextStyle& style) {
    Text probe;
    probe.style = style;
    probe.style.width = 0;
    probe.setText(text);
    return probe.contentBounds().w;
}

// Index of the start of the UTF-8 character before `i`.
size_t prevChar(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// Index just past the UTF-8 character at `i`.
size_t nextChar(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Breaks text into lines no wider than `maxWidth`: at spaces where it can, inside a word (a
// long URL) where it must. More than `maxLines` lines end in an ellipsis.
std::vector<std::string> wrap(const std::string& text, const TextStyle& style, double maxWidth,
                              size_t maxLines) {
    auto fits = [&](const std::string& s) { return measure(s, style) <= maxWidth; };
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = std::move(joined);
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            while (!fits(line)) { // cut the word where it overflows
                size_t cut = line.size();
                while (cut > 0 && !fits(line.substr(0, cut)))
                    cut = prevChar(line, cut);
                if (cut == 0) cut = nextChar(line, 0); // not even one fits: take one anyway
                lines.push_back(line.substr(0, cut));
                line.erase(0, cut);
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        while (!last.empty() && !fits(last + "\u2026"))
            last.erase(prevChar(last, last.size()));
        last += "\u2026";
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

// Places a fresh panel where the old one was on the stage (topmost when it is new).
void putOnStage(Stage& stage, std::shared_ptr<Container>& current,
                std::shared_ptr<Container> fresh) {
    int index = current ? stage.childIndex(current.get()) : -1;
    if (index >= 0) {
        current->removeFromParent();
        stage.addChildAt(fresh, static_cast<size_t>(index));
    } else {
        stage.addChild(fresh);
    }
    current = std::move(fresh);
}

// Whether the stage still exists, for clean-up in destructors: a stage owned by a shared
// pointer can tell; one that is not must outlive the services that draw on it.
class StageWatch {
  public:
    explicit StageWatch(Stage& stage) : stage_(stage) {
        weak_ = stage.weak_from_this();
        shared_ = !weak_.expired();
    }
    bool alive() const { return !shared_ || !weak_.expired(); }
    Stage& stage() const { return stage_; }

  private:
    Stage& stage_;
    std::weak_ptr<DisplayObject> weak_;
    bool shared_ = false;
};

// ---- the platform --------------------------------------------------------------------------

class PanelPlatform : public Platform {
  public:
    explicit PanelPlatform(Stage& stage) : watch_(stage) {}
    ~PanelPlatform() override {
        if (!watch_.alive()) return;
        watch_.stage().off("resize", "webViewRelayout");
        if (panel_) panel_->removeFromParent();
    }

    void openUrl(const std::string& url) override {
        if (url.empty()) return;
        opened_.push_back(url);
        handToBrowser(url);
    }

    void keepAwake(bool on) override { awake_ = on; }

    void requestExit(int code) override {
        exitCode_ = code;
        exitRequested_ = true;
    }
    bool exitRequested(int* code) const override {
        if (exitRequested_ && code) *code = exitCode_;
        return exitRequested_;
    }

    // The page goes to the browser; the panel stands in for it over the game until Back.
    void showWebView(Rect viewport, const std::string& url) override {
        if (viewport.w <= 0 || viewport.h <= 0)
            viewport = {0, 0, double(watch_.stage().stageWidth()),
                        double(watch_.stage().stageHeight())};
        // Shown again over the same page (a new layout): the browser has it already.
        bool fresh = !webViewShown() || url != url_;
        putOnStage(watch_.stage(), panel_, buildWebPanel(viewport, url));
        url_ = url;
        // The panel covers the whole stage, whatever size the stage takes while it is up.
        watch_.stage().on("resize", "webViewRelayout", [this](Event&) {
            if (!webViewShown()) return;
            Stage& s = watch_.stage();
            Rect full{0, 0, double(s.stageWidth()), double(s.stageHeight())};
            putOnStage(s, panel_, buildWebPanel(full, url_));
        });
        if (fresh) openUrl(url);
    }
    void closeWebView() override {
        watch_.stage().off("resize", "webViewRelayout");
        if (panel_) panel_->removeFromParent();
        panel_.reset();
        url_.clear();
    }
    bool webViewShown() const override { return panel_ && panel_->parent() == &watch_.stage(); }

    std::vector<std::string> takeOpened() override { return std::exchange(opened_, {}); }

  protected:
    virtual void handToBrowser(const std::string&) {}
    bool awake_ = false;

  private:
    static std::shared_ptr<Container> buildWebPanel(Rect vp, const std::string& url) {
        auto panel = std::make_shared<Container>();
        panel->name = "webView";
        panel->mouseChildren = false;
        panel->addChild(shapeOf({filledRect(vp, Paint::solid(0, kCoverAlpha))}));

        // The card, drawn around its centre in design units, as tall as its lines.
        const double w = 480, pad = 28, ph = 40;
        TextStyle title = styleOf(30, kInk, true, w);
        TextStyle line = styleOf(18, kInk, false, w);
        TextStyle small = styleOf(13, kInkSoft, false, w);
        auto urlLines = wrap(url, small, w - 64, 2);
        const double h = pad + lineHeight(title) + 8 + 4 + 18 + lineHeight(line) + 6 +
                         lineHeight(small) * double(urlLines.size()) + 22 + ph + pad;
        auto card = std::make_shared<Container>();
        card->name = "card";
        double s = std::min(vp.w / kDesignW, vp.h / kDesignH);
        card->setScaleX(s);
        card->setScaleY(s);
        card->setPos(vp.x + vp.w / 2, vp.y + vp.h / 2);
        card->addChild(cardShape({-w / 2, -h / 2, w, h}, 22));

        double y = -h / 2 + pad;
        card->addChild(label("More apps", title, -w / 2, y));
        y += lineHeight(title) + 8;
        card->addChild(shapeOf({roundRectPath({-28, y, 56, 4}, 2, Paint::solid(kAccent))}));
        y += 4 + 18;
        card->addChild(label("The page is open in your browser.", line, -w / 2, y));
        y += lineHeight(line) + 6;
        auto urlText = label(joinLines(urlLines), small, -w / 2, y);
        urlText->name = "url";
        card->addChild(urlText);

        // "Press Back to return" in a pill at the foot of the card.
        const double pw = 230, py = h / 2 - pad - ph;
        card->addChild(shapeOf({roundRectPath({-pw / 2, py, pw, ph}, ph / 2, Paint::solid(kInk))}));
        TextStyle hint = styleOf(16, kCard, true, pw);
        card->addChild(
            label("Press Back to return", hint, -pw / 2, py + (ph - lineHeight(hint)) / 2));
        panel->addChild(card);
        return panel;
    }

    StageWatch watch_;
    std::shared_ptr<Container> panel_;
    std::string url_; // the page the panel stands for
    std::vector<std::string> opened_;
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

class HeadlessPlatform final : public PanelPlatform {
  public:
    using PanelPlatform::PanelPlatform;
};

class DesktopPlatform final : public PanelPlatform {
  public:
    using PanelPlatform::PanelPlatform;
    ~DesktopPlatform() override {
        if (awake_) SDL_EnableScreenSaver();
    }
    void keepAwake(bool on) override {
        PanelPlatform::keepAwake(on);
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

  protected:
    // SDL hands the URL to the desktop's opener directly, with no shell in between.
    void handToBrowser(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0)
            SDL_Log("could not open %s: %s", url.c_str(), SDL_GetError());
    }
};

// ---- the rating prompt ---------------------------------------------------------------------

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

// nullopt when the file is missing, unreadable or not what we wrote.
std::optional<Counts> readCounts(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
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
    if (in.bad() || !haveUses || !haveFirst) return std::nullopt;
    return c;
}

// Written next to the file and renamed over it, so a crash never leaves half a file.
void writeCounts(const std::string& path, const Counts& c) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "app=" << c.app << "\nuses=" << c.uses << "\nfirst=" << c.first
            << "\nnever=" << int(c.never) << "\nrated=" << int(c.rated)
            << "\nremind=" << int(c.remind) << "\n";
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) fs::remove(tmp, ec);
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

    void save() {
        if (!prefsPath_.empty()) writeCounts(prefsPath_, counts_);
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
    bool created_ = false, autoPrompt_ = true;
    RatingTexts texts_;
    int usesUntilPrompt_ = 0, daysUntilPrompt_ = 0, usesUntilRemind_ = 0;
    Counts counts_;
    std::shared_ptr<Container> panel_;
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(Stage& stage) {
    return std::make_unique<HeadlessPlatform>(stage);
}

std::unique_ptr<Platform> makeDesktopPlatform(Stage& stage) {
    return std::make_unique<DesktopPlatform>(stage);
}

std::unique_ptr<RatingPrompt> makeRatingPrompt(Stage& stage, Platform& platform,
                                               std::string prefsPath, std::string ratingUrl) {
    return std::make_unique<DialogRatingPrompt>(stage, platform, std::move(prefsPath),
                                                std::move(ratingUrl));
}

} // namespace eng
