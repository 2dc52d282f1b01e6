// The macroblock frames (kind 4): the forged section (copies, every DC size, the escapes, both
// colour sets at two colour levels) drawn as the reference renderer draws it, every code of the
// coefficient table, and the frame's edge cases and bad input.
#include <gtest/gtest.h>

#include <vector>

#include "forge/movie_encoder_dct.h"
#include "forge/movie_reference_dct.h"
#include "movie/dct_frames.h"
#include "movie/movie_blocks.h"

namespace {

using namespace movie;
namespace ref = forge::dct;
using dcttest::Surface;

const std::vector<ref::Kind4Frame>& SectionFrames() {
    static const std::vector<ref::Kind4Frame> frames = ref::MacroblockSectionFrames();
    return frames;
}

void DecodeSection(const MoviePixelFormat& format, bool wide, int32_t colourLevel) {
    MovieColourTables colours;
    BuildColourTables(format, colourLevel, &colours);
    const auto& frames = SectionFrames();
    ASSERT_EQ(frames.size(), 20u);
    Surface surfaces[2] = {Surface(320, 240, wide), Surface(320, 240, wide)};
    DcPredictors predictors{5, 6, 7};
    for (size_t f = 0; f < frames.size(); ++f) {
        Surface& back = surfaces[f % 2];
        const Surface& previous = surfaces[(f + 1) % 2];
        const ref::ReferencePicture before = back.picture(), shown = previous.picture();
        const std::vector<uint8_t> payload = ref::EncodeKind4(frames[f]);
        int32_t table[64];
        BuildDequantKind4(payload[4], table);
        EXPECT_TRUE(DecodeMacroblockFrame(back.target(&previous), colours, table, payload[7], predictors,
                                          dcttest::Body(payload)))
            << f;
        EXPECT_EQ(dcttest::Difference(
                      back, ref::RenderKind4(frames[f], dcttest::Reference(format), colourLevel, before, shown)),
                  "")
            << "frame " << f << " level " << colourLevel;
        EXPECT_TRUE(back.canariesIntact());
    }
}

TEST(MovieMacroblockFrames, SectionEqualsTheReference) {
    DecodeSection(dcttest::Format555(), false, 100);
    DecodeSection(dcttest::Format555(), true, 100);
    DecodeSection(dcttest::Format555(), true, 50);
    DecodeSection(dcttest::Format565(), false, 50);
}

ref::Kind4Macroblock Flat(int32_t dcDiff) {
    ref::Kind4Macroblock mb;
    for (auto& b : mb.blocks) b.dcDiff = 0;
    mb.blocks[0].dcDiff = dcDiff;
    return mb;
}

struct Outcome {
    bool whole;
    std::string difference;
};

Outcome Decode(Surface& s, const ref::Kind4Frame& frame, std::vector<uint8_t> payload = {},
           const Surface* previous = nullptr, int32_t colourLevel = 100) {
    MovieColourTables colours;
    BuildColourTables(dcttest::Format555(), colourLevel, &colours);
    if (payload.empty()) payload = ref::EncodeKind4(frame);
    int32_t table[64];
    BuildDequantKind4(frame.quality, table);
    const ref::ReferencePicture before = s.picture();
    const ref::ReferencePicture prev = previous ? previous->picture() : before;
    DcPredictors predictors;
    const bool whole = DecodeMacroblockFrame(s.target(previous), colours, table, frame.flags, predictors,
                                             dcttest::Body(payload));
    return {whole, dcttest::Difference(
                       s, ref::RenderKind4(frame, dcttest::Reference(colours.format), colourLevel, before, prev))};
}

TEST(MovieMacroblockFrames, EveryCoefficientCodeReadsAsWritten) {
    // Each (run, level) of the coefficient table once, both signs, spread over blocks whose runs
    // stay inside 63 positions.
    ref::Kind4Frame frame{64, 64, 100, 1, {}};
    ref::Kind4Macroblock mb = Flat(0);
    size_t block = 0;
    int32_t position = 0, sign = 1;
    auto add = [&](int32_t run, int32_t level) {
        if (position + run + 1 > 63 || block == 0) {
            if (block == 6 || block == 0) {
                if (block == 6) frame.macroblocks.push_back(mb);
                mb = Flat(0);
                block = 0;
            }
            mb.blocks[block].coefficients.clear();
            ++block;
            position = 0;
        }
        mb.blocks[block - 1].coefficients.push_back({run, sign * level, false});
        sign = -sign;
        position += run + 1;
    };
    const int32_t maxLevel[32] = {40, 18, 5, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int32_t run = 0; run < 32; ++run)
        for (int32_t level = 1; level <= maxLevel[run]; ++level) add(run, level);
    frame.macroblocks.push_back(mb);
    ASSERT_LE(frame.macroblocks.size(), 16u);
    frame.macroblocks.resize(16, Flat(0));
    Surface s(64, 64, true);
    const Outcome r = Decode(s, frame);
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(r.difference, "");
}

TEST(MovieMacroblockFrames, EdgeCases) {
    // With bit 0 of byte 7 no copy bit is read: the first bits are the first block's DC size.
    {
        ref::Kind4Frame frame{16, 16, 100, 1, {Flat(12)}};
        const std::vector<uint8_t> payload = ref::EncodeKind4(frame);
        EXPECT_EQ(payload[11] >> 5, 0b110);  // luma size 4 ("110") from the stream's first bit
        Surface s(16, 16, false);
        EXPECT_EQ(Decode(s, frame).difference, "");
    }
    // A DC size of 0 leaves the predictor: every block of the second macroblock as the first's
    // last luma block.
    {
        ref::Kind4Frame frame{32, 16, 100, 1, {Flat(20), Flat(0)}};
        Surface s(32, 16, false);
        const Outcome r = Decode(s, frame);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.difference, "");
        EXPECT_EQ(s.at(31, 15), s.at(0, 0));
    }
    // Quality 100: a coefficient is its level x base x 8.
    {
        int32_t table[64];
        BuildDequantKind4(100, table);
        EXPECT_EQ(table[9], 4258 * 8);
    }
    // Copies 0/0 and 15/8 against the previous frame (in the section too); the colour level
    // halves set B.
    {
        Surface prev(32, 32, false), s(32, 32, false);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const uint16_t v = uint16_t(y * 32 + x);
                std::memcpy(prev.pixels() + y * prev.pitch() + x * 2, &v, 2);
            }
        ref::Kind4Frame frame{32, 32, 100, 0, std::vector<ref::Kind4Macroblock>(4)};
        frame.macroblocks[0].copy = true;
        frame.macroblocks[3].copy = true;
        frame.macroblocks[3].motionX = 15;
        frame.macroblocks[3].motionY = 8;
        const Outcome r = Decode(s, frame, {}, &prev);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.difference, "");
        EXPECT_EQ(s.at(5, 5), prev.at(5, 5));
        EXPECT_EQ(s.at(16, 16), prev.at(17, 24));
        EXPECT_EQ(s.at(30, 23), prev.at(31, 31));
        EXPECT_EQ(s.at(31, 23), 0u);  // its source lies past the frame's right edge
        EXPECT_EQ(s.at(16, 24), 0u);  // and below its bottom
    }
    {
        ref::Kind4Frame frame{16, 16, 100, 3, {Flat(100)}};
        Surface full(16, 16, false), half(16, 16, false);
        EXPECT_EQ(Decode(full, frame, {}, nullptr, 100).difference, "");
        EXPECT_EQ(Decode(half, frame, {}, nullptr, 50).difference, "");
        EXPECT_NEAR(double(half.at(0, 0) >> 10), (full.at(0, 0) >> 10) / 2.0, 1.0);
    }
}

