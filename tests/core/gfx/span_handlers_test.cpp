/*
 * Runs the span handlers on small buffers and checks the 16-bit pixels they leave in the target. A
 * handler takes target, source and count, and some also read shared state: the current hue, the
 * blood colour and the selected shade table. The fixture fills hue 1 and one shade table with
 * values simple enough to work out results by hand, and puts the shared state back afterwards. The
 * last test covers how a light mode selects the shade table.
 */
#include "core/gfx/span_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/hue_manager.h"

namespace {

// Hue 1's colour i is 0x2000 + i: red 8, green 0, blue i, so a hued pixel names its index.
constexpr uint16_t H(int i) { return static_cast<uint16_t>(0x2000 + i); }

// Hues, shade tables and the blood colour outlive a test, so whatever a test changes beyond what
// TearDown resets it must restore itself.
class SpanHandlers : public ::testing::Test {
  protected:
    void SetUp() override {
        ByteWriter w;
        // The entry is 32 colours, two more words and 20 bytes, 88 bytes in all. It is patched at
        // index 0 but selected as hue 1, since hue 0 means no hue.
        for (int i = 0; i < 32; ++i) w.u16le(H(i));
        w.u16le(H(0));
        w.u16le(H(31));
        for (int i = 0; i < 20; ++i) w.u8(0);
        std::vector<uint8_t> bytes = w.take();
        ByteReader r(bytes.data(), bytes.size());
        HueManager::PatchEntry(0, r);
        // Render mode 2 adds the channels, saturating: a table that shows which channel went where.
        uint16_t* add = RenderModeShadeTable(2);
        // The index is target channel * 32 + source channel, five bits each. Sums stop at 31, so a
        // bright channel cannot carry into its neighbour.
        for (int t = 0; t < 32; ++t)
            for (int s = 0; s < 32; ++s) add[t * 32 + s] = static_cast<uint16_t>(std::min(t + s, 31));
        SelectShadeTable(2);
    }
    void TearDown() override {
        uint16_t* add = RenderModeShadeTable(2);
        // i & 31 is the source channel, so the table is left giving the source back unchanged.
        for (int i = 0; i < kShadeTableSize; ++i) add[i] = static_cast<uint16_t>(i & 31);
        SelectShadeTable(1);
        SetSpanHue(0);
        SetBloodColour(kDefaultBloodColour);
        HueManager::ResetForTest();
    }
};

// One pixel through one handler: target is the value before the call and expected the value after
// it.
struct Case {
    const char* name;
    SpanHandler handler;
    uint16_t source, target;
    int64_t hue;  // hue number; 0 and the flagged numbers are no hue
    uint16_t expected;
};

// Fills the first two fields of a Case, so that a failure can name its handler.
#define HANDLER(f) #f, f

TEST_F(SpanHandlers, OnePixelPerHandlerSourceTargetAndHue) {
    // SpanHue indexes the hue by red, SpanHueByGreen by green; the partial forms hue greys alone,
    // so 0x4210 becomes H(16) and 0x7C00 is copied. SpanShade adds 8 to 16 in each channel:
    // 0x6318. SpanHueShade turns green 31 into H(31), channels 8, 0, 31, and adds 1, 1, 1 for 9,
    // 1, 31. The SpanBlend results equal half plus a quarter of the source and a quarter of the
    // target, rounded down per channel, with the lowest bit set: 0x7FFF over 0 gives 15 + 7 = 22
    // per channel, 0x5AD6, then 0x5AD7.
    const Case cases[] = {
        {HANDLER(CopyPixels), 0, 0x1234, 1, 0},
        {HANDLER(CopyPixels), 0x7FFF, 0, 1, 0x7FFF},
        {HANDLER(SpanCopy), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanCopy), 1, 0x1234, 1, 1},
        {HANDLER(SpanHue), 0, 0x1234, 1, H(0)},
        {HANDLER(SpanHue), 0x7C00, 0, 1, H(31)},
        {HANDLER(SpanHue), 0x7C00, 0, 0, 0x7C00},
        {HANDLER(SpanHue), 0x7C00, 0, 3001, 0x7C00},
        {HANDLER(SpanHue), 0x7C00, 0, 0x8001, 0x7C00},
        {HANDLER(SpanHueByGreen), 0x03E0, 0, 1, H(31)},
        {HANDLER(SpanHueByGreen), 0x7C00, 0, 1, H(0)},
        {HANDLER(SpanPartialHue), 0x4210, 0, 1, H(16)},
        {HANDLER(SpanPartialHue), 0x7C00, 0, 1, 0x7C00},
        {HANDLER(SpanPartialHue), 0, 0x1234, 1, H(0)},
        {HANDLER(SpanPartialHue), 0x4210, 0, 0, 0x4210},
        {HANDLER(SpanShade), 0x2108, 0x4210, 1, 0x6318},
        {HANDLER(SpanShade), 0, 0x4210, 1, 0x4210},
        {HANDLER(SpanShade), 0x0421, 0x7FFF, 1, 0x7FFF},
        {HANDLER(SpanShade), 0x7C00, 0x001F, 1, 0x7C1F},
        {HANDLER(SpanHueShade), 0x03E0, 0x0421, 1, 0x243F},
        {HANDLER(SpanHueShade), 0x0020, 0x0421, 0, 0x0441},
        {HANDLER(SpanTintRed), 0x7C00, 0, 1, 0x03E0},
        {HANDLER(SpanTintRed), 0x4000, 0, 1, 0x3FEF},
        {HANDLER(SpanTintRed), 0x4210, 0, 1, 0x4210},
        {HANDLER(SpanTintRed), 0x28A5, 0, 1, 0x28A5},  // red 10 = green 5 + blue 5: not blood
        {HANDLER(SpanTintRed), 0, 0x1234, 1, 0},
        {HANDLER(SpanBlend), 0, 0, 1, 1},
        {HANDLER(SpanBlend), 0x7FFF, 0, 1, 0x5AD7},
        {HANDLER(SpanBlend), 0x7C00, 0x001F, 1, 0x5807},  // no channel bleeds into the next
        {HANDLER(SpanBlendReverse), 0x7FFF, 0, 1, 0x1CE7},
        {HANDLER(SpanBlendReverse), 0, 0, 1, 1},
        {HANDLER(SpanHueBlend), 0x7C00, 0, 1, 0x1817},
        {HANDLER(SpanHueBlend), 0x7FFF, 0, 0, 0x5AD7},
        {HANDLER(SpanPartialHueBlend), 0, 0x7FFF, 1, 0x34E7},
        {HANDLER(SpanPartialHueBlend), 0x4210, 0x4210, 1, 0x2891},
        {HANDLER(SpanPartialHueBlend), 0x7C00, 0x7FFF, 1, 0x7C00},
        {HANDLER(SpanBlendSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanBlendSkipZero), 0x7FFF, 0, 1, 0x5AD7},
        {HANDLER(SpanAverageSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanAverageSkipZero), 0x7FFF, 0, 1, 0x3DEF},
        {HANDLER(SpanAverageSkipZero), 0x7C00, 0x03E0, 1, 0x3DE1},
        {HANDLER(SpanHueSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanHueSkipZero), 0x7C00, 0, 1, H(31)},
        {HANDLER(SpanHueSkipZero), 0x7C00, 0, 0, 0x7C00},
        {HANDLER(SpanPartialHueSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanPartialHueSkipZero), 0x4210, 0, 1, H(16)},
        {HANDLER(SpanPartialHueSkipZero), 0x7C00, 0, 1, 0x7C00},
        {HANDLER(SpanHueBlendSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanHueBlendSkipZero), 0x7C00, 0, 1, 0x1817},
        {HANDLER(SpanPartialHueBlendSkipZero), 0, 0x1234, 1, 0x1234},
        {HANDLER(SpanPartialHueBlendSkipZero), 0x4210, 0x4210, 1, 0x2891},
        {HANDLER(SpanPartialHueBlendSkipZero), 0x7C00, 0x7FFF, 1, 0x7C00},
    };
    for (const Case& c : cases) {
        // The hue is shared state, so it is set again for each case and not left over from the one
        // before.
        SetSpanHue(c.hue);
        // The handler writes in place; the copy keeps the original target for the failure message.
        uint16_t t = c.target;
        c.handler(&t, &c.source, 1);
        EXPECT_EQ(t, c.expected) << c.name << " source " << std::hex << c.source << " target " << c.target << " hue "
                                 << std::dec << c.hue;
    }
}

