// The poster panel that stands in for the video player: it loads the service's permission file
// and the player, shows "Loading..." until the player is ready, then a play button that opens
// the cued video in the system browser.
#include "engine/platform/video.h"

#include "engine/core/svgpath.h"
#include "engine/platform/panel_kit.h"
#include "engine/run/runtime.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace eng {
namespace {

constexpr uint32_t kCard = 0xfff8ee;
constexpr uint32_t kAccent = 0xe08a3c;
constexpr uint32_t kDark = 0x2b1d14;

// The size the poster is drawn for; other sizes scale its insides by the smaller ratio.
constexpr double kBaseW = 650, kBaseH = 450;

// Whole seconds of the start time go into the page's address.
constexpr double kMaxStartSeconds = 1e9;

// Bytes read at most of the permission file and of the player.
constexpr size_t kMaxPolicy = 64u << 10;
constexpr size_t kMaxPlayer = 1u << 20;

HttpOptions limitedTo(size_t bytes) {
    HttpOptions o;
    o.maxBody = bytes;
    return o;
}

// The permission file is a cross-domain policy: an XML document of that root element. It is
// read as plain elements, without document types or entities.
bool isPolicy(const std::string& body) {
    pugi::xml_document doc;
    unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(body.data(), body.size(), options)) return false;
    return std::string_view(doc.document_element().name()) == "cross-domain-policy";
}

std::shared_ptr<Text> caption(const std::string& name, const std::string& text) {
    auto t = std::make_shared<Text>();
    t->name = name;
    t->setText(text);
    return t;
}

double sanitisedStart(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return std::min(seconds, kMaxStartSeconds);
}

} // namespace

std::string percentEncodeId(const std::string& id) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(id.size());
    for (char ch : id) {
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

VideoPlayer::VideoPlayer(Http& http, Platform& platform, std::string watchUrlPrefix)
    : http_(http), platform_(platform), prefix_(std::move(watchUrlPrefix)),
      alive_(std::make_shared<bool>(true)) {
    build();
    layout();
    showPhase();
}

VideoPlayer::~VideoPlayer() {
    cancelPending();
    // The view may stay in the game's tree after the player is gone: its button goes dead.
    play_->off("tap", "videoPlay");
}

void VideoPlayer::load(const std::string& policyUrl, const std::string& playerUrl,
                       std::function<void(bool)> loaded) {
    cancelPending();
    ready_ = false;
    loaded_ = std::move(loaded);
    playerUrl_ = playerUrl;
    phase_ = Phase::Policy;
    showPhase();
    request_ = http_.get(policyUrl, limitedTo(kMaxPolicy),
                         [this](const HttpResult& r) { fetched(Phase::Policy, r); });
}

std::shared_ptr<Container> VideoPlayer::view() {
    return view_;
}

void VideoPlayer::setSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    layout();
}

void VideoPlayer::destroy() {
    setState(Ended);
}

void VideoPlayer::cueVideoById(const std::string& id, double startSeconds) {
    if (id.empty()) return;
    cuedId_ = id;
    cuedStart_ = sanitisedStart(startSeconds);
    setState(Cued);
}

std::string VideoPlayer::watchUrl() const {
    if (cuedId_.empty()) return "";
    auto seconds = static_cast<long long>(std::floor(cuedStart_));
    return prefix_ + percentEncodeId(cuedId_) + "&t=" + std::to_string(seconds) + "s";
}

// ---- loading -------------------------------------------------------------------------------

void VideoPlayer::fetched(Phase phase, const HttpResult& result) {
    request_ = 0;
    if (!result.ok || (phase == Phase::Policy && !isPolicy(result.body))) {
        fail();
        return;
    }
    if (phase == Phase::Policy) {
        phase_ = Phase::Player;
        request_ = http_.get(playerUrl_, limitedTo(kMaxPlayer),
                             [this](const HttpResult& r) { fetched(Phase::Player, r); });
        return;
    }
    phase_ = Phase::Initialised;
    std::weak_ptr<bool> alive = alive_;
    bool turnLater = hasRuntime();
    if (turnLater) {
        clock_ = &rt().clock();
        readyTurn_ = clock_->delay(view_.get(), 0, [this] {
            readyTurn_ = 0;
            becomeReady();
        });
    }
    // `loaded` may destroy the player or load again: nothing of it is touched afterwards but
    // through the liveness token.
    auto done = std::exchange(loaded_, nullptr);
    if (done) done(true);
    if (!turnLater && !alive.expired() && phase_ == Phase::Initialised) becomeReady();
}

