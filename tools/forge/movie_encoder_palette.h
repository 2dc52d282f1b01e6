// The encoder of the movie's palette frames: key frames (a palette and an LZ-compressed 8-bit
// picture) and delta frames (4 x 4 blocks from motion vectors or codebook entries). A frame is
// first a list of symbols (commands, vectors, entries, codes), which the writers turn into bytes
// and the reference renderer (movie_reference_palette.h) draws on its own.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace forge {

// The five command forms of the compressed picture.
enum class LzForm : uint8_t {
    Short,     // 2 bytes: copy 3-10 from at most 1024 back
    Medium,    // 3 bytes: copy 4-67 from at most 16384 back
    Long,      // 4 bytes: copy 5-1028 from at most 131072 back
    Literals,  // 1 byte: 4-112 literal bytes, a multiple of 4
    End,       // 1 byte: 0-3 literal bytes, then the picture ends
};

// Literal bytes (at most 3 except in a Literals command), then a copy of `length` bytes from
// `distance` back in what was written so far.
struct LzCommand {
    LzForm form = LzForm::End;
    std::vector<uint8_t> literal;
    uint32_t length = 0;
    uint32_t distance = 0;
};

struct KeyFrameSymbols {
    uint16_t width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // the entries this frame sets, at most 256
    bool passedField = false;                      // the 3-byte field after the picture's header
    std::vector<LzCommand> commands;               // the last one is an End
};

struct MotionSymbol {
    int16_t dx = 0, dy = 0;  // -512..511
};

// 4 palette indices and a selector: pixel j takes index (selector >> 2 x (15 - j)) & 3.
struct PackedEntry {
    std::array<uint8_t, 4> index{};
    uint32_t selector = 0;
};

struct DeltaFrameSymbols {
    std::vector<MotionSymbol> motion;
    std::vector<std::array<uint8_t, 16>> raw;
    std::vector<PackedEntry> packed;
    uint32_t codeBits = 0;        // 0: the codes of the last frame that had them
    std::vector<uint32_t> codes;  // one per 4 x 4 block, row by row, when codeBits > 0
};

std::vector<uint8_t> WriteKeyFrame(const KeyFrameSymbols& frame);
std::vector<uint8_t> WriteDeltaFrame(const DeltaFrameSymbols& frame);

// A greedy compression of a picture into every command form that fits its matches.
std::vector<LzCommand> CompressPicture(std::span<const uint8_t> picture);

// A delta frame from `previous` to `target` (width x height): each block takes the first of
// `vectors` that reproduces it exactly (the source held inside the picture), else a codebook entry
// (packed when it has at most 4 indices), equal entries shared. The code width is the least that
// holds every code, or `codeBits` when that is larger.
DeltaFrameSymbols EncodeDelta(std::span<const uint8_t> previous, std::span<const uint8_t> target, int32_t width,
                              int32_t height, std::span<const MotionSymbol> vectors, uint32_t codeBits = 0);

}  // namespace forge

namespace forge {

// The forged movie's palette section as symbols, frame by frame (a key frame or a delta frame).
struct PaletteSectionFrame {
    bool key = false;
    KeyFrameSymbols keyFrame;
    DeltaFrameSymbols delta;
};
std::vector<PaletteSectionFrame> PaletteSectionSymbols();

}  // namespace forge