TEST(MovieMacroblockFrames, BadInputStopsInsideTheFrame) {
    // An invalid code (luma DC size 1111111) ends the frame; nothing after it is drawn.
    {
        Surface s(32, 16, false);
        s.fill(0x1234);
        ref::Kind4Frame frame{32, 16, 100, 1, {Flat(3), Flat(3)}};
        std::vector<uint8_t> payload = ref::EncodeKind4(ref::Kind4Frame{32, 16, 100, 1, {Flat(3)}});
        payload.insert(payload.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        MovieColourTables colours;
        BuildColourTables(dcttest::Format555(), 100, &colours);
        int32_t table[64];
        BuildDequantKind4(100, table);
        DcPredictors p;
        EXPECT_FALSE(DecodeMacroblockFrame(s.target(), colours, table, 1, p, dcttest::Body(payload)));
        EXPECT_NE(s.at(0, 0), 0x1234u);
        EXPECT_EQ(s.at(16, 0), 0x1234u);
    }
    // The payload's end: the rest stays as it was; a cut at every byte stays inside the frame.
    {
        ref::Kind4Frame frame = SectionFrames()[3];
        frame.width = frame.height = 48;
        frame.macroblocks.resize(9);
        const std::vector<uint8_t> payload = ref::EncodeKind4(frame);
        MovieColourTables colours;
        BuildColourTables(dcttest::Format555(), 100, &colours);
        int32_t table[64];
        BuildDequantKind4(frame.quality, table);
        for (size_t cut = 8; cut < payload.size(); cut += 3) {
            Surface prev(48, 48, true), s(48, 48, true);
            s.fill(0x12345678);
            const std::vector<uint8_t> part(payload.begin(), payload.begin() + long(cut));
            DcPredictors p;
            EXPECT_FALSE(DecodeMacroblockFrame(s.target(&prev), colours, table, frame.flags, p, dcttest::Body(part)));
            EXPECT_EQ(s.at(47, 47), 0x12345678u) << cut;
            EXPECT_TRUE(s.canariesIntact() && prev.canariesIntact());
        }
    }
    // A run past position 63 ends the block's coefficients (the codes up to its end are dropped);
    // levels of 255 at quality 0 saturate instead of wrapping.
    {
        ref::Kind4Macroblock mb = Flat(0);
        mb.blocks[1].coefficients = {{0, 4, false}, {63, 9, false}, {2, 7, true}};
        mb.blocks[2].coefficients = {{0, 255, false}, {0, -255, false}, {0, 255, false}};
        mb.blocks[3].dcDiff = 255;
        Surface s(16, 16, true);
        const Outcome r = Decode(s, ref::Kind4Frame{16, 16, 0, 1, {mb}});
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.difference, "");
    }
    // Partial macroblocks and copies beyond the frame are clipped.
    {
        Surface prev(20, 12, false), s(20, 12, false);
        prev.fill(0x0421);
        ref::Kind4Frame frame{20, 12, 100, 0, {Flat(9), Flat(0)}};
        frame.macroblocks[1].copy = true;
        frame.macroblocks[1].motionX = 9;
        frame.macroblocks[1].motionY = 7;
        const Outcome r = Decode(s, frame, {}, &prev);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.difference, "");
        EXPECT_TRUE(s.canariesIntact() && prev.canariesIntact());
    }
}

}  // namespace
