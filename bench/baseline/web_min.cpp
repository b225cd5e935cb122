// The web's floor: the libraries built for the web draw one frame in a page. SDL2 opens a
// window the size of the page's canvas in device pixels, cairo paints a filled shape and a
// line of text set with FreeType from the packed DejaVu Sans (cairo-ft, no fontconfig), and the
// frame is copied into the window's own surface and shown, as the game presents its frames.
// When the page is resized the window takes the canvas's new size and the frame is drawn again.
#include <SDL.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kFont = "/fonts/DejaVuSans.ttf";

void paint(cairo_t* cr, int w, int h, cairo_font_face_t* face) {
    cairo_set_source_rgb(cr, 0.12, 0.14, 0.18);
    cairo_paint(cr);
    const double unit = std::fmin(w, h) / 10.0;
    cairo_set_source_rgb(cr, 0.85, 0.55, 0.15);
    cairo_arc(cr, w / 2.0, h / 2.0 - unit, 2.5 * unit, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 0.6 * unit);
    char line[96];
    std::snprintf(line, sizeof line, "SDL2 + cairo + FreeType: %d x %d", w, h);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, line, &ext);
    if (ext.width > 0.9 * w) { // a narrow page: the line shrinks to fit
        cairo_set_font_size(cr, 0.6 * unit * 0.9 * w / ext.width);
        cairo_text_extents(cr, line, &ext);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, h / 2.0 + 2.8 * unit);
    cairo_show_text(cr, line);
}

struct Page {
    SDL_Window* window = nullptr;
    cairo_font_face_t* face = nullptr;
};

// The canvas's size in device pixels (the page's style gives it the whole viewport).
bool canvasSize(int& w, int& h) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size("#canvas", &css_w, &css_h);
    const double ratio = emscripten_get_device_pixel_ratio();
    w = static_cast<int>(std::lround(css_w * ratio));
    h = static_cast<int>(std::lround(css_h * ratio));
    return w > 0 && h > 0;
}

bool present(Page& page) {
    int w = 0, h = 0;
    if (!canvasSize(w, h)) return false;
    SDL_SetWindowSize(page.window, w, h);
    SDL_Surface* target = SDL_GetWindowSurface(page.window);
    if (!target) {
        std::printf("web_min: no window surface: %s\n", SDL_GetError());
        return false;
    }
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target->w, target->h);
    cairo_t* cr = cairo_create(frame);
    paint(cr, target->w, target->h, page.face);
    cairo_destroy(cr);
    cairo_surface_flush(frame);
    SDL_ConvertPixels(target->w, target->h, SDL_PIXELFORMAT_ARGB8888,
                      cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame),
                      target->format->format, target->pixels, target->pitch);
    SDL_UpdateWindowSurface(page.window);
    cairo_surface_destroy(frame);
    std::printf("web_min: frame shown, %d x %d\n", target->w, target->h);
    return true;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* page) {
    present(*static_cast<Page*>(page));
    return EM_FALSE;
}

} // namespace

int main(int, char**) {
    // The page outlives main: the window, the font and the resize handler stay.
    static Page page;
    int w = 0, h = 0;
    if (!canvasSize(w, h)) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    page.window = SDL_CreateWindow("web_min", 0, 0, w, h, 0);
    if (!page.window) return 1;

    FT_Library ft = nullptr;
    FT_Face ft_face = nullptr;
    if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, kFont, 0, &ft_face) != 0) {
        std::printf("web_min: cannot open %s\n", kFont);
        return 1;
    }
    page.face = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
    if (!present(page)) return 1;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, onResize);
    return 0;
}
