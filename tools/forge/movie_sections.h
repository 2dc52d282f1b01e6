// The video sections of the forged intro movie, one writer per frame family, gathered by the movie
// file writer (movie_files.*), which interleaves them with its sound chunks.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace forge {

struct ForgedMovieChunk {
    std::array<char, 4> tag{};      // as it stands in the file, e.g. {'V','K','e','y'}
    std::vector<uint8_t> payload;   // without the 8-byte chunk header
};

// 320 x 240 frames of kinds 1 and 2 (key and delta frames over a palette).
std::vector<ForgedMovieChunk> ForgePaletteSection();
// 320 x 240 frames of kind 3 (block frames).
std::vector<ForgedMovieChunk> ForgeBlockSection();
// 320 x 240 frames of kind 4 (macroblock frames).
std::vector<ForgedMovieChunk> ForgeMacroblockSection();

}  // namespace forge
