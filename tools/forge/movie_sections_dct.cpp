// The DCT sections of the forged intro movie: a moving picture of coloured bands and a disc, as
// 20 block frames and 20 macroblock frames, with every form the decoders read placed in the first
// macroblocks of their frames.
#include <algorithm>
#include <cmath>

#include "forge/movie_encoder_dct.h"
#include "forge/movie_sections.h"

namespace forge {

namespace {

constexpr int32_t kWidth = 320, kHeight = 240, kFrames = 20;

// Decoded units: a luma v is the level 128 + 2v, colour differences alike; kept well inside the
// 7-bit range, as colour set A neither wraps nor clamps inside it.
dct::YuvPicture Picture(int32_t frame) {
    dct::YuvPicture p;
    p.width = kWidth;
    p.height = kHeight;
    p.y.resize(size_t(kWidth * kHeight));
    p.cb.resize(size_t(kWidth * kHeight / 4));
    p.cr.resize(size_t(kWidth * kHeight / 4));
    const double cx = 60 + frame * 10, cy = 120 + 40 * std::sin(frame * 0.4);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            int32_t v = (x * 50) / kWidth - 25 + ((y / 24) % 2 ? 6 : -6);
            if (d < 36) v = 30;
            if (d >= 36 && d < 40) v = -30;
            p.y[size_t(y * kWidth + x)] = v;
        }
    for (int32_t y = 0; y < kHeight / 2; ++y)
        for (int32_t x = 0; x < kWidth / 2; ++x) {
            const double d = std::hypot(2 * x - cx, 2 * y - cy);
            const bool disc = d < 36;
            p.cb[size_t(y * kWidth / 2 + x)] = disc ? -12 : (y * 24) / (kHeight / 2) - 12;
            p.cr[size_t(y * kWidth / 2 + x)] = disc ? 15 : 12 - (x * 24) / (kWidth / 2);
        }
    return p;
}


}  // namespace

