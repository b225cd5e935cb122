/*
 * Works out the one input that would move the game on from where it stands now. An ordered table
 * of steps is scanned for the first one whose flags are not all set. If that step's needs are met,
 * the answer is either a tap that leads towards its view or, once that view shows, its input line
 * turned into an Action by its first word. No progress is stored between calls: flags, bar, view
 * and clip frames are read anew, so a step of several taps needs a fresh call after each. An empty
 * Action means that there is nothing to do at this moment, not that the game is finished.
 */
#include "Plan.h"

#include "PlayScreen.h"
#include "ViewMap.h"
#include "engine/run/runtime.h"
#include "engine/run/script.h"
#include "scenes/Door.h"
#include "scenes/FruitPuzzle.h"
#include "scenes/Pickup.h"
#include "scenes/Reveal.h"
#include "state/MyVar.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace plan {

// Row order is play order, as nextStep takes the first row not done. Rows that share their items
// rely on the drop rules filling the first free flag: if Wheel2 is dropped first, wheel1_hitted is
// set and "a cog on its panel" is done; the next row then finds Wheel1, the only cog still held.
// Items in one row are alternatives, while its flags must all be set. A row with an empty input
// asks for nothing more than reaching its view.
const std::vector<Step>& steps() {
    // One step a line.
    // clang-format off
    static const std::vector<Step> table = {
        {"the key", {"key1_taken"}, {}, {}, "f4", "take key1"},
        {"the key in the cupboard", {"key1_hitted"}, {}, {"Key1"}, "f5", "drop Key1"},
        {"the first polygon", {"polygon1_taken"}, {"key1_hitted"}, {}, "f5", "take polygon1"},
        {"the pentagon", {"polygon2_taken"}, {}, {}, "f6", "take polygon2"},
        {"the clock's letter", {"letter1_taken"}, {}, {}, "f10", "take letter1"},
        {"the side table's letter", {"letter2_taken"}, {}, {}, "f11", "take letter2"},
        {"the polygon on its board", {"polygon1_hitted"}, {}, {"Polygon1"}, "f7", "drop Polygon1"},
        {"the pentagon on its board", {"polygon2_hitted"}, {}, {"Polygon2"}, "f7", "drop Polygon2"},
        {"the polygon board's square", {"square1_taken"}, {"Polygons_hitted"}, {}, "f7", "take square1"},
        {"the third letter", {"letter3_taken"}, {}, {}, "f12", "take letter3"},
        {"the first clue", {"Clue1_check"}, {}, {}, "f15", ""},
        {"the first letter on its board", {"letter1_hitted"}, {}, {"Letter1"}, "f13", "drop Letter1"},
        {"the second letter on its board", {"letter2_hitted"}, {}, {"Letter2"}, "f13", "drop Letter2"},
        {"the third letter on its board", {"letter3_hitted"}, {}, {"Letter3"}, "f13", "drop Letter3"},
        {"the letter board's square", {"square3_taken"}, {"Letters_hitted"}, {}, "f13", "take square3"},
        {"the line puzzle", {"LineDone"}, {}, {}, "f8", "stroke @Symbol42_358.mclip m1 m2 m3 m5 m2 m4 m5 m6 m9 m8 m7 m4 m8 m5 m9 m10 m6 m3 m1"},
        {"the line puzzle's square", {"square2_taken"}, {"LineDone"}, {}, "f9", "take square2"},
        {"the first square on its board", {"square1_hitted"}, {}, {"Square1"}, "f14", "drop Square1"},
        {"the second square on its board", {"square2_hitted"}, {}, {"Square2"}, "f14", "drop Square2"},
        {"the third square on its board", {"square3_hitted"}, {}, {"Square3"}, "f14", "drop Square3"},
        {"the square board's icon", {"ziboicon1_taken"}, {"Squares_hitted"}, {}, "f14", "take ziboicon1"},
        {"the disc", {"circle1_taken"}, {}, {}, "f17", "take circle1"},
        {"the disc in its place", {"circle_hitted"}, {}, {"Circle1"}, "f18", "drop Circle1"},
        {"the box", {"box1_taken"}, {"circle_hitted"}, {}, "f18", "take box1"},
        {"the box opened", {"box1_hitted"}, {}, {"Box1"}, "f19", "drop Box1"},
        {"the box's symbol", {"symbol2_taken"}, {"box1_hitted"}, {}, "f19", "take symbol2"},
        {"the box's note", {"paper1_taken"}, {"box1_hitted"}, {}, "f19", "take paper1"},
        {"the safe", {"Check1"}, {"Clue1_check"}, {}, "f16", "dial Symbol77_391 3 7 6 3 2"},
        {"the safe's symbol", {"symbol1_taken"}, {"Check1"}, {}, "f16", "take symbol1"},
        {"the blue note read", {"Clue2_check"}, {}, {"Paper1"}, "f20", "drop Paper1"},
        {"the red box", {"Check2"}, {"Clue2_check"}, {}, "f21", "dial Symbol92copy_415 10 11 7"},
        {"the red box's cog", {"wheel1_taken"}, {"Check2"}, {}, "f21", "take wheel1"},
        {"the book", {"book1_taken"}, {}, {}, "f22", "take book1"},
        {"the book opened", {"book1_hitted"}, {}, {"Book1"}, "f23", "drop Book1"},
        {"the book's cog", {"wheel2_taken"}, {"book1_hitted"}, {}, "f23", "take wheel2"},
        {"a cog on its panel", {"wheel1_hitted"}, {}, {"Wheel1", "Wheel2"}, "f24", "drop Wheel1|Wheel2"},
        {"the other cog on its panel", {"wheel2_hitted"}, {}, {"Wheel1", "Wheel2"}, "f24", "drop Wheel1|Wheel2"},
        {"the cog panel's symbol", {"symbol3_taken"}, {"Wheels_hitted"}, {}, "f24", "take symbol3"},
        {"a symbol on the suit panel", {"symbol1_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", "drop Symbol1|Symbol2|Symbol3"},
        {"a second symbol on the suit panel", {"symbol2_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", "drop Symbol1|Symbol2|Symbol3"},
        {"the last symbol on the suit panel", {"symbol3_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", "drop Symbol1|Symbol2|Symbol3"},
        {"the suit panel's icon", {"ziboicon2_taken"}, {"Symbols_hitted"}, {}, "f25", "take ziboicon2"},
        {"the green note", {"paper2_taken"}, {}, {}, "f26", "take paper2"},
        {"the green note read", {"Clue3_check"}, {}, {"Paper2"}, "f27", "drop Paper2"},
        {"the teal box", {"Check3"}, {"Clue3_check"}, {}, "f28", "dial hlhk_447 4 7"},
        {"the teal box's medallion", {"round1_taken"}, {"Check3"}, {}, "f28", "take round1"},
        {"the painting's note", {"paper3_taken"}, {}, {}, "f29", "take paper3"},
        {"the painting's note read", {"Clue4_check"}, {}, {"Paper3"}, "f30", "drop Paper3"},
        {"the green-grey box", {"Check4"}, {"Clue4_check"}, {}, "f31", "dial dzgxg_455 9 8 5"},
        {"the green-grey box's medallion", {"round2_taken"}, {"Check4"}, {}, "f31", "take round2"},
        {"the crayons", {"crayons_taken"}, {}, {}, "f32", "take crayons"},
        {"the card", {"paper4_taken"}, {}, {}, "f33", "take paper4"},
        {"the crayons laid out", {"crayons_hitted"}, {}, {"Crayons"}, "f34", "drop Crayons"},
        {"the card laid out", {"paper4_hitted"}, {}, {"Paper4"}, "f34", "drop Paper4"},
        {"the banana painted", {"Yfruit"}, {"Colorclues_hitted"}, {}, "f34", "paint a1 a2"},
        {"the grapes painted", {"Vfruit"}, {"Colorclues_hitted"}, {}, "f34", "paint b1 b2"},
        {"the strawberry painted", {"Rfruit"}, {"Colorclues_hitted"}, {}, "f34", "paint c1 c2"},
        {"the orange painted", {"Ofruit"}, {"Colorclues_hitted"}, {}, "f34", "paint d1 d2"},
        {"the fifth clue", {"Clue5_check"}, {"Yfruit", "Vfruit", "Rfruit", "Ofruit"}, {}, "f34", "tap clsbtn"},
        {"the fruit lock", {"Check5"}, {"Clue5_check"}, {}, "f35", "dial gjf_491 4 5 3 2"},
        {"the fruit lock's medallion", {"round3_taken"}, {"Check5"}, {}, "f35", "take round3"},
        {"the first medallion on its panel", {"round1_hitted"}, {}, {"Round1"}, "f36", "drop Round1"},
        {"the second medallion on its panel", {"round2_hitted"}, {}, {"Round2"}, "f36", "drop Round2"},
        {"the third medallion on its panel", {"round3_hitted"}, {}, {"Round3"}, "f36", "drop Round3"},
        {"the medallion panel's icon", {"ziboicon3_taken"}, {"Rounds_hitted"}, {}, "f36", "take ziboicon3"},
        {"an icon on the exit door", {"ziboicon1_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", "drop Ziboicon1|Ziboicon2|Ziboicon3"},
        {"a second icon on the exit door", {"ziboicon2_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", "drop Ziboicon1|Ziboicon2|Ziboicon3"},
        {"the last icon on the exit door", {"ziboicon3_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", "drop Ziboicon1|Ziboicon2|Ziboicon3"},
    };
    // clang-format on
    return table;
}

// A step with an empty list of done flags would count as done at once and never be offered.
bool isDone(const Step& step) {
    return std::all_of(step.done.begin(), step.done.end(),
                       [](const char* f) { return MyVar::isSet(f); });
}

// The scan starts at the top on each call, so steps done out of order are passed over and a flag
// that is cleared brings its step back. The pointer leads into the static table and stays valid.
const Step* nextStep() {
    for (const Step& st : steps())
        if (!isDone(st)) return &st;
    return nullptr;
}

// Counts done steps wherever they stand, so the result is not the index of the next one: with the
// first and third rows done it is 2, while nextStep gives the second row.
int stepsDone() {
    return int(std::count_if(steps().begin(), steps().end(), isDone));
}

namespace {

// The first of `names` that the bar holds, or nullptr.
eng::DisplayObject* heldOf(const PlayScreen& ps, const std::vector<std::string>& names) {
    // The bar has children for items not yet taken too, so finding a child by name would not prove
    // that it is held; heldItems does.
    std::vector<std::string> held = ps.heldItems();
    // The order of the names decides, not the order in the bar: "Wheel1|Wheel2" gives Wheel1 when
    // both are held, even if Wheel2 came first.
    for (const std::string& n : names)
        if (std::find(held.begin(), held.end(), n) != held.end()) return ps.barItem(n);
    return nullptr;
}

// Empty pieces are dropped, so a doubled separator does no harm, and an empty line gives an empty
// list, which callers must check before they use the first word.
std::vector<std::string> words(const std::string& line, char sep = ' ') {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; std::getline(in, w, sep);)
        if (!w.empty()) out.push_back(w);
    return out;
}

// Takes null, so callers can hand over the result of a lookup unchecked; an object that is missing
// or not visible on the stage becomes an empty Action.
Action tapOn(eng::DisplayObject* o) {
    if (!o || !o->visibleOnStage()) return {};
    return {Action::Tap, {o}};
}

// The visible object at a dotted path below the play screen, or nullptr.
eng::DisplayObject* below(const std::string& path) {
    // The error text is dropped, since callers only need to know whether the object was found.
    std::string error;
    return eng::resolvePath(eng::rt(), "gameAll.games." + path, &error);
}

// The index is also the wall's place from left to right, which wayTo compares to choose an arrow;
// -1 means that the view is no wall.
int wallIndex(const std::string& v) {
    for (size_t i = 0; i < views::kWalls.size(); ++i)
        if (v == views::kWalls[i]) return int(i);
    return -1;
}
bool isInspection(const std::string& v) {
    return std::any_of(views::kInspection.begin(), views::kInspection.end(),
                       [&](const char* i) { return v == i; });
}
bool isCloseup(const std::string& v) {
    return std::any_of(std::begin(views::kCloseups), std::end(views::kCloseups),
                       [&](const views::Closeup& c) { return v == c.view; });
}
// kLineSolved is kept apart from the kHotspots table and is tested first, so it answers for its
// target whatever the table holds.
const views::Hotspot* hotspotTo(const std::string& v) {
    if (v == views::kLineSolved.target) return &views::kLineSolved;
    for (const views::Hotspot& h : views::kHotspots)
        if (v == h.target) return &h;
    return nullptr;
}

// The bar shows its items in a window of four slots (x 100..400 of the row): an item outside
// it is brought in by the arrow of its side, a slot a tap.
Action intoSight(PlayScreen& ps, eng::DisplayObject* item) {
    // Only the item's own visibility is asked here, because an item outside the window is the very
    // case to deal with. At x 500 the answer is the right arrow, whose slot of 100 brings the item
    // to 400, the last place that counts as inside.
    if (!item || !item->visible()) return {};
    if (item->x() >= 100 && item->x() <= 400) return tapOn(item);
    return tapOn(ps.getChildByName(item->x() < 100 ? "Larrow" : "Rarrow"));
}

// Searches depth first, an object before its children, and returns the first match. A hidden
// object ends the search of its whole branch, so a match has no hidden parent between itself and
// the start.
template <class T> T* findIn(eng::DisplayObject* o, const std::function<bool(T&)>& want) {
    if (!o || !o->visible()) return nullptr;
    if (auto* t = dynamic_cast<T*>(o); t && want(*t)) return t;
    if (auto* c = o->asContainer())
        for (auto& ch : c->children())
            if (T* t = findIn<T>(ch.get(), want)) return t;
    return nullptr;
}

// The item, or the door or cover in front of it while that is shut.
Action take(PlayScreen& ps, const std::string& item) {
    // The search starts at the whole screen and narrows to the door or cover that names the item,
    // so that the last lookup looks only inside it.
    eng::DisplayObject* holder = &ps;
    if (Door* d = findIn<Door>(&ps, [&](Door& d) { return item == d.row().item; })) {
        holder = d;
        std::string label = d->currentLabel();
        // Between two resting states there is nothing to tap, so the answer stays empty until the
        // clip stops.
        if (d->isPlaying()) return {};
        // The row's first flag doubles as the name of the child to tap. A door of another kind
        // resting on a1 falls through to the test for a3 and gives an empty Action.
        if (label == "a1" && d->row().kind == DoorRow::Tap)
            return tapOn(d->getChildByName(d->row().firstFlag));
        if (label == "a5")
            return tapOn(d->getChildByName("open" + std::to_string(d->row().number)));
        if (label != "a3") return {};
    } else if (Reveal* r = findIn<Reveal>(&ps, [&](Reveal& r) {
                   // A cover may hide several items, where a door names one.
                   return std::any_of(r.row().items.begin(), r.row().items.end(),
                                      [&](const char* i) { return item == i; });
               })) {
        holder = r;
        if (r->isPlaying()) return {};
        if (r->currentLabel() == "a1")
            return r->row().handle ? tapOn(r->getChildByName(r->row().handle)) : Action{};
    }
    // The comparison respects case: the table writes key1 for the object in the view, while the
    // bar's item is Key1, so a search of the whole screen does not stop at the bar.
    return tapOn(findIn<eng::DisplayObject>(
        holder, [&](eng::DisplayObject& o) { return o.name == item && o.visibleOnStage(); }));
}

// The Action lists the item first and its goal second, the order in which the hint draws its ring
// and arrow. The goal is mchit1, the area whose overlap bstopdrag tests on release. An item
// outside the window gives an arrow tap instead, and the drag comes on a later call.
Action drop(PlayScreen& ps, const std::string& alternatives) {
    eng::DisplayObject* item = heldOf(ps, words(alternatives, '|'));
    eng::DisplayObject* to = below("box1.mchit1");
    if (!item || !to || !item->visible()) return {};
    if (item->x() < 100 || item->x() > 400) return intoSight(ps, item);
    if (!item->visibleOnStage()) return {};
    return {Action::Drag, {item, to}};
}

// A wheel turns on by one a tap and stops on its last frame: one past its code is turned back
// only by entering the view anew, which sets every wheel to its first frame.
Action dial(PlayScreen& ps, const std::string& args) {
    // The first word is the class name of the lock and the others are the frames its wheels m1, m2
    // and so on must show. For "hlhk_447 4 7" with m1 on frame 2, two calls tap m1 and later ones
    // turn to m2. With m1 on frame 5 the answer is downbtn; once the view is left, wayTo leads
    // back to it.
    std::vector<std::string> w = words(args);
    if (w.empty()) return {};
    for (size_t i = 1; i < w.size(); ++i) {
        auto* wheel = dynamic_cast<eng::Clip*>(below("@" + w[0] + ".m" + std::to_string(i)));
        if (!wheel) return {};
        int code = std::stoi(w[i]);
        if (wheel->currentFrame() < code) return tapOn(wheel);
        if (wheel->currentFrame() > code) return tapOn(ps.getChildByName("downbtn"));
    }
    // With all wheels on their code nothing is left to tap, even if the step's flag is not set
    // yet.
    return {};
}

// The first word is the path of the clip, whose dots survive because words splits at spaces. Nodes
// that come again are kept, as the stroke passes through them again: the line puzzle yields 19
// objects, with m5 among them three times.
Action stroke(const std::string& args) {
    std::vector<std::string> w = words(args);
    Action a{Action::Stroke, {}};
    for (size_t i = 1; i < w.size(); ++i) {
        eng::DisplayObject* node = below(w[0] + "." + w[i]);
        // One node that cannot be found voids the whole stroke, since a path with a gap would show
        // a wrong line.
        if (!node) return {};
        a.objects.push_back(node);
    }
    return a.objects.size() < 2 ? Action{} : a;
}

// A crayon once tapped floats after the finger until its fruit is tapped, and no other crayon
// takes a tap meanwhile: that fruit comes first, whichever the step names.
Action paint(PlayScreen& ps, const std::string& args) {
    // The cast gives null for no target or one of another type. The puzzle must also be on frame 2
    // before a crayon or fruit is offered.
    auto* puzzle = dynamic_cast<FruitPuzzle*>(ps.target());
    std::vector<std::string> w = words(args);
    if (!puzzle || w.size() != 2 || puzzle->currentFrame() != 2) return {};
    // If the step says "a1 a2" while crayon b1 is carried and its fruit is not done, the tap goes
    // to b1's fruit; a later call then offers a1. The fruit comes from the colour's own row, so
    // the second word of the step is only counted.
    for (const FruitPuzzle::Colour& c : puzzle->colours)
        if (c.carried && c.carried->name == c.crayon && !MyVar::isSet(c.done))
            return tapOn(puzzle->getChildByName(c.fruit));
    return tapOn(puzzle->getChildByName(w[0]));
}

} // namespace

// An empty string means that nothing is missing, and nextAction relies on that. Flags are looked
// at first and only the first unset one is reported.
std::string needsMissing(const Step& step, const PlayScreen& ps) {
    for (const char* f : step.flags)
        if (!MyVar::isSet(f)) return std::string("the flag ") + f;
    if (step.items.empty()) return "";
    std::vector<std::string> names(step.items.begin(), step.items.end());
    if (heldOf(ps, names)) return "";
    std::string list;
    // With neither cog held this gives "Wheel1 or Wheel2 in the bar".
    for (const char* i : step.items)
        list += (list.empty() ? "" : " or ") + std::string(i);
    return list + " in the bar";
}

// Gives one tap of the way, not the whole route, and is asked again from the view that tap leads
// to. The order of the tests matters: an open inspection view is closed first, then one that is
// wanted is opened from the bar, and only then is a close-up left for the walls.
Action wayTo(PlayScreen& ps, const std::string& target) {
    const std::string v = ps.currentLabel();
    if (v == target) return {};
    // From within an inspection view bstartdrag opens no other, so this one has to be closed even
    // when the target is an inspection view too.
    if (isInspection(v)) return tapOn(ps.getChildByName("clsbtn"));
    if (isInspection(target)) {
        // An inspection view opens when an item that shows it is pressed in the bar.
        for (const std::string& name : ps.heldItems()) {
            eng::DisplayObject* item = ps.barItem(name);
            // Asks about the item rather than its name, because this form gives null for Crayons
            // and Paper4 once either is laid out: a press then lifts them instead of opening f34,
            // and Colorclue is the item left that opens it.
            const char* opens = item ? ps.inspectionOf(*item) : nullptr;
            if (opens && target == opens) return intoSight(ps, item);
        }
        return {};
    }
    if (isCloseup(v)) return tapOn(ps.getChildByName("downbtn"));
    int w = wallIndex(v);
    const views::Hotspot* h = hotspotTo(target);
    // The wall to reach is the target itself if it is a wall, or else the wall that carries its
    // hotspot. A target with neither gives -1 and so an empty Action.
    int tw = wallIndex(wallIndex(target) >= 0 ? target : h ? h->wall : "");
    if (w < 0 || tw < 0) return {};
    // The way never wraps round: from index 3 to index 0 it is the left button each time.
    if (tw != w) return tapOn(ps.getChildByName(tw < w ? "leftbtn" : "rightbtn"));
    return h ? tapOn(ps.getChildByName(h->name)) : Action{};
}

Action nextAction(PlayScreen& ps) {
    // During a swipe, a drag or a pickup the view, the bar or the flags may be about to change, so
    // no input is offered until that is over.
    if (ps.swipe || MyVar::IsClick || pickup::underWay()) return {};
    const Step* st = nextStep();
    if (!st || !needsMissing(*st, ps).empty()) return {};
    if (ps.currentLabel() != st->view) return wayTo(ps, st->view);
    std::istringstream in(st->input);
    std::string verb, rest;
    in >> verb;
    // Skipping the blank after the verb makes the rest begin at its first argument: "drop
    // Wheel1|Wheel2" gives "drop" and "Wheel1|Wheel2". An empty input leaves both strings empty
    // and matches no verb below.
    std::getline(in >> std::ws, rest);
    if (verb == "take") return take(ps, rest);
    if (verb == "drop") return drop(ps, rest);
    if (verb == "dial") return dial(ps, rest);
    if (verb == "stroke") return stroke(rest);
    if (verb == "paint") return paint(ps, rest);
    if (verb == "tap") return tapOn(below(rest));
    return {};
}

// Climbs from the object to the root and puts each parent's part in front; the root itself, or a
// topmost object without a parent, is left out. An object without a name is written as "@" and its
// class name, the form the step table uses in "@Symbol42_358.mclip". Without a runtime the climb
// ends at the object that has no parent.
std::string pathOf(const eng::DisplayObject& o) {
    const eng::DisplayObject* top = eng::hasRuntime() ? eng::rt().root() : nullptr;
    std::string path;
    for (const eng::DisplayObject* p = &o; p && p != top && p->parent(); p = p->parent()) {
        std::string part = !p->name.empty() ? p->name : "@" + p->className;
        path = path.empty() ? part : part + "." + path;
    }
    return path;
}

} // namespace plan
