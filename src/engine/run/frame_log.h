// The frame log (`--frame-log FILE`, and the page's run option `frameLog`): what each drawn
// frame cost, so a player's stutter can be read off a run. Its first line is `fill MS`, one
// plain fill of the whole stage timed at start-up (the median of several); then a line for each
// frame that drew anything: `FRAME MS PIXELS VIEW`, the frame's number on the game's clock, its
// draw time in milliseconds, the pixels it redrew (the changed rectangles' area) and the view
// shown (`-` off the play screen).
#pragma once

#include "engine/render/render.h"
#include "engine/run/runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class FrameLog {
  public:
    // The view shown now, as the log names it.
    using ViewName = std::function<std::string()>;

    explicit FrameLog(ViewName view = {});
    // Names the views from now on.
    void setView(ViewName view) { view_ = std::move(view); }

    // Times the plain fill of a `width` x `height` stage now, the median of several: the first
    // line. A window whose stage is not the size asked for times it again before its first
    // frame.
    void timeFill(int width, int height);
    bool filledAt(int width, int height) const {
        return fillWidth_ == width && fillHeight_ == height;
    }

    // Keeps the log in `path` as well, written as the game writes every file (a new file
    // renamed into place), with its first line at once. False, with the reason in `*error`,
    // when it cannot be written there.
    bool keepIn(const std::string& path, std::string* error);
    // Writes the file again when lines came since it was last written (nothing without a
    // file). False, with the reason in `*error`, when that fails.
    bool flush(std::string* error = nullptr);

    // Draws what changed on the game's stage with `renderer`, timed, and logs the frame when
    // it drew anything. Returns what drawIfChanged returns.
    bool draw(Renderer& renderer, Runtime& rt);

    double fillMs() const { return fillMs_; }
    std::string text() const { return fillLine_ + frames_; }
    std::vector<std::string> lines() const;

  private:
    ViewName view_;
    double fillMs_ = 0;
    int fillWidth_ = 0, fillHeight_ = 0;
    std::string fillLine_, frames_;
    std::string path_;
    bool unwritten_ = false;
};

// One line of the log, parsed: a drawn frame.
struct LoggedFrame {
    long long frame = 0;
    double ms = 0;
    long long pixels = 0;
    std::string view;
};
// The frames of a log's text, and its plain fill in `*fillMs`; lines that are no frame are
// passed over.
std::vector<LoggedFrame> readFrameLog(const std::string& text, double* fillMs);

// The area of the rectangles the renderer's last draw painted.
long long damagedPixels(const Renderer& renderer);

} // namespace eng
