// The embedded video player: the walkthrough video in a panel of the play screen, driven by
// calls and events. On the desktop and in headless runs the player is a poster panel drawn on
// the stage; its play button hands the video to the system browser at the cued start time.
#pragma once

#include "engine/core/display.h"
#include "engine/core/time.h"
#include "engine/platform/net.h"
#include "engine/platform/platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class VideoPlayer {
  public:
    // Player states, as reported by onStateChange.
    enum State { Unstarted = -1, Ended = 0, Playing = 1, Cued = 5 };

    // `watchUrlPrefix` is the start of the video's page, up to its id
    // ("https://example.com/watch?v="). The player must not outlive `http` or `platform`.
    VideoPlayer(Http& http, Platform& platform, std::string watchUrlPrefix);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // policyUrl: the service's permission file; playerUrl: the player itself. Both are fetched
    // with `http` (policy first, then player), each with a bounded body (64 KB for the policy,
    // 1 MB for the player); the policy must be an XML document whose root element is
    // cross-domain-policy. When both answered ok the player is
    // initialised: `loaded` runs once with true, and on the next event-thread turn (a 0 ms
    // clock delay owned by view(), so the view must be on the stage then) the player becomes
    // ready and onReady fires. Any failure: `loaded(false)`, never ready, nothing retried.
    // With no runtime (so no clock) it is ready right after `loaded`. Loading again drops
    // whatever the previous load was doing and starts over.
    void load(const std::string& policyUrl, const std::string& playerUrl,
              std::function<void(bool)> loaded);

    // The player's display object, to place in a container; the same object for the player's
    // whole life.
    std::shared_ptr<Container> view();
    // Lays the poster out at that size (pixels of the container's space); 650 x 450 until
    // set. Sizes that are not positive and finite are ignored.
    void setSize(double width, double height);
    double width() const { return width_; }
    double height() const { return height_; }

    // Stops playback (state "ended"); the player stays loaded and may be cued again.
    void destroy();
    // Stands ready to play `id` from `startSeconds`, not playing. An empty id cues nothing.
    void cueVideoById(const std::string& id, double startSeconds);

    bool ready() const { return ready_; }
    std::string cuedId() const { return cuedId_; }
    double cuedStart() const { return cuedStart_; }
    int state() const { return state_; }
    // The page that the play button opens, or "" when nothing is cued.
    std::string watchUrl() const;

    std::function<void()> onReady;
    std::function<void(int)> onStateChange; // -1 unstarted, 0 ended, 1 playing, 5 cued

  private:
    enum class Phase { Idle, Policy, Player, Initialised, Failed };
    void build();
    void layout();
    void showPhase();
    void fetched(Phase phase, const HttpResult& result);
    void fail();
    void becomeReady();
    void play();
    void setState(int state);
    void cancelPending();

    Http& http_;
    Platform& platform_;
    std::string prefix_;
    std::string playerUrl_;
    std::function<void(bool)> loaded_;
    Phase phase_ = Phase::Idle;
    uint64_t request_ = 0;
    TimerId readyTurn_ = 0;
    Clock* clock_ = nullptr;      // the clock that holds readyTurn_
    std::shared_ptr<bool> alive_; // expires with the player (callbacks check it)
    bool ready_ = false;
    int state_ = Unstarted;
    std::string cuedId_;
    double cuedStart_ = 0;
    double width_ = 650, height_ = 450;

    std::shared_ptr<Container> view_;
    std::shared_ptr<Shape> poster_, vignette_, button_;
    std::shared_ptr<Container> play_;
    std::shared_ptr<Text> title_, hint_, status_;
};

// `id` with every byte but [A-Za-z0-9_-] written as %XX, so that it stays one value of a URL.
std::string percentEncodeId(const std::string& id);

} // namespace eng
