// Finishes the game from wherever it stands: brings it back to play from any shell screen,
// dialog, panel, overlay or drag, then plays the plan's next action (the one a hint shows) by
// real input, through the paths a hint names, until the game reaches "cong". A step of the
// plan that takes too many actions, or one whose needs are missing, is a stuck state.
#pragma once

#include "play/Plan.h"
#include "session.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

struct SolveResult {
    bool finished = false;
    int steps = 0;     // actions played
    std::string stuck; // what was not possible, when not finished
};

class Solver {
  public:
    explicit Solver(Session& s) : s_(s) {}

    SolveResult run(int maxActions = 3000, int actionsPerStep = 60) {
        SolveResult r;
        std::map<const plan::Step*, int> actions, idle;
        for (int t = 0; t < maxActions; ++t) {
            if (s_.exited()) return stuck(r, "the game has left");
            if (s_.screen() == "cong") {
                r.finished = true;
                return r;
            }
            if (!toPlay()) return stuck(r, "cannot get back to play: " + err_);
            if (s_.screen() == "cong") continue;
            const plan::Step* step = plan::nextStep();
            if (!step) {
                // Every step is done: the exit door opens and the game ends by itself.
                s_.wait(1000);
                if (++idle[nullptr] > 10) return stuck(r, "every step done but no \"cong\"");
                continue;
            }
            plan::Action a = plan::nextAction(*s_.games());
            if (a.kind == plan::Action::None) {
                // Something is on its way (a pick-up flying to the bar, a door opening).
                s_.wait(100);
                if (++idle[step] > 60) {
                    std::string missing = plan::needsMissing(*step, *s_.games());
                    return stuck(r, std::string("\"") + step->what + "\" " +
                                        (missing.empty() ? "has no action in view " + s_.view()
                                                         : "needs " + missing));
                }
                continue;
            }
            err_.clear();
            ++r.steps;
            if (!perform(a)) return stuck(r, std::string("\"") + step->what + "\": " + err_);
            if (++actions[step] > actionsPerStep)
                return stuck(r, std::string("\"") + step->what + "\" not done in view " +
                                    s_.view() + " after " + std::to_string(actionsPerStep) +
                                    " actions");
        }
        return stuck(r, "no end in " + std::to_string(maxActions) + " actions");
    }

    // Plays the plan's actions until its next step is done (a few at most), if the game is in
    // play; the random stream mixes such steps in, so that its taps reach every stage of the
    // game.
    void playNextStep() {
        if (s_.exited() || !toPlay() || s_.screen() != "game") return;
        const plan::Step* step = plan::nextStep();
        for (int i = 0; i < 40 && step && !plan::isDone(*step) && s_.games(); ++i) {
            plan::Action a = plan::nextAction(*s_.games());
            if (a.kind == plan::Action::None)
                s_.wait(100);
            else if (!perform(a))
                return;
            if (s_.screen() != "game") return;
        }
    }
    // Plays the plan's next action (or waits a little while something is on its way), if the
    // game is in play; false when it is not, or the action could not be played.
    bool playNextAction() {
        if (s_.exited() || !toPlay() || s_.screen() != "game" || !s_.games()) return false;
        plan::Action a = plan::nextAction(*s_.games());
        if (a.kind != plan::Action::None) return perform(a);
        s_.wait(100);
        return true;
    }
    // How many steps of the plan are done.
    static int stepsDone() { return plan::stepsDone(); }

  private:
    Session& s_;
    std::string err_;

    static SolveResult stuck(SolveResult r, const std::string& why) {
        r.stuck = why;
        return r;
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
    bool tap(const std::string& path) {
        eng::DisplayObject* o = s_.find(path);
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

    // An action by the paths a hint would name, as a player following it would play it.
    bool perform(const plan::Action& a) {
        std::vector<std::string> paths;
        for (eng::DisplayObject* o : a.objects)
            paths.push_back(plan::pathOf(*o));
        std::string lines;
        if (a.kind == plan::Action::Tap) {
            lines = "tap " + paths[0] + "\nwait 300\n";
        } else if (a.kind == plan::Action::Drag) {
            lines = "drag " + paths[0] + " " + paths[1] + "\nwait 300\n";
        } else {
            for (size_t i = 0; i < paths.size(); ++i)
                lines += (i == 0 ? "press " : "move ") + paths[i] + "\n";
            lines += "release " + paths.back() + "\nwait 300\n";
        }
        bool ok = input(lines);
        settle();
        return ok;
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
};
