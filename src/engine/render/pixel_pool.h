// The memory of the kept images of still shapes: blocks of pixels that stay with the pool
// when an image is let go and serve the next image that fits, up to a limit in bytes that
// counts every block the pool holds, used or free. So the images never take more than their
// budget, and a view change reuses the pages of the images it lets go instead of asking the
// system for fresh ones (whose first touch costs) or leaving freed ones scattered through the
// heap (where they stay resident: 16 MiB more for the whole game drawn at 1920 x 1080).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

namespace eng::detail {

class PixelPool {
  public:
    PixelPool() = default;
    ~PixelPool();
    PixelPool(const PixelPool&) = delete;
    PixelPool& operator=(const PixelPool&) = delete;

    void setLimit(size_t bytes);
    // A cleared (transparent) ARGB32 image of w x h whose pixels are the pool's; nullptr when
    // they do not fit within the limit. Its pixels come back to the pool when cairo lets the
    // image go.
    cairo_surface_t* image(int w, int h);
    size_t held() const { return held_; } // bytes of every block, used or free
    size_t limit() const { return limit_; }
    // Hands the free blocks back to the system.
    void trim();

  private:
    struct Block {
        unsigned char* data;
        size_t size;
    };
    static void returned(void* block);
    unsigned char* take(size_t bytes, size_t* size);
    void give(unsigned char* data, size_t size);
    static unsigned char* allocate(size_t size);
    static void deallocate(unsigned char* data, size_t size);

    std::vector<Block> free_;
    size_t held_ = 0;
    size_t limit_ = 0;
    size_t live_ = 0; // images out
};

} // namespace eng::detail
