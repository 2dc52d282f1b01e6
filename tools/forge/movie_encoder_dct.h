// The forge's writer of the movie's DCT frame kinds: frames are given as the symbols a decoder
// reads (opcodes, bit codes, DC sizes, runs and levels, copy codes) and written as the chunk
// payloads of kind 3 and kind 4 (the 8-byte frame header first). A picture-to-symbols step (a
// plain forward transform and quantiser) gives the sections their content; the reference renderer
// (movie_reference_dct.*) draws the same symbols for the tests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace forge::dct {

// Kind 3: the codes of a coded block, each covering one or more scan positions.
enum class Kind3Op : uint8_t {
    Zero,      // 000: one coefficient 0
    TwoZeros,  // 100: two coefficients 0
    PlusOne,   // 010
    MinusOne,  // 110
    Run,       // 01 + 6 bits: value zeros
    Value6,    // 11 + 6 bits: value (signed 6-bit, never -1)
    Value8,    // 11 111111 + 8 bits: value (signed 8-bit)
};
struct Kind3Code {
    Kind3Op op = Kind3Op::Zero;
    int32_t value = 0;
};
struct Kind3Block {
    int32_t dc = 0;  // signed 8-bit
    std::vector<Kind3Code> codes;
};
enum class Kind3Form : uint8_t { Coded, Flat3, Flat6, Flat12, Other };
struct Kind3Macroblock {
    Kind3Form form = Kind3Form::Coded;
    std::array<Kind3Block, 6> blocks;  // Coded
    std::array<int8_t, 6> flat{};      // Flat*: four luma values, Cb, Cr (Flat3 uses flat[0] for all four)
    std::vector<uint8_t> other;        // Other: the bytes passed over (their count is the opcode)
};
struct Kind3Frame {
    int32_t width = 0, height = 0, quality = 100;
    std::vector<Kind3Macroblock> macroblocks;  // row by row
};

// Kind 4.
struct Kind4Coefficient {
    int32_t run = 0, level = 0;
    bool escape = false;  // written through the escape code even where a table code exists
};
struct Kind4Block {
    int32_t dcDiff = 0;  // -255..255, coded with the smallest size that holds it
    std::vector<Kind4Coefficient> coefficients;
};
struct Kind4Macroblock {
    bool copy = false;
    int32_t motionX = 0, motionY = 0;  // 4-bit codes
    std::array<Kind4Block, 6> blocks;
};
struct Kind4Frame {
    int32_t width = 0, height = 0, quality = 100;
    uint8_t flags = 0;  // bit 0: every macroblock coded; bit 1: colour set B
    std::vector<Kind4Macroblock> macroblocks;
};

// The payloads: the 8-byte frame header, then the frame.
std::vector<uint8_t> EncodeKind3(const Kind3Frame& frame);
std::vector<uint8_t> EncodeKind4(const Kind4Frame& frame);

// A picture in decoded units (a luma value v stands for the level 128 + 2v), the colour
// differences at half resolution.
struct YuvPicture {
    int32_t width = 0, height = 0;
    std::vector<int32_t> y, cb, cr;  // width x height, and (width / 2) x (height / 2)
};
// The quantised coefficients of one 8 x 8 block, in scan order, for a step per coefficient
// position (row-major in the decoder's coefficient array).
std::array<int32_t, 64> QuantiseBlock(const int32_t values[64], const double steps[64]);
Kind3Frame Kind3FromPicture(const YuvPicture& picture, int32_t quality);
Kind4Frame Kind4FromPicture(const YuvPicture& picture, int32_t quality, uint8_t flags);

}  // namespace forge::dct

namespace forge::dct {

// The frames of the forged movie's DCT sections (320 x 240, 15 fps, 20 frames each), as symbols:
// every opcode and bit code of kind 3; copy codes 0/0 and 15/8, every DC size, the escapes and
// both colour sets of kind 4.
std::vector<Kind3Frame> BlockSectionFrames();
std::vector<Kind4Frame> MacroblockSectionFrames();

}  // namespace forge::dct
