// The block frames (kind 3) and the transform they share with kind 4: the forged section drawn
// as the reference renderer draws it, the fixed-point transform beside the exact one, and the
// frame's edge cases and bad input.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "forge/movie_encoder_dct.h"
#include "forge/movie_sections.h"
#include "forge/movie_reference_dct.h"
#include "movie/dct_frames.h"
#include "movie/movie_blocks.h"

namespace {

using namespace movie;
namespace ref = forge::dct;
using dcttest::Surface;

TEST(MovieDctTransform, FixedPointWithinOneOfTheExactTransform) {
    std::mt19937 rng(7);
    int32_t table[64];
    BuildDequantKind4(60, table);
    for (int32_t round = 0; round < 400; ++round) {
        // Sparse blocks as the coders make them, and now and then a dense or a huge one.
        int32_t a[64] = {};
        const int32_t count = round % 10 == 0 ? 64 : int32_t(rng() % 12);
        const int32_t range = round % 50 == 1 ? 255 : 40;
        for (int32_t n = 0; n < count; ++n) {
            const int32_t p = int32_t(rng() % 64);
            a[p] = (int32_t(rng() % uint32_t(2 * range + 1)) - range) * table[p];
        }
        int32_t fixed[64], reference[64];
        double exact[64];
        InverseDct(a, fixed);
        ref::ReferenceIdctFixed(a, reference);
        ref::ReferenceIdctDouble(a, exact);
        for (int32_t i = 0; i < 64; ++i) {
            ASSERT_EQ(fixed[i], reference[i]) << round << " " << i;
            ASSERT_NEAR(double(fixed[i]), std::floor(exact[i]), 1.0) << round << " " << i;
        }
    }
    // A DC alone gives its value (DC x 8 / 8, halved) at every pixel, through the row shortcut.
    int32_t dc[64] = {}, out[64];
    dc[0] = 40 * table[0];
    InverseDct(dc, out);
    for (int32_t v : out) EXPECT_EQ(v, 20);
}

// The section's frames decoded one after the other into two alternating surfaces, each equal to
// the reference renderer's picture.
void DecodeSection(const MoviePixelFormat& format, bool wide) {
    MovieColourTables colours;
    BuildColourTables(format, 100, &colours);
    static const std::vector<ref::Kind3Frame> frames = ref::BlockSectionFrames();
    ASSERT_EQ(frames.size(), 20u);
    Surface surfaces[2] = {Surface(320, 240, wide), Surface(320, 240, wide)};
    for (size_t f = 0; f < frames.size(); ++f) {
        Surface& back = surfaces[f % 2];
        const ref::ReferencePicture before = back.picture();
        const std::vector<uint8_t> payload = ref::EncodeKind3(frames[f]);
        int32_t table[64];
        BuildDequantKind3(payload[4], table);
        EXPECT_TRUE(DecodeBlockFrame(back.target(), colours, table, dcttest::Body(payload))) << f;
        EXPECT_EQ(dcttest::Difference(back, ref::RenderKind3(frames[f], dcttest::Reference(format), before)), "")
            << "frame " << f;
        EXPECT_TRUE(back.canariesIntact());
    }
}

TEST(MovieBlockFrames, SectionEqualsTheReference) {
    DecodeSection(dcttest::Format555(), false);
    DecodeSection(dcttest::Format555(), true);
    DecodeSection(dcttest::Format565(), false);
}

// A frame of the given size whose macroblocks all take one form.
ref::Kind3Frame Frame(int32_t w, int32_t h, const ref::Kind3Macroblock& mb, int32_t count) {
    ref::Kind3Frame f{w, h, 100, {}};
    f.macroblocks.assign(size_t(count), mb);
    return f;
}

ref::Kind3Macroblock DcOnly(int32_t dc) {
    ref::Kind3Macroblock mb;
    for (auto& b : mb.blocks) b = {dc, {{ref::Kind3Op::Run, 63}}};
    return mb;
}

struct Decoded {
    bool whole;
    std::string difference;
};

Decoded Decode(Surface& s, const ref::Kind3Frame& frame, std::vector<uint8_t> payload = {}) {
    MovieColourTables colours;
    BuildColourTables(dcttest::Format555(), 100, &colours);
    if (payload.empty()) payload = ref::EncodeKind3(frame);
    int32_t table[64];
    BuildDequantKind3(frame.quality, table);
    const ref::ReferencePicture before = s.picture();
    const bool whole = DecodeBlockFrame(s.target(), colours, table, dcttest::Body(payload));
    return {whole, dcttest::Difference(s, ref::RenderKind3(frame, dcttest::Reference(colours.format), before))};
}

TEST(MovieBlockFrames, EdgeCases) {
    // Opcode 3 with zeros: one grey over the whole macroblock.
    {
        Surface s(16, 16, false);
        ref::Kind3Macroblock flat;
        flat.form = ref::Kind3Form::Flat3;
        const Decoded d = Decode(s, Frame(16, 16, flat, 1));
        EXPECT_TRUE(d.whole);
        EXPECT_EQ(d.difference, "");
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(s.at(x, y), uint32_t(16 << 10 | 16 << 5 | 16));
    }
    // A single run of 63 zeros holds only the DC: flat too; and 32 x 16 holds two macroblocks
    // (a third in the payload is never read).
    {
        Surface s(32, 16, false);
        const ref::Kind3Frame two = Frame(32, 16, DcOnly(-30), 2);
        std::vector<uint8_t> payload = ref::EncodeKind3(Frame(32, 16, DcOnly(-30), 3));
        const Decoded d = Decode(s, two, payload);
        EXPECT_TRUE(d.whole);
        EXPECT_EQ(d.difference, "");
        for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(s.at(x, 15), s.at(0, 0));
        EXPECT_TRUE(s.canariesIntact());
    }
    // 111111 after 11 is the escape: an 8-bit value follows, even where 6 bits would hold it; -1
    // has its 3-bit code.
    {
        ref::Kind3Macroblock mb = DcOnly(0);
        mb.blocks[0].codes = {{ref::Kind3Op::Value8, 5}, {ref::Kind3Op::MinusOne, -1}, {ref::Kind3Op::Run, 61}};
        Surface s(16, 16, true);
        const Decoded d = Decode(s, Frame(16, 16, mb, 1));
        EXPECT_TRUE(d.whole);
        EXPECT_EQ(d.difference, "");
        EXPECT_NE(s.at(0, 0), s.at(7, 0));  // the coefficients drew a pattern
    }
}

// A payload as it stands (its header first) through the decoder at quality 100, set A, 5-5-5.
bool DecodeRaw(Surface& s, const std::vector<uint8_t>& payload) {
    MovieColourTables colours;
    BuildColourTables(dcttest::Format555(), 100, &colours);
    int32_t table[64];
    BuildDequantKind3(100, table);
    return DecodeBlockFrame(s.target(), colours, table, dcttest::Body(payload));
}

TEST(MovieBlockFrames, BadInputStopsInsideTheFrame) {
    const ref::Kind3Frame frame = Frame(48, 16, DcOnly(20), 3);
    const std::vector<uint8_t> good = ref::EncodeKind3(frame);
    // Opcode bytes past the payload end the frame: the first macroblock is drawn, the rest stays.
    {
        Surface s(48, 16, false);
        s.fill(0x1234);
        std::vector<uint8_t> cut(good.begin(), good.end() - 20);
        EXPECT_FALSE(DecodeRaw(s, cut));
        EXPECT_NE(s.at(0, 0), 0x1234u);
        EXPECT_EQ(s.at(40, 8), 0x1234u);
        EXPECT_TRUE(s.canariesIntact());
    }
    // The bit reader stops at the opcode's bytes: a macroblock whose codes need more is not drawn,
    // and the next opcode is read after its bytes.
    {
        std::vector<uint8_t> payload = good;
        const size_t second = 8 + 1 + good[8];
        payload[second] = 10 + 3;        // 13 bytes kept of the second's codes
        payload[second + 1 + 12] = 0xFF;  // its last code byte: runs never end within 13 bytes
        std::fill(payload.begin() + long(second) + 1, payload.begin() + long(second) + 14, 0xFF);
        payload.erase(payload.begin() + long(second) + 14, payload.begin() + long(second) + 1 + good[second]);
        Surface s(48, 16, false);
        s.fill(0x1234);
        EXPECT_FALSE(DecodeRaw(s, payload));
        EXPECT_NE(s.at(0, 0), 0x1234u);
        EXPECT_EQ(s.at(16, 0), 0x1234u);
        EXPECT_EQ(s.at(32, 0), s.at(0, 0));
    }
    // A run past position 63 ends its block: drawn as the run to 63.
    {
        ref::Kind3Macroblock mb = DcOnly(20);
        mb.blocks[2].codes = {{ref::Kind3Op::PlusOne, 1}, {ref::Kind3Op::Run, 63}};
        Surface s(16, 16, false);
        const Decoded d = Decode(s, Frame(16, 16, mb, 1));
        EXPECT_TRUE(d.whole);
        EXPECT_EQ(d.difference, "");
    }
    // A partial macroblock is clipped to the frame.
    {
        ref::Kind3Macroblock mb = DcOnly(20);
        Surface s(20, 10, true);
        const Decoded d = Decode(s, Frame(20, 10, mb, 2));
        EXPECT_TRUE(d.whole);
        EXPECT_EQ(d.difference, "");
        EXPECT_TRUE(s.canariesIntact());
    }
}

}  // namespace

