/*
 * Steps a clip through its frames and keeps its child list in line with its symbol definition.
 * Each jump, step and wrap ends in enterFrame, the one place that changes current_: it reuses or
 * builds the children of the spans covering the frame, drops the rest, then runs the frame's
 * scripts. attach only places the first frame's children and leaves pendingScript_ set;
 * runPendingScripts runs the scripts held back once the parent has the clip in place.
 */
#include "engine/core/clip.h"

#include "engine/core/assets.h"

#include <algorithm>

namespace eng {

Clip::~Clip() = default;

int Clip::totalFrames() const {
    return def_ ? def_->frames : 1;
}

int Clip::frameOfLabel(const std::string& label) const {
    if (!def_) return 0;
    auto it = def_->labels.find(label);
    return it == def_->labels.end() ? 0 : it->second;
}

std::string Clip::currentLabel() const {
    if (!def_) return {};
    std::string best;
    int bestFrame = 0;
    // The latest label at or before current_ wins: with a at 1 and b at 5, frame 4 gives a and
    // frame 7 gives b. Of two labels on one frame the first by name wins, since the map is sorted.
    for (auto& [name, f] : def_->labels)
        if (f <= current_ && f > bestFrame) best = name, bestFrame = f;
    return best;
}

int Clip::clampFrame(int f) const {
    return std::clamp(f, 1, totalFrames());
}

void Clip::gotoAndStop(int frame) {
    // Cleared before entering, so a script on the frame that calls play() has the last word.
    playing_ = false;
    enterFrame(clampFrame(frame));
}

void Clip::gotoAndStop(const std::string& label) {
    // An unknown label gives 0, which leaves both the frame and the playing state as they were.
    if (int f = frameOfLabel(label)) gotoAndStop(f);
}

void Clip::gotoAndPlay(int frame) {
    playing_ = totalFrames() > 1; // before entering: the frame's script may stop the clip
    enterFrame(clampFrame(frame));
}

void Clip::gotoAndPlay(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoAndPlay(f);
}

void Clip::nextFrame() {
    gotoAndStop(std::min(current_ + 1, totalFrames()));
}
void Clip::prevFrame() {
    gotoAndStop(std::max(current_ - 1, 1));
}

void Clip::advance() {
    // While its first scripts are pending the clip waits on its frame, so they are not skipped.
    if (!playing_ || totalFrames() <= 1 || pendingScript_) return;
    enterFrame(current_ >= totalFrames() ? 1 : current_ + 1);
}

void Clip::addFrameScript(int frame, std::function<void()> fn) {
    scripts_[frame].push_back(std::move(fn));
}

void Clip::addFrameScript(const std::string& label, std::function<void()> fn) {
    // Kept by name, because constructors add these before attach sets def_, when no label can be
    // resolved; runScripts looks up the frame instead.
    labelScripts_.emplace_back(label, std::move(fn));
}

void Clip::attach(const SymbolDef* def) {
    def_ = def;
    if (def_) {
        mouseChildren = def_->mouseChildren;
        mouseEnabled = def_->mouseEnabled;
        playing_ = def_->autoplay;
    }
    // Set before enterFrame(1), which then goes ahead even if the clip is already on frame 1, and
    // stops short of the scripts.
    pendingScript_ = true;
    enterFrame(1);
}

// Calls made during enterFrame are ignored, because that method runs new children's scripts
// itself, after its own frame's.
void Clip::childAdded(DisplayObject* child) {
    // A clip added by code runs its first frame's script once it is in place.
    if (entering_) return;
    if (auto* c = dynamic_cast<Clip*>(child)) c->runPendingScripts();
}

void Clip::runScripts(int frame) {
    // Copies: a script may replace the clip's own scripts or remove the clip.
    auto keepAlive = weak_from_this().lock();
    std::vector<std::function<void()>> run;
    if (auto it = scripts_.find(frame); it != scripts_.end()) run = it->second;
    for (auto& [label, fn] : labelScripts_)
        if (frameOfLabel(label) == frame) run.push_back(fn);
    for (auto& fn : run) {
        if (current_ != frame) break; // the script moved the clip elsewhere
        fn();
    }
}

void Clip::runPendingScripts() {
    if (!pendingScript_) return;
    // Cleared first, so a goto inside a script enters its frame in full and a nested call returns
    // at once.
    pendingScript_ = false;
    auto keepAlive = weak_from_this().lock();
    runScripts(current_);
    // A copy, since scripts may change slots_; the parent test below skips children they removed.
    std::vector<ObjPtr> kids;
    for (auto& s : slots_)
        kids.push_back(s.obj);
    for (auto& k : kids)
        if (k->parent() == this)
            if (auto* c = dynamic_cast<Clip*>(k.get())) c->runPendingScripts();
}

void Clip::enterFrame(int frame) {
    if (frame == current_ && !pendingScript_) return;
    auto keepAlive = weak_from_this().lock();
    int prev = current_;
    current_ = frame;

    std::vector<Slot> next;
    std::vector<ObjPtr> fresh;
    bool changed = false;
    if (def_) {
        for (auto& layer : def_->layers)
            for (auto& span : layer.spans) {
                if (frame < span.from || frame > span.to) continue;
                auto old = std::find_if(slots_.begin(), slots_.end(),
                                        [&](const Slot& s) { return s.span == &span; });
                // For a span from 3 to 6, going from 4 to 5 keeps the instance and going from 2 to
                // 3 builds one. A child that code has removed is built anew on the next frame
                // entered.
                bool keep = old != slots_.end() && old->obj->parent() == this &&
                            prev >= span.from && prev <= span.to;
                if (keep) {
                    // With a single key the child is left alone, so a position set by code lasts;
                    // with more keys each frame entered overwrites it.
                    if (span.keys.size() > 1) {
                        Placement p = span.at(frame);
                        DisplayObject& o = *old->obj;
                        o.setPos(p.x, p.y);
                        o.setScaleX(p.sx);
                        o.setScaleY(p.sy);
                        o.setRotation(p.rot);
                        o.setAlpha(p.alpha);
                        o.setVisible(p.visible);
                    }
                    next.push_back(*old);
                } else {
                    ObjPtr o = def_->lib->build(span, frame);
                    next.push_back({&span, o});
                    fresh.push_back(o);
                    changed = true;
                }
            }
    }
    for (auto& s : slots_) {
        bool kept =
            std::any_of(next.begin(), next.end(), [&](const Slot& n) { return n.obj == s.obj; });
        // A child that code has moved to another container stays there.
        if (!kept && s.obj->parent() == this) {
            removeChild(s.obj.get());
            changed = true;
        }
    }
    slots_ = std::move(next);

    if (changed) {
        // Timeline children in layer order, then children added by code in their order.
        entering_ = true;
        std::vector<ObjPtr> others;
        for (auto& c : children_)
            if (std::none_of(slots_.begin(), slots_.end(),
                             [&](const Slot& s) { return s.obj == c; }))
                others.push_back(c);
        for (auto& s : slots_)
            if (s.obj->parent() != this) addChild(s.obj);
        std::vector<ObjPtr> order;
        for (auto& s : slots_)
            order.push_back(s.obj);
        order.insert(order.end(), others.begin(), others.end());
        // Assigned directly: these are the objects already held, so their parent links stay valid
        // and childAdded is not called.
        children_ = std::move(order);
        entering_ = false;
        markDisplayChanged();
    }

    if (pendingScript_) return; // attach: the scripts run once the clip is placed
    runScripts(frame);
    for (auto& o : fresh)
        if (o->parent() == this)
            if (auto* c = dynamic_cast<Clip*>(o.get())) c->runPendingScripts();
}

} // namespace eng
