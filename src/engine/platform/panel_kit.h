// What the device panels (the web view and the rating dialog) are drawn with: cards,
// buttons' shapes, centred labels, text wrapped to a width, and placing a panel on the stage.
#pragma once

#include "engine/core/display.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Stage;

namespace panel {

// The panels are laid out in the 800 x 480 design space and scaled to the stage.
constexpr double kDesignW = 800, kDesignH = 480;

constexpr uint32_t kCard = 0xfff8ee;
constexpr uint32_t kCardEdge = 0xe8d5bb;
constexpr uint32_t kInk = 0x4a3322;
constexpr uint32_t kInkSoft = 0x8a6a50;
constexpr uint32_t kAccent = 0xe08a3c;
constexpr uint32_t kButtonSoft = 0xf2e3cd;
constexpr double kCoverAlpha = 0.55;

Path filled(std::vector<PathCmd> cmds, Paint fill);
Path filledRect(Rect r, Paint fill);
// A rectangle with round corners, optionally outlined.
Path roundRectPath(Rect r, double radius, Paint fill, Paint stroke = {}, double strokeWidth = 1);
std::shared_ptr<Shape> shapeOf(std::vector<Path> paths);
// A card with a soft shadow under it, in its own space.
std::shared_ptr<Shape> cardShape(Rect r, double radius);
TextStyle styleOf(double size, uint32_t rgb, bool bold, double width);
// A centred text whose box spans `width`, its top at (x, y).
std::shared_ptr<Text> label(const std::string& text, const TextStyle& style, double x, double y);
double lineHeight(const TextStyle& s);
double measure(const std::string& text, const TextStyle& style);
// Breaks text into lines no wider than `maxWidth`: at spaces where it can, inside a word (a
// long URL) where it must. More than `maxLines` lines end in an ellipsis.
std::vector<std::string> wrap(const std::string& text, const TextStyle& style, double maxWidth,
                              size_t maxLines);
std::string joinLines(const std::vector<std::string>& lines);
// Places a fresh panel where the old one was on the stage (topmost when it is new).
void putOnStage(Stage& stage, std::shared_ptr<Container>& current,
                std::shared_ptr<Container> fresh);

// Whether the stage still exists, for clean-up in destructors: a stage owned by a shared
// pointer can tell; one that is not must outlive the services that draw on it.
class StageWatch {
  public:
    explicit StageWatch(Stage& stage);
    bool alive() const { return !shared_ || !weak_.expired(); }
    Stage& stage() const { return stage_; }

  private:
    Stage& stage_;
    std::weak_ptr<DisplayObject> weak_;
    bool shared_ = false;
};

} // namespace panel
} // namespace eng