void VideoPlayer::fail() {
    phase_ = Phase::Failed;
    showPhase();
    auto done = std::exchange(loaded_, nullptr);
    if (done) done(false);
}

void VideoPlayer::becomeReady() {
    ready_ = true;
    showPhase();
    auto ready = onReady;
    if (ready) ready();
}

void VideoPlayer::cancelPending() {
    if (request_) http_.cancel(request_);
    request_ = 0;
    if (readyTurn_ && hasRuntime() && clock_ == &rt().clock()) clock_->cancel(readyTurn_);
    readyTurn_ = 0;
    clock_ = nullptr;
}

// ---- playing -------------------------------------------------------------------------------

void VideoPlayer::play() {
    if (!ready_) return;
    std::string url = watchUrl();
    if (url.empty()) return;
    platform_.openUrl(url);
    setState(Playing);
}

void VideoPlayer::setState(int state) {
    if (state == state_) return;
    state_ = state;
    auto changed = onStateChange;
    if (changed) changed(state);
}

// ---- the panel -----------------------------------------------------------------------------

void VideoPlayer::build() {
    view_ = std::make_shared<Container>();
    view_->name = "videoPlayer";
    poster_ = std::make_shared<Shape>();
    poster_->name = "poster";
    vignette_ = std::make_shared<Shape>();
    vignette_->name = "vignette";

    play_ = std::make_shared<Container>();
    play_->name = "play";
    play_->mouseChildren = false;
    button_ = std::make_shared<Shape>();
    play_->addChild(button_);
    play_->on("tap", "videoPlay", [this](Event&) { play(); });

    title_ = caption("title", "Walkthrough");
    hint_ = caption("hint", "Opens in your browser");
    hint_->setAlpha(0.7);
    status_ = caption("status", "Loading...");
    status_->setAlpha(0.8);
    for (const ObjPtr& o : {ObjPtr(poster_), ObjPtr(vignette_), ObjPtr(play_), ObjPtr(title_),
                            ObjPtr(hint_), ObjPtr(status_)})
        view_->addChild(o);
}

void VideoPlayer::layout() {
    const double w = width_, h = height_;
    const double s = std::min(w / kBaseW, h / kBaseH);
    const double corner = 18 * s;
    const double r = 62 * s, cy = h * 0.42;

    poster_->paths = {panel::filled(rectPath(0, 0, w, h, corner), Paint::solid(kDark))};

    // Darker towards the corners, a little warmth in the middle behind the button.
    Paint soft;
    soft.kind = Paint::Radial;
    soft.p0 = {w / 2, cy};
    soft.p1 = {std::hypot(w / 2, std::max(cy, h - cy)), 0};
    soft.stops = {{0, kAccent, 0.14}, {0.45, kDark, 0}, {1, 0x000000, 0.55}};
    vignette_->paths = {panel::filled(rectPath(0, 0, w, h, corner), soft)};

    // The button: a soft halo, the disc, and the triangle set a little right of centre so
    // that it looks centred.
    play_->setPos(w / 2, cy);
    button_->paths = {
        panel::filled(ellipsePath(0, 0, r * 1.18, r * 1.18), Paint::solid(kCard, 0.14)),
        panel::filled(ellipsePath(0, 0, r, r), Paint::solid(kAccent)),
        panel::filled({{PathCmd::Move, {{-0.30 * r, -0.42 * r}}},
                {PathCmd::Line, {{0.48 * r, 0}}},
                {PathCmd::Line, {{-0.30 * r, 0.42 * r}}},
                {PathCmd::Close, {}}},
               Paint::solid(kCard)),
    };

    // Captions shrink more slowly than the art, so that a small poster stays readable.
    const double ts = std::sqrt(s);
    title_->style = panel::styleOf(30 * ts, kCard, true, w);
    hint_->style = panel::styleOf(17 * ts, kCard, false, w);
    status_->style = panel::styleOf(22 * ts, kCard, false, w);
    double y = cy + r * 1.18 + 14 * s;
    title_->setPos(0, y);
    y += title_->style.size * title_->style.lineHeight + 4 * s;
    hint_->setPos(0, y);
    status_->setPos(0, cy - status_->style.size * status_->style.lineHeight / 2);
    markDisplayChanged();
}

void VideoPlayer::showPhase() {
    play_->setVisible(ready_);
    status_->setVisible(!ready_);
    status_->setText(phase_ == Phase::Failed ? "Video unavailable" : "Loading...");
}

} // namespace eng
