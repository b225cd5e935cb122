// The floor of a window's start-up: SDL2 opens a window, cairo draws one frame into an image,
// and the frame is copied into the window's own surface and shown, as the game presents its
// frames. Exits right after the first present.
#include <SDL.h>
#include <cairo.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 768, 0);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!target) return 1;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target->w, target->h);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.8, 0.4, 0.2);
    cairo_arc(cr, target->w / 2.0, target->h / 2.0, target->h / 4.0, 0, 6.2832);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame);
    SDL_ConvertPixels(target->w, target->h, SDL_PIXELFORMAT_ARGB8888,
                      cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame),
                      target->format->format, target->pixels, target->pitch);
    SDL_UpdateWindowSurface(window);
    cairo_surface_destroy(frame);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
