// The video side of the movie player: the screen's pixel format, the two frame surfaces (the one
// being drawn and the previous frame), decoding one queued video chunk into the back surface by its
// kind, presenting it on the screen surface with the options' placement, and swapping.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "movie/movie_blocks.h"
#include "movie/movie_options.h"
#include "movie/movie_palette.h"
#include "movie/movie_problems.h"

namespace movie {

// The video decoder state kept in the player state.
struct MovieVideoState {
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t quality = 0;
    uint8_t kind4Flags = 0;
    DcPredictors predictors;
    MovieColourTables colours;
    int32_t dequant[64] = {};
    // Our frame surfaces (16-bit, or 32-bit pairs with flag 0x40), the back one first.
    std::vector<uint8_t> surfaces[2];
    int32_t surfacePitch = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;  // in 16-bit pixels
    // With flag 0x800: the bytes the caller's buffers hold (from the record, else the first frame).
    size_t callerLimit = 0;
    PaletteFrameState pictures;         // kinds 1 and 2: pictures, palette and its table
    std::vector<int32_t> columnMap;     // Present's source column per destination column
    MovieProblemLog problems;
    bool ready = false;
};

namespace MovieVideo {
bool Init(MovieOptions& options, MovieVideoState& state);
// kind 1-4 and the chunk's payload; false when nothing was drawn.
bool RenderFrame(MovieOptions& options, MovieVideoState& state, int32_t kind, std::span<const uint8_t> payload);
void Present(MovieOptions& options, MovieVideoState& state);
void SwapSurfaces(MovieOptions& options, MovieVideoState& state);
void Shutdown(MovieOptions& options, MovieVideoState& state);
// The channel counts and shifts from three masks; false unless they make a 15- or 16-bit format
// of contiguous, disjoint channels (no 8-bit screen exists).
bool FormatFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, MoviePixelFormat* format);
}  // namespace MovieVideo

}  // namespace movie
