// The walkthrough panel `wthrough1`: the video player, loaded from the video service as soon
// as the play screen exists; once ready it stands cued with the game's video and tells the
// shell; it ends the video when the panel closes, leaving it cued at 1 s for the next showing.
#pragma once

#include "engine/core/clip.h"

#include <memory>

namespace eng {
class VideoPlayer;
}

class Walkthrough : public eng::Clip {
  public:
    Walkthrough();
    ~Walkthrough() override;

    std::unique_ptr<eng::VideoPlayer> my_player; // set once the player has initialised
    void onPlayerReady();
    void delVideoFun();

  private:
    void startUp();
    std::unique_ptr<eng::VideoPlayer> loading_;
};
