// The movie's DCT frame kinds: the input's first byte picks the kind (bit 0: 3 or 4), the target
// (bit 1: 32-bit pairs), the pixel format (bit 2: 5-6-5) and the colour level (bit 3: 50); then an
// 8-byte frame header (its size kept within 1..96 so that runs stay short) and the payload. The
// frame is drawn into a back and a previous frame, each exactly its size inside a canary border;
// a canary that changes aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "movie/movie_blocks.h"

namespace {

constexpr size_t kBorder = 64;
constexpr uint8_t kCanary = 0xA7;

bool Intact(const std::vector<uint8_t>& v) {
    for (size_t i = 0; i < kBorder; ++i)
        if (v[i] != kCanary || v[v.size() - 1 - i] != kCanary) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t mode = data[0];
    const uint8_t* header = data + 1;
    const int32_t width = std::clamp<int32_t>(header[0] | header[1] << 8, 1, 96);
    const int32_t height = std::clamp<int32_t>(header[2] | header[3] << 8, 1, 96);
    const bool wide = mode & 2;
    movie::MoviePixelFormat format;
    if (mode & 4) {
        format.greenBits = 6;
        format.redShift = 11;
    }
    static movie::MovieColourTables colours[4];
    static bool built = false;
    if (!built) {
        for (int32_t i = 0; i < 4; ++i) {
            movie::MoviePixelFormat f;
            if (i & 1) {
                f.greenBits = 6;
                f.redShift = 11;
            }
            movie::BuildColourTables(f, i & 2 ? 50 : 100, &colours[i]);
        }
        built = true;
    }
    const movie::MovieColourTables& table = colours[(mode & 4 ? 1 : 0) | (mode & 8 ? 2 : 0)];
    const int32_t pitch = width * (wide ? 4 : 2);
    const size_t bytes = size_t(pitch) * size_t(height);
    std::vector<uint8_t> back(bytes + 2 * kBorder, kCanary), previous(bytes + 2 * kBorder, kCanary);
    for (size_t i = 0; i < bytes; ++i) previous[kBorder + i] = uint8_t(i * 7);
    // An exact copy of the payload, so that a read past it trips the sanitizer.
    const std::vector<uint8_t> payload(data + 9, data + size);
    const movie::BlockTarget target{back.data() + kBorder, previous.data() + kBorder, pitch, width, height, wide};
    int32_t dequant[64];
    if (mode & 1) {
        movie::BuildDequantKind4(header[4], dequant);
        movie::DcPredictors predictors{1 << 30, -(1 << 30), 7};
        movie::DecodeMacroblockFrame(target, table, dequant, header[7], predictors, payload);
    } else {
        movie::BuildDequantKind3(header[4], dequant);
        movie::DecodeBlockFrame(target, table, dequant, payload);
    }
    if (!Intact(back) || !Intact(previous)) std::abort();
    return 0;
}
