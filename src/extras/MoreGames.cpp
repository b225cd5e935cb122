/*
 * Fills the list in a chain of callbacks: Main() asks for the feed, feedArrived() keeps its
 * entries and, after a delay, getRandomNum() picks up to ten and starts the icons. loadIcon() and
 * iconArrived() then call each other, one icon at a time, with FimgInd as the current slot. Every
 * step carries the value fill_ had when it was set up and does nothing once that has changed. A
 * tap goes through selectImage() to the store link and the click report.
 */
#include "MoreGames.h"

#include "app/settings.h"
#include "engine/core/safe_io.h"
#include "engine/platform/net.h"
#include "engine/run/runtime.h"
#include "play/PlayScreen.h"

#include <algorithm>
#include <random>

using eng::rt;

namespace {

const char* const kCategories[] = {"Escape_Game", "Dress_up_Game", "Kissing_Game",
                                   "Hidden_Objects"};
constexpr int kMaxIconSide = 1024;    // pixels a side of an icon at most
constexpr size_t kMaxIcon = 2u << 20; // bytes of an icon read at most
constexpr double kSlotW = 110, kSlotH = 100;
constexpr int kSlots = 10;

// The loader's spinner turns only while the loader is shown on a filling list: a clip that
// plays out of sight would keep the frames going for nothing.
void spin(eng::DisplayObject* loader, bool on) {
    if (!loader) return;
    // A clip of one frame has nothing to play, but its children are still visited.
    if (auto* clip = dynamic_cast<eng::Clip*>(loader); clip && clip->totalFrames() > 1)
        on ? clip->play() : clip->stop();
    if (auto* c = loader->asContainer())
        for (auto& child : c->children())
            spin(child.get(), on);
}

std::mt19937& picker() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

} // namespace

MoreGames::MoreGames() {
    addFrameScript(1, [this] {
        stop();
        entries.assign(1, {});
        picked.assign(1, {});
        holders.assign(1, nullptr);
        labels.assign(1, nullptr);
    });
}

MoreGames::~MoreGames() {
    // Pending callbacks hold a bare `this`, so the request is cancelled with the list; without a
    // runtime there is no HTTP client to ask.
    if (eng::hasRuntime()) cancelRequests();
}

void MoreGames::cancelRequests() {
    // Raising the count makes answers and delays of the earlier fill fail their check, even when
    // no request is under way (request_ is 0).
    ++fill_;
    if (request_) rt().http().cancel(request_);
    request_ = 0;
}

eng::Container* MoreGames::slot(int k) const {
    eng::DisplayObject* o = getChildByName("refMc" + std::to_string(k));
    return o ? o->asContainer() : nullptr;
}

void MoreGames::Main() {
    remove();
    PlayScreen* ps = PlayScreen::of(this);
    // Text that is no number gives 0 and is turned away with everything else outside 1 to 4; "1"
    // selects kCategories[0].
    int choice = ps ? std::atoi(ps->str.c_str()) : 0;
    if (choice < 1 || choice > 4) return;
    std::string category = kCategories[choice - 1];
    spin(getChildByName("loadingMc"), true);
    // Taken after remove(), which raises fill_; a copy made earlier would make this fill drop its
    // own answer.
    uint64_t fill = fill_;
    eng::HttpOptions feedLimit;
    feedLimit.maxBody = kMaxFeedBytes;
    request_ = rt().http().get(settings().promoServer + "/admin/new_xmlview.php", feedLimit,
                               [this, fill, category](const eng::HttpResult& r) {
                                   if (fill != fill_) return;
                                   request_ = 0;
                                   if (r.ok) feedArrived(r.body, category);
                               });
}

void MoreGames::feedArrived(const std::string& xml, const std::string& category) {
    std::vector<Entry> read = ::readFeed(xml, category);
    if (read.empty()) return;
    entries.assign(1, {});
    entries.insert(entries.end(), read.begin(), read.end());
    uint64_t fill = fill_;
    rt().clock().delay(this, 5, [this, fill] {
        if (fill == fill_) getRandomNum();
    });
}

void MoreGames::getRandomNum() {
    // Skips the placeholder at position 0, which has to be there for this range to be valid.
    std::vector<Entry> left(entries.begin() + 1, entries.end());
    picked.assign(1, {});
    for (int i = 0; i < kSlots && !left.empty(); ++i) {
        size_t k = std::uniform_int_distribution<size_t>(0, left.size() - 1)(picker());
        picked.push_back(left[k]);
        // Removing the pick keeps one entry from filling two slots. A feed of three entries gives
        // three picks, and the loop ends there.
        left.erase(left.begin() + long(k));
    }
    holders.assign(1, nullptr);
    for (size_t k = 1; k < picked.size(); ++k) {
        auto holder = std::make_shared<eng::Container>();
        holder->name = "holder" + std::to_string(k);
        if (eng::Container* s = slot(int(k))) s->addChild(holder);
        // Added even when the slot is missing, so that holders and picked share their indices.
        holders.push_back(holder);
    }
    FimgInd = 1;
    loadIcon();
}

