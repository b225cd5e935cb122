// Icons as a promotion server may send them: cut short anywhere, or with headers that lie about
// their size. Each is decoded at its real size or refused, at once, without a flood of library
// warnings; no image larger than the limit is ever decoded.
#include "engine/core/display.h"
#include "engine/platform/net.h"

#include "support/jpeg.h"
#include "support/png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// What is written to the standard error while it lives goes into a pipe, emptied after each
// decode: a library that floods it can fill no disk (what the full pipe has no room for is
// lost, and a flood shows as many lines all the same).
class StderrCatcher {
  public:
    StderrCatcher() {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
        std::fflush(stderr);
        read_ = ends[0];
        saved_ = ::dup(2);
        ::dup2(ends[1], 2);
        ::close(ends[1]);
    }
    ~StderrCatcher() {
        if (saved_ < 0) return;
        ::dup2(saved_, 2);
        ::close(saved_);
        ::close(read_);
    }
    bool catching() const { return saved_ >= 0; }
    void drain() {
        std::fflush(stderr);
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;)
            said_.append(buffer, size_t(n));
    }
    const std::string& said() const { return said_; }

  private:
    int read_ = -1, saved_ = -1;
    std::string said_;
};

struct Icon {
    const char* label;
    std::string bytes;
    int w, h;
};

std::vector<Icon> icons() {
    return {
        {"PngWithAncillaryChunks", pngWithChunks(12, 10, false, false), 12, 10},
        {"InterlacedPaletteWithTransparency", pngWithChunks(13, 9, true, true), 13, 9},
        {"PngOfCairo", pngOfSize(20, 20), 20, 20},
        {"BaselineJpeg", jpegOfSize(24, 16), 24, 16},
        {"ProgressiveJpeg", jpegOfSize(24, 16, true), 24, 16},
    };
}

size_t lines(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n')) +
           (text.empty() || text.back() == '\n' ? 0 : 1);
}

TEST(IconDecode, ACutShortIconIsRefusedOrShownAtOnceAndQuietly) {
    for (const Icon& icon : icons()) {
        SCOPED_TRACE(icon.label);
        auto whole = eng::decodeImage(icon.bytes, 1024);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->width, icon.w);
        EXPECT_EQ(whole->height, icon.h);
        size_t refused = 0;
        StderrCatcher output;
        ASSERT_TRUE(output.catching());
        for (size_t cut = 0; cut < icon.bytes.size(); ++cut) {
            auto image = eng::decodeImage(icon.bytes.substr(0, cut), 1024);
            output.drain();
            if (!image) {
                ++refused;
                continue;
            }
            EXPECT_EQ(image->width, icon.w) << "cut at " << cut;
            EXPECT_EQ(image->height, icon.h) << "cut at " << cut;
            EXPECT_EQ(image->pixels.size(), size_t(icon.w) * size_t(icon.h)) << "cut at " << cut;
        }
        EXPECT_GT(refused, 0u);
        EXPECT_LE(lines(output.said()), refused) << output.said().substr(0, 2000);
    }
}

// Pixels come out as premultiplied ARGB32: a palette's transparency included, a JPEG opaque
// and close to what was encoded.
TEST(IconDecode, AWholeIconDecodesToPremultipliedPixels) {
    auto flat = eng::decodeImage(pngOfSize(3, 3), 64);
    ASSERT_NE(flat, nullptr);
    for (uint32_t p : flat->pixels)
        EXPECT_EQ(p, 0xFF3380B3u);
    // Palette indices 0, 1, 2, 0, 1, 3: clear, half-covered green, opaque blue, light grey.
    auto palette = eng::decodeImage(pngWithChunks(13, 9, true, true), 64);
    ASSERT_NE(palette, nullptr);
    const uint32_t first[] = {0x00000000, 0x800F640F, 0xFF1E1EC8,
                              0x00000000, 0x800F640F, 0xFFF0F0F0};
    for (size_t i = 0; i < std::size(first); ++i)
        EXPECT_EQ(palette->pixels[i], first[i]) << i;
    auto jpeg = eng::decodeImage(jpegOfSize(24, 16), 64);
    ASSERT_NE(jpeg, nullptr);
    auto near = [](uint32_t p, int r, int g, int b) {
        auto off = [](uint32_t c, int v) { return std::abs(int(c & 255) - v); };
        return p >> 24 == 255 && off(p >> 16, r) < 16 && off(p >> 8, g) < 16 && off(p, b) < 16;
    };
    EXPECT_TRUE(near(jpeg->pixels.front(), 0, 0, 90)) << std::hex << jpeg->pixels.front();
    EXPECT_TRUE(near(jpeg->pixels.back(), 255, 239, 90)) << std::hex << jpeg->pixels.back();
}

