/*
 * Runs timers, tweens and per-frame steps against one clock. runTimersUntil fires timers in order
 * of due time and moves the clock along; frameTick reads that time to advance tweens, then runs
 * their completions, then the steps. Work tied to a display object is dropped, without running,
 * once that object is gone or off the stage when its turn comes. Callbacks may add or remove work,
 * so the loops that call them search the lists afresh or go through a copy.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <limits>

namespace eng {

// The flag is needed because a dead owner and no owner both lock to null: the first ends the work,
// the second lets it run.
bool Clock::alive(bool hasOwner, const std::weak_ptr<const DisplayObject>& owner) {
    if (!hasOwner) return true;
    auto o = owner.lock();
    return o && o->onStage();
}

static std::weak_ptr<const DisplayObject> weakOf(const DisplayObject* o) {
    return o ? o->weak_from_this() : std::weak_ptr<const DisplayObject>{};
}

// A negative time counts as zero. The interval of 0 marks a timer that runs once.
TimerId Clock::delay(const DisplayObject* owner, double ms, std::function<void()> fn) {
    TimerId id = nextId_++;
    timers_.push_back(
        {id, now_ + std::max(ms, 0.0), 0, owner != nullptr, weakOf(owner), std::move(fn)});
    return id;
}

TimerId Clock::every(const DisplayObject* owner, double ms, std::function<void()> fn) {
    TimerId id = nextId_++;
    // At least 1 ms, as an interval of 0 would mean a single run.
    double interval = std::max(ms, 1.0);
    timers_.push_back(
        {id, now_ + interval, interval, owner != nullptr, weakOf(owner), std::move(fn)});
    return id;
}

void Clock::cancel(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool Clock::active(TimerId id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

double Clock::nextTimerDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (auto& t : timers_)
        due = std::min(due, t.due);
    return due;
}

// The earliest timer is searched for anew each round, since callbacks may change the list. Timers
// due together run in the order they were made.
void Clock::runTimersUntil(double t) {
    while (true) {
        auto it =
            std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                return a.due < b.due || (a.due == b.due && a.id < b.id);
            });
        if (it == timers_.end() || it->due > t) break;
        // The clock stands at the timer's due time during its callback. Running up to 250, a
        // callback due at 100 that asks for a 100 ms delay gets it at 200, within this same call.
        now_ = std::max(now_, it->due);
        if (!alive(it->hasOwner, it->owner)) {
            timers_.erase(it);
            continue;
        }
        // Copied, and the timer rescheduled or erased before the call: the callback may cancel its
        // own timer or add others, which would leave `it` invalid.
        auto fn = it->fn;
        if (it->interval > 0) {
            // Counted from the due time, so late calls cause no drift: an interval of 30 first due
            // at 30 runs at 30, 60 and 90 when time jumps to 100.
            it->due += it->interval;
        } else {
            timers_.erase(it);
        }
        fn();
    }
    now_ = std::max(now_, t);
}

// Owner and id together name a step. Adding the same pair again keeps the first function.
void Clock::addStep(const DisplayObject* owner, const std::string& id, std::function<void()> fn) {
    if (hasStep(owner, id)) return;
    steps_.push_back({owner, owner != nullptr, weakOf(owner), id,
                      std::make_shared<std::function<void()>>(std::move(fn))});
}

void Clock::removeStep(const DisplayObject* owner, const std::string& id) {
    std::erase_if(steps_, [&](const Step& s) { return s.key == owner && s.id == id; });
}

bool Clock::hasStep(const DisplayObject* owner, const std::string& id) const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [&](const Step& s) { return s.key == owner && s.id == id; });
}

double getProp(const DisplayObject& o, Prop p) {
    switch (p) {
    case Prop::X:
        return o.x();
    case Prop::Y:
        return o.y();
    case Prop::ScaleX:
        return o.scaleX();
    case Prop::ScaleY:
        return o.scaleY();
    case Prop::Alpha:
        return o.alpha();
    case Prop::Rotation:
        return o.rotation();
    case Prop::Width:
        return o.width();
    case Prop::Height:
        return o.height();
    }
    return 0;
}

void setProp(DisplayObject& o, Prop p, double v) {
    switch (p) {
    case Prop::X:
        o.setX(v);
        break;
    case Prop::Y:
        o.setY(v);
        break;
    case Prop::ScaleX:
        o.setScaleX(v);
        break;
    case Prop::ScaleY:
        o.setScaleY(v);
        break;
    case Prop::Alpha:
        o.setAlpha(v);
        break;
    case Prop::Rotation:
        o.setRotation(v);
        break;
    case Prop::Width:
        o.setWidth(v);
        break;
    case Prop::Height:
        o.setHeight(v);
        break;
    }
}

// The properties share one completion, which runs once, when the last of them ends. With an empty
// list nothing starts and `done` does not run.
void Clock::tween(DisplayObject* target, double seconds, std::vector<std::pair<Prop, double>> to,
                  std::function<void()> done, Ease ease) {
    if (!target) return;
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    for (auto& [prop, value] : to) {
        Prop pr = prop;
        // A new tween takes over from a running one of the same property, starting at the value
        // reached so far. The old completion then waits just for the old tween's other properties,
        // and is dropped if none are left.
        std::erase_if(tweens_, [&](const Tween& t) {
            return t.prop == pr && t.target.lock().get() == target;
        });
        tweens_.push_back({target->weak_from_this(), prop, getProp(*target, prop), value, now_,
                           std::max(seconds, 0.0) * 1000, ease, shared});
    }
}

bool Clock::tweening(const DisplayObject* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.target.lock().get() == target; });
}

bool Clock::hasDelays() const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [](const Timer& t) { return t.interval == 0; });
}

bool Clock::hasFrameWork() const {
    return !steps_.empty() || !tweens_.empty();
}

// Maps progress from 0 to 1 onto the same range: halfway, OutQuad gives 0.75; at a quarter,
// InOutQuad gives 0.125.
static double eased(Ease e, double t) {
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

void Clock::frameTick() {
    // Tweens: update all, then run the completions of those that ended.
    std::vector<std::pair<std::shared_ptr<std::function<void()>>, std::weak_ptr<DisplayObject>>>
        ended;
    // A copy to walk through, since finished tweens are erased from the list on the way.
    auto current = tweens_;
    std::erase_if(tweens_, [](const Tween& t) { return t.target.expired(); });
    for (auto& t : current) {
        auto target = t.target.lock();
        if (!target) continue;
        // No duration means finished on the first tick. Otherwise 250 ms into 1000 gives 0.25,
        // which takes a linear tween from 0 to 100 to 25.
        double k = t.duration <= 0 ? 1 : std::min(1.0, (now_ - t.start) / t.duration);
        setProp(*target, t.prop, t.from + (t.to - t.from) * eased(t.ease, k));
        if (k >= 1) {
            auto same = [&](const Tween& x) {
                return x.done == t.done && x.prop == t.prop && x.target.lock() == target;
            };
            auto it = std::find_if(tweens_.begin(), tweens_.end(), same);
            if (it == tweens_.end()) continue;
            tweens_.erase(it);
            // The completion is queued when no tween with the same shared function remains.
            bool othersLeft = std::any_of(tweens_.begin(), tweens_.end(),
                                          [&](const Tween& x) { return x.done == t.done; });
            if (!othersLeft && t.done && *t.done) ended.push_back({t.done, t.target});
        }
    }
    // Run after all the updates, so completions see the final values; a target off the stage by
    // now gets none.
    for (auto& [done, target] : ended) {
        auto tg = target.lock();
        if (tg && tg->onStage()) (*done)();
    }
    // Steps: a snapshot; a step removed by an earlier one does not run.
    auto steps = steps_;
    for (auto& s : steps) {
        // The shared function pointer is the step's identity: one removed and added again under
        // the same name counts as new and waits for the next tick.
        bool still =
            std::any_of(steps_.begin(), steps_.end(), [&](const Step& x) { return x.fn == s.fn; });
        if (!still) continue;
        if (!alive(s.hasOwner, s.owner)) {
            std::erase_if(steps_, [&](const Step& x) { return x.fn == s.fn; });
            continue;
        }
        (*s.fn)();
    }
}

// Time and the id counter are left alone, so an old timer id cannot match a timer made later.
void Clock::clear() {
    timers_.clear();
    steps_.clear();
    tweens_.clear();
}

} // namespace eng
