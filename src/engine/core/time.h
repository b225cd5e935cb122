// The virtual clock: one-shot delays and repeating timers owned by display objects, per-frame
// steps and property tweens. The clock only moves when the app advances it, so every
// behaviour is reproducible headless.
#pragma once

#include "engine/core/display.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

constexpr int kFrameRate = 30;
constexpr double kFrameMs = 1000.0 / kFrameRate;

using TimerId = uint64_t;

enum class Prop { X, Y, ScaleX, ScaleY, Alpha, Rotation, Width, Height };
enum class Ease { Linear, OutQuad, InOutQuad };

class Clock {
  public:
    double now() const { return now_; }

    // A delay or timer with an owner does nothing (and a timer ends) once its owner is gone
    // or off the stage. A null owner means it always fires.
    TimerId delay(const DisplayObject* owner, double ms, std::function<void()> fn);
    TimerId every(const DisplayObject* owner, double ms, std::function<void()> fn);
    void cancel(TimerId id);
    bool active(TimerId id) const;

    // Per-frame steps, known by owner and id: adding the same pair twice keeps one.
    void addStep(const DisplayObject* owner, const std::string& id, std::function<void()> fn);
    void removeStep(const DisplayObject* owner, const std::string& id);
    bool hasStep(const DisplayObject* owner, const std::string& id) const;

    // Tweens a target's properties to values over `seconds`; a new tween of the same property
    // of the same object replaces the old one. `done` runs when it ends, if the target is
    // still on the stage.
    void tween(DisplayObject* target, double seconds, std::vector<std::pair<Prop, double>> to,
               std::function<void()> done = {}, Ease ease = Ease::Linear);
    bool tweening(const DisplayObject* target) const;

    // The time of the next timer, or a huge value when none is pending.
    double nextTimerDue() const;
    bool hasFrameWork() const; // steps or tweens pending: frames must be ticked
    bool hasTimers() const { return !timers_.empty(); }
    bool hasDelays() const; // a one-shot delay is pending

    // Fires every timer due up to `t` in time order and moves the clock to `t`.
    void runTimersUntil(double t);
    // Frame work: tweens, then steps.
    void frameTick();

    void clear();

  private:
    struct Timer {
        TimerId id;
        double due, interval;
        bool hasOwner;
        std::weak_ptr<const DisplayObject> owner;
        std::function<void()> fn;
    };
    struct Step {
        const DisplayObject* key;
        bool hasOwner;
        std::weak_ptr<const DisplayObject> owner;
        std::string id;
        std::shared_ptr<std::function<void()>> fn;
    };
    struct Tween {
        std::weak_ptr<DisplayObject> target;
        Prop prop;
        double from, to, start, duration;
        Ease ease;
        std::shared_ptr<std::function<void()>> done; // shared by the tween's properties
    };
    static bool alive(bool hasOwner, const std::weak_ptr<const DisplayObject>& owner);
    double now_ = 0;
    TimerId nextId_ = 1;
    std::vector<Timer> timers_;
    std::vector<Step> steps_;
    std::vector<Tween> tweens_;
};

double getProp(const DisplayObject& o, Prop p);
void setProp(DisplayObject& o, Prop p, double v);

} // namespace eng
