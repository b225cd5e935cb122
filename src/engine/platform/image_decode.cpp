// Icons from the network, decoded with libpng and libjpeg straight from the bytes received. The
// size is judged from the header as the decoder itself has read it, before any pixel memory is
// taken; a file that ends early is refused as soon as a read runs past its end, and neither
// library writes a word to the output (their warnings and errors stay with the decode).
#include "engine/core/display.h"
#include "engine/platform/late_library.h"
#include "engine/platform/net.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <mutex>
#include <png.h>

namespace eng {

namespace {

// libpng is cairo's too, so it is loaded with the program; libjpeg only for the first JPEG icon.
#ifndef ESCAPE_ROOM_JPEG_SONAME
#define ESCAPE_ROOM_JPEG_SONAME "libjpeg.so.62"
#endif
#define JPEG_FUNCTIONS(X)                                                                          \
    X(std_error, jpeg_std_error)                                                                   \
    X(CreateDecompress, jpeg_CreateDecompress)                                                     \
    X(destroy_decompress, jpeg_destroy_decompress)                                                 \
    X(mem_src, jpeg_mem_src)                                                                       \
    X(read_header, jpeg_read_header)                                                               \
    X(calc_output_dimensions, jpeg_calc_output_dimensions)                                         \
    X(start_decompress, jpeg_start_decompress)                                                     \
    X(read_scanlines, jpeg_read_scanlines)                                                         \
    X(finish_decompress, jpeg_finish_decompress)

struct Jpeg {
    JPEG_FUNCTIONS(ESCAPE_ROOM_LATE_MEMBER)
};

// libjpeg's functions; without them a JPEG is refused as a broken one is, said once on stderr.
const Jpeg* jpegLibrary() {
    static const LateTable<Jpeg> table(ESCAPE_ROOM_JPEG_SONAME, [](LateLibrary& lib, Jpeg& fns) {
        JPEG_FUNCTIONS(ESCAPE_ROOM_LATE_RESOLVE)
    });
    std::string why;
    const Jpeg* fns = table.get(&why);
    static std::once_flag said;
    if (!fns)
        std::call_once(said,
                       [&] { std::fprintf(stderr, "icons: no JPEG icons (%s)\n", why.c_str()); });
    return fns;
}

// At most so many scans of a progressive JPEG: each scan walks the whole image again, and a
// few bytes make a scan.
constexpr int kMaxJpegScans = 256;

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
}

bool fits(unsigned long w, unsigned long h, int maxSide) {
    return w > 0 && h > 0 && maxSide > 0 && w <= unsigned(maxSide) && h <= unsigned(maxSide);
}

bool startsWith(const std::string& b, const char* head, size_t n) {
    return b.size() >= n && b.compare(0, n, head, n) == 0;
}

// libpng's own reading from memory (the simplified interface): it fails on a read past the
// end, keeps its warnings in `message`, and has read the header (IHDR) when begin returns.
std::shared_ptr<Image> decodePng(const std::string& bytes, int maxSide) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        png_image_free(&png);
        return nullptr;
    }
    if (!fits(png.width, png.height, maxSide)) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    img->width = int(png.width);
    img->height = int(png.height);
    img->pixels.resize(size_t(img->width) * size_t(img->height));
    for (size_t i = 0; i < img->pixels.size(); ++i) {
        const png_byte* p = &rgba[i * 4];
        img->pixels[i] = premultiplied(p[0], p[1], p[2], p[3]);
    }
    png_image_free(&png);
    return img;
}

// A JPEG decode that fails by jumping back to its start, never by ending the program, and
// remembers whether the data ended before the image did.
struct JpegErrors {
    jpeg_error_mgr mgr{};
    std::jmp_buf failed{};
    bool cutShort = false;
};

[[noreturn]] void jpegFailed(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->failed, 1);
}

void jpegMessage(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(c->err)->cutShort = true;
}

void jpegProgress(j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans) {
        c->err->msg_code = JERR_NOTIMPL;
        jpegFailed(c);
    }
}

