// A seeded stream of random input on the whole game, one event at a time, each written as
// lines of the headless script language (so a stream can be replayed with --script): taps
// at random points and on visible named objects, held presses, drags between objects and
// from bar items, swipes, two fingers at once (the mouse pressed twice, or fingers of their own
// that lift in either order, one of them holding a bar arrow while another drags), the back
// key, the background and back, window resizes and waits of any length. It never taps the exit
// dialog's exit button and never presses the back key where that leaves the game: those end a game
// on purpose.
#pragma once

#include "session.h"
#include "targets.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

class RandomPlay {
  public:
    RandomPlay(Session& s, unsigned seed) : s_(s), rng_(seed) {}

    std::string next() {
        out_.clear();
        int what = pick(100);
        if (what < 6 && closeSomething()) return out_;
        if (what < 36) {
            tapSomewhere();
        } else if (what < 48) {
            eng::Point a = anywhere(), b = pick(2) ? anywhere() : along(a);
            line("swipe", a, b);
        } else if (what < 62) {
            dragFromBar();
        } else if (what < 67) {
            dragBetween(aim(), pick(2) ? aim() : anywhere());
        } else if (what < 72) {
            twoFingers();
        } else if (what < 75) {
            if (!backLeaves()) out_ += "back\n";
        } else if (what < 78) {
            out_ += "background\n";
            waitLine(pick(3) ? pick(200) : pick(5000));
            out_ += "foreground\n";
        } else if (what < 80) {
            resize();
        } else {
            waitLine(pick(5) ? pick(1500) : pick(8000));
        }
        return out_;
    }

  private:
    Session& s_;
    std::mt19937 rng_;
    std::string out_;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    eng::Point anywhere() {
        return {double(pick(s_.stage().stageWidth())), double(pick(s_.stage().stageHeight()))};
    }
    // A long stroke in one of the four directions from `a`, as a swipe that turns a view.
    eng::Point along(eng::Point a) {
        double d = 160 + pick(400);
        switch (pick(4)) {
        case 0:
            return {a.x + d, a.y + pick(60)};
        case 1:
            return {a.x - d, a.y - pick(60)};
        case 2:
            return {a.x + pick(60), a.y - d};
        default:
            return {a.x - pick(60), a.y + d};
        }
    }
    static std::string num(double v) { return std::to_string(int(v)); }
    void line(const char* cmd, eng::Point a) {
        out_ += std::string(cmd) + " " + num(a.x) + " " + num(a.y) + "\n";
    }
    void line(const char* cmd, eng::Point a, eng::Point b) {
        out_ += std::string(cmd) + " " + num(a.x) + " " + num(a.y) + " " + num(b.x) + " " +
                num(b.y) + "\n";
    }
    void waitLine(int ms) { out_ += "wait " + std::to_string(ms) + "\n"; }

    // A visible named object of the play screen, the shell or a dialog over them, aimed at
    // where it takes the tap; a random point when there is none.
    eng::Point aim() {
        eng::DisplayObject* from = &s_.stage();
        if (s_.games() && s_.games()->visibleOnStage() && pick(4)) from = s_.games();
        if (auto p = monkey::tappableIn(s_.stage(), *from, [&](int n) { return pick(n); }))
            return *p;
        return anywhere();
    }
    eng::Point aimOrAnywhere() { return pick(3) ? aim() : anywhere(); }
    bool onExitButton(eng::Point p) {
        for (eng::DisplayObject* h = s_.stage().hitTest(p); h; h = h->parent())
            if (h->name == "exitBtn") return true;
        return false;
    }
    // The back key leaves the game unless something takes it: the rating prompt, the web
    // view, the exit dialog opening, or the walkthrough closing.
    bool backLeaves() {
        Root* r = s_.root();
        Shell* sh = s_.shell();
        if (!r || !sh) return true;
        if (s_.game().rating().shown() || r->sw_view) return false;
        if (sh->backButOpt != 0) return true;
        if (!r->wthrw) return false;
        return !(sh->currentLabel() == "game" && s_.shown("gameAll.games.wthrough1"));
    }

