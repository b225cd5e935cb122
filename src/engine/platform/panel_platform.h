// The device services that the desktop, headless runs and the web page share: the one door to
// the browser, exit and the back key left to the system, and the web view, which stands on the
// stage as its topmost child so that it takes every touch while shown. What stands for the page
// itself is the device's: a card saying the page went to the browser (the desktop, headless),
// or the page in a frame over the stage (the web page).
#pragma once

#include "engine/platform/panel_kit.h"
#include "engine/platform/platform.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class PanelPlatform : public Platform {
  public:
    PanelPlatform(Stage& stage, SystemBack back);
    ~PanelPlatform() override;

    // Only http and https addresses pass (isWebUrl); anything else is dropped without a trace.
    void openUrl(const std::string& url) override;
    void keepAwake(bool on) override { awake_ = on; }
    void requestExit(int code) override;
    void backLeftToSystem() override;
    bool exitRequested(int* code) const override;

    // `viewport` empty: the whole stage. While shown, the panel and the page follow the stage
    // to its whole size on every resize.
    void showWebView(Rect viewport, const std::string& url) override;
    void closeWebView() override;
    bool webViewShown() const override;

    std::vector<std::string> takeOpened() override;

  protected:
    // Hands a web address to the system's browser (openUrl has checked it).
    virtual void handToBrowser(const std::string&) {}
    // The panel on the stage for the page at `url` over `viewport`: the card by default.
    virtual std::shared_ptr<Container> buildWebPanel(Rect viewport, const std::string& url);
    // Shows the page itself over `viewport`; `fresh` when it is not the page already shown.
    // By default a fresh page goes to the browser through openUrl.
    virtual void presentPage(Rect viewport, const std::string& url, bool fresh);
    // The page is closed.
    virtual void withdrawPage() {}
    // Records a web address as opened (takeOpened) without handing it anywhere.
    void recordOpened(const std::string& url);
    // The card the desktop shows: the page went to the browser, or cannot be opened.
    static std::shared_ptr<Container> browserCard(Rect viewport, const std::string& url);
    Stage& stage() const { return watch_.stage(); }
    bool stageAlive() const { return watch_.alive(); }
    bool awake_ = false;

  private:
    panel::StageWatch watch_;
    SystemBack back_;
    std::shared_ptr<Container> panel_;
    std::string url_; // the page the panel stands for
    std::vector<std::string> opened_;
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

} // namespace eng
