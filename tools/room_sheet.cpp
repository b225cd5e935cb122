// Walks the room headless and renders every view into one contact sheet:
//     room_sheet OUT.png
// It plays from the start screen into the game, then shows the 38 views in turn (walls,
// close-ups, inspection views) as they look at the start of a game, each under its label.
//     room_sheet --walk    the same walk at 1280 x 768, drawn as a window draws it: after every
//                          frame that changed something, half a second in each view
//     room_sheet --stay    as long on the start screen (the walk's baseline)
#include "app/game.h"
#include "app/settings.h"
#include "engine/render.h"
#include "play/PlayScreen.h"
#include "shell/Shell.h"

#include <cairo.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: room_sheet OUT.png | --walk | --stay\n");
        return 2;
    }
    const std::string mode = argv[1];
    const bool measure = mode == "--walk" || mode == "--stay";
    const int w = measure ? 1280 : 800, h = measure ? 768 : 480;
    const int cols = 6, tileW = 400, tileH = 240, labelH = 26, gap = 8;
    settings().probeUrl = "http://127.0.0.1:9/"; // refused at once: the bar is set up soon
    auto game = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, w, h, ""});
    std::unique_ptr<eng::Renderer> screen;
    if (measure) {
        screen = std::make_unique<eng::Renderer>(w, h);
        if (getenv("NOCACHE")) screen->setCaching(false);
        game->afterFrame = [&] { screen->drawIfChanged(game->stage()); };
    }
    game->start();
    game->advance(200);
    if (mode == "--stay") {
        game->advance(2800 + 38 * 500);
        return 0;
    }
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
        std::fprintf(stderr, "room_sheet: the game did not start\n");
        return 1;
    }
    game->advance(2600);
    auto* shell = dynamic_cast<eng::Container*>(game->root()->getChildByName("gameAll"));
    auto* games = dynamic_cast<PlayScreen*>(shell->getChildByName("games"));
    if (!games) return 1;
    std::vector<std::string> views = {"main", "f1", "f2", "f3"};
    for (int n = 4; n <= 37; ++n)
        views.push_back("f" + std::to_string(n));

    if (measure) {
        for (const std::string& v : views) {
            games->showView(v);
            game->advance(500);
        }
        return 0;
    }
    int rows = int(views.size() + cols - 1) / cols;
    int sheetW = gap + cols * (tileW + gap), sheetH = gap + rows * (tileH + labelH + gap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetW, sheetH);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.11, 0.07);
    cairo_paint(cr);
    eng::Renderer r(w, h);
    for (size_t i = 0; i < views.size(); ++i) {
        games->showView(views[i]);
        game->advance(100);
        r.draw(game->stage());
        double x = gap + double(i % cols) * (tileW + gap);
        double y = gap + double(i / cols) * (tileH + labelH + gap);
        cairo_save(cr);
        cairo_translate(cr, x, y + labelH);
        cairo_scale(cr, double(tileW) / w, double(tileH) / h);
        cairo_set_source_surface(cr, r.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 1, 0.95, 0.86);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 16);
        cairo_move_to(cr, x + 4, y + 19);
        cairo_show_text(cr, views[i].c_str());
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, argv[1]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!ok) std::fprintf(stderr, "room_sheet: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
