// Shared by the DCT frame tests: the forge's reference format for a pixel format, a pair of
// frame buffers that alternate as the player's surfaces do, with a canary border around each, and
// the comparison of a decoded buffer with the reference picture.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forge/movie_reference_dct.h"
#include "movie/movie_blocks.h"

namespace dcttest {

inline movie::MoviePixelFormat Format555() { return {}; }
inline movie::MoviePixelFormat Format565() {
    movie::MoviePixelFormat f;
    f.greenBits = 6;
    f.redShift = 11;
    f.mask = 0xFFFF;
    f.depth = 16;
    return f;
}

inline forge::dct::ReferenceFormat Reference(const movie::MoviePixelFormat& f) {
    return {f.redBits, f.greenBits, f.blueBits, f.redShift, f.greenShift, f.blueShift};
}

constexpr uint8_t kCanary = 0xC5;
constexpr size_t kBorder = 64;

// One frame surface of width x height pixels (2 or 4 bytes each) inside a canary border.
struct Surface {
    int32_t width = 0, height = 0;
    bool wide = false;
    std::vector<uint8_t> bytes;
    Surface(int32_t w, int32_t h, bool wide32) : width(w), height(h), wide(wide32) {
        bytes.assign(size_t(pitch()) * size_t(h) + 2 * kBorder, kCanary);
        std::memset(pixels(), 0, size_t(pitch()) * size_t(h));
    }
    int32_t pitch() const { return width * (wide ? 4 : 2); }
    uint8_t* pixels() { return bytes.data() + kBorder; }
    const uint8_t* pixels() const { return bytes.data() + kBorder; }
    bool canariesIntact() const {
        for (size_t i = 0; i < kBorder; ++i)
            if (bytes[i] != kCanary || bytes[bytes.size() - 1 - i] != kCanary) return false;
        return true;
    }
    uint32_t at(int32_t x, int32_t y) const {
        const uint8_t* p = pixels() + size_t(y) * size_t(pitch()) + size_t(x) * (wide ? 4 : 2);
        uint32_t v = 0;
        std::memcpy(&v, p, wide ? 4 : 2);
        return v;
    }
    void fill(uint32_t value) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(pixels() + size_t(y) * size_t(pitch()) + size_t(x) * (wide ? 4 : 2), &value, wide ? 4 : 2);
    }
    // The content as the reference renderer keeps it (16-bit pixels widened as their pair).
    forge::dct::ReferencePicture picture() const {
        forge::dct::ReferencePicture p{width, height, {}};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t v = at(x, y);
                p.pixels.push_back(wide ? v : v | v << 16);
            }
        return p;
    }
    movie::BlockTarget target(const Surface* previous = nullptr) {
        return {pixels(), previous ? previous->pixels() : nullptr, pitch(), width, height, wide};
    }
};

// Where a decoded surface differs from the reference picture: "" when equal, else the first
// pixel that differs.
inline std::string Difference(const Surface& s, const forge::dct::ReferencePicture& ref) {
    if (s.width != ref.width || s.height != ref.height) return "size differs";
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t want = ref.pixels[size_t(y * ref.width + x)];
            const uint32_t got = s.at(x, y);
            if (s.wide ? got != want : got != (want & 0xFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) +
                       " != " + std::to_string(s.wide ? want : want & 0xFFFF);
        }
    return "";
}

// The payload after its 8-byte frame header.
inline std::span<const uint8_t> Body(const std::vector<uint8_t>& payload) {
    return std::span<const uint8_t>(payload).subspan(8);
}

}  // namespace dcttest
