// The DCT frame kinds of the movie format: kind 3 (block frames) and kind 4 (macroblock frames),
// with the tables they share: the prescale and intra tables, the dequantisation tables, the two
// colour table sets and the colour packing. Pure functions over caller-owned pixels, so the video
// output (movie_video.*) dispatches to them and tests call them alone. The code is split over
// movie_colour.cpp (tables, colours, copies), movie_blocks.cpp (transform, assembly, kind 3) and
// movie_macroblocks.cpp (kind 4); what kinds 3 and 4 share inside the module stands at the end.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "movie/movie_options.h"

namespace movie {

// Colour tables, built once per movie for a 15- or 16-bit target. Every entry holds its pixel in
// the low 16 bits and the pixel of the double-width pair in the high 16 bits; a 16-bit target
// keeps the low half.
//
// Set A (7-bit, JFIF): a pixel is lumaA[y & 127] + blueDiffA[cb & 127] + redDiffA[cr & 127],
// where y, cb and cr are the decoded values (a decoded luma y stands for the level 128 + 2y + 1).
//
// Set B (studio range, with the colour level). Zero points: a decoded value reads the level it
// reads in set A. The luma index is y + 256 (entry k covers Y = 2k - 384, so y stands for
// Y = 2y + 128); the colour-difference index is the decoded value + 128, clamped to 0..255. The
// colour tables hold offsets into the luma tables, and the luma index plus its offsets is clamped
// to 0..511, so that a value beyond the tables reads the saturated end:
//   red   = lumaRedB  [y + 256 + crRedB[cr + 128]]
//   green = lumaGreenB[y + 256 + cbGreenB[cb + 128] + crGreenB[cr + 128]]
//   blue  = lumaBlueB [y + 256 + cbBlueB[cb + 128]]
// and the pixel is the sum of the three (each already at its channel's position).
struct MovieColourTables {
    uint32_t lumaA[128] = {};
    uint32_t blueDiffA[128] = {};
    uint32_t redDiffA[128] = {};
    uint32_t lumaRedB[512] = {}, lumaGreenB[512] = {}, lumaBlueB[512] = {};
    int32_t crRedB[256] = {}, crGreenB[256] = {}, cbGreenB[256] = {}, cbBlueB[256] = {};
    MoviePixelFormat format;
    bool built = false;
};

void BuildColourTables(const MoviePixelFormat& format, int32_t colourLevel, MovieColourTables* out);
// red, green and blue in channel units (may be negative), placed twice: low and high 16 bits.
uint32_t PackColour(int32_t red, int32_t green, int32_t blue, const MoviePixelFormat& format);

// The constant tables, row-major: base[r][c] = round(8192 / (s(r) s(c))) and the intra matrix.
extern const int32_t kMoviePrescale[64];
extern const int32_t kMovieIntraMatrix[64];
// The scan: the k-th coefficient of a block goes to A[kMovieScanOrder[k]].
extern const uint8_t kMovieScanOrder[64];

// 64 row-major entries for a frame of the given quality (clamped to 0..100).
void BuildDequantKind3(int32_t quality, int32_t table[64]);
void BuildDequantKind4(int32_t quality, int32_t table[64]);

// Where a DCT frame is decoded: the back frame (written) and the previous frame (copied from), both
// with one pitch in bytes; 16-bit pixels, or 32-bit pairs with flag 0x40 (wide32). Both frames hold
// height rows of at least width pixels; nothing outside width x height is written or read.
struct BlockTarget {
    uint8_t* dest = nullptr;
    const uint8_t* previous = nullptr;
    int32_t pitchBytes = 0;
    int32_t width = 0;   // frame width in pixels (before doubling)
    int32_t height = 0;
    bool wide32 = false;
};

// The three DC predictors of kind 4, kept in the player state.
struct DcPredictors {
    int32_t y = 0, cb = 0, cr = 0;
};

// The inverse transform of one coefficient block (row-major, dequantised): the row pass writes
// columns of an intermediate array, the second pass its rows, each result shifted right by 17.
void InverseDct(const int32_t coefficients[64], int32_t out[64]);

// Kind 3 over the payload after its 8-byte header. Returns false when the frame was cut short
// (what was drawn stays).
bool DecodeBlockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                      std::span<const uint8_t> payload);
// Kind 4 over the payload after its 8-byte header; headerFlags is its byte 7 (bit 0: every
// macroblock coded; bit 1: colour set B). Returns false when an invalid code or the payload's end
// stopped the frame (what was drawn stays).
bool DecodeMacroblockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                           uint8_t headerFlags, DcPredictors& predictors, std::span<const uint8_t> payload);

// A flat macroblock of set A: four luma table indexes (top-left, top-right, bottom-left,
// bottom-right) and the colour-difference indexes, at (x, y) of the target, clipped to it.
void PutYuvBlock16(const BlockTarget& target, const MovieColourTables& colours, const uint8_t luma[4], uint8_t cb,
                   uint8_t cr, int32_t x, int32_t y);
void PutYuvBlock32(const BlockTarget& target, const MovieColourTables& colours, const uint8_t luma[4], uint8_t cb,
                   uint8_t cr, int32_t x, int32_t y);

// A 16 x 16 block from the previous frame at (x - m(mx), y - m(my)) to (x, y), m(v) the signed
// 4-bit value; only pixels whose destination and source lie inside width x height are copied.
void CopyBlock16(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY, int32_t width, int32_t height);
void CopyBlock32(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY, int32_t width, int32_t height);

}  // namespace movie

// What the two DCT frame kinds share inside the module: the saturated coefficient product, the
// work area of one macroblock and its assembly into pixels.
namespace movie::dct {

// value x table entry, saturated to 32 bits (hostile levels at quality 0 pass 2^32).
inline int32_t Dequant(int64_t value, int32_t entry) {
    const int64_t p = value * entry;
    return p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : int32_t(p);
}

// One macroblock's six blocks (luma top-left, top-right, bottom-left, bottom-right, Cb, Cr): the
// coefficients, then the pictures after the inverse transform.
struct MacroblockWork {
    int32_t coefficients[6][64];
    int32_t pixels[6][64];
};

// Transforms the six blocks and writes the macroblock at (x, y), clipped to the target, through
// colour set A or set B.
void PutMacroblock(const BlockTarget& target, const MovieColourTables& colours, MacroblockWork& work, int32_t x,
                   int32_t y, bool setB);

// Whether a target can be written: frames, a size, and a pitch that holds a row.
bool TargetUsable(const BlockTarget& target);

}  // namespace movie::dct
