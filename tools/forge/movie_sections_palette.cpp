// The palette section is not forged yet.
#include "forge/movie_sections.h"

namespace forge {
std::vector<ForgedMovieChunk> ForgePaletteSection() { return {}; }
}  // namespace forge