TEST_F(SpanHandlers, WriteExactlyCountPixels) {
    const SpanHandler all[] = {CopyPixels,
                               SpanCopy,
                               SpanHue,
                               SpanHueByGreen,
                               SpanPartialHue,
                               SpanShade,
                               SpanHueShade,
                               SpanTintRed,
                               SpanBlend,
                               SpanBlendReverse,
                               SpanHueBlend,
                               SpanPartialHueBlend,
                               SpanBlendSkipZero,
                               SpanAverageSkipZero,
                               SpanHueSkipZero,
                               SpanPartialHueSkipZero,
                               SpanHueBlendSkipZero,
                               SpanPartialHueBlendSkipZero};
    SetSpanHue(1);
    // Not 0, so the SkipZero handlers write as well, and no handler turns it into the 0x5555 of
    // the target, so a changed pixel proves a write.
    const std::vector<uint16_t> source(40, 0x7C00);
    for (size_t k = 0; k < std::size(all); ++k) {
        // Counts of 0 and below must write nothing. 33 pixels from index 2 end at 34, which leaves
        // untouched pixels on both sides to check.
        for (int count : {0, -3, 1, 33}) {
            std::vector<uint16_t> target(40, 0x5555);
            all[k](target.data() + 2, source.data(), count);
            for (int i = 0; i < 40; ++i) {
                // For count -3 the upper bound is -1, so no index is inside.
                bool inside = i >= 2 && i < 2 + count;
                EXPECT_EQ(target[size_t(i)] != 0x5555, inside) << "handler " << k << " count " << count << " at " << i;
            }
        }
    }
}

