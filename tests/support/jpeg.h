// Small JPEGs made in memory with libjpeg, for the icon decoder and servers that hand out icons.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A w × h JPEG of a colour gradient with a comment before its frame; progressive (a run of
// scans: libjpeg's usual ones, or those of `script`) or baseline (one scan).
inline std::string jpegOfSize(int w, int h, bool progressive = false,
                              const std::vector<jpeg_scan_info>& script = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    if (progressive && !script.empty()) {
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    const char comment[] = "an icon of the promotion server";
    jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), sizeof comment - 1);
    std::vector<JSAMPLE> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = JSAMPLE(x * 255 / (w > 1 ? w - 1 : 1));
            row[size_t(x) * 3 + 1] = JSAMPLE(c.next_scanline * 255 / JDIMENSION(h));
            row[size_t(x) * 3 + 2] = 90;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(mem), size);
    std::free(mem);
    return out;
}

// Where each marker segment of a JPEG's header begins, up to its first scan: the offset of
// its 0xFF and the marker's code.
struct JpegSegment {
    size_t offset;
    unsigned marker;
};
inline std::vector<JpegSegment> jpegSegments(const std::string& jpeg) {
    std::vector<JpegSegment> out;
    auto byte = [&](size_t i) { return unsigned(static_cast<unsigned char>(jpeg[i])); };
    out.push_back({0, 0xD8});
    for (size_t at = 2; at + 4 <= jpeg.size() && byte(at) == 0xFF;) {
        out.push_back({at, byte(at + 1)});
        if (byte(at + 1) == 0xDA) break; // the scan's data follows
        at += 2 + (byte(at + 2) << 8 | byte(at + 3));
    }
    return out;
}

// A frame header (SOF0) of 8 × 8 pixels and three components, as a whole segment.
inline std::string smallJpegFrame() {
    return std::string("\xFF\xC0\x00\x11\x08\x00\x08\x00\x08\x03"
                       "\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                       19);
}

// `jpeg` with the small frame header hidden right after its start, as the contents of a
// segment of `marker` (a comment, an application segment) behind a parameterless marker (TEM)
// and two stray bytes: a reader that gives every marker a length lands on the contents and
// takes them for the frame; the decoder skips the stray bytes and the segment, and decodes the
// real frame.
inline std::string withSmallFrameHidden(const std::string& jpeg, unsigned char marker) {
    const std::string frame = smallJpegFrame();
    std::string segment = std::string("\xFF") + char(marker) + '\x00' + char(2 + frame.size());
    return jpeg.substr(0, 2) + std::string("\xFF\x01\x00\x06", 4) + segment + frame +
           jpeg.substr(2);
}

// `jpeg` with the small frame header first, before its own.
inline std::string withSmallFrameFirst(const std::string& jpeg) {
    return jpeg.substr(0, 2) + smallJpegFrame() + jpeg.substr(2);
}

// A progressive scan script that sends each coefficient of each of three components in a scan
// of its own: 190 scans; `refined`, each in two halves (its high bits, then its last): 380.
inline std::vector<jpeg_scan_info> scanByScan(bool refined) {
    const int al = refined ? 1 : 0;
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, al}};
    if (refined) scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int pass = 0; pass < (refined ? 2 : 1); ++pass)
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k < 64; ++k)
                scans.push_back({1, {c, 0, 0, 0}, k, k, pass, refined && pass == 0 ? 1 : 0});
    return scans;
}
