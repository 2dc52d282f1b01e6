// The DCT sections are not forged yet.
#include "forge/movie_sections.h"

namespace forge {
std::vector<ForgedMovieChunk> ForgeBlockSection() { return {}; }
std::vector<ForgedMovieChunk> ForgeMacroblockSection() { return {}; }
}  // namespace forge
