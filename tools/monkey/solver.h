// Finishes the game from wherever it stands: brings it back to play from any shell screen,
// dialog, panel, overlay or drag, then plays the first walkthrough step whose result is not in
// the store yet, by real input only (taps, drags and presses at the centres of what is on the
// stage), until the game reaches "cong". A step that does not get done in a few tries, or one
// whose needs are missing, is a stuck state.
#pragma once

#include "play/ViewMap.h"
#include "scenes/Door.h"
#include "scenes/Reveal.h"
#include "session.h"
#include "walkthrough.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

struct SolveResult {
    bool finished = false;
    int steps = 0;     // walkthrough steps played
    std::string stuck; // what was not possible, when not finished
};

class Solver {
  public:
    explicit Solver(Session& s) : s_(s) {}

    SolveResult run(int maxTries = 400, int triesPerStep = 4) {
        SolveResult r;
        std::map<const WalkStep*, int> tries;
        for (int t = 0; t < maxTries; ++t) {
            if (s_.exited()) return stuck(r, "the game has left");
            if (s_.screen() == "cong") {
                r.finished = true;
                return r;
            }
            if (!toPlay()) return stuck(r, "cannot get back to play: " + err_);
            if (s_.screen() == "cong") continue;
            const WalkStep* step = nextStep();
            if (!step) {
                // Every step is done: the exit door opens and the game ends by itself.
                s_.wait(1000);
                if (++tries[nullptr] > 10) return stuck(r, "every step done but no \"cong\"");
                continue;
            }
            if (std::string missing = needsMissing(*step); !missing.empty())
                return stuck(r, std::string("\"") + step->what + "\" needs " + missing);
            err_.clear();
            ++r.steps;
            if (navigate(step->view, step->fresh)) play(*step);
            s_.wait(100);
            if (!isDone(*step) && ++tries[step] >= triesPerStep)
                return stuck(r, std::string("\"") + step->what + "\" not done in view " +
                                    s_.view() + (err_.empty() ? "" : ": " + err_));
        }
        return stuck(r, "no end in " + std::to_string(maxTries) + " tries");
    }

    // Plays the next step of the walkthrough, if the game is in play and one is left; the
    // random stream mixes such steps in, so that its taps reach every stage of the game.
    void playNextStep() {
        if (s_.exited() || !toPlay() || s_.screen() != "game") return;
        const WalkStep* step = nextStep();
        if (!step || !needsMissing(*step).empty()) return;
        if (navigate(step->view, step->fresh)) play(*step);
    }
    // How many steps of the walkthrough are done.
    static int stepsDone() {
        return int(std::count_if(walkthrough().begin(), walkthrough().end(),
                                 [](const WalkStep& st) { return isDone(st); }));
    }

  private:
    Session& s_;
    std::string err_;

    static SolveResult stuck(SolveResult r, const std::string& why) {
        r.stuck = why;
        return r;
    }
    static bool isDone(const WalkStep& st) {
        return std::all_of(st.done.begin(), st.done.end(),
                           [](const char* f) { return MyVar::isSet(f); });
    }
    const WalkStep* nextStep() const {
        for (const WalkStep& st : walkthrough())
            if (!isDone(st)) return &st;
        return nullptr;
    }
    std::string needsMissing(const WalkStep& st) const {
        for (const char* f : st.flags)
            if (!MyVar::isSet(f)) return std::string("the flag ") + f;
        if (!st.items.empty() && !heldOf(st.items)) {
            std::string list;
            for (const char* i : st.items)
                list += (list.empty() ? "" : " or ") + std::string(i);
            return list + " in the bar";
        }
        return "";
    }
    // The first of `names` that the bar holds, or nullptr.
    eng::DisplayObject* heldOf(const std::vector<const char*>& names) const {
        std::vector<std::string> held = s_.bar();
        if (!s_.games()) return nullptr;
        for (const char* n : names)
            if (std::find(held.begin(), held.end(), n) != held.end()) return s_.games()->barItem(n);
        return nullptr;
    }

    // ---- input

