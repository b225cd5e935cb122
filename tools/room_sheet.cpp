// Walks the room headless and renders what it sees into contact sheets:
//     room_sheet OUT.png              the 38 views as they look at the start of a game
//     room_sheet --progress OUT.png   every lock closed and open (the key's too), every clue,
//                                     every board before and after, the walls with
//                                     everything opened, and frames of the ending
//     room_sheet --walk               the start walk at 1280 x 768, drawn as a window draws
//                                     it: after every frame that changed, half a second a view
//     room_sheet --stay               as long on the start screen (the walk's baseline)
//     room_sheet --play SCRIPT W H    a script played at W x H, every changed frame drawn as a
//                                     window draws it, and drawn ahead whenever it rests
#include "app/game.h"
#include "app/settings.h"
#include "engine/render/render.h"
#include "engine/run/script.h"
#include "play/PlayScreen.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tiles of a sheet, each a view drawn at 800 x 480 under its caption.
class Sheet {
  public:
    void add(const std::string& caption, eng::Renderer& r) {
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTileW, kTileH);
        cairo_t* cr = cairo_create(copy);
        cairo_scale(cr, double(kTileW) / r.width(), double(kTileH) / r.height());
        cairo_set_source_surface(cr, r.surface(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        tiles_.push_back({caption, copy});
    }
    // One object alone, centred and enlarged, on a light card.
    void addObject(const std::string& caption, const eng::DisplayObject& obj) {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTileW, kTileH);
        cairo_t* cr = cairo_create(img);
        cairo_set_source_rgb(cr, 0.96, 0.92, 0.84);
        cairo_paint(cr);
        eng::Rect b = obj.getBounds(obj.parent());
        double s = std::min((kTileW - 40) / b.w, (kTileH - 40) / b.h);
        cairo_translate(cr, kTileW / 2.0, kTileH / 2.0);
        cairo_scale(cr, s, s);
        cairo_translate(cr, -(b.x + b.w / 2), -(b.y + b.h / 2));
        eng::renderObject(cr, obj);
        cairo_destroy(cr);
        tiles_.push_back({caption, img});
    }
    bool write(const char* path) {
        int rows = int(tiles_.size() + kCols - 1) / kCols;
        int w = kGap + kCols * (kTileW + kGap), h = kGap + rows * (kTileH + kLabelH + kGap);
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.16, 0.11, 0.07);
        cairo_paint(cr);
        for (size_t i = 0; i < tiles_.size(); ++i) {
            double x = kGap + double(i % kCols) * (kTileW + kGap);
            double y = kGap + double(i / kCols) * (kTileH + kLabelH + kGap);
            cairo_set_source_surface(cr, tiles_[i].image, x, y + kLabelH);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 1, 0.95, 0.86);
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 16);
            cairo_move_to(cr, x + 4, y + 19);
            cairo_show_text(cr, tiles_[i].caption.c_str());
        }
        cairo_destroy(cr);
        bool ok = cairo_surface_write_to_png(sheet, path) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(sheet);
        return ok;
    }
    ~Sheet() {
        for (auto& t : tiles_)
            cairo_surface_destroy(t.image);
    }

  private:
    static constexpr int kCols = 6, kTileW = 400, kTileH = 240, kLabelH = 26, kGap = 8;
    struct Tile {
        std::string caption;
        cairo_surface_t* image;
    };
    std::vector<Tile> tiles_;
};

void set(std::initializer_list<const char*> flags) {
    for (const char* f : flags)
        if (bool* v = MyVar::flag(f)) *v = true;
}

