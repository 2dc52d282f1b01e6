// The forged intro movie: "music/intro.wve" in the movie container (tagged chunks, sound headers,
// sound data in each coding interleaved with the video sections of movie_sections.h, a tone per
// sound section), and the "intro" language section with its three timed subtitles.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forge/language_files.h"

namespace forge {

// One chunk: the tag as it stands in the file, then the length (header included), then the payload.
std::vector<uint8_t> MovieChunk(const char (&tag)[5], const std::vector<uint8_t>& payload);
std::vector<uint8_t> MovieChunk(const std::array<char, 4>& tag, const std::vector<uint8_t>& payload);
void AppendMovieChunk(std::vector<uint8_t>& file, const char (&tag)[5], const std::vector<uint8_t>& payload);

// The intro's layout: 15 frames a second, a sound chunk before each video chunk, 22050 samples a
// second. Section 1 (palette frames) has PCM mono at 440 Hz; section 2 (block frames) coding 7,
// mono, each filter in turn and a partial block at each chunk's end, at 660 Hz; section 3
// (macroblock frames) coding 10 after a "CSt2" header, at 880 Hz; then silent coding-10 sound for
// the video's lead and "SEND".
constexpr int32_t kIntroRate = 22050, kIntroFps = 15;
constexpr uint32_t kIntroSamplesPerFrame = kIntroRate / kIntroFps;  // 1470
constexpr uint32_t kIntroFillerFrames = 20;  // frames of a section that has no video of its own yet
constexpr uint32_t kIntroTailChunks = 8;
constexpr double kIntroToneHz[3] = {440.0, 660.0, 880.0};

struct IntroMovieLayout {
    uint32_t sectionFrames[3] = {};  // video chunks of each section
    uint32_t firstFrame[3] = {};     // the frame number its first chunk gets
    uint32_t totalFrames = 0;
};
std::vector<uint8_t> IntroMovieFile(IntroMovieLayout* layout = nullptr);
// The subtitles: one in each section's middle, frames given by the layout.
LanguageSectionDesc IntroSubtitleSection(const IntroMovieLayout& layout);

// Writes "<dir>/music/intro.wve" and "<dir>/language/intro.enu".
bool WriteMovieFiles(const std::string& dir, std::string* error);

}  // namespace forge
