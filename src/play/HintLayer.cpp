/*
 * Draws a hint over the play screen: a pulsing ring around the first object of an action, with a
 * dotted arrow for a drag or a numbered path for a stroke. show() keeps weak references to the
 * objects, builds the shapes and starts a repeating step. In that step frame() either redraws from
 * where the objects now stand or ends the hint. A touch on the first object of a drag or stroke
 * holds the hint until that pointer lifts; other touches clear it unless one is already holding.
 * Endings go through clear(), which restores the idle state of kind_ None and holding_ -1.
 */
#include "HintLayer.h"

#include "engine/run/runtime.h"

#include <algorithm>
#include <cmath>

using eng::rt;

namespace {

// The game's palette: the gold of its buttons, their dark outline, the cream of their words,
// the teal of its banners.
constexpr uint32_t kGold = 0xF2B441, kDark = 0x3B2616, kCream = 0xFFF3DC, kTeal = 0x1D4F4B;
// This limit counts only while no pointer holds the hint; see frame().
constexpr double kLastsMs = 6000;
constexpr double kPulseMs = 1100;

// Four cubic curves, one for each quarter, starting and ending at (a, 0). 0.5523 is the usual
// control point factor that brings a cubic close to a quarter circle.
eng::Path ellipse(eng::Point c, double a, double b) {
    constexpr double k = 0.5523;
    eng::Path p;
    auto at = [&](double x, double y) { return eng::Point{c.x + x, c.y + y}; };
    p.cmds.push_back({eng::PathCmd::Move, {at(a, 0)}});
    p.cmds.push_back({eng::PathCmd::Cubic, {at(a, k * b), at(k * a, b), at(0, b)}});
    p.cmds.push_back({eng::PathCmd::Cubic, {at(-k * a, b), at(-a, k * b), at(-a, 0)}});
    p.cmds.push_back({eng::PathCmd::Cubic, {at(-a, -k * b), at(-k * a, -b), at(0, -b)}});
    p.cmds.push_back({eng::PathCmd::Cubic, {at(k * a, -b), at(a, -k * b), at(a, 0)}});
    p.cmds.push_back({eng::PathCmd::Close, {}});
    return p;
}

eng::Path outlined(eng::Path p, uint32_t rgb, double width, double alpha = 1) {
    p.stroke = eng::Paint::solid(rgb, alpha);
    p.strokeWidth = width;
    return p;
}

eng::Path filled(eng::Path p, uint32_t rgb, uint32_t edge, double width) {
    p.fill = eng::Paint::solid(rgb);
    p.stroke = eng::Paint::solid(edge);
    p.strokeWidth = width;
    return p;
}

// An object's place in the layer's space: its centre and the half-axes of the ellipse that
// holds its visible bounds with room to spare.
struct Spot {
    eng::Point c;
    double a = 0, b = 0;
};

// Converts two opposite corners to layer space; abs() keeps the size positive if the conversion
// flips an axis. A 100 by 20 object gives a = 50 * 1.12 + 6 = 62, while b would be 17.2 and is
// raised to 20. That minimum also keeps reach() from dividing by zero.
Spot spotOf(const eng::DisplayObject& layer, const eng::DisplayObject& o) {
    eng::Rect r = o.visibleStageBounds();
    eng::Point p0 = layer.globalToLocal({r.x, r.y}),
               p1 = layer.globalToLocal({r.right(), r.bottom()});
    double w = std::abs(p1.x - p0.x), h = std::abs(p1.y - p0.y);
    Spot s{{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, 0, 0};
    s.a = std::max(w / 2 * 1.12 + 6, 20.0);
    s.b = std::max(h / 2 * 1.12 + 6, 20.0);
    return s;
}

// How far from its centre the ellipse of `s` lies along the unit direction (dx, dy).
double reach(const Spot& s, double dx, double dy) {
    // The ellipse equation solved for the distance, which holds only if (dx, dy) has length 1.
    // With a = 62 and b = 20 it gives 62 along x and 20 along y.
    return 1 / std::sqrt(dx * dx / (s.a * s.a) + dy * dy / (s.b * s.b));
}

// Dots sit 13 apart, and phase shifts them towards b. It wraps at the gap, so a phase of 30 starts
// at 4 and the march has no visible jump. Lines shorter than 1 are dropped, which also avoids
// dividing by a zero length.
void dotsAlong(std::vector<eng::Path>& out, eng::Point a, eng::Point b, double phase) {
    constexpr double kGap = 13;
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1) return;
    for (double d = std::fmod(phase, kGap); d <= len; d += kGap) {
        eng::Point p{a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len};
        out.push_back(filled(ellipse(p, 3.2, 3.2), kGold, kDark, 1.4));
    }
}

// A triangle with its point at tip and its base `size` behind it. (-dy, dx) is the direction
// turned by a right angle, so a size of 18 puts the base corners 9.9 to either side; the direction
// must be of unit length.
void headAt(std::vector<eng::Path>& out, eng::Point tip, double dx, double dy, double size) {
    eng::Path p;
    eng::Point back{tip.x - dx * size, tip.y - dy * size};
    p.cmds.push_back({eng::PathCmd::Move, {tip}});
    p.cmds.push_back(
        {eng::PathCmd::Line, {{back.x - dy * size * 0.55, back.y + dx * size * 0.55}}});
    p.cmds.push_back(
        {eng::PathCmd::Line, {{back.x + dy * size * 0.55, back.y - dx * size * 0.55}}});
    p.cmds.push_back({eng::PathCmd::Close, {}});
    out.push_back(filled(p, kGold, kDark, 2));
}

} // namespace

