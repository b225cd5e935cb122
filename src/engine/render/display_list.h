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
#include <unordered_map>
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
    };

    // Lists `root` drawn on a w x h target. `before` (the previous draw's list, or null) tells
    // which shapes moved; `cache` (or null) hears which shapes are on screen.
    void build(const DisplayObject& root, int w, int h, const DisplayList* before,
               ShapeCache* cache);
    // The pixels that differ from `before`'s draw, as a few rectangles within the target.
    std::vector<PixelRect> changedSince(const DisplayList& before) const;
    // Some shape was drawn from the image of where it rested: the next draw, moved or not,
    // draws it exactly where it now is.
    bool approximate() const { return approximate_; }
    const ObjectInfo* info(const DisplayObject* obj) const {
        auto it = objects_.find(obj);
        return it == objects_.end() ? nullptr : &it->second;
    }

  private:
    struct Item {
        const DisplayObject* obj;
        uint64_t key;
        Rect bounds;
    };
    Rect walk(const DisplayObject& obj, const Matrix& parent, const Rect& clip, uint64_t* group);

    std::vector<Item> items_;
    std::unordered_map<const DisplayObject*, ObjectInfo> objects_;
    const DisplayList* before_ = nullptr;
    ShapeCache* cache_ = nullptr;
    int w_ = 0, h_ = 0;
    bool approximate_ = false;
};

} // namespace eng::detail
