// The root clip: lays the stage out, probes connectivity once and sets up the rating prompt.
#pragma once

#include "engine/core/clip.h"

#include <cstdint>
#include <string>

class Root : public eng::Clip {
  public:
    Root();

    // Flags the shell and the play screen read and write.
    int netStatus = 0;    // connectivity probe: 0 pending, 1 success, 2 failure
    bool wthrw = false;   // the walkthrough video panel is open
    bool sw_view = false; // the app-list web page covers the stage
    bool sndVar = false;  // the application is in the background
    std::string urlPath;  // address of the probe
    uint64_t nloader = 0; // the probe request

    void scaleSetting();
    void resizeBg();
    void checkNetStatus();
    void remNetStatus();
    void checkConnection();
    void failureConnection();
    void ratingGameFun();
    void RatingPopup();
    void showRatingsPageNow();
    void onDidRate();
    void onDeclinedToRate() {}
    void onWillNeverRate() {}
    void onRateDisplayed() {}

  private:
    void startUp();
    bool completionAttached_ = false, errorAttached_ = false;
};
