// How far a window captured from the screen is from the frame the headless game draws.
#pragma once

#include "virtual_display.h"

#include "engine/core/geom.h"
#include "engine/render/render.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// How far a captured window is from the headless frame: pixels whose channels differ by more
// than a few steps, counted outside the masked parts.
struct Difference {
    long differing = 0, compared = 0;
    bool small() const { return differing * 200 <= compared; } // at most half a percent
};

inline Difference compare(const Picture& seen, const eng::Renderer& expected,
                          const std::vector<eng::Rect>& masks) {
    constexpr int kTolerance = 16;
    Difference d;
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x) {
            bool masked = false;
            for (auto& m : masks)
                masked = masked || m.contains({x + 0.5, y + 0.5});
            if (masked) continue;
            uint32_t want = expected.pixels()[size_t(y) * expected.stride() / 4 + x];
            uint32_t got = seen.at(x, y);
            ++d.compared;
            for (int shift : {0, 8, 16})
                if (std::abs(int(want >> shift & 0xff) - int(got >> shift & 0xff)) > kTolerance) {
                    ++d.differing;
                    break;
                }
        }
    return d;
}

// Waits, up to `patience`, until the screen at (x, y) shows `expected`, leaving out `masks`.
// `ended` tells why the game is gone when it is (empty while it runs): that fails at once.
inline ::testing::AssertionResult showsFrame(const VirtualDisplay& display, int x, int y,
                                             const eng::Renderer& expected,
                                             const std::vector<eng::Rect>& masks,
                                             const std::function<std::string()>& ended,
                                             std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    std::string error = "nothing captured";
    do {
        if (std::string why = ended(); !why.empty()) return ::testing::AssertionFailure() << why;
        if (auto seen = display.capture(x, y, expected.width(), expected.height(), &error)) {
            Difference last = compare(*seen, expected, masks);
            if (last.small()) return ::testing::AssertionSuccess();
            error = std::to_string(last.differing) + " of " + std::to_string(last.compared) +
                    " pixels differ";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return ::testing::AssertionFailure() << "the screen never showed the frame: " << error;
}