TEST_F(SpanHandlers, BloodColourFollowsTheSetting) {
    // The source is full red with no green or blue, which SpanTintRed turns into the blood colour
    // itself. TearDown puts the default back.
    SetBloodColour(0x001F);
    uint16_t t = 0;
    const uint16_t red = 0x7C00;
    SpanTintRed(&t, &red, 1);
    EXPECT_EQ(t, 0x001F);
}

TEST_F(SpanHandlers, LightModesSelectTables) {
    // Tag every table by its first entry, then see which one each light mode makes current.
    for (int m = 1; m <= kRenderModeCount; ++m) RenderModeShadeTable(m)[0] = static_cast<uint16_t>(100 + m);
    LightingShadeTable()[0] = 100;
    EXPECT_EQ(RenderModeShadeTable(0), nullptr);
    EXPECT_EQ(RenderModeShadeTable(8), nullptr);
    // The low four bits are the mode: 16 becomes 0 and 0x22 becomes 2. Mode 0 uses the lighting
    // table and 1 to 7 their own, while 8 to 15 return their own number but use table 1, hence the
    // tag 101.
    const struct {
        int mode, returned, tag;
    } cases[] = {{0, 0, 100}, {1, 1, 101},   {2, 2, 102},  {7, 7, 107},   {8, 8, 101},
                 {9, 9, 101}, {15, 15, 101}, {16, 0, 100}, {0x22, 2, 102}};
    for (const auto& c : cases) {
        EXPECT_EQ(SelectShadeTable(c.mode), c.returned) << c.mode;
        EXPECT_EQ(CurrentShadeTable()[0], c.tag) << c.mode;
        // Judged by the same four bits, so 16 counts as mode zero too.
        EXPECT_EQ(IsLightModeZero(c.mode), c.returned == 0) << c.mode;
    }
    // TearDown rewrites table 2 alone, so the tags in the other tables are removed here.
    for (int m = 1; m <= kRenderModeCount; ++m) RenderModeShadeTable(m)[0] = 0;
    LightingShadeTable()[0] = 0;
}

}  // namespace
