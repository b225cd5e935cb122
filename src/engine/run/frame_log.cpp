/*
 * Times each stage draw, builds up a text log of the draws that painted something, and parses such
 * text back into records. Lines gather in memory as draw() runs; flush() then writes the whole
 * text, not just the new lines, so a long run rewrites a growing file. One flag, set by whatever
 * changes the text and cleared by a successful write, spares needless writes.
 */
#include "engine/run/frame_log.h"

#include "engine/core/safe_io.h"
#include "engine/render/plain_fill.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace eng {

namespace {

// Milliseconds with three decimals: a tenth of a plain fill of a small stage still shows.
std::string millis(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

} // namespace

FrameLog::FrameLog(ViewName view) : view_(std::move(view)) {}

void FrameLog::timeFill(int width, int height) {
    fillMs_ = plainFillMs(width, height);
    fillWidth_ = width;
    fillHeight_ = height;
    fillLine_ = "fill " + millis(fillMs_) + "\n";
    unwritten_ = true;
}

// The path and flag must be set before flush(), which otherwise returns true without writing. A
// failed write forgets the path, so later flushes do nothing.
bool FrameLog::keepIn(const std::string& path, std::string* error) {
    path_ = path;
    unwritten_ = true;
    if (flush(error)) return true;
    path_.clear();
    return false;
}

bool FrameLog::flush(std::string* error) {
    if (path_.empty() || !unwritten_) return true;
    // On failure the flag stays set, so the next flush tries again.
    if (!writeFileReplacing(path_, text(), 0644, error)) return false;
    unwritten_ = false;
    return true;
}

bool FrameLog::draw(Renderer& renderer, Runtime& rt) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const bool drew = renderer.drawIfChanged(rt.stage());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!drew) return false;
    // The frame's number on the game's clock: a run that rests between frames leaves gaps.
    const long long frame = std::llround(std::floor(rt.clock().now() / kFrameMs + 1e-6));
    std::string view = view_ ? view_() : "";
    if (view.empty()) view = "-";
    // The 1e-6 added before the floor absorbs rounding: a quotient of 2.9999999 logs as frame 3,
    // not 2.
    frames_ += std::to_string(frame) + " " + millis(ms) + " " +
               std::to_string(damagedPixels(renderer)) + " " + view + "\n";
    unwritten_ = true;
    return true;
}

std::vector<std::string> FrameLog::lines() const {
    std::vector<std::string> out;
    std::istringstream in(text());
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<LoggedFrame> readFrameLog(const std::string& text, double* fillMs) {
    std::vector<LoggedFrame> frames;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "fill") {
            double ms = 0;
            // Without a readable number, the caller's value stays as it was.
            if (words >> ms && fillMs) *fillMs = ms;
            continue;
        }
        LoggedFrame f;
        std::istringstream number(first);
        if (number >> f.frame && words >> f.ms >> f.pixels >> f.view) frames.push_back(f);
    }
    return frames;
}

long long damagedPixels(const Renderer& renderer) {
    long long area = 0;
    // Overlaps count twice: two identical 10 x 10 rectangles give 200.
    for (const PixelRect& d : renderer.damage())
        if (d.w > 0 && d.h > 0) area += (long long)d.w * d.h;
    return area;
}

} // namespace eng
