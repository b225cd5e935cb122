// What one draw paints, in painting order: every leaf (shape, text, bitmap) and every object
// drawn as one picture (a colour transform, a faded container, a glow around a container),
// each with a key of everything that decides its pixels and the device pixels it may touch.
// Two lists compared give the rectangles that changed between two draws; everything else on
// the screen is still and is not drawn again.
#pragma once

#include "engine/core/display.h"
#include "engine/render/render.h"
#include "engine/render/shape_cache.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace eng::detail {

class DisplayList {
  public:
    struct ObjectInfo {
        Rect bounds = Rect::null(); // device pixels its drawing may touch, clips applied
        // Shapes only:
        uint64_t hash = 0;    // of its paths at the alpha they are drawn with
        uint64_t placed = 0;  // of that and its device transform
        bool settled = false; // new, or as in the draw before: worth an image
        bool cacheable = false;
        ShapeCache::Key cacheKey{};
        Matrix device; // its transform to the device
        // While it moves, the image made where it last rested is drawn under the move (a
        // frame or two of resampled pixels); once it rests it is drawn exactly again.
        bool hasImage = false, moving = false;
        ShapeCache::Key imageKey{};
        Matrix imageDevice;
        int item = -1; // the item it is painted in
        // What its content gave the last time it was looked at, kept while it stays the same
        // (same version, same paths vector, same text style).
        uint64_t version = 0;
        const void* paths = nullptr;
        size_t pathCount = 0;
        uint64_t pathsHash = 0;
        Rect local = Rect::null(); // shapes: their painted points; texts: their padded box
        double strokeHalf = -1;    // shapes: half the widest stroke, or -1 without strokes
        TextStyle style;
        // Shapes: the transform and clip their item's opaque pixels were worked out for.
        Matrix opaqueDevice;
        std::optional<Rect> opaqueClip;
        bool opaqueKnown = false;
    };

    // One thing a draw paints, with what it needs to be drawn on its own: its parent's device
    // transform and the clip of its ancestors (device space).
    struct Item {
        const DisplayObject* obj;
        uint64_t key;
        Rect bounds;
        Matrix parent;
        std::optional<Rect> clip;
        int stillFor = 0; // draws in a row it has painted the same pixels
        // Whole device pixels it paints fully opaque, whatever lies beneath (a shape's plain
        // rectangles of opaque paint): what is drawn before it does not show there.
        std::vector<PixelRect> opaque;
    };

    // Lists `root` drawn on a w x h target. `before` (the previous draw's list, or null) tells
    // what moved and what rests; `cache` (or null) hears which images are still needed.
    void build(const DisplayObject& root, int w, int h, const DisplayList* before,
               ShapeCache* cache);
    // The pixels that differ from `before`'s draw, as a few rectangles within the target (the
    // whole target when there was no list before).
    const std::vector<PixelRect>& damage() const { return damage_; }
    const std::vector<Item>& items() const { return items_; }
    // How many of the first items have rested for several draws: the still bottom of the
    // picture, drawn once into a layer.
    size_t stillPrefix() const { return stillPrefix_; }
    // Every item can be drawn on its own (no clip stands under a rotation).
    bool standalone() const { return standalone_; }
    // Some shape was drawn from the image of where it rested: the next draw, moved or not,
    // draws it exactly where it now is.
    bool approximate() const { return approximate_; }
    const ObjectInfo* info(const DisplayObject* obj) const;

  private:
    Rect walk(const DisplayObject& obj, const Matrix& parent, const std::optional<Rect>& clip,
              uint64_t* group, int item);
    void compare(const DisplayList& before);

    std::vector<Item> items_;
    // In the order the walk met them, and by address (sorted once the walk is done): a draw
    // lists a few dozen objects, and vectors keep their memory from draw to draw.
    std::vector<ObjectInfo> objects_;
    std::vector<std::pair<const DisplayObject*, uint32_t>> byAddress_;
    std::vector<PixelRect> damage_;
    const DisplayList* before_ = nullptr;
    ShapeCache* cache_ = nullptr;
    int w_ = 0, h_ = 0;
    size_t stillPrefix_ = 0;
    bool standalone_ = true;
    bool approximate_ = false;
};

} // namespace eng::detail