    bool input(const std::string& lines) {
        std::string e = s_.run(lines);
        if (e.empty()) return true;
        err_ = e;
        return false;
    }
    static std::string xy(eng::Point p) {
        return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    }
    bool tap(eng::DisplayObject* o) {
        return input("tap " + xy(o->visibleStageBounds().centre()) + "\nframes 2\n");
    }
    static std::string full(const std::string& path) {
        return path.rfind("gameAll", 0) == 0 ? path : "gameAll.games." + path;
    }
    bool tap(const std::string& path) {
        eng::DisplayObject* o = s_.find(full(path));
        if (!o) {
            err_ = "nothing to tap at " + path;
            return false;
        }
        return tap(o);
    }
    // Waits while the play screen blocks input (a door, a placement, a check under way).
    void settle(double maxMs = 5000) {
        for (double t = 0; t < maxMs && s_.games() && s_.games()->swipe; t += 100)
            s_.wait(100);
    }

    // ---- back to play

    bool toPlay() {
        for (int i = 0; i < 40; ++i) {
            if (s_.exited()) {
                err_ = "the game has left";
                return false;
            }
            eng::Point p = s_.stage().pointer();
            input("release " + xy(p) + "\nframes 1\n"); // a finger still down lets go
            std::string screen = s_.screen();
            Root* r = s_.root();
            if (s_.game().rating().shown() || s_.game().platform().webViewShown()) {
                input("back\nframes 2\n");
            } else if (s_.shown("gameAll.exitBg.conBtn")) {
                tap("gameAll.exitBg.conBtn");
            } else if (s_.shown("gameAll.soundMc.cls")) {
                tap("gameAll.soundMc.cls");
            } else if (screen == "start") {
                tap("gameAll.playbtn");
            } else if (screen == "ins") {
                tap("gameAll.backBut");
            } else if (screen == "how") {
                tap("gameAll.skipbtn");
            } else if (screen == "cong") {
                return true;
            } else if (screen != "game" || !s_.games()) {
                s_.wait(300);
            } else if (s_.shown("gameAll.games.wthrough1")) {
                if (!s_.shown("gameAll.games.wthrough1.wclsBtn") ||
                    !tap("gameAll.games.wthrough1.wclsBtn"))
                    input("back\nframes 2\n");
            } else if (openPanel("moreMc", "closeBtn") || openPanel("catMc", "closeBtn") ||
                       openPanel("instMc", "clsBtn")) {
                continue;
            } else if (s_.shown("gameAll.games.HelpMc.clsBtn")) {
                tap("gameAll.games.HelpMc.clsBtn");
            } else if (s_.shown("gameAll.bLoader") || !s_.shown("gameAll.games.speedControl")) {
                s_.wait(300); // the bar is set up once the connection is known
            } else if (s_.games()->swipe) {
                settle();
                if (s_.games() && s_.games()->swipe) {
                    err_ = "input stays blocked in view " + s_.view();
                    return false;
                }
            } else if (MyVar::IsClick || (r && r->sw_view)) {
                input(r && r->sw_view ? "back\n" : "wait 100\n");
            } else {
                return true;
            }
        }
        if (err_.empty()) err_ = "still not in play";
        return false;
    }
    // A panel of the help overlay slides in to y 0; its close button sends it away.
    bool openPanel(const char* panel, const char* close) {
        PlayScreen* g = s_.games();
        eng::DisplayObject* p = g ? g->getChildByName(panel) : nullptr;
        if (!p || !p->visibleOnStage() || p->y() != 0) return false;
        std::string path = std::string("gameAll.games.") + panel + "." + close;
        if (!s_.shown(path)) return false;
        tap(path);
        s_.wait(300);
        return true;
    }

    // ---- views

    static int wallIndex(const std::string& v) {
        for (size_t i = 0; i < views::kWalls.size(); ++i)
            if (v == views::kWalls[i]) return int(i);
        return -1;
    }
    static bool inspection(const std::string& v) {
        return std::any_of(views::kInspection.begin(), views::kInspection.end(),
                           [&](const char* i) { return v == i; });
    }
    static const views::Hotspot* hotspotTo(const std::string& v) {
        if (v == views::kLineSolved.target) return &views::kLineSolved;
        for (const views::Hotspot& h : views::kHotspots)
            if (v == h.target) return &h;
        return nullptr;
    }
    static bool isCloseup(const std::string& v) {
        return std::any_of(std::begin(views::kCloseups), std::end(views::kCloseups),
                           [&](const views::Closeup& c) { return v == c.view; });
    }

