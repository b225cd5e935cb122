/*
 * Hands out cleared ARGB32 cairo surfaces whose pixels come from reusable blocks under one byte
 * limit. Each surface carries a loan record as user data, so when cairo drops the last reference
 * the block returns to the free list, or to the system if the pool is over its limit. The held
 * total counts lent and free blocks alike, and changes only when memory is obtained or released.
 * Nothing here locks, so calls and final surface releases must not overlap between threads.
 */
#include "engine/render/pixel_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define PIXEL_POOL_MAPS 1
#endif

namespace eng::detail {

namespace {

const cairo_user_data_key_t kBlockKey{};

// What an image's pixels need to find their way back.
struct Loan {
    // A plain pointer, so the pool must outlive every surface it has lent.
    PixelPool* pool;
    unsigned char* data;
    size_t size;
};

constexpr size_t kPage = 4096;

} // namespace

PixelPool::~PixelPool() {
    trim();
}

unsigned char* PixelPool::allocate(size_t size) {
#ifdef PIXEL_POOL_MAPS
    // A mapping of its own, handed back whole when the pool lets it go.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
#else
    return static_cast<unsigned char*>(std::malloc(size));
#endif
}

void PixelPool::deallocate(unsigned char* data, size_t size) {
#ifdef PIXEL_POOL_MAPS
    munmap(data, size);
#else
    (void)size;
    std::free(data);
#endif
}

void PixelPool::setLimit(size_t bytes) {
    limit_ = bytes;
    // Only free blocks can go now; lent ones may keep the total above the limit until they come
    // back.
    while (held_ > limit_ && !free_.empty()) {
        deallocate(free_.back().data, free_.back().size);
        held_ -= free_.back().size;
        free_.pop_back();
    }
}

void PixelPool::trim() {
    for (const Block& b : free_)
        deallocate(b.data, b.size);
    for (const Block& b : free_)
        held_ -= b.size;
    free_.clear();
}

unsigned char* PixelPool::take(size_t bytes, size_t* size) {
    // The smallest free block that holds it, unless it would waste more than half of itself.
    auto best = free_.end();
    for (auto it = free_.begin(); it != free_.end(); ++it)
        if (it->size >= bytes && it->size <= 2 * bytes &&
            (best == free_.end() || it->size < best->size))
            best = it;
    if (best != free_.end()) {
        Block b = *best;
        free_.erase(best);
        *size = b.size;
        return b.data;
    }
    // Whole pages: 20000 bytes become 20480, a block that later serves requests from 10240 to
    // 20480 bytes.
    const size_t want = (bytes + kPage - 1) / kPage * kPage;
    // Free blocks that fit nothing make room, the largest first.
    std::sort(free_.begin(), free_.end(),
              [](const Block& a, const Block& b) { return a.size < b.size; });
    while (held_ + want > limit_ && !free_.empty()) {
        deallocate(free_.back().data, free_.back().size);
        held_ -= free_.back().size;
        free_.pop_back();
    }
    // What still counts here is on loan and cannot be freed, so the request fails.
    if (held_ + want > limit_) return nullptr;
    unsigned char* data = allocate(want);
    if (!data) return nullptr;
    held_ += want;
    *size = want;
    return data;
}

void PixelPool::give(unsigned char* data, size_t size) {
    if (held_ > limit_) { // the limit fell meanwhile
        deallocate(data, size);
        held_ -= size;
        return;
    }
    free_.push_back({data, size});
}

void PixelPool::returned(void* loan) {
    auto* l = static_cast<Loan*>(loan);
    --l->pool->live_;
    l->pool->give(l->data, l->size);
    delete l;
}

cairo_surface_t* PixelPool::image(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (stride <= 0) return nullptr;
    const size_t bytes = size_t(stride) * size_t(h);
    size_t size = 0;
    unsigned char* data = take(bytes, &size);
    if (!data) return nullptr;
    // A reused block still holds old pixels; the slack past the image is never shown, so it stays
    // uncleared.
    std::memset(data, 0, bytes);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
    auto* loan = new (std::nothrow) Loan{this, data, size};
    // On failure the callback was never attached, so destroying the surface leaves the block and
    // loan to be released here, before the live count rises.
    if (!loan || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kBlockKey, loan, &PixelPool::returned) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        delete loan;
        give(data, size);
        return nullptr;
    }
    ++live_;
    return s;
}

} // namespace eng::detail
