// Drawing ahead: the images of the still shapes that views not yet on screen would show, made
// while the game rests, so that the first frame of such a view blits them instead of
// rasterising its art. The game names the views as frames of its clips (AheadFrame); their
// art is read from the library's definitions of what those frames place, without building
// any display object; what stays on the stage across the change (the screen's own parts,
// buttons a view shows) is read where it stands. It lands in the renderer's shape cache within
// its budget.
#pragma once

#include "engine/core/assets.h"
#include "engine/render/render.h"
#include "engine/render/shape_cache.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace eng::detail {

class StillKeeper {
  public:
    // Lists the shapes that `frames` would show on `stage` (drawn at w x h) and that are worth
    // an image, the costliest to rasterise first. Replaces the plan before.
    void plan(const Stage& stage, const std::vector<AheadFrame>& frames, int w, int h);
    // Makes images of the next few planned shapes, a quarter of a screen's pixels or one
    // shape; true while more remain. Stops for good once the cache has no room left.
    bool step(ShapeCache& cache);
    void drop();
    bool pending() const { return next_ < jobs_.size(); }

  private:
    struct Job {
        // The library's own paths, or a copy of a shape's on the stage (which may go first).
        std::shared_ptr<const std::vector<Path>> paths;
        cairo_matrix_t device; // as cairo draws it
        double alpha;
        ShapeCache::Key key;
        double area;
    };
    void addClipFrame(const SymbolDef& def, int frame, const Matrix& device, int depth,
                      const Clip* live);
    // A shape with these paths at `alpha`, drawn under `parent` with its own transform `local`.
    void addShape(std::shared_ptr<const std::vector<Path>> paths, double alpha, const Matrix& local,
                  const Matrix& parent);
    // What stands on the stage now: `obj` and what it holds, as drawn where it stands (hidden
    // parts too when `hiddenToo`, at the first level: buttons a view shows).
    void addLive(const DisplayObject& obj, const Matrix& parent, bool hiddenToo, int depth);
    void addSpan(const Library& lib, const Span& span, int frame, const Matrix& parent, int depth);

    std::vector<Job> jobs_;
    size_t next_ = 0;
    int w_ = 0, h_ = 0;
};

} // namespace eng::detail
