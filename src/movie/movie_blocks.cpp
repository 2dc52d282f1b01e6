// Not yet decoded: the DCT frame kinds draw nothing.
#include "movie/movie_blocks.h"

namespace movie {

void BuildColourTables(const MoviePixelFormat& format, int32_t, MovieColourTables* out) {
    *out = MovieColourTables{};
    out->format = format;
}
uint32_t PackColour(int32_t, int32_t, int32_t, const MoviePixelFormat&) { return 0; }
void BuildDequantKind3(int32_t, int32_t table[64]) {
    for (int i = 0; i < 64; ++i) table[i] = 0;
}
void BuildDequantKind4(int32_t, int32_t table[64]) {
    for (int i = 0; i < 64; ++i) table[i] = 0;
}
bool DecodeBlockFrame(const BlockTarget&, const MovieColourTables&, const int32_t[64], std::span<const uint8_t>) {
    return false;
}
bool DecodeMacroblockFrame(const BlockTarget&, const MovieColourTables&, const int32_t[64], uint8_t, DcPredictors&,
                           std::span<const uint8_t>) {
    return false;
}
void CopyBlock16(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CopyBlock32(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // namespace movie
