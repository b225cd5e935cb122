// Services of the device that the game asks for: URLs, keep-awake, exit, the web view over
// the stage and the rating prompt. Desktop implementations draw their panels on the stage;
// headless ones only remember what was asked.
#pragma once

#include "engine/core/geom.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Stage;

// What the system does with a back press that the game leaves to it.
enum class SystemBack {
    LeavesApp, // a phone: the application is left
    // The desktop and the web page: nothing is ever left by a key; the stage hears "dismiss",
    // and whatever dialog is up takes its default answer.
    Dismisses,
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Hands a URL to the system browser (never through a shell).
    virtual void openUrl(const std::string& url) = 0;
    virtual void keepAwake(bool on) = 0;
    virtual void requestExit(int code) = 0;
    // A back press that no handler of the game consumed.
    virtual void backLeftToSystem() = 0;

    // A native web view covering `viewport` (stage pixels) that shows `url`; it takes every
    // touch while shown.
    virtual void showWebView(Rect viewport, const std::string& url) = 0;
    virtual void closeWebView() = 0;
    virtual bool webViewShown() const = 0;

    // URLs handed to the browser since the last call (headless `state`).
    virtual std::vector<std::string> takeOpened() = 0;
    virtual bool exitRequested(int* code = nullptr) const = 0;
};

struct RatingTexts {
    std::string title, message, rate, later, never;
};

// A rating prompt: counts of launches and days decide when it shows on its own.
class RatingPrompt {
  public:
    virtual ~RatingPrompt() = default;
    virtual bool supported() const = 0;
    // usesUntilPrompt, daysUntilPrompt, usesUntilRemind: prompt once the app was launched at
    // least that many times and installed that many days; after "later", wait that many more.
    virtual void create(const std::string& appId, const RatingTexts& texts, int usesUntilPrompt,
                        int daysUntilPrompt, int usesUntilRemind) = 0;
    virtual void launchOccasion() = 0; // may show the prompt now
    virtual void openRatingPage() = 0; // the store's rating page, at once
    virtual void setAutoPrompt(bool on) = 0;
    virtual bool shown() const = 0;
    // The back key while the prompt is up closes it as "later" and goes no further. Returns
    // whether the prompt was up.
    virtual bool cancel() = 0;
    // Outcome events.
    std::function<void()> onRate, onLater, onNever, onDisplayed;
};

} // namespace eng
