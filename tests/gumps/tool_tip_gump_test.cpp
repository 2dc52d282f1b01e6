#include "gumps/tool_tip_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/unicode_font.h"
#include "forge/art_files.h"
#include "forge/unifont_files.h"
#include "gumps/dumb_gump.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"

namespace {

constexpr uint16_t kTextColour = 0x7C00;

// Every letter is a solid 5 x 10 block two rows below the pen (advance 6); the space is 8.
std::vector<uint8_t> BlockFont() {
    const std::vector<std::string> rows(10, "#####");
    return forge::UnifontFile({forge::GlyphFromRows(u'x', 0, 2, rows), forge::GlyphFromRows(u'W', 0, 2, rows)});
}

class ToolTip : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        art_ = std::make_unique<mvtest::ForgedGumpArt>();
        font_ = BlockFont();
    }
    static void TearDownTestSuite() {
        art_.reset();
        font_.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        for (int32_t slot = 0; slot < kUnicodeFontCount; ++slot)
            UnicodeAttachFontForTest(slot, font_.data(), font_.size());
        g_settings.ToolTipTextColor = kTextColour;
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        UnicodeResetForTest();
    }
    static std::unique_ptr<mvtest::ForgedGumpArt> art_;
    static std::vector<uint8_t> font_;
};
std::unique_ptr<mvtest::ForgedGumpArt> ToolTip::art_;
std::vector<uint8_t> ToolTip::font_;

// One word 30 wide: the wrap grows from 30 to 46 (46 / 18 is 2), the box is 30 + 10 by 18 + 10.
// The letters sit at (5, 5) inside the frame in the text colour, outlined in colour 1, with the
// background showing between and around them and the frame's pieces at the edges.
TEST_F(ToolTip, OneWordBox) {
    auto* tip = new ToolTipGump(3, 4, u"xxxxx");
    EXPECT_EQ(tip->x, 3);
    EXPECT_EQ(tip->width, 40);
    EXPECT_EQ(tip->height, 28);
    EXPECT_TRUE(tip->IsToolTipGump());
    ASSERT_NE(tip->currentBitmap(), nullptr);
    const Bitmap16& f = *tip->currentBitmap();
    ASSERT_EQ(f.width, 40);
    ASSERT_EQ(f.height, 28);
    // The pen at (5, 5): each letter 5 wide with 1 free column, 10 high from row 7.
    EXPECT_EQ(f.row(7)[5], kTextColour);
    EXPECT_EQ(f.row(16)[9], kTextColour);
    EXPECT_EQ(f.row(7)[10], 1) << "the gap between letters is outlined";
    EXPECT_EQ(f.row(6)[5], 1) << "the row above the letters is outlined";
    EXPECT_EQ(f.row(17)[34], 1);
    EXPECT_EQ(f.row(7)[33], kTextColour);
    EXPECT_EQ(f.row(7)[34], 1);
    EXPECT_EQ(f.row(7)[35], GetGumpPixel(3004, {31, 3})) << "the text block's edge is never outlined";
    EXPECT_EQ(f.row(20)[20], GetGumpPixel(3004, {16, 16})) << "the background below the letters";
    EXPECT_EQ(f.row(0)[0], GetGumpPixel(3000, {0, 0}));
    EXPECT_EQ(f.row(0)[20], GetGumpPixel(3001, {16, 0}));
    EXPECT_EQ(f.row(27)[39], GetGumpPixel(3008, {3, 3}));
    EXPECT_EQ(f.row(14)[37], GetGumpPixel(3005, {1, 10}));
    // Measuring and drawing leave the caller's font and style as they were.
    EXPECT_EQ(UnicodeGetStyle(), 0u);
}

// Many words: the block becomes at least twice as wide as high, wrapped within that width.
TEST_F(ToolTip, LongTextIsWiderThanHigh) {
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += i ? u" xxxx" : u"xxxx";
    auto* tip = new ToolTipGump(0, 0, text);
    const int32_t w = tip->width - 10, h = tip->height - 10;
    EXPECT_GE(w, 2 * h);
    EXPECT_EQ(h % kUnicodeLineHeight, 0);
    EXPECT_GT(h, kUnicodeLineHeight) << "the text still wraps";
    EXPECT_LT(w, UnicodeGetStringWidth(text.c_str()));
}

TEST_F(ToolTip, TheSettingsFontIsUsedAndPutBack) {
    // Font 2 holds a wider letter: the box follows the setting's font.
    const std::vector<std::string> wide(10, "##########");
    static const std::vector<uint8_t> font2 = forge::UnifontFile({forge::GlyphFromRows(u'x', 0, 2, wide)});
    UnicodeAttachFontForTest(2, font2.data(), font2.size());
    UnicodeSetFont(1);
    g_settings.ToolTipFont = 2;
    auto* tip = new ToolTipGump(0, 0, u"xxx");
    EXPECT_EQ(tip->width, 3 * 11 + 10);
    EXPECT_EQ(UnicodeGetFont(), 1);
    g_settings.ToolTipFont = 1;
}

// The art sizes are checked once at start-up; a tooltip over art of a wrong size is still built
// (what the pieces give, clipped) and the wrong piece is logged.
TEST(ToolTipArt, WrongSizeIsReportedNotFatal) {
    mvtest::ForgedGumpArt art;
    ASSERT_TRUE(art.ok());
    EXPECT_TRUE(ToolTipGump::CheckArtSizes());
    const std::vector<uint8_t> piece = forge::EncodeGumpArt(200, 4, [](int, int) { return uint16_t(0x1234); });
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::GumpIdx, DataFile::GumpArt, 3001, 200u << 16 | 4, piece.data(),
                                          int64_t(piece.size())),
              nullptr);
    std::string log = mvtest::LogDuring([] { EXPECT_FALSE(ToolTipGump::CheckArtSizes()); });
    EXPECT_NE(log.find("3001 is 200 x 4"), std::string::npos) << log;
    ToolTipGump* tip = nullptr;
    EXPECT_EQ(mvtest::FatalTextOf([&] { tip = new ToolTipGump(0, 0, u"x"); }), "");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->currentBitmap()->row(0)[5], 0x1234);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

}  // namespace