    // Goes to `target` by arrows, hotspots, down arrows, the inspection views' close button
    // and pressing bar items; `fresh` leaves it first when it is shown already.
    bool navigate(const std::string& target, bool fresh) {
        bool leave = fresh && s_.view() == target;
        for (int i = 0; i < 20; ++i) {
            settle();
            std::string v = s_.view();
            if (v == target && !leave) return true;
            bool ok = true;
            if (inspection(v)) {
                ok = tap("clsbtn");
            } else if (inspection(target) && !leave) {
                ok = inspect(target);
            } else if (isCloseup(v)) {
                ok = tap("downbtn");
            } else if (int w = wallIndex(v); w >= 0) {
                const views::Hotspot* h = hotspotTo(target);
                std::string wall = wallIndex(target) >= 0 ? target : h ? h->wall : "";
                int tw = wallIndex(wall);
                if (tw < 0) {
                    err_ = "no way to view " + target;
                    return false;
                }
                if (tw < w)
                    ok = tap("leftbtn");
                else if (tw > w)
                    ok = tap("rightbtn");
                else if (h)
                    ok = tap(h->name);
            } else {
                s_.wait(200);
            }
            leave = leave && s_.view() == target;
            if (!ok) return false;
        }
        err_ = "view " + target + " not reached from " + s_.view();
        return false;
    }
    // An inspection view opens when one of the bar's items is pressed; which one shows it
    // depends on the game, so each held item is tried.
    bool inspect(const std::string& target) {
        for (const std::string& name : s_.bar()) {
            eng::DisplayObject* item = barItem(name);
            if (!item || !item->visibleOnStage() || !intoWindow(name)) continue;
            std::string before = s_.view();
            if (!(item = barItem(name)) || !tap(item)) return false;
            if (s_.view() == target) return true;
            if (s_.view() != before && !tap("clsbtn")) return false; // another item's view
        }
        err_ = "no item in the bar opens " + target;
        return false;
    }
    // Scrolls the bar with its arrows until `item` stands in the four-slot window. Looks the
    // item up again after every input: the play screen may be gone by then.
    bool intoWindow(const std::string& name) {
        auto inWindow = [&] {
            eng::DisplayObject* item = s_.games() ? s_.games()->barItem(name) : nullptr;
            return item && item->x() >= 100 && item->x() <= 400;
        };
        for (int i = 0; i < 3 && !inWindow(); ++i) {
            eng::DisplayObject* item = s_.games() ? s_.games()->barItem(name) : nullptr;
            if (!item) break;
            const char* arrow = item->x() < 100 ? "gameAll.games.Larrow" : "gameAll.games.Rarrow";
            eng::DisplayObject* a = s_.find(arrow);
            if (!a) break;
            std::string at = xy(a->visibleStageBounds().centre());
            input("press " + at + "\nframes 60\nrelease " + at + "\nframes 1\n");
        }
        if (inWindow()) return true;
        err_ = name + " cannot be scrolled into the bar";
        return false;
    }
    eng::DisplayObject* barItem(const std::string& name) const {
        return s_.games() ? s_.games()->barItem(name) : nullptr;
    }

    // ---- steps

    void play(const WalkStep& st) {
        for (const char* line : st.input) {
            settle();
            std::istringstream in(line);
            std::string verb, rest;
            in >> verb;
            std::getline(in >> std::ws, rest);
            bool ok = verb == "take"     ? take(rest)
                      : verb == "drop"   ? drop(rest)
                      : verb == "dial"   ? dial(rest)
                      : verb == "stroke" ? stroke(rest)
                      : verb == "wait"   ? input(std::string(line) + "\n")
                      : verb == "tap"    ? tap(rest)
                                         : input(verb + " " + full(rest) + "\n");
            if (!ok) return;
        }
    }

    template <class T> T* findIn(eng::DisplayObject* o, const std::function<bool(T&)>& want) {
        if (!o || !o->visible()) return nullptr;
        if (auto* t = dynamic_cast<T*>(o); t && want(*t)) return t;
        if (auto* c = o->asContainer())
            for (auto& ch : c->children())
                if (T* t = findIn<T>(ch.get(), want)) return t;
        return nullptr;
    }

