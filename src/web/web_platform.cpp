// The web page's device services. A link opens in a new tab of the browser; keep-awake holds
// the browser's screen wake lock where it has one; the web view is a frame of the page laid
// over the canvas at its viewport, above a dimmed panel on the stage that takes every touch,
// key and wheel the frame leaves to the game, and the back key closes it as on the desktop.
// The page's side of each service is web/page_services.js; text goes to it as UTF-8 strings.
#include "engine/platform/panel_platform.h"
#include "engine/platform/platform_impl.h"

#include "engine/core/safe_io.h"
#include "engine/core/stage.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, pageOpenUrl, (const char* url), {
    var page = Module["pageServices"];
    if (page) page["openUrl"](UTF8ToString(url));
});
EM_JS(void, pageKeepAwake, (int owner, int on), {
    var page = Module["pageServices"];
    if (page) page["keepAwake"](owner, !!on);
});
EM_JS(void, pageShowFrame, (int owner, int fresh, const char* url, double x, double y, double w,
                            double h), {
    var page = Module["pageServices"];
    if (page) page["showFrame"](owner, !!fresh, UTF8ToString(url), x, y, w, h);
});
EM_JS(void, pageCloseFrame, (int owner), {
    var page = Module["pageServices"];
    if (page) page["closeFrame"](owner);
});
// clang-format on

namespace eng {
namespace {

class WebPlatform final : public PanelPlatform {
  public:
    explicit WebPlatform(Stage& stage) : PanelPlatform(stage, SystemBack::Dismisses) {
        static int lastOwner = 0;
        owner_ = ++lastOwner;
    }
    // A game that gives the canvas up to another takes its frame and its wake lock with it.
    ~WebPlatform() override {
        pageCloseFrame(owner_);
        if (awake_) pageKeepAwake(owner_, 0);
    }

    void keepAwake(bool on) override {
        PanelPlatform::keepAwake(on);
        pageKeepAwake(owner_, on ? 1 : 0);
    }

  protected:
    void handToBrowser(const std::string& url) override { pageOpenUrl(url.c_str()); }

    // Under the frame, the stage dimmed as under the desktop's card; an address that is not a
    // web page gets the desktop's card, saying that it cannot be opened.
    std::shared_ptr<Container> buildWebPanel(Rect viewport, const std::string& url) override {
        if (!isWebUrl(url)) return browserCard(viewport, url);
        auto panel = std::make_shared<Container>();
        panel->name = "webView";
        panel->mouseChildren = false;
        panel->addChild(
            panel::shapeOf({panel::filledRect(viewport, Paint::solid(0, panel::kCoverAlpha))}));
        return panel;
    }

    void presentPage(Rect viewport, const std::string& url, bool fresh) override {
        if (!isWebUrl(url)) return;
        if (fresh) recordOpened(url);
        pageShowFrame(owner_, fresh ? 1 : 0, url.c_str(), viewport.x, viewport.y, viewport.w,
                      viewport.h);
    }

    void withdrawPage() override { pageCloseFrame(owner_); }

  private:
    int owner_ = 0; // this game's frame and wake lock on the page's side
};

} // namespace

std::unique_ptr<Platform> makeWebPlatform(Stage& stage) {
    return std::make_unique<WebPlatform>(stage);
}

} // namespace eng