void MoreGames::loadIcon() {
    // Ends the chain when fewer than ten games were picked.
    if (FimgInd >= int(picked.size())) return;
    uint64_t fill = fill_;
    const std::string& url = picked[size_t(FimgInd)].icon;
    if (!eng::isWebUrl(url)) return; // an icon that cannot be fetched: loading stops here
    eng::HttpOptions iconLimit;
    iconLimit.maxBody = kMaxIcon;
    request_ = rt().http().get(url, iconLimit, [this, fill](const eng::HttpResult& r) {
        if (fill != fill_) return;
        request_ = 0;
        if (r.ok) iconArrived(r.body);
    });
}

void MoreGames::iconArrived(const std::string& bytes) {
    std::shared_ptr<eng::Image> image = eng::decodeImage(bytes, kMaxIconSide);
    if (!image) return; // not an image, or too big: the later slots stay empty
    // The tap handler keeps this copy, since FimgInd moves on to the next slot below.
    int k = FimgInd;
    auto holder = holders[size_t(k)];
    auto picture = std::make_shared<eng::Bitmap>();
    picture->image = image;
    // The smaller ratio fits the whole icon and keeps its shape: 200x200 gives min(0.55, 0.5) =
    // 0.5, so it is drawn 100x100 at (5, 0). Smaller icons are enlarged the same way.
    double s = std::min(kSlotW / image->width, kSlotH / image->height);
    picture->setScaleX(s);
    picture->setScaleY(s);
    picture->setPos((kSlotW - image->width * s) / 2, (kSlotH - image->height * s) / 2);
    holder->addChild(picture);
    holder->mouseChildren = false;
    holder->on("tap", "selectImage", [this, k](eng::Event&) { selectImage(k); });
    if (auto* names = dynamic_cast<eng::Container*>(getChildByName("nameCont"))) {
        eng::ObjPtr label = rt().library().build("nameMc");
        // Titles sit in nameCont, not in the slot, so each is placed from its slot's position, and
        // remove() has to detach them separately from the holders.
        if (eng::Container* s = slot(k)) label->setPos(s->x() - 10, s->y() + 102);
        if (auto* c = label->asContainer())
            if (auto* text = dynamic_cast<eng::Text*>(c->getChildByName("imgTxt")))
                text->setText(picked[size_t(k)].name);
        names->addChild(label);
        labels.push_back(label);
    }
    ++FimgInd;
    // True just after the fifth icon is placed: the loader goes while the later slots are still
    // filling.
    if (FimgInd == 6)
        if (auto* loading = getChildByName("loadingMc")) {
            loading->setVisible(false);
            spin(loading, false);
        }
    if (FimgInd <= kSlots) loadIcon();
}

void MoreGames::selectImage(int k) {
    // remove() cuts picked down to its placeholder, so a slot number from an earlier fill may no
    // longer exist.
    if (k < 1 || k >= int(picked.size())) return;
    const std::string& link = picked[size_t(k)].link;
    // The link is the feed's own text, so only a web address is opened; the click is reported
    // either way.
    if (eng::isWebUrl(link)) rt().platform().openUrl(link);
    sendMyScore(k);
}

void MoreGames::sendMyScore(int k) {
    // Only the parsed number goes into the address, never the feed's text; an unreadable id sends
    // no report. The caller has already checked k.
    std::optional<uint64_t> id = readGameId(picked[size_t(k)].id);
    if (!id) return;
    // A report the server only counts: nothing waits for its answer.
    eng::HttpOptions statusOnly;
    statusOnly.statusOnly = true;
    // The handle is not kept in request_, so emptying the list does not cancel the report, and the
    // callback captures nothing that could be gone by then.
    rt().http().get(settings().promoServer + "/admin/?page=counter&id=" + std::to_string(*id),
                    statusOnly, [](const eng::HttpResult&) {});
}

void MoreGames::remove() {
    // Comes first, so no late answer can refill the lists emptied below.
    cancelRequests();
    FimgInd = 1;
    if (auto* loading = getChildByName("loadingMc")) {
        loading->setVisible(true);
        spin(loading, false);
    }
    // The display tree shares ownership of labels and holders: clearing the lists alone would
    // leave them on show.
    for (auto& label : labels)
        if (label) label->removeFromParent();
    for (auto& holder : holders)
        if (holder) holder->removeFromParent();
    entries.assign(1, {});
    picked.assign(1, {});
    holders.assign(1, nullptr);
    labels.assign(1, nullptr);
}
