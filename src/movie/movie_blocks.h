// The DCT frame kinds of the movie format: kind 3 (block frames) and kind 4 (macroblock frames),
// with the tables they share: the prescale and intra tables, the dequantisation tables, the two
// colour table sets and the colour packing. Pure functions over caller-owned pixels, so the video
// output (movie_video.*) dispatches to them and tests call them alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "movie/movie_options.h"

namespace movie {

// Colour tables, built once per movie for a 15- or 16-bit target (set A: 7-bit JFIF, set B:
// studio range with the colour level). Values are packed by PackColour.
struct MovieColourTables {
    uint32_t lumaA[128] = {};
    uint32_t blueDiffA[128] = {};
    uint32_t redDiffA[128] = {};
    uint32_t lumaRedB[512] = {}, lumaGreenB[512] = {}, lumaBlueB[512] = {};
    uint32_t crRedB[256] = {}, crGreenB[256] = {}, cbGreenB[256] = {}, cbBlueB[256] = {};
    MoviePixelFormat format;
    bool built = false;
};

void BuildColourTables(const MoviePixelFormat& format, int32_t colourLevel, MovieColourTables* out);
uint32_t PackColour(int32_t red, int32_t green, int32_t blue, const MoviePixelFormat& format);

// 64 row-major entries for a frame of the given quality (clamped to 0..100).
void BuildDequantKind3(int32_t quality, int32_t table[64]);
void BuildDequantKind4(int32_t quality, int32_t table[64]);

// Where a DCT frame is decoded: the back frame (written) and the previous frame (copied from), both
// with one pitch in bytes; 16-bit pixels, or 32-bit pairs with flag 0x40 (wide32).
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

// Kind 3 over the payload after its 8-byte header. Returns false when the frame was cut short
// (what was drawn stays).
bool DecodeBlockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                      std::span<const uint8_t> payload);
// Kind 4 over the payload after its 8-byte header; headerFlags is its byte 7 (bit 0: every
// macroblock coded; bit 1: colour set B).
bool DecodeMacroblockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                           uint8_t headerFlags, DcPredictors& predictors, std::span<const uint8_t> payload);

void CopyBlock16(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY);
void CopyBlock32(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY);

}  // namespace movie
