// The intro's fall-back movie "music/intro.avi": a RIFF AVI of 160 x 120 uncompressed BGR24
// pictures at 15 frames a second, each showing its frame number (eight bit cells along the top,
// white for a one, most significant first, and the number in large digits), with 16-bit mono PCM
// of a steady tone interleaved after each picture. The general writer also makes the tests' other
// movies (other codecs, no sound, no video, bad sizes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr int kIntroAviWidth = 160, kIntroAviHeight = 120;
constexpr int kIntroAviFps = 15;
constexpr int kIntroAviFrames = 60;  // 4 s
constexpr uint32_t kIntroAviRate = 22050;
// The bit cells of the frame counter: cell b (0 = most significant of 8) spans x 20b..20b+19, y 0..15.
constexpr int kAviBitCellWidth = 20, kAviBitCellHeight = 16;

struct AviRgb {
    uint8_t r = 0, g = 0, b = 0;
};
// The forged picture of frame n at (x, y), y from the top.
AviRgb IntroAviPixel(int frame, int x, int y);
// The forged tone's sample i.
int16_t IntroAviSample(uint32_t i);

// A movie for the general writer. Chunks are stored as given: video frame i, then sound chunk i.
struct AviVideoTrack {
    uint32_t compression = 0;  // 0: uncompressed RGB; else the codec's four letters ("MJPG")
    uint16_t bitCount = 24;
    int32_t width = 0, height = 0;  // a positive height: rows bottom up
    uint32_t fps = 15;
    std::vector<std::vector<uint8_t>> frames;
};
struct AviSoundTrack {
    uint16_t formatTag = 1;  // 1 PCM
    uint16_t channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::vector<std::vector<uint8_t>> chunks;
};
constexpr uint32_t AviFourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
// The RIFF bytes of a movie with either track left out when null (the video is stream 0).
std::vector<uint8_t> AviBytes(const AviVideoTrack* video, const AviSoundTrack* sound);
// The BGR24 bottom-up rows of one forged picture.
std::vector<uint8_t> IntroAviFrameBytes(int frame);
// The intro movie's bytes, with `frames` pictures.
std::vector<uint8_t> IntroAviBytes(int frames = kIntroAviFrames);
// Writes folder/music/intro.avi (the folder of "music" is made when missing).
bool WriteIntroAvi(const std::string& folder, std::string* error = nullptr);

}  // namespace forge