// Each scan of a progressive JPEG walks the whole image again, and a scan takes a few bytes:
// more than 256 are refused.
TEST(IconDecode, AProgressiveJpegOfTooManyScansIsRefused) {
    auto some = eng::decodeImage(jpegOfSize(16, 16, true, scanByScan(false)), 64);
    ASSERT_NE(some, nullptr) << "190 scans";
    EXPECT_EQ(some->width, 16);
    EXPECT_FALSE(eng::decodeImage(jpegOfSize(16, 16, true, scanByScan(true)), 64)) << "380 scans";
}

// Every kind of chunk or segment of the icons above is cut into by the test above: the table
// of icons is worth its cost only if it holds them.
TEST(IconDecode, TheCutIconsHoldEveryKindOfChunk) {
    std::set<std::string> png;
    for (const PngChunk& c : pngChunks(pngWithChunks(13, 9, true, true)))
        png.insert(c.type);
    for (const char* type :
         {"IHDR", "PLTE", "tRNS", "gAMA", "cHRM", "pHYs", "tEXt", "IDAT", "tIME", "IEND"})
        EXPECT_TRUE(png.count(type)) << type;
    size_t idat = 0;
    for (const PngChunk& c : pngChunks(pngWithChunks(12, 10, false, false)))
        idat += c.type == "IDAT";
    EXPECT_GT(idat, 1u) << "pixels over several IDAT chunks";
    std::set<unsigned> jpeg;
    for (const JpegSegment& s : jpegSegments(jpegOfSize(24, 16)))
        jpeg.insert(s.marker);
    for (unsigned marker : {0xD8u, 0xE0u, 0xFEu, 0xDBu, 0xC0u, 0xC4u, 0xDAu})
        EXPECT_TRUE(jpeg.count(marker)) << std::hex << marker;
}

// ---- headers that lie about the size -------------------------------------------------------

// A PNG whose first chunk is not its header, though it holds a small header's numbers where a
// header's would be.
std::string smallHeaderBeforeTheReal(const std::string& png) {
    std::string fake("\x00\x00\x00\x0D"
                     "tEXt"
                     "\x00\x00\x00\x08\x00\x00\x00\x08\x08\x06\x00\x00\x00",
                     21);
    uint32_t crc = 0xFFFFFFFF; // over the chunk's type and data, as PNG reckons it
    for (size_t i = 4; i < fake.size(); ++i) {
        crc ^= static_cast<unsigned char>(fake[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    crc ^= 0xFFFFFFFF;
    for (int i = 3; i >= 0; --i)
        fake += char(crc >> (8 * i) & 0xFF);
    return png.substr(0, 8) + fake + png.substr(8);
}

std::string bmpOfSize(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<char> buffer(size_t(w) * size_t(h) * 4 + 1024);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    SDL_SaveBMP_RW(s, rw, 0);
    auto size = size_t(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.data(), size);
}

struct Lie {
    const char* label;
    std::string bytes;
    int w, h;       // the real size
    bool decodable; // decoded at its real size when the limit allows it
};

TEST(IconDecode, TheSizeThatCountsIsTheOneTheDecoderUses) {
    const std::string jpeg = jpegOfSize(64, 48);
    const std::string progressive = jpegOfSize(64, 48, true);
    const std::string png = pngWithChunks(64, 48, false, false);
    const Lie lies[] = {
        {"JpegFrameHiddenInAComment", withSmallFrameHidden(jpeg, 0xFE), 64, 48, true},
        {"JpegFrameHiddenInAnAppSegment", withSmallFrameHidden(jpeg, 0xE1), 64, 48, true},
        {"ProgressiveFrameHiddenInAComment", withSmallFrameHidden(progressive, 0xFE), 64, 48, true},
        {"JpegFrameAfterAFakeOne", withSmallFrameFirst(jpeg), 64, 48, false},
        {"JpegHonestlyLarge", jpeg, 64, 48, true},
        {"PngHeaderLarge", png, 64, 48, true},
        {"PngHeaderTall", pngWithChunks(8, 40, true, true), 8, 40, true},
        {"PngSmallHeaderBeforeTheReal", smallHeaderBeforeTheReal(png), 64, 48, false},
        {"Bitmap", bmpOfSize(40, 40), 40, 40, false},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.label);
        EXPECT_FALSE(eng::decodeImage(lie.bytes, 32)) << "larger than the limit";
        auto allowed = eng::decodeImage(lie.bytes, 1024);
        if (!lie.decodable) {
            EXPECT_FALSE(allowed);
            continue;
        }
        ASSERT_NE(allowed, nullptr);
        EXPECT_EQ(allowed->width, lie.w);
        EXPECT_EQ(allowed->height, lie.h);
    }
    auto honest = eng::decodeImage(jpegOfSize(32, 20), 32);
    ASSERT_NE(honest, nullptr) << "an image of the limit's size is decoded";
    EXPECT_EQ(honest->width, 32);
}

} // namespace