// What the game has done by the time each part of the room has been opened.
void openEverything() {
    set({"Move1",           "key1_hitted",  "Polygons_hitted", "Polygons1_hitted", "Line_Done",
         "LineDone",        "Move3",        "Letters_hitted",  "Letters1_hitted",  "Squares_hitted",
         "Squares1_hitted", "Check1",       "Check_1",         "circle_hitted",    "circle1_hitted",
         "Check2",          "Check_2",      "Wheels_hitted",   "Wheels1_hitted",   "Symbols_hitted",
         "Symbols1_hitted", "Move4",        "Check3",          "Check_3",          "Check4",
         "Check_4",         "Move6",        "Check5",          "Check_5",          "Rounds_hitted",
         "Rounds1_hitted",  "Move2",        "Move5",           "box1_hitted",      "box_1_hitted",
         "book1_hitted",    "book_1_hitted"});
}

// A script played as a window plays it: every frame that changed is drawn, and whenever
// nothing moves the views one tap away are drawn ahead.
int playDrawn(const char* script, int w, int h) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "room_sheet: cannot read %s\n", script);
        return 1;
    }
    settings().probeUrl = "http://127.0.0.1:9/amfphp/gateway.php";
    settings().promoServer = settings().videoPolicyHost = settings().videoPlayerHost =
        "http://127.0.0.1:9";
    auto game = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, w, h, ""});
    eng::Renderer screen(w, h);
    game->drawOn(&screen);
    game->afterFrame = [&] {
        screen.drawIfChanged(game->stage());
        while (game->drawAhead()) {
        }
    };
    game->start();
    eng::ScriptHooks hooks;
    hooks.state = [&] { return stateJson(*game); };
    std::ostringstream out;
    return eng::runScript(*game, text.str(), script, hooks, out, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--play" && argc == 5)
        return playDrawn(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    const bool measure = mode == "--walk" || mode == "--stay";
    const bool progress = mode == "--progress";
    // A sheet's name never starts with a dash: `room_sheet --help` asks for the usage, and
    // writes no picture named after it.
    const bool unknownOption = !measure && !progress && mode.rfind('-', 0) == 0;
    if (unknownOption || (!measure && !progress && argc != 2) || (progress && argc != 3) ||
        (measure && argc != 2)) {
        std::fprintf(stderr, "usage: room_sheet OUT.png | --progress OUT.png | --walk | --stay | "
                             "--play SCRIPT W H\n");
        return 2;
    }
    const int w = measure ? 1280 : 800, h = measure ? 768 : 480;
    settings().probeUrl = "http://127.0.0.1:9/"; // refused at once: the bar is set up soon
    auto game = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, w, h, ""});
    std::unique_ptr<eng::Renderer> screen;
    if (measure) {
        screen = std::make_unique<eng::Renderer>(w, h);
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
        views.push_back(std::string("f").append(std::to_string(n)));

    if (measure) {
        for (const std::string& v : views) {
            games->showView(v);
            game->advance(500);
        }
        return 0;
    }

    eng::Renderer r(w, h);
    Sheet sheet;
    auto shoot = [&](const std::string& view, const std::string& caption, double settleMs) {
        if (games->currentLabel() == view) games->showView(view == "main" ? "f1" : "main");
        games->showView(view);
        game->advance(settleMs);
        r.draw(game->stage());
        sheet.add(caption, r);
    };
    if (!progress) {
        for (const std::string& v : views)
            shoot(v, v, 100);
    } else {
        const char* locks[] = {"f5", "f16", "f21", "f28", "f31", "f35"};
        const char* boards[] = {"f7", "f13", "f14", "f18", "f24", "f25", "f36", "f37"};
        for (const char* v : locks)
            shoot(v, std::string(v) + " lock closed", 100);
        for (const char* v : boards)
            shoot(v, std::string(v) + " board before", 100);
        shoot("f15", "f15 clue of the safe", 100);
        // The line puzzle: empty, half drawn, solved.
        shoot("f8", "f8 line puzzle", 100);
        eng::Container* mclip = nullptr;
        for (auto& c : games->children())
            if (c->className == "Symbol42_358")
                mclip = dynamic_cast<eng::Container*>(c->asContainer()->getChildByName("mclip"));
        auto nodeAt = [&](int n) {
            return mclip->getChildByName(std::string("m").append(std::to_string(n)))
                ->localToGlobal({0, 0});
        };
        const int euler[] = {1, 2, 3, 5, 2, 4, 5, 6, 9, 8, 7, 4, 8, 5, 9, 10, 6, 3, 1};
        if (mclip) {
            game->stage().pointerDown(nodeAt(euler[0]));
            for (int i = 1; i < 19; ++i) {
                eng::Point p = nodeAt(euler[i]);
                if (i == 9) { // half way, the band reaching out towards the next node
                    game->stage().pointerMove({p.x - 12, p.y + 4});
                    game->advance(40);
                    r.draw(game->stage());
                    sheet.add("f8 half drawn", r);
                }
                game->stage().pointerMove(p);
            }
            game->stage().pointerUp(nodeAt(euler[18]));
            game->advance(100);
            r.draw(game->stage());
            sheet.add("f8 solved", r);
            game->advance(1000);
        }
        // The fruit puzzle: before, half painted, done; and the colour card it paints.
        set({"crayons_hitted", "paper4_hitted", "Colorclues_hitted"});
        MyVar::cframe = 3;
        shoot("f34", "f34 fruit puzzle", 100);
        auto tapPart = [&](const char* name) {
            if (auto* box = dynamic_cast<eng::Container*>(games->getChildByName("box1")))
                if (auto* o = box->getChildByName(name)) {
                    eng::Point p = o->visibleStageBounds().centre();
                    game->stage().pointerDown(p);
                    game->stage().pointerUp(p);
                    game->advance(300);
                }
        };
        tapPart("a1");
        tapPart("a2");
        tapPart("b1");
        tapPart("b2");
        tapPart("c1");
        game->stage().pointerMove(games->localToGlobal({470, 90}));
        game->advance(600);
        r.draw(game->stage());
        sheet.add("f34 half painted", r);
        tapPart("c2");
        tapPart("d1");
        tapPart("d2");
        r.draw(game->stage());
        sheet.add("f34 all painted", r);
        games->clsbtnfun();
        game->advance(100);
        if (eng::DisplayObject* card = games->barItem("Colorclue"))
            sheet.addObject("the painted colour card (bar)", *card);
        set({"paper1_hitted", "paper2_hitted", "paper3_hitted"});
        for (const char* v : {"f20", "f27", "f30"})
            shoot(v, std::string(v) + " clue", 100);
        openEverything();
        set({"letter1_hitted", "letter2_hitted", "letter3_hitted", "square1_hitted",
             "square2_hitted", "square3_hitted", "polygon1_hitted", "polygon2_hitted",
             "wheel1_hitted", "wheel2_hitted", "symbol1_hitted", "symbol2_hitted", "symbol3_hitted",
             "round1_hitted", "round2_hitted", "round3_hitted"});
        for (const char* v : locks)
            shoot(v, std::string(v) + " lock open", 100);
        MyVar::close2 = true; // the key stays in its keyhole when the door is shut again
        shoot("f5", "f5 shut again, the key in its lock", 100);
        MyVar::close2 = false;
        for (const char* v : boards)
            shoot(v, std::string(v) + " board after", 100);
        for (const char* v : {"f19", "f23", "f10", "f29"})
            shoot(v, std::string(v) + " opened", 100);
        for (const char* v : {"main", "f1", "f2", "f3"})
            shoot(v, std::string(v) + " everything open", 100);
        set({"ziboicon1_hitted", "ziboicon2_hitted", "ziboicon3_hitted", "Ziboicons_hitted"});
        shoot("main", "ending: the icons in place", 400);
        for (int frames : {30, 25, 40}) {
            game->advance(frames * 1000.0 / 30);
            r.draw(game->stage());
            sheet.add("ending", r);
        }
    }
    if (!sheet.write(progress ? argv[2] : argv[1])) {
        std::fprintf(stderr, "room_sheet: cannot write the sheet\n");
        return 1;
    }
    return 0;
}