HintLayer::HintLayer() {
    name = "hintMc";
    // The layer is not meant to be a touch target itself; it learns of touches through touchBegan
    // and touchEnded.
    mouseEnabled = false;
    mouseChildren = false;
}

void HintLayer::show(const plan::Action& action) {
    // Clearing first removes the shapes and the step of an earlier hint. An empty action therefore
    // leaves the layer blank.
    clear();
    if (action.kind == plan::Action::None || action.objects.empty()) return;
    kind_ = action.kind;
    for (eng::DisplayObject* o : action.objects) {
        paths_.push_back(plan::pathOf(*o));
        // Weak, so the hint does not keep a removed object alive; frame() ends the hint once a
        // reference no longer locks.
        objects_.push_back(o->weak_from_this());
    }
    trail_ = std::make_shared<eng::Shape>();
    ring_ = std::make_shared<eng::Shape>();
    trail_->mouseEnabled = ring_->mouseEnabled = false;
    addChild(trail_);
    // One number for each entry, so a node visited twice gets two. They are added after the trail
    // and the ring, because the badges under them are drawn in the trail.
    if (kind_ == plan::Action::Stroke)
        for (size_t i = 0; i < objects_.size(); ++i) {
            auto n = std::make_shared<eng::Text>();
            n->style.size = 12;
            n->style.rgb = kCream;
            n->style.bold = true;
            n->style.align = eng::TextStyle::Center;
            n->style.width = 20;
            n->setText(std::to_string(i + 1));
            n->mouseEnabled = false;
            numbers_.push_back(n);
        }
    addChild(ring_);
    for (auto& n : numbers_)
        addChild(n);
    shownAt_ = rt().clock().now();
    // Draws at once, so the hint does not wait for the first step to appear.
    draw(0);
    rt().clock().addStep(this, "hintPulse", [this] { frame(); });
}

// Works on an empty layer too, which lets show(), the touches and frame() call it without asking
// whether a hint is up.
void HintLayer::clear() {
    rt().clock().removeStep(this, "hintPulse");
    while (numChildren() > 0)
        removeChild(children().back().get());
    ring_.reset();
    trail_.reset();
    numbers_.clear();
    objects_.clear();
    paths_.clear();
    kind_ = plan::Action::None;
    holding_ = -1;
}

void HintLayer::touchBegan(eng::Point at, int pointer) {
    if (kind_ == plan::Action::None) return;
    auto first = objects_.empty() ? nullptr : objects_.front().lock();
    bool onFirst = false;
    // Climbs from the object hit through its parents, so a touch on a child of the first object
    // counts as well. Tap hints skip this, and any touch clears them.
    if (kind_ != plan::Action::Tap && first && holding_ < 0)
        for (eng::DisplayObject* h = rt().stage().hitTest(at); h && !onFirst; h = h->parent())
            onFirst = h == first.get();
    if (onFirst)
        holding_ = pointer;
    else if (holding_ < 0)
        clear();
}

void HintLayer::touchEnded(int pointer) {
    if (holding_ >= 0 && pointer == holding_) clear();
}

void HintLayer::frame() {
    double t = rt().clock().now() - shownAt_;
    // One object lost or hidden ends the whole hint, even while it is held.
    bool gone = std::any_of(objects_.begin(), objects_.end(), [](auto& w) {
        auto o = w.lock();
        return !o || !o->visibleOnStage();
    });
    if (gone || (holding_ < 0 && t >= kLastsMs) || (dismissed && dismissed())) {
        clear();
        return;
    }
    draw(t);
}