    // Opens what stands in front of `item` (a door by its handle, or again once it was shut;
    // a cover by its handle) and waits for it to stand open. Returns what holds it, or the
    // play screen when nothing does.
    eng::DisplayObject* uncover(const std::string& item) {
        eng::DisplayObject* holder = s_.games();
        for (int i = 0; i < 8; ++i) {
            settle();
            if (Door* d = findIn<Door>(s_.games(), [&](Door& d) { return item == d.row().item; })) {
                holder = d;
                std::string label = d->currentLabel();
                if (label == "a3" && !d->isPlaying()) return holder;
                const char* handle = nullptr;
                std::string open = "open" + std::to_string(d->row().number);
                if (label == "a1" && d->row().kind == DoorRow::Tap) handle = d->row().firstFlag;
                if (label == "a5" && !d->isPlaying()) handle = open.c_str();
                auto* h = handle ? d->getChildByName(handle) : nullptr;
                if (h && h->visibleOnStage()) tap(h);
            } else if (Reveal* r = findIn<Reveal>(s_.games(), [&](Reveal& r) {
                           return std::any_of(r.row().items.begin(), r.row().items.end(),
                                              [&](const char* i) { return item == i; });
                       })) {
                holder = r;
                std::string label = r->currentLabel();
                if (label != "a1" && !r->isPlaying()) return holder;
                auto* h = r->row().handle ? r->getChildByName(r->row().handle) : nullptr;
                if (label == "a1" && h && h->visibleOnStage()) tap(h);
            } else {
                return holder;
            }
            s_.wait(500);
        }
        return holder;
    }

    bool take(const std::string& item) {
        auto* it = findIn<eng::DisplayObject>(uncover(item), [&](eng::DisplayObject& o) {
            return o.name == item && o.visibleOnStage();
        });
        if (!it) {
            err_ = "no " + item + " to take";
            return false;
        }
        return tap(it) && input("wait 1500\n");
    }

    bool drop(const std::string& alternatives) {
        std::vector<const char*> names;
        std::vector<std::string> keep;
        std::istringstream in(alternatives);
        for (std::string n; std::getline(in, n, '|');)
            keep.push_back(n);
        for (auto& n : keep)
            names.push_back(n.c_str());
        eng::DisplayObject* held = heldOf(names);
        if (!held) {
            err_ = alternatives + " not in the bar";
            return false;
        }
        std::string name = held->name;
        if (!held->visibleOnStage() || !intoWindow(name)) {
            if (err_.empty()) err_ = name + " is not shown in the bar";
            return false;
        }
        eng::DisplayObject* item = barItem(name);
        eng::DisplayObject* to = s_.find("gameAll.games.box1.mchit1");
        if (!to) {
            err_ = "no target in view " + s_.view();
            return false;
        }
        return input("drag " + xy(item->visibleStageBounds().centre()) + " " +
                     xy(to->visibleStageBounds().centre()) + "\nwait 1000\n");
    }

    bool stroke(const std::string& args) {
        std::istringstream in(args);
        std::string board, node, lines, last;
        in >> board;
        for (bool first = true; in >> node; first = false) {
            last = full(board + "." + node);
            lines += (first ? "press " : "move ") + last + "\n";
        }
        return input(lines + "release " + last + "\n");
    }

    bool dial(const std::string& args) {
        std::istringstream in(args);
        std::string cls;
        in >> cls;
        int wheel = 0;
        for (int code; in >> code;) {
            std::string path = "gameAll.games.@" + cls + ".m" + std::to_string(++wheel);
            auto* w = dynamic_cast<eng::Clip*>(s_.find(path));
            if (!w) {
                err_ = "no wheel " + path;
                return false;
            }
            if (w->currentFrame() > code) {
                err_ = "wheel " + path + " is past its code";
                return false;
            }
            std::string at = xy(w->visibleStageBounds().centre());
            std::string lines;
            for (int f = w->currentFrame(); f < code; ++f)
                lines += "tap " + at + "\n";
            if (!input(lines)) return false;
        }
        return true;
    }
};
