#include "engine/render/plain_fill.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace eng {

PlainFill::PlainFill(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

PlainFill::~PlainFill() {
    cairo_surface_destroy(surface_);
}

void PlainFill::operator()() const {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0.4, 0.3, 0.2);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

double plainFillMs(int width, int height, int runs) {
    using Clock = std::chrono::steady_clock;
    // Each sample is the mean of as many fills as take this long: a clock as coarse as a
    // browser's (a tenth of a millisecond) still times a fill shorter than its tick.
    constexpr double kSampleMs = 2;
    PlainFill fill(std::max(width, 1), std::max(height, 1));
    fill(); // the buffer's pages are touched once before any fill is timed
    std::vector<double> ms;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        const auto t0 = Clock::now();
        double spent = 0;
        int fills = 0;
        do {
            fill();
            ++fills;
            spent = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        } while (spent < kSampleMs);
        ms.push_back(spent / fills);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

} // namespace eng
