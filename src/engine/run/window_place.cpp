/*
 * Reads, chooses, tracks and writes the window's place. On opening, the file's text is parsed into
 * a place, which is fitted to the displays SDL reports; followPlace then copies the live window's
 * state into the caller's place, and keepPlace writes that out at the end. Position and size stay
 * those of the ordinary window while it fills the screen, so the next run can return to them.
 */
#include "engine/run/window_place.h"

#include "engine/core/safe_io.h"

#include <SDL.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace eng {

namespace {

// The number must fill the whole text: std::from_chars skips no leading spaces and takes no plus
// sign, so "12px", " 12" and "+12" all fail. On failure *out is untouched.
bool wholeIn(std::string_view text, int lo, int hi, int* out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

long long overlap(const ScreenArea& a, const WindowPlace& p) {
    const long long w =
        std::min<long long>(a.x + a.w, (long long)p.x + p.width) - std::max<long long>(a.x, p.x);
    const long long h =
        std::min<long long>(a.y + a.h, (long long)p.y + p.height) - std::max<long long>(a.y, p.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// `at` moved just enough that a side of `length` starting there lies within `from`..`from +
// room` (at `from` when it is longer than the room).
int within(int at, int length, int from, int room) {
    // A side of 400 at 1800 in a room of 1920 from 0 moves to 1520.
    return std::max(from, std::min(at, from + room - length));
}

} // namespace

std::optional<WindowPlace> parseWindowPlace(std::string_view text) {
    WindowPlace p;
    struct Field {
        const char* key;
        int* value;
        int lo, hi;
        bool seen;
    };
    int fullscreen = 0;
    Field fields[] = {
        {"x", &p.x, -kMaxWindowCoordinate, kMaxWindowCoordinate, false},
        {"y", &p.y, -kMaxWindowCoordinate, kMaxWindowCoordinate, false},
        {"width", &p.width, 1, kMaxWindowSide, false},
        {"height", &p.height, 1, kMaxWindowSide, false},
        {"fullscreen", &fullscreen, 0, 1, false},
    };
    while (!text.empty()) {
        // Without a final newline find gives npos, which is cut to the text's length; the second
        // min keeps remove_prefix inside the text.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        // A key that matches no field is passed over, and a repeated one overwrites the earlier
        // value.
        for (Field& f : fields)
            if (line.substr(0, eq) == f.key) {
                if (!wholeIn(line.substr(eq + 1), f.lo, f.hi, f.value)) return std::nullopt;
                f.seen = true;
            }
    }
    // A place is all or nothing: one absent field rejects the text.
    for (const Field& f : fields)
        if (!f.seen) return std::nullopt;
    p.fullscreen = fullscreen == 1;
    return p;
}

std::string formatWindowPlace(const WindowPlace& p) {
    std::ostringstream out;
    out << "x=" << p.x << "\ny=" << p.y << "\nwidth=" << p.width << "\nheight=" << p.height
        << "\nfullscreen=" << int(p.fullscreen) << "\n";
    return out.str();
}

std::optional<WindowPlace> readWindowPlace(const std::string& path) {
    std::optional<std::string> text = readRegularFile(path, kMaxPlaceFileBytes);
    if (!text) return std::nullopt;
    return parseWindowPlace(*text);
}

bool writeWindowPlace(const std::string& path, const WindowPlace& place, std::string* error) {
    return writeFileReplacing(path, formatWindowPlace(place), 0600, error);
}

WindowPlace chooseWindowPlace(const std::optional<WindowPlace>& remembered,
                              const PlaceRequest& asked, const std::vector<ScreenArea>& displays) {
    const std::vector<ScreenArea> areas =
        displays.empty() ? std::vector<ScreenArea>{{0, 0, asked.width, asked.height}} : displays;
    // The display the remembered window overlaps most, if any.
    const ScreenArea* on = nullptr;
    long long most = 0;
    if (remembered)
        for (const ScreenArea& a : areas)
            if (long long o = overlap(a, *remembered); o > most) {
                most = o;
                on = &a;
            }
    const ScreenArea& area = on ? *on : areas.front();

    WindowPlace p;
    p.fullscreen = asked.fullscreen || (remembered && remembered->fullscreen);
    if (asked.sizeGiven) {
        p.width = asked.width;
        p.height = asked.height;
    } else if (remembered) {
        // The lower bound shrinks to the display's side where that is smaller, because std::clamp
        // needs its low bound no higher than its high one.
        p.width = std::clamp(remembered->width, std::min(kMinWindowWidth, area.w), area.w);
        p.height = std::clamp(remembered->height, std::min(kMinWindowHeight, area.h), area.h);
    } else {
        // One factor for both sides keeps the shape, and it never enlarges: 1280 x 768 on an area
        // of 1024 x 700 gives 0.8, so 1024 x 614.
        const double fit =
            std::min({1.0, double(area.w) / asked.width, double(area.h) / asked.height});
        p.width = std::max(1, int(asked.width * fit));
        p.height = std::max(1, int(asked.height * fit));
    }
    // `on` is set only when there is a remembered place, so reading it here is sound, even if the
    // size came from the request.
    if (on) {
        p.x = within(remembered->x, p.width, area.x, area.w);
        p.y = within(remembered->y, p.height, area.y, area.h);
    } else {
        p.x = area.x + (area.w - p.width) / 2;
        p.y = area.y + (area.h - p.height) / 2;
    }
    return p;
}

std::vector<ScreenArea> usableDisplays() {
    std::vector<ScreenArea> areas;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

void followPlace(SDL_Window* window, WindowPlace* place) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    place->fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // SDL's desktop full-screen flag includes the SDL_WINDOW_FULLSCREEN bit, so the test covers
    // both kinds. Returning here keeps the last ordinary position and size from being overwritten
    // by the screen's.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window, &place->x, &place->y);
    SDL_GetWindowSize(window, &place->width, &place->height);
}

void toggleFullscreen(SDL_Window* window, WindowPlace* place) {
    // This also refreshes place->fullscreen, which the next call inverts.
    followPlace(window, place); // where the window stands before it fills the screen
    SDL_SetWindowFullscreen(window, place->fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back out of full screen, the window system restores the window's place and says so in
    // the moves and resizes that follow; until then SDL may still tell the screen's.
    place->fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void keepPlace(SDL_Window* window, WindowPlace* place, const std::string& path) {
    if (path.empty()) return;
    followPlace(window, place);
    std::string error;
    if (!writeWindowPlace(path, *place, &error))
        std::fprintf(stderr, "window: cannot keep its place in %s (%s)\n",
                     printable(path, 400).c_str(), printable(error, 400).c_str());
}

} // namespace eng
