#include "engine/run/runtime.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace eng {

namespace {
Runtime* g_runtime = nullptr;

double realMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void collectClips(DisplayObject& o, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (Container* c = o.asContainer()) {
        if (dynamic_cast<Clip*>(c)) out.push_back(c->weak_from_this());
        for (auto& ch : c->children())
            collectClips(*ch, out);
    }
}

bool anyPlaying(const DisplayObject& o) {
    if (const Container* c = o.asContainer()) {
        if (auto* clip = dynamic_cast<const Clip*>(c); clip && clip->isPlaying()) return true;
        for (auto& ch : c->children())
            if (anyPlaying(*ch)) return true;
    }
    return false;
}
} // namespace

Runtime& rt() {
    if (!g_runtime) throw std::logic_error("no runtime is running");
    return *g_runtime;
}
bool hasRuntime() {
    return g_runtime != nullptr;
}

Runtime::Runtime(std::shared_ptr<Library> lib, int width, int height)
    : lib_(std::move(lib)), stage_(std::make_shared<Stage>(width, height)) {
    if (g_runtime) throw std::logic_error("a runtime is already running");
    g_runtime = this;
}

Runtime::~Runtime() {
    clock_.clear();
    if (root_) root_->removeFromParent();
    root_.reset();
    stage_.reset();
    http_.reset();
    g_runtime = nullptr;
}

std::shared_ptr<Clip> Runtime::start() {
    root_ = lib_->buildClip(lib_->root());
    stage_->addChildAt(root_, 0);
    root_->runPendingScripts();
    return root_;
}

void Runtime::frame() {
    std::vector<std::weak_ptr<DisplayObject>> clips;
    collectClips(*stage_, clips);
    for (auto& w : clips) {
        auto o = w.lock();
        if (o && o->onStage()) static_cast<Clip*>(o.get())->advance();
    }
    clock_.frameTick();
    ++frames_;
    if (gameWatch) gameWatch();
    if (afterFrame) afterFrame();
}

void Runtime::backKey() {
    if (rating_ && rating_->cancel()) return; // the prompt above the game takes the key
    if (!stage_->dispatchStage("key", KeyBack)) platform_->backLeftToSystem();
}

void Runtime::key(Key k) {
    if (k == KeyBack)
        backKey();
    else
        stage_->dispatchStage("key", k);
}

bool Runtime::moving() const {
    return clock_.hasFrameWork() || anyPlaying(*stage_);
}

bool Runtime::busy() const {
    return moving() || (http_ && http_->inFlight() > 0);
}

bool Runtime::drawAhead() {
    return false; // the still art of the views one tap away is prepared here
}

// Holds virtual time back to real time while a request is in flight. Returns 0 once time may
// move on to `t`; without `mayWait`, where it would wait it returns how far ahead virtual time
// is instead.
double Runtime::paceTo(double t, bool mayWait) {
    if (!http_) return 0;
    while (http_->inFlight() > 0) {
        if (!paced_) {
            paced_ = true;
            realAnchorMs_ = realMs() - passedMs_;
            virtAnchorMs_ = clock_.now();
        }
        double ahead = (t - virtAnchorMs_) - (realMs() - realAnchorMs_);
        if (ahead <= 0) break;
        if (!mayWait) {
            if (http_->poll(0) > 0) continue;
            return ahead;
        }
        http_->poll(static_cast<int>(std::min(ahead, 50.0)) + 1);
    }
    if (http_->inFlight() == 0) paced_ = false;
    http_->poll(0);
    return 0;
}

void Runtime::catchUp(double ms) {
    passedMs_ = std::max(ms, 0.0);
    struct Done {
        double& passed;
        ~Done() { passed = 0; }
    } done{passedMs_};
    advance(ms);
}

void Runtime::advance(double ms) {
    advanceTo(clock_.now() + std::max(ms, 0.0), TimeSlice{});
}

Advanced Runtime::advanceTo(double end, const TimeSlice& slice) {
    // Each pass starts from the clock and the frame due alone, so a share that stops between
    // passes (or before a pass's time moves) is taken up again where it left off.
    while (true) {
        if (!busy()) {
            // Nothing moves: frames until the next timer (or the end) would change nothing, so
            // one frame shows what input changed and the rest are skipped.
            double target = std::min(end, clock_.nextTimerDue());
            double skip = std::floor((target - nextFrameAt_) / kFrameMs);
            if (skip >= 1) {
                clock_.runTimersUntil(nextFrameAt_);
                frame();
                nextFrameAt_ += skip * kFrameMs;
                if (slice.over && slice.over()) return {false, 0};
                continue;
            }
        }
        double t = std::min(end, nextFrameAt_);
        if (double ahead = paceTo(t, slice.mayWait); ahead > 0) return {false, ahead};
        clock_.runTimersUntil(t);
        if (t >= nextFrameAt_) {
            nextFrameAt_ += kFrameMs;
            frame();
        }
        if (t >= end) return {true, 0};
        if (slice.over && slice.over()) return {false, 0};
    }
}

} // namespace eng
