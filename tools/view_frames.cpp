// Times the frames of every view change, drawn as a window draws them, in plain fills of the
// stage (one opaque paint over the whole buffer):
//     view_frames [W H]   all 38 views twice (first visit, revisit) at W x H (1920 x 1080)
// The walk goes as a player goes, each view one tap from the one before it (a wall, its
// close-ups and back; the walls in a row; the inspection views from the first wall), with a
// pause of 300 ms before each tap, in which the game draws ahead as a window does when idle.
// For each change it prints the view and its slowest frame; then the median and the worst.
#include "app/game.h"
#include "app/settings.h"
#include "engine/render/render.h"
#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "play/ViewMap.h"
#include "state/MyVar.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double plainFillMs(int w, int h, int times_ = 41) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    std::vector<double> times;
    for (int i = 0; i < times_; ++i) {
        auto t0 = Clock::now();
        cairo_t* cr = cairo_create(s);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 0.4, 0.3, 0.2);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        times.push_back(msSince(t0));
    }
    cairo_surface_destroy(s);
    std::nth_element(times.begin(), times.begin() + times_ / 2, times.end());
    return times[size_t(times_ / 2)];
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 1920, h = argc > 2 ? std::atoi(argv[2]) : 1080;
    settings().probeUrl = "http://127.0.0.1:9/"; // refused at once
    auto game = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, w, h, ""});
    eng::Renderer screen(w, h);
    game->drawOn(&screen);
    double worstFrameMs = 0;
    game->afterFrame = [&] {
        auto t0 = Clock::now();
        if (screen.drawIfChanged(game->stage())) {
            worstFrameMs = std::max(worstFrameMs, msSince(t0));
        }
    };
    game->start();
    game->advance(200);
    auto tapAt = [&](const char* name) {
        auto* shell = dynamic_cast<eng::Container*>(game->root()->getChildByName("gameAll"));
        eng::DisplayObject* o = shell ? shell->getChildByName(name) : nullptr;
        if (!o) return false;
        eng::Point p = o->visibleStageBounds().centre();
        game->stage().pointerDown(p);
        game->stage().pointerUp(p);
        game->advance(100);
        return true;
    };
    if (!tapAt("playbtn") || !tapAt("skipbtn")) {
        std::fprintf(stderr, "view_frames: the game did not start\n");
        return 1;
    }
    game->advance(2600);
    auto* shell = dynamic_cast<eng::Container*>(game->root()->getChildByName("gameAll"));
    auto* games = dynamic_cast<PlayScreen*>(shell->getChildByName("games"));
    if (!games) return 1;

    // The walk: each wall, then each of its close-ups and back; the inspection views from the
    // first wall.
    std::vector<std::string> walk;
    for (const char* wall : views::kWalls) {
        walk.push_back(wall);
        for (const auto& c : views::kCloseups)
            if (std::string(c.wall) == wall) {
                walk.push_back(c.view);
                walk.push_back(wall);
            }
    }
    walk.push_back("main");
    for (const char* v : views::kInspection) {
        walk.push_back(v);
        walk.push_back("main");
    }

    const double fill = plainFillMs(w, h);
    std::printf("fill %.4f ms at %d x %d\n", fill, w, h);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> seen;
        std::vector<double> firsts, all;
        for (const std::string& v : walk) {
            // The player's pause: a window, idle, draws ahead.
            while (game->drawAhead()) {
            }
            game->advance(300);
            bool first = std::find(seen.begin(), seen.end(), v) == seen.end();
            // The fill again just before the change: the machine's pace drifts.
            const double fillNow = plainFillMs(w, h, 15);
            worstFrameMs = 0;
            games->showView(v);
            for (int i = 0; i < 300 && (i < 2 || game->moving() || screen.settling()); ++i)
                game->advance(1000.0 / 30);
            all.push_back(worstFrameMs / fillNow);
            if (!first) continue;
            seen.push_back(v);
            firsts.push_back(worstFrameMs / fillNow);
            std::printf("  %-5s %7.1f fills\n", v.c_str(), worstFrameMs / fillNow);
        }
        std::printf("%s: %zu views, median %.1f, worst %.1f plain fills\n",
                    round == 0 ? "first visit" : "revisit", firsts.size(), median(firsts),
                    *std::max_element(firsts.begin(), firsts.end()));
        std::printf("  every change (%zu, the walls again included): median %.1f, worst %.1f\n",
                    all.size(), median(all), *std::max_element(all.begin(), all.end()));
    }
    std::printf("kept images %.1f MiB\n", double(screen.cachedBytes()) / (1 << 20));
    return 0;
}
