#include "engine/core/display.h"
#include "engine/platform/net.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {

unsigned byteAt(const std::string& b, size_t i) {
    return static_cast<unsigned char>(b[i]);
}

// The size the header of a PNG or JPEG declares, without decoding it.
bool declaredSize(const std::string& b, int* w, int* h) {
    static const char png[] = "\x89PNG\r\n\x1a\n";
    if (b.size() >= 24 && b.compare(0, 8, png, 8) == 0) {
        *w = int(byteAt(b, 16) << 24 | byteAt(b, 17) << 16 | byteAt(b, 18) << 8 | byteAt(b, 19));
        *h = int(byteAt(b, 20) << 24 | byteAt(b, 21) << 16 | byteAt(b, 22) << 8 | byteAt(b, 23));
        return true;
    }
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8) return false;
    size_t i = 2;
    while (i + 9 < b.size()) {
        if (byteAt(b, i) != 0xFF) return false;
        unsigned marker = byteAt(b, i + 1);
        size_t len = byteAt(b, i + 2) << 8 | byteAt(b, i + 3);
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            *h = int(byteAt(b, i + 5) << 8 | byteAt(b, i + 6));
            *w = int(byteAt(b, i + 7) << 8 | byteAt(b, i + 8));
            return true;
        }
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

} // namespace

std::shared_ptr<Image> decodeImage(const std::string& bytes, int maxSide) {
    int w = 0, h = 0;
    if (!declaredSize(bytes, &w, &h) || w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    auto img = std::make_shared<Image>();
    img->width = argb->w;
    img->height = argb->h;
    img->pixels.resize(size_t(argb->w) * size_t(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(argb->pixels) +
                                                            size_t(y) * size_t(argb->pitch));
        for (int x = 0; x < argb->w; ++x) {
            uint32_t p = row[x], a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            img->pixels[size_t(y) * size_t(argb->w) + size_t(x)] =
                a << 24 | pre((p >> 16) & 255) << 16 | pre((p >> 8) & 255) << 8 | pre(p & 255);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return img;
}

} // namespace eng
