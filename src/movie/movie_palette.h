// The palette frame kinds of the movie format: kind 1, a key frame (palette and an LZ-compressed
// 8-bit picture), and kind 2, a delta frame (4 x 4 blocks, each copied from the previous picture
// with a motion offset or taken from a codebook sent with the frame). Two 8-bit pictures live in
// the video state; the newest is turned into target pixels through the palette table.
//
// A frame that breaks a bound is skipped whole (logged once per movie and reason): it changes
// neither the pictures nor the palette, so the next frames build on the last good one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "movie/movie_options.h"
#include "movie/movie_problems.h"

namespace movie {

// The largest frame side a palette or block frame may state.
constexpr int32_t kMovieMaxFrameSide = 2048;
// Bytes behind each 8-bit picture, so that the LZ decoder may move short pieces 16 bytes at once.
constexpr size_t kPictureSlack = 32;
// The bits of a delta frame's block code, at most.
constexpr uint32_t kMovieMaxCodeBits = 24;

struct PaletteMotion {
    int32_t dx = 0, dy = 0;
};

// The pictures, stores and palette of kinds 1 and 2, owned by the video state (freed by
// MovieVideo::Shutdown).
struct PaletteFrameState {
    int32_t width = 0, height = 0;  // of the last key frame; 0 before the first
    std::vector<uint8_t> current, previous;
    std::vector<uint8_t> scratch;           // a key frame is decoded here, then exchanged in
    std::vector<uint32_t> codes;            // one per 4 x 4 block, zeroed when made
    std::vector<uint32_t> scratchCodes;     // a delta frame's codes until the frame is accepted
    std::vector<PaletteMotion> motion;      // grows with the largest count seen
    std::vector<uint8_t> codebook;          // 16 bytes per entry; grows likewise
    uint8_t palette[256][3] = {};
    uint32_t paletteTable[256] = {};        // palette index -> target pixel (or pair)
    bool keyFrameSeen() const { return width > 0; }
};

// A key frame's header as read by LoadFrameHeader: its size and its palette entries, already
// scaled by the colour level; applied only once the picture has decoded.
struct KeyFrameHeader {
    int32_t width = 0, height = 0;
    uint32_t paletteCount = 0;
    uint8_t palette[256][3] = {};
    size_t pictureOffset = 0;  // where the compressed picture starts in the payload
};

// Blocks per row and column of a palette picture (a partial block at the right or bottom edge
// counts as one).
inline int32_t PaletteBlocksAcross(int32_t width) { return (width + 3) / 4; }
inline int32_t PaletteBlocksDown(int32_t height) { return (height + 3) / 4; }

namespace MovieVideo {
// Reads a key frame's size and palette (each byte x colour level / 100, at most 255). False when
// the size lies outside 1..2048 or the palette outside 256 entries or the payload.
bool LoadFrameHeader(MovieProblemLog& problems, int32_t colourLevel, std::span<const uint8_t> payload,
                     KeyFrameHeader* header);
// The key frame's picture into the current picture and its palette into the state; false (and
// nothing changed) when the compressed picture breaks a bound.
bool DecodeKeyFrame(PaletteFrameState& frames, MovieProblemLog& problems, const KeyFrameHeader& header,
                    std::span<const uint8_t> payload);
// The next picture from the previous one; false (and nothing changed) before a key frame or when
// the frame breaks a bound.
bool DecodeDeltaFrame(PaletteFrameState& frames, MovieProblemLog& problems, std::span<const uint8_t> payload);
// Palette index -> target pixel (twice, low and high 16 bits, with doubled width).
void BuildPaletteTable(PaletteFrameState& frames, const MoviePixelFormat& format, bool doubleWidth);
// The current picture into a destination of `rows` rows at `pitchBytes`: one 16-bit pixel per
// index, or a 32-bit pair with doubled width. Nothing when the picture does not fit.
void CopyFrameToSurface(const PaletteFrameState& frames, uint8_t* dest, int32_t pitchBytes, int32_t rows,
                        bool doubleWidth);
}  // namespace MovieVideo

}  // namespace movie