namespace {

// The forged sections as the movie file carries them: 20 frames of 320 x 240 each (about 1.3 s
// at 15 fps), under the kind's two tags in turn, each payload the frame the tests above decode.
TEST(MovieDctSections, ForgedChunksCarryTheFrames) {
    const auto blocks = forge::ForgeBlockSection();
    const auto macroblocks = forge::ForgeMacroblockSection();
    const auto blockFrames = forge::dct::BlockSectionFrames();
    const auto macroFrames = forge::dct::MacroblockSectionFrames();
    ASSERT_EQ(blocks.size(), 20u);
    ASSERT_EQ(macroblocks.size(), 20u);
    for (size_t n = 0; n < 20; ++n) {
        EXPECT_EQ(std::string(blocks[n].tag.data(), 4), n % 2 ? "VBl2" : "klBV");
        EXPECT_EQ(std::string(macroblocks[n].tag.data(), 4), n % 2 ? "VMb2" : "VMbk");
        EXPECT_EQ(blocks[n].payload, forge::dct::EncodeKind3(blockFrames[n]));
        EXPECT_EQ(macroblocks[n].payload, forge::dct::EncodeKind4(macroFrames[n]));
        for (const auto* p : {&blocks[n].payload, &macroblocks[n].payload}) {
            ASSERT_GE(p->size(), 8u);
            EXPECT_EQ((*p)[0] | (*p)[1] << 8, 320);
            EXPECT_EQ((*p)[2] | (*p)[3] << 8, 240);
            EXPECT_LE(p->size(), 700000u);
        }
    }
    // Both colour sets, and frames with and without copy codes.
    EXPECT_EQ(macroFrames[0].flags, 1);
    EXPECT_EQ(macroFrames[1].flags, 0);
    EXPECT_EQ(macroFrames[10].flags, 3);
    EXPECT_EQ(macroFrames[11].flags, 2);
}

}  // namespace
