// The reference renderer of the movie's DCT frame kinds: draws a frame from the encoder's symbols
// (movie_encoder_dct.h) pixel by pixel, in plain code written from the format's definition, with
// its own scan, step and prescale tables, a fixed-point transform and a double-precision one beside
// it. The tests hold the client's decoders to it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "forge/movie_encoder_dct.h"

namespace forge::dct {

// The usual zigzag of JPEG and MPEG-1 in picture terms (index = row x 8 + column).
extern const std::array<uint8_t, 64> kZigzag;
// The default intra quantiser matrix of MPEG-1, row-major as the standard gives it; the
// dequantisation table takes entry (r, c) for position (r, c) of the coefficient array.
extern const std::array<int32_t, 64> kIntraMatrix;

// round(8192 / (s(r) s(c))) computed from its definition.
int32_t Prescale(int32_t r, int32_t c);
// The dequantisation table entry at row r, column c of the coefficient array.
int32_t Kind3Entry(int32_t quality, int32_t r, int32_t c);
int32_t Kind4Entry(int32_t quality, int32_t r, int32_t c);
// What a coefficient's code is multiplied by beyond the prescale (the encoder's quantiser step).
double Kind3Step(int32_t quality, int32_t r, int32_t c);
double Kind4Step(int32_t quality, int32_t r, int32_t c);

// The inverse transform of a dequantised coefficient array (row-major), result row-major in
// picture terms: the fixed-point butterflies as the decoder runs them, and the exact one in double
// precision on the same scale (before the final rounding down).
void ReferenceIdctFixed(const int32_t coefficients[64], int32_t out[64]);
void ReferenceIdctDouble(const int32_t coefficients[64], double out[64]);

struct ReferenceFormat {
    int32_t redBits = 5, greenBits = 5, blueBits = 5;
    int32_t redShift = 10, greenShift = 5, blueShift = 0;
};

// Where a frame is drawn: width x height values, each the 32-bit pair a double-width target holds
// (the low 16 bits are the 16-bit target's pixel). `before` is the target's content (what an
// undrawn macroblock keeps); `previous` the previous frame (what a copy reads).
struct ReferencePicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

ReferencePicture RenderKind3(const Kind3Frame& frame, const ReferenceFormat& format, const ReferencePicture& before);
ReferencePicture RenderKind4(const Kind4Frame& frame, const ReferenceFormat& format, int32_t colourLevel,
                             const ReferencePicture& before, const ReferencePicture& previous);

}  // namespace forge::dct