namespace dct {

std::vector<Kind3Frame> BlockSectionFrames() {
    const int32_t qualities[] = {100, 100, 90, 75, 60, 50, 40, 25, 10, 0};
    std::vector<Kind3Frame> frames;
    for (int32_t f = 0; f < kFrames; ++f) {
        Kind3Frame frame = Kind3FromPicture(Picture(f), qualities[f % 10]);
        // The first macroblocks: the flat forms, a passed-over opcode, and a block with every code.
        Kind3Macroblock& flat3 = frame.macroblocks[0];
        flat3.form = Kind3Form::Flat3;
        flat3.flat = {int8_t(f * 4 - 40), 0, 0, 0, 30, -30};
        Kind3Macroblock& flat6 = frame.macroblocks[1];
        flat6.form = Kind3Form::Flat6;
        flat6.flat = {-80, -20, 40, 100, -50, 60};
        Kind3Macroblock& flat12 = frame.macroblocks[2];
        flat12.form = Kind3Form::Flat12;
        flat12.flat = {100, 40, -20, -80, 60, -50};
        Kind3Macroblock& other = frame.macroblocks[3];
        other.form = f % 2 ? Kind3Form::Other : Kind3Form::Coded;
        other.other = {1, 2, 3, 4, 5};
        Kind3Block& every = frame.macroblocks[4].blocks[0];
        every.dc = 40;
        every.codes = {{Kind3Op::Zero, 0},     {Kind3Op::TwoZeros, 0}, {Kind3Op::PlusOne, 1},
                       {Kind3Op::MinusOne, -1}, {Kind3Op::Run, 5},      {Kind3Op::Value6, -20},
                       {Kind3Op::Value8, 100},  {Kind3Op::Value6, 0},   {Kind3Op::Value8, -128},
                       {Kind3Op::Run, 49}};
        frames.push_back(std::move(frame));
    }
    return frames;
}

namespace {

// Blocks whose DC differences use every size of both tables and whose coefficients use each
// escape form.
void Showcase(Kind4Frame& frame) {
    const int32_t luma[5][4] = {{1, -2, 5, -9}, {20, -40, 100, -200}, {0, 130, -3, 6},
                                {-10, 20, -40, 0}, {0, 0, 1, -1}};
    const int32_t chroma[5][2] = {{1, 0}, {-200, 100}, {200, -40}, {-3, 6}, {10, -20}};
    for (int32_t n = 0; n < 5; ++n) {
        Kind4Macroblock& mb = frame.macroblocks[size_t(n)];
        mb.copy = false;
        for (int32_t b = 0; b < 6; ++b) {
            Kind4Block& blk = mb.blocks[size_t(b)];
            blk.dcDiff = b < 4 ? luma[n][b] : chroma[n][b - 4];
            blk.coefficients = {{0, 3, false}, {1, -2, false}};
        }
    }
    frame.macroblocks[0].blocks[0].coefficients = {
        {0, 200, false}, {3, -200, false}, {35, 1, false}, {0, 5, true}, {1, -50, false}, {0, -1, false}};
    frame.macroblocks[1].blocks[4].coefficients = {{2, 127, true}, {0, -127, true}, {10, 255, true}, {0, -255, true}};
}

// The DC each block reaches: the running sums of the differences, as if every macroblock were
// coded.
std::vector<std::array<int32_t, 6>> DcValues(const Kind4Frame& frame) {
    std::vector<std::array<int32_t, 6>> out;
    int32_t sums[3] = {0, 0, 0};
    for (const Kind4Macroblock& mb : frame.macroblocks) {
        std::array<int32_t, 6> dc{};
        for (int32_t b = 0; b < 6; ++b) dc[size_t(b)] = sums[b < 4 ? 0 : b - 3] += mb.blocks[size_t(b)].dcDiff;
        out.push_back(dc);
    }
    return out;
}

// The differences rewritten so that each coded block reaches its DC from the predictors the
// copied macroblocks leave alone.
void ChainDc(Kind4Frame& frame, const std::vector<std::array<int32_t, 6>>& dc) {
    int32_t predictors[3] = {0, 0, 0};
    for (size_t n = 0; n < frame.macroblocks.size(); ++n) {
        Kind4Macroblock& mb = frame.macroblocks[n];
        if (mb.copy) continue;
        for (int32_t b = 0; b < 6; ++b) {
            int32_t& p = predictors[b < 4 ? 0 : b - 3];
            mb.blocks[size_t(b)].dcDiff = std::clamp(dc[n][size_t(b)] - p, -255, 255);
            p += mb.blocks[size_t(b)].dcDiff;
        }
    }
}

}  // namespace

std::vector<Kind4Frame> MacroblockSectionFrames() {
    const int32_t qualities[] = {100, 91, 80, 60, 40, 20, 0, 100, 95, 70};
    std::vector<Kind4Frame> frames;
    for (int32_t f = 0; f < kFrames; ++f) {
        const bool setB = f >= kFrames / 2;
        const bool allCoded = f == 0 || f == kFrames / 2;
        Kind4Frame frame = Kind4FromPicture(Picture(f), qualities[f % 10], uint8_t((allCoded ? 1 : 0) | (setB ? 2 : 0)));
        std::vector<std::array<int32_t, 6>> dc = DcValues(frame);
        Showcase(frame);
        const std::vector<std::array<int32_t, 6>> shown = DcValues(frame);
        std::copy(shown.begin(), shown.begin() + 5, dc.begin());
        if (!allCoded) {
            // The band over the picture's top copies itself in place; the third row of
            // macroblocks is taken from one pixel right and 8 below.
            const int32_t across = kWidth / 16;
            for (size_t n = 0; n < frame.macroblocks.size(); ++n) {
                const int32_t row = int32_t(n) / across, col = int32_t(n) % across;
                Kind4Macroblock& mb = frame.macroblocks[n];
                if (row == 0 && col >= 8) {
                    mb.copy = true;
                    mb.motionX = mb.motionY = 0;
                } else if (row == 2) {
                    mb.copy = true;
                    mb.motionX = 15;
                    mb.motionY = 8;
                }
            }
        }
        ChainDc(frame, dc);
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace dct

namespace {

// The frames' payloads under the kind's two tags, taken in turn.
template <typename Frame, typename Encode>
std::vector<ForgedMovieChunk> Chunks(const std::vector<Frame>& frames, const char (&first)[5], const char (&second)[5],
                                     Encode encode) {
    std::vector<ForgedMovieChunk> out;
    for (size_t n = 0; n < frames.size(); ++n) {
        const char* tag = n % 2 ? second : first;
        out.push_back({{tag[0], tag[1], tag[2], tag[3]}, encode(frames[n])});
    }
    return out;
}

}  // namespace

std::vector<ForgedMovieChunk> ForgeBlockSection() {
    return Chunks(dct::BlockSectionFrames(), "klBV", "VBl2", dct::EncodeKind3);
}

std::vector<ForgedMovieChunk> ForgeMacroblockSection() {
    return Chunks(dct::MacroblockSectionFrames(), "VMbk", "VMb2", dct::EncodeKind4);
}

}  // namespace forge
