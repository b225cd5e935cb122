/*
 * Folds a run of bytes into one 64-bit number, and writes such a number as text. Input of 32 bytes
 * or more runs through four lanes that are then merged; the rest, or the whole of a shorter input,
 * follows in steps of eight, four and one bytes before a last scramble. No state is kept between
 * calls.
 */
#include "engine/core/library_mark.h"

#include <cstdio>
#include <cstring>

namespace eng {

namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full,
                   kP3 = 0x165667B19E3779F9ull, kP4 = 0x85EBCA77C2B2AE63ull,
                   kP5 = 0x27D4EB2F165667C5ull;

uint64_t rotl(uint64_t x, int r) {
    // `r` must stay within 1 to 63: a shift by 64 is undefined.
    return (x << r) | (x >> (64 - r));
}

// Bytes in the host's order: marks are compared on the machine that takes them, or against an
// index written on another little-endian one (any other only finds its index stale).
template <class T> T load(const char* p) {
    T v;
    // Copied, not cast, since `p` may have any alignment.
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t mix(uint64_t acc, uint64_t word) {
    return rotl(acc + word * kP2, 31) * kP1;
}

uint64_t merge(uint64_t h, uint64_t lane) {
    return (h ^ mix(0, lane)) * kP1 + kP4;
}

} // namespace

uint64_t markOf(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    uint64_t h = kP5;
    if (bytes.size() >= 32) {
        uint64_t v1 = kP1 + kP2, v2 = kP2, v3 = 0, v4 = 0 - kP1;
        for (; end - p >= 32; p += 32) {
            v1 = mix(v1, load<uint64_t>(p));
            v2 = mix(v2, load<uint64_t>(p + 8));
            v3 = mix(v3, load<uint64_t>(p + 16));
            v4 = mix(v4, load<uint64_t>(p + 24));
        }
        h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
        for (uint64_t lane : {v1, v2, v3, v4})
            h = merge(h, lane);
    }
    h += bytes.size();
    // Of 45 bytes, 32 went through the lanes, 8 go here, 4 below and 1 in the byte loop.
    for (; end - p >= 8; p += 8)
        h = rotl(h ^ mix(0, load<uint64_t>(p)), 27) * kP1 + kP4;
    if (end - p >= 4) {
        h = rotl(h ^ (uint64_t(load<uint32_t>(p)) * kP1), 23) * kP2 + kP3;
        p += 4;
    }
    for (; p < end; ++p)
        h = rotl(h ^ (uint64_t(static_cast<unsigned char>(*p)) * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

std::string markText(uint64_t mark) {
    char hex[17];
    // Zero-padded, so small marks have 16 digits too; the 17th byte ends the string.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(mark));
    return hex;
}

} // namespace eng