// Reads the rows of a started decode into premultiplied ARGB32 (every pixel opaque). The row
// buffer is the decoder's own, so that a failure's jump leaves nothing of ours behind.
void readJpegRows(const Jpeg& jpeg, jpeg_decompress_struct& d, Image& img) {
    const bool cmyk = d.out_color_space == JCS_CMYK;
    // Adobe's CMYK files store their inks inverted.
    const bool inverted = cmyk && d.saw_Adobe_marker;
    const size_t step = size_t(d.output_components);
    JSAMPARRAY rows = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                             d.output_width * JDIMENSION(step), 1);
    while (d.output_scanline < d.output_height) {
        size_t y = d.output_scanline;
        if (jpeg.read_scanlines(&d, rows, 1) != 1) break;
        uint32_t* out = &img.pixels[y * size_t(img.width)];
        for (size_t x = 0; x < size_t(img.width); ++x) {
            const JSAMPLE* p = rows[0] + x * step;
            if (!cmyk) {
                out[x] = premultiplied(p[0], p[1], p[2], 255);
                continue;
            }
            auto ink = [inverted](JSAMPLE v) { return uint32_t(inverted ? v : 255 - v); };
            uint32_t k = ink(p[3]);
            out[x] =
                premultiplied(ink(p[0]) * k / 255, ink(p[1]) * k / 255, ink(p[2]) * k / 255, 255);
        }
    }
}

// One JPEG decode: the decoder, its error handling and its progress check, in one place that
// outlives the steps below and lets the decoder go however the decode ends.
struct JpegDecode {
    const Jpeg& jpeg;
    jpeg_decompress_struct d{};
    JpegErrors errors;
    jpeg_progress_mgr progress{};

    explicit JpegDecode(const Jpeg& fns) : jpeg(fns) {
        d.err = jpeg.std_error(&errors.mgr);
        errors.mgr.error_exit = jpegFailed;
        errors.mgr.emit_message = jpegMessage;
        progress.progress_monitor = jpegProgress;
    }
    ~JpegDecode() { jpeg.destroy_decompress(&d); }
    JpegDecode(const JpegDecode&) = delete;
    JpegDecode& operator=(const JpegDecode&) = delete;
};

// The steps that call setjmp neither make anything with a destructor nor allocate anything of
// ours: a failure jumps back over whatever they began, and a function that calls setjmp keeps
// clear of exceptions (the web build's longjmp is a WebAssembly exception of its own).
// The size judged is the frame header that jpeg_read_header took, the one the decode uses.
bool readJpegHeader(JpegDecode& j, const std::string& bytes, int maxSide) {
    if (setjmp(j.errors.failed)) return false;
    j.jpeg.CreateDecompress(&j.d, JPEG_LIB_VERSION, sizeof(j.d));
    j.d.progress = &j.progress;
    j.jpeg.mem_src(&j.d, reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<unsigned long>(bytes.size()));
    if (j.jpeg.read_header(&j.d, TRUE) != JPEG_HEADER_OK || j.errors.cutShort ||
        !fits(j.d.image_width, j.d.image_height, maxSide))
        return false;
    const bool inks = j.d.jpeg_color_space == JCS_CMYK || j.d.jpeg_color_space == JCS_YCCK;
    j.d.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    j.jpeg.calc_output_dimensions(&j.d);
    return fits(j.d.output_width, j.d.output_height, maxSide);
}

// Decodes into `img`, already of the output's size: true when every row came.
bool readJpegPixels(JpegDecode& j, Image& img) {
    if (setjmp(j.errors.failed)) return false;
    j.jpeg.start_decompress(&j.d);
    readJpegRows(j.jpeg, j.d, img);
    if (j.d.output_scanline != j.d.output_height) return false;
    j.jpeg.finish_decompress(&j.d);
    return true;
}

std::shared_ptr<Image> decodeJpeg(const std::string& bytes, int maxSide) {
    const Jpeg* jpeg = jpegLibrary();
    if (!jpeg) return nullptr;
    JpegDecode j(*jpeg);
    std::shared_ptr<Image> img;
    if (readJpegHeader(j, bytes, maxSide)) {
        img = std::make_shared<Image>();
        img->width = int(j.d.output_width);
        img->height = int(j.d.output_height);
        img->pixels.resize(size_t(img->width) * size_t(img->height));
        if (!readJpegPixels(j, *img)) img = nullptr;
    }
    return j.errors.cutShort ? nullptr : img;
}

} // namespace

std::shared_ptr<Image> decodeImage(const std::string& bytes, int maxSide) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return decodePng(bytes, maxSide);
    if (startsWith(bytes, "\xFF\xD8\xFF", 3)) return decodeJpeg(bytes, maxSide);
    return nullptr;
}

} // namespace eng
