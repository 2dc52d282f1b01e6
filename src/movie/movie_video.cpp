// Not yet drawn: frames are read and passed over.
#include "movie/movie_video.h"

namespace movie::MovieVideo {

bool Init(MovieOptions&, MovieVideoState& state) {
    state.ready = true;
    return true;
}
bool RenderFrame(MovieOptions&, MovieVideoState&, int32_t, std::span<const uint8_t>) { return false; }
void Present(MovieOptions&, MovieVideoState&) {}
void SwapSurfaces(MovieOptions&, MovieVideoState&) {}
void Shutdown(MovieOptions&, MovieVideoState& state) { state.ready = false; }

}  // namespace movie::MovieVideo