    void tapSomewhere() {
        eng::Point p = aimOrAnywhere();
        if (onExitButton(p)) return;
        if (pick(4) == 0) {
            line("press", p);
            waitLine(pick(800));
            line("release", p);
        } else {
            line("tap", p);
        }
        out_ += "frames 1\n";
    }
    // A second finger down at `p` and up again, after a few frames or none (its points are
    // numbers, so the lines always run and the finger is never left down).
    void secondFinger(eng::Point p) {
        line("touch 2 down", p);
        if (pick(2)) out_ += "frames " + std::to_string(1 + pick(20)) + "\n";
        line("touch 2 up", p);
    }
    void dragBetween(eng::Point from, eng::Point to) {
        if (onExitButton(from)) return;
        // The mouse, or a finger of its own.
        const bool finger = pick(3) == 0;
        line(finger ? "touch 1 down" : "press", from);
        int moves = 1 + pick(8);
        for (int i = 1; i <= moves; ++i) {
            line(finger ? "touch 1 move" : "move",
                 {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
            if (pick(2)) out_ += "frames 1\n";
        }
        switch (pick(13)) { // meanwhile
        case 0:
        case 1: // a second finger comes and goes
            if (eng::Point other = aim(); !onExitButton(other)) {
                if (pick(2))
                    secondFinger(other);
                else
                    line("tap", other);
            }
            break;
        case 7: // a second finger holds a bar arrow
            for (const char* arrow : {"gameAll.games.Larrow", "gameAll.games.Rarrow"})
                if (eng::DisplayObject* a = pick(2) ? s_.find(arrow) : nullptr) {
                    secondFinger(a->visibleStageBounds().centre());
                    break;
                }
            break;
        case 2:
            if (!backLeaves()) out_ += "back\n";
            break;
        case 3:
            out_ += "background\nwait " + std::to_string(pick(500)) + "\nforeground\n";
            break;
        case 4:
            resize();
            break;
        case 5:
            waitLine(pick(3000));
            break;
        case 6:
            line("swipe", from, along(from));
            break;
        default:
            break;
        }
        line(finger ? "touch 1 up" : "release", to);
        out_ += "frames 1\n";
    }
    void dragFromBar() {
        PlayScreen* g = s_.games();
        std::vector<std::string> held = s_.bar();
        if (!g || held.empty()) return dragBetween(aim(), anywhere());
        eng::DisplayObject* item = g->barItem(held[size_t(pick(int(held.size())))]);
        if (!item || !item->visibleOnStage()) return;
        eng::Point from = item->visibleStageBounds().centre();
        eng::DisplayObject* target = s_.find("gameAll.games.box1.mchit1");
        eng::Point to = target && pick(2) ? target->visibleStageBounds().centre() : aimOrAnywhere();
        dragBetween(from, to);
    }
    void twoFingers() {
        eng::Point a = aimOrAnywhere(), b = aimOrAnywhere();
        if (onExitButton(a) || onExitButton(b)) return;
        if (pick(2)) { // the mouse, pressed twice
            line("press", a);
            line("press", b);
            if (pick(2)) waitLine(pick(300));
            line("release", pick(2) ? b : a);
            line("release", a);
        } else { // two fingers of their own, the second perhaps swiping, lifted in either order
            line("touch 1 down", a);
            line("touch 2 down", b);
            if (pick(2)) waitLine(pick(300));
            const eng::Point end = pick(2) ? b : along(b);
            if (end.x != b.x || end.y != b.y) line("touch 2 move", end);
            if (pick(2)) {
                line("touch 1 up", a);
                line("touch 2 up", end);
            } else {
                line("touch 2 up", end);
                line("touch 1 up", a);
            }
        }
        out_ += "frames 1\n";
    }
    void resize() {
        static const int sizes[][2] = {{1280, 768}, {800, 480}, {1920, 1080}, {480, 800},
                                       {1024, 768}, {640, 360}, {2560, 1440}};
        if (pick(2)) {
            const int* wh = sizes[pick(int(std::size(sizes)))];
            out_ += "resize " + std::to_string(wh[0]) + " " + std::to_string(wh[1]) + "\n";
        } else {
            out_ += "resize " + std::to_string(320 + pick(1600)) + " " +
                    std::to_string(200 + pick(1000)) + "\n";
        }
        out_ += "frames 1\n";
    }
    // Dialogs and overlays are mostly closed again, so that the stream plays on.
    bool closeSomething() {
        const char* closers[] = {"gameAll.exitBg.conBtn",
                                 "gameAll.soundMc.cls",
                                 "gameAll.games.wthrough1.wclsBtn",
                                 "gameAll.games.HelpMc.clsBtn",
                                 "gameAll.games.clsbtn",
                                 "gameAll.games.downbtn"};
        for (const char* c : closers)
            if (s_.shown(c)) {
                out_ += std::string("tap ") + c + "\nframes 1\n";
                return true;
            }
        return false;
    }
};
