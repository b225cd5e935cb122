// Prints a script that walks all 38 views of the room twice, as a player walks them: each view
// reached by taps on the way the view map gives (plan::wayTo), each tap followed by a pause of
// 300 ms. The views a new game does not open yet (the solved line puzzle, the inspection views
// of items in the bar) come as the room's plan opens them: whatever is open is walked twice
// before the plan's next action is played. The view-change benchmark plays the script with
// --frame-log, on the desktop and in the page. Views it could not walk twice are named on
// stderr (status 1).
//     view_walk [FILE]    the script on stdout, or written to FILE
#include "engine/core/safe_io.h"
#include "monkey/session.h"
#include "monkey/solver.h"
#include "play/ViewMap.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> allViews() {
    std::vector<std::string> views(views::kWalls.begin(), views::kWalls.end());
    for (int n = 4; n <= 37; ++n)
        views.push_back("f" + std::to_string(n));
    return views;
}

class Walk {
  public:
    explicit Walk(Session& s) : s_(s) {}

    // Whether `view` can be reached now by taps alone.
    bool open(const std::string& view) {
        // The line puzzle's hotspot opens its solved view only once the line is drawn.
        if (view == views::kLineSolved.target && !MyVar::LineDone) return false;
        return s_.view() == view || plan::wayTo(*s_.games(), view).kind == plan::Action::Tap;
    }
    // Taps the way to `view`; false when a step of the way is not a tap or does not get there.
    bool reach(const std::string& view) {
        for (int i = 0; i < 16 && s_.games() && s_.view() != view; ++i) {
            plan::Action a = plan::wayTo(*s_.games(), view);
            if (a.kind != plan::Action::Tap) return false;
            if (!s_.run("tap " + plan::pathOf(*a.objects[0]) + "\nwait 300\n").empty())
                return false;
            settle();
        }
        return s_.games() && s_.view() == view;
    }
    // Leaves `view` for another, so that it can be entered again.
    bool leave(const std::string& view) {
        for (const char* wall : views::kWalls)
            if (view != wall && open(wall)) return reach(wall);
        return false;
    }

  private:
    // What input blocks (a door, a pick-up on its way) plays out first.
    void settle() {
        for (int t = 0; t < 50 && s_.games() && s_.games()->swipe; ++t)
            s_.wait(100);
    }
    Session& s_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: view_walk [FILE]\n", stderr);
        return 2;
    }
    Session s(eng::Library::load(ASSETS_DIR));
    s.run("frames 3\ntap gameAll.playbtn\nwait 300\ntap gameAll.skipbtn\nwait 2600\n");
    Solver solver(s);
    Walk walk(s);
    const std::vector<std::string> views = allViews();
    std::map<std::string, int> walked;
    // A view whose way ended short is tried again once the plan has moved on a step.
    std::map<std::string, int> failedAt;
    auto allTwice = [&] {
        for (const std::string& v : views)
            if (walked[v] < 2) return false;
        return true;
    };
    for (int round = 0; round < 3000 && !allTwice() && s.screen() == "game" && s.games(); ++round) {
        std::vector<std::string> open;
        for (const std::string& v : views)
            if (walked[v] < 2 && walk.open(v) &&
                !(failedAt.count(v) && failedAt[v] == plan::stepsDone()))
                open.push_back(v);
        // Each view open now, then each once more.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& v : open) {
                if (walked[v] >= 2 || !s.games()) continue;
                if ((s.view() == v && !walk.leave(v)) || !walk.reach(v)) {
                    failedAt[v] = plan::stepsDone();
                    continue;
                }
                ++walked[v];
            }
        if (allTwice()) break;
        if (!solver.playNextAction()) break;
    }
    int missing = 0;
    for (const std::string& v : views)
        if (walked[v] < 2) {
            std::fprintf(stderr, "view_walk: %s walked %d times\n", v.c_str(), walked[v]);
            ++missing;
        }
    std::string error;
    if (argc == 2 && !eng::writeFileReplacing(argv[1], s.log(), 0644, &error)) {
        std::fprintf(stderr, "view_walk: cannot write %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (argc == 1) std::fputs(s.log().c_str(), stdout);
    return missing ? 1 : 0;
}
