// The device services of the desktop and of headless runs: the shared panel services, and the
// card that stands on the stage for the web page the browser was handed.
#include "engine/platform/panel_platform.h"
#include "engine/platform/platform_impl.h"

#include "engine/core/safe_io.h"
#include "engine/core/stage.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace eng {

using namespace panel;

PanelPlatform::PanelPlatform(Stage& stage, SystemBack back) : watch_(stage), back_(back) {}

PanelPlatform::~PanelPlatform() {
    if (!watch_.alive()) return;
    watch_.stage().off("resize", "webViewRelayout");
    if (panel_) panel_->removeFromParent();
}

// The one door to the system browser: only http and https addresses pass; anything else
// (a file, a script, an empty setting) is dropped without a trace.
void PanelPlatform::openUrl(const std::string& url) {
    if (!isWebUrl(url)) return;
    opened_.push_back(url);
    handToBrowser(url);
}

void PanelPlatform::recordOpened(const std::string& url) {
    if (isWebUrl(url)) opened_.push_back(url);
}

void PanelPlatform::requestExit(int code) {
    exitCode_ = code;
    exitRequested_ = true;
}

void PanelPlatform::backLeftToSystem() {
    if (back_ == SystemBack::LeavesApp)
        requestExit(0);
    else
        watch_.stage().dispatchStage("dismiss");
}

bool PanelPlatform::exitRequested(int* code) const {
    if (exitRequested_ && code) *code = exitCode_;
    return exitRequested_;
}

void PanelPlatform::showWebView(Rect viewport, const std::string& url) {
    if (viewport.w <= 0 || viewport.h <= 0)
        viewport = {0, 0, double(watch_.stage().stageWidth()),
                    double(watch_.stage().stageHeight())};
    // Shown again over the same page (a new layout): the page is there already.
    bool fresh = !webViewShown() || url != url_;
    putOnStage(watch_.stage(), panel_, buildWebPanel(viewport, url));
    url_ = url;
    // The panel covers the whole stage, whatever size the stage takes while it is up.
    watch_.stage().on("resize", "webViewRelayout", [this](Event&) {
        if (!webViewShown()) return;
        Stage& s = watch_.stage();
        Rect full{0, 0, double(s.stageWidth()), double(s.stageHeight())};
        putOnStage(s, panel_, buildWebPanel(full, url_));
        presentPage(full, url_, false);
    });
    presentPage(viewport, url, fresh);
}

void PanelPlatform::closeWebView() {
    watch_.stage().off("resize", "webViewRelayout");
    if (panel_) panel_->removeFromParent();
    panel_.reset();
    url_.clear();
    withdrawPage();
}

bool PanelPlatform::webViewShown() const {
    return panel_ && panel_->parent() == &watch_.stage();
}

std::vector<std::string> PanelPlatform::takeOpened() {
    return std::exchange(opened_, {});
}

std::shared_ptr<Container> PanelPlatform::buildWebPanel(Rect viewport, const std::string& url) {
    return browserCard(viewport, url);
}

// The page goes to the browser; the card stands in for it over the game until Back. An
// address that is not a web page is neither opened nor shown: the card tells that the page
// cannot be opened, as a web view shows a page that fails.
void PanelPlatform::presentPage(Rect, const std::string& url, bool fresh) {
    if (fresh) openUrl(url);
}

std::shared_ptr<Container> PanelPlatform::browserCard(Rect vp, const std::string& url) {
    auto panel = std::make_shared<Container>();
    panel->name = "webView";
    panel->mouseChildren = false;
    panel->addChild(shapeOf({filledRect(vp, Paint::solid(0, kCoverAlpha))}));

    // The card, drawn around its centre in design units, as tall as its lines.
    const double w = 480, pad = 28, ph = 40;
    TextStyle title = styleOf(30, kInk, true, w);
    TextStyle line = styleOf(18, kInk, false, w);
    TextStyle small = styleOf(13, kInkSoft, false, w);
    const bool web = isWebUrl(url);
    auto urlLines = web ? wrap(url, small, w - 64, 2) : std::vector<std::string>{};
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
    card->addChild(label(web ? "The page is open in your browser." : "The page cannot be opened.",
                         line, -w / 2, y));
    y += lineHeight(line) + 6;
    if (web) {
        auto urlText = label(joinLines(urlLines), small, -w / 2, y);
        urlText->name = "url";
        card->addChild(urlText);
    }

    // The way back, a hint and not a control: plain soft text at the foot of the card,
    // under a hairline that parts it from the message.
    const double py = h / 2 - pad - ph;
    card->addChild(shapeOf({filledRect({-w / 2 + 64, py, w - 128, 1}, Paint::solid(kCardEdge))}));
    TextStyle hint = styleOf(16, kInkSoft, false, w);
    card->addChild(
        label("Press Back to return", hint, -w / 2, py + (ph - lineHeight(hint)) / 2 + 2));
    panel->addChild(card);
    return panel;
}

namespace {

class HeadlessPlatform final : public PanelPlatform {
  public:
    using PanelPlatform::PanelPlatform;
};

class DesktopPlatform final : public PanelPlatform {
  public:
    explicit DesktopPlatform(Stage& stage) : PanelPlatform(stage, SystemBack::Dismisses) {}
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
            SDL_Log("could not open %s: %s", printable(url).c_str(),
                    printable(SDL_GetError()).c_str());
    }
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(Stage& stage, SystemBack back) {
    return std::make_unique<HeadlessPlatform>(stage, back);
}

std::unique_ptr<Platform> makeDesktopPlatform(Stage& stage) {
    return std::make_unique<DesktopPlatform>(stage);
}

} // namespace eng