void HintLayer::draw(double t) {
    std::vector<Spot> spots;
    for (auto& w : objects_)
        if (auto o = w.lock()) spots.push_back(spotOf(*this, *o));
    // Expired objects were skipped above, so a shorter list no longer matches numbers_ by index.
    if (spots.size() != objects_.size() || spots.empty()) return;
    // One full swing in 1100 ms: at t = 275 the wave is 1, giving scale 1.07 and alpha 1; at t =
    // 825 it is -1, giving 0.93 and 0.8.
    double wave = std::sin(t / kPulseMs * 2 * M_PI);

    // The ring: a soft glow, the dark outline of the game's buttons and their gold, breathing.
    const Spot& s = spots.front();
    // The ring's paths are drawn around (0, 0) and moved by position, so the scaling keeps its
    // centre on the object.
    ring_->setPos(s.c.x, s.c.y);
    ring_->setScaleX(1 + 0.07 * wave);
    ring_->setScaleY(1 + 0.07 * wave);
    ring_->setAlpha(0.9 + 0.1 * wave);
    eng::Path e = ellipse({0, 0}, s.a, s.b);
    // Listed from back to front: the gold line of 4.6 over the dark one of 8 leaves a dark rim of
    // 1.7 on each side.
    ring_->paths = {outlined(ellipse({0, 0}, s.a + 4, s.b + 4), kGold, 12, 0.3),
                    outlined(e, kDark, 8), outlined(e, kGold, 4.6),
                    outlined(ellipse({0, 0}, s.a - 1.2, s.b - 1.2), kCream, 1.4, 0.8)};
    ring_->changed();

    // The trail: dots that march from the first object on, and where the drag ends a head.
    std::vector<eng::Path> trail;
    // The dots advance 26 units a second, two gaps, so the pattern repeats every 500 ms.
    double phase = t / 1000 * 26;
    if (kind_ == plan::Action::Drag && spots.size() == 2) {
        const Spot& to = spots[1];
        double dx = to.c.x - s.c.x, dy = to.c.y - s.c.y, len = std::hypot(dx, dy);
        if (len > 1) {
            dx /= len, dy /= len;
            // Starts 6 outside the first ellipse and stops at the edge of the second, but gives up
            // at most a third of the distance. With len 90 and a reach of 62, until is 90 - 30 =
            // 60, so close objects still get an arrow.
            double from = reach(s, dx, dy) + 6,
                   until = len - std::min(reach(to, -dx, -dy), len / 3);
            eng::Point a{s.c.x + dx * from, s.c.y + dy * from};
            eng::Point tip{s.c.x + dx * until, s.c.y + dy * until};
            // The dots end 18 short of the tip, at the base of the head.
            dotsAlong(trail, a, {tip.x - dx * 18, tip.y - dy * 18}, phase);
            headAt(trail, tip, dx, dy, 18);
        }
    } else if (kind_ == plan::Action::Stroke) {
        // Between the nodes only, so that no dot lies over a node.
        for (size_t i = 0; i + 1 < spots.size(); ++i) {
            const Spot &a = spots[i], &b = spots[i + 1];
            double dx = b.c.x - a.c.x, dy = b.c.y - a.c.y, len = std::hypot(dx, dy);
            if (len < 1) continue;
            dx /= len, dy /= len;
            double from = reach(a, dx, dy), until = len - reach(b, -dx, -dy);
            // Where neighbouring ellipses touch or overlap there is no room between them, and no
            // dots are drawn.
            if (until > from)
                dotsAlong(trail, {a.c.x + dx * from, a.c.y + dy * from},
                          {a.c.x + dx * until, a.c.y + dy * until}, phase);
        }
        // Each visit's number on a teal badge beside its node, the badges of a node that is
        // visited again in a ring around it.
        std::vector<int> seen(spots.size(), 0);
        for (size_t i = 0; i < spots.size(); ++i) {
            // Finds the earliest spot within 1 unit, which stands for the same node. Visits are
            // counted at that index: for nodes A, B, A the third entry has first = 0 and k = 1.
            size_t first = i;
            for (size_t j = 0; j < i; ++j)
                if (std::hypot(spots[j].c.x - spots[i].c.x, spots[j].c.y - spots[i].c.y) < 1) {
                    first = j;
                    break;
                }
            int k = seen[first]++;
            // The first badge sits at -45 degrees and each later visit 56.25 degrees further on,
            // so the second is at 11.25. Six fit before the circle closes.
            double angle = -M_PI / 4 + k * M_PI / 3.2;
            double r = std::max(spots[i].a, spots[i].b) + 8;
            eng::Point b{spots[i].c.x + std::cos(angle) * r, spots[i].c.y + std::sin(angle) * r};
            trail.push_back(filled(ellipse(b, 9.5, 9.5), kTeal, kCream, 1.6));
            // The text is 20 wide and centred, so 10 to the left puts the number in the middle of
            // its badge.
            numbers_[i]->setPos(b.x - 10, b.y - 8);
        }
    }
    trail_->paths = std::move(trail);
    trail_->changed();
}
