// What a running game reaches: its stage, clock, library, sound, network and device. One
// runtime exists at a time; the app (or a test) creates it and game code reaches it by rt().
#pragma once

#include "engine/core/assets.h"
#include "engine/core/stage.h"
#include "engine/core/time.h"
#include "engine/platform/audio.h"
#include "engine/platform/net.h"
#include "engine/platform/platform.h"
#include "engine/render/ahead_frame.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

struct Settings;
class Renderer;

// A share of the thread's time, for a caller that must hand the thread back now and then (a
// web page, whose browser answers a fetch only between its own turns). The default share never
// ends: time moves as far as it is asked to, waiting for the network where it must.
struct TimeSlice {
    // Asked after each frame: true ends the share there.
    std::function<bool()> over;
    // Off: where time would wait for a request in flight to catch up, the share ends instead.
    bool mayWait = true;
};

// How far an advance got in its share: all the way, or stopped short with `waitMs` real
// milliseconds worth waiting before it goes on (0: at once; more while virtual time is ahead
// of real time with a request in flight).
struct Advanced {
    bool reached = true;
    double waitMs = 0;
};

class Runtime {
  public:
    // Sound, network, device and rating prompt are set by the app or the test that runs it.
    Runtime(std::shared_ptr<Library> lib, int width, int height);
    ~Runtime();

    Stage& stage() { return *stage_; }
    Clock& clock() { return clock_; }
    Library& library() { return *lib_; }
    Audio& audio() { return *audio_; }
    Http& http() { return *http_; }
    Platform& platform() { return *platform_; }
    RatingPrompt& rating() { return *rating_; }

    void setAudio(std::unique_ptr<Audio> a) { audio_ = std::move(a); }
    // A client held (Http::hold) before the first frame is released once it is drawn.
    void setHttp(std::unique_ptr<Http> h) { http_ = std::move(h); }
    void setPlatform(std::unique_ptr<Platform> p) { platform_ = std::move(p); }
    void setRating(std::unique_ptr<RatingPrompt> r) { rating_ = std::move(r); }

    // Builds the library's root clip onto the stage and runs its first frame.
    std::shared_ptr<Clip> start();
    Clip* root() const { return root_.get(); }

    // One displayed frame: timelines advance, then tweens and per-frame steps.
    void frame();
    // Moves virtual time by `ms`: timers fire at their times, frames tick every 1/30 s,
    // network outcomes are delivered between them. While a request is in flight, time moves
    // no faster than real time.
    void advance(double ms);
    // The same in shares: moves virtual time on towards `end` (a time on the clock) until it
    // gets there or `slice` ends. Called again with the same end, it goes on from exactly
    // where it stopped, so time moved in shares moves as one advance would have moved it.
    Advanced advanceTo(double end, const TimeSlice& slice);
    // Moves virtual time by `ms` of real time that has passed already (a window's turn, since
    // the one before): such time keeps pace with real time by itself, so a request in flight
    // makes it wait for none of it again.
    void catchUp(double ms);
    // The back key: a handler may consume it; otherwise it is left to the system (the
    // platform's backLeftToSystem: a phone leaves the application, the desktop never quits).
    void backKey();
    // A key of the device: the back key as above, any other as a "key" event on the stage.
    void key(Key k);
    // Something moves on the screen: a playing clip, a tween or a step. A window draws a frame
    // while it does and sleeps otherwise.
    bool moving() const;
    // Something moves or a request is in flight: virtual time cannot skip ahead. A window need
    // not wake for the request: its answer wakes it (Http::setWakeup).
    bool busy() const;
    uint64_t framesTicked() const { return frames_; }
    // Runs after every frame (rendering).
    std::function<void()> afterFrame;

    // The renderer that shows this game's frames (a window's, or a headless run's that draws
    // them all), where drawing ahead lands; nullptr: none, and nothing is drawn ahead.
    void drawOn(Renderer* screen) { screen_ = screen; }
    // The views one tap away from what is on screen, as the game knows them (set by the game).
    std::function<std::vector<AheadFrame>()> aheadFrames;
    // Does one bounded piece of drawing ahead: the still art of the views one tap away, made
    // into images while the game rests (nothing moves, the screen is drawn); true while more
    // remains. Anything that changes the screen (input, a timer) makes a new plan, drawn ahead
    // again once the screen rests. A window calls it when it would otherwise sleep, a headless
    // run with a frame log at the player's pause (a wait of 300 ms or more).
    bool drawAhead();
    // Runs after every frame, before afterFrame: the game's own look at what the frame left
    // (whether its progress is to be kept). The game sets it; windows and tests leave it be.
    std::function<void()> gameWatch;

  private:
    std::shared_ptr<Library> lib_;
    std::shared_ptr<Stage> stage_;
    Clock clock_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<RatingPrompt> rating_;
    double paceTo(double t, bool mayWait);
    std::shared_ptr<Clip> root_;
    double nextFrameAt_ = kFrameMs;
    bool paced_ = false;
    double realAnchorMs_ = 0, virtAnchorMs_ = 0;
    double passedMs_ = 0; // real time the advance under way has already had
    uint64_t frames_ = 0;
    Renderer* screen_ = nullptr;
    uint64_t plannedAt_ = 0; // the display's changes when the plan was made; 0: none
};

Runtime& rt();
bool hasRuntime();

} // namespace eng
