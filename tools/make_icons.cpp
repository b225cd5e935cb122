// Renders the game's desktop icon from a library symbol, one square PNG for each size, laid
// out as an icon theme holds them:
//     make_icons ASSETS SYMBOL OUTDIR SIZE...   writes OUTDIR/NxN/apps/escape-room.png
// The symbol's bounds are fitted into the square, centred, so the art decides the margins.
#include "app/game.h"
#include "engine/core/safe_io.h"
#include "engine/render/render.h"

#include <cairo.h>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The whole of `text` as an icon side, 1 to 1024 pixels.
int sideOf(std::string_view text) {
    int v = 0;
    auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && at == text.data() + text.size() && v >= 1 && v <= 1024 ? v : 0;
}

// `obj` fitted into a transparent square of `side` pixels, written as a PNG at `path`.
bool writeIcon(const eng::DisplayObject& obj, int side, const std::string& path,
               std::string* error) {
    const eng::Rect b = obj.getBounds(obj.parent());
    if (b.isNull || b.w <= 0 || b.h <= 0) {
        *error = "the symbol draws nothing";
        return false;
    }
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(img);
    const double s = side / std::max(b.w, b.h);
    cairo_translate(cr, side / 2.0, side / 2.0);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -(b.x + b.w / 2), -(b.y + b.h / 2));
    eng::renderObject(cr, obj);
    cairo_destroy(cr);
    const bool written = eng::writeSurfacePng(img, path, 0644, error);
    cairo_surface_destroy(img);
    return written;
}

} // namespace

int main(int argc, char** argv) try {
    if (argc < 5) {
        std::cerr << "usage: make_icons ASSETS SYMBOL OUTDIR SIZE...\n";
        return 2;
    }
    auto lib = eng::Library::load(argv[1]);
    registerGameClasses();
    const std::string symbol = argv[2];
    if (!lib->find(symbol)) {
        std::cerr << "make_icons: no symbol " << eng::printable(symbol) << " in the library\n";
        return 1;
    }
    eng::ObjPtr icon = lib->build(symbol);
    for (int i = 4; i < argc; ++i) {
        const int side = sideOf(argv[i]);
        if (!side) {
            std::cerr << "make_icons: " << eng::printable(argv[i])
                      << " is no size from 1 to 1024\n";
            return 2;
        }
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path dir = std::filesystem::path(argv[3]) / size / "apps";
        std::filesystem::create_directories(dir);
        std::string error;
        if (!writeIcon(*icon, side, (dir / "escape-room.png").string(), &error)) {
            std::cerr << "make_icons: " << size << ": " << eng::printable(error, 600) << "\n";
            return 1;
        }
    }
    return 0;
} catch (const std::exception& e) {
    std::cerr << "make_icons: " << eng::printable(e.what(), 600) << "\n";
    return 1;
}
