// The video side of the movie player: the screen's pixel format, the two frame surfaces (the one
// being drawn and the previous frame), decoding one queued video chunk into the back surface by its
// kind, presenting it on the screen surface with the options' placement, and swapping.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "movie/movie_blocks.h"
#include "movie/movie_options.h"

namespace movie {

// The video decoder state kept in the player state.
struct MovieVideoState {
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t quality = 0;
    uint8_t kind4Flags = 0;
    uint8_t palette[256][3] = {};  // kinds 1 and 2
    uint32_t paletteTable[256] = {};
    DcPredictors predictors;
    MovieColourTables colours;
    int32_t dequant[64] = {};
    // Our frame surfaces (16-bit, or 32-bit pairs with flag 0x40), the back one first.
    std::vector<uint8_t> surfaces[2];
    int32_t surfacePitch = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    bool ready = false;
};

namespace MovieVideo {
bool Init(MovieOptions& options, MovieVideoState& state);
// kind 1-4 and the chunk's payload; false when nothing was drawn.
bool RenderFrame(MovieOptions& options, MovieVideoState& state, int32_t kind, std::span<const uint8_t> payload);
void Present(MovieOptions& options, MovieVideoState& state);
void SwapSurfaces(MovieOptions& options, MovieVideoState& state);
void Shutdown(MovieOptions& options, MovieVideoState& state);
}  // namespace MovieVideo

}  // namespace movie
