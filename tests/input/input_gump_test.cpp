// The speech-line picture: as large as its text measures, at the bottom of the game area, in one
// buffer that only grows; the frame counter's prefix; the UTF-16 form's outline.
#include "input/input_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"
#include "gumps/gump_manager.h"
#include "support/bark_fonts.h"
#include "support/test_env.h"

namespace {

constexpr int kGlyph = 6;

class InputGumpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        unifont_ = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        UnicodeAttachFontForTest(0, unifont_.data(), unifont_.size());
    }
    static void TearDownTestSuite() { UnicodeResetForTest(); }
    void SetUp() override {
        g_settings = Settings{};
        CGumpManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        g_settings = Settings{};
    }
    static int Count(const CInputGump& g, uint16_t value) {
        int n = 0;
        for (uint16_t p : g.Pixels()) n += p == value;
        return n;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedBlockFont font_{3, kGlyph, 15};
    static inline std::vector<uint8_t> unifont_;
};

TEST_F(InputGumpTest, ThePictureIsAsLargeAsItsTextAtTheBottom) {
    const int32_t bottom = GetGameViewSize().height;
    auto* g = new CInputGump("abc_", 0, 3, false);
    EXPECT_EQ(g->width, 4 * kGlyph);
    EXPECT_EQ(g->height, 15);
    EXPECT_EQ(g->y, bottom - 15);
    EXPECT_EQ(g->x, 0);
    EXPECT_EQ(CGumpManager::TopGump(), g);  // it linked itself
    CInputGump::Redraw(g, "", 0, 3);  // an empty line: at least 2 x 1
    EXPECT_GE(g->width, 2);
    EXPECT_GE(g->height, 1);
    EXPECT_EQ(g->y, bottom - g->height);
    CInputGump::Redraw(g, "x", 0, 7);  // a font that is not loaded: the smallest picture, blank
    EXPECT_EQ(g->width, 2);
    EXPECT_EQ(g->height, 1);
    EXPECT_EQ(Count(*g, 0), 2);
}

// The buffer grows for a larger picture, never shrinks, and outlives the pictures; it is logged
// only when it grows.
TEST_F(InputGumpTest, OneBufferThatOnlyGrows) {
    auto* g = new CInputGump("a", 0, 3, false);
    const std::string wide(60, 'w');
    std::string log = mvtest::LogDuring([&] { CInputGump::Redraw(g, wide.c_str(), 0, 3); });
    const size_t grown = CInputGump::PixelFrameMemorySize();
    EXPECT_GE(grown, 2u * 60 * kGlyph * 15 + 4);
    EXPECT_NE(log.find("bytes of pixelFrameMemory"), std::string::npos);
    log = mvtest::LogDuring([&] { CInputGump::Redraw(g, "a", 0, 3); });
    EXPECT_EQ(log.find("pixelFrameMemory"), std::string::npos) << log;
    EXPECT_EQ(CInputGump::PixelFrameMemorySize(), grown);
    CGumpManager::DeleteGump(g);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CInputGump::PixelFrameMemorySize(), grown);
    auto* again = new CInputGump(wide.c_str(), 0, 3, false);
    EXPECT_EQ(int(again->Pixels().size()), 60 * kGlyph * 15);
}

// With FrameCounter on the line shows "%3d fps " first: 1000 / the time since the previous such
// redraw, 0 when no time has passed.
TEST_F(InputGumpTest, FrameCounterPrefix) {
    g_settings.FrameCounter = true;
    auto* g = new CInputGump("x", 0, 3, false);
    clock_.clock.Advance(1);
    CInputGump::Redraw(g, "x", 0, 3);
    EXPECT_EQ(g->width, int32_t(std::string("1000 fps x").size()) * kGlyph);
    CInputGump::Redraw(g, "x", 0, 3);  // the same millisecond
    EXPECT_EQ(g->width, int32_t(std::string("  0 fps x").size()) * kGlyph);
    clock_.clock.Advance(50);
    CInputGump::Redraw(g, "x", 0, 3);
    EXPECT_EQ(g->width, int32_t(std::string(" 20 fps x").size()) * kGlyph);
}

// The UTF-16 form is measured by the unicode engine, 2 pixels larger both ways, and every glyph
// is outlined in key colour 1; the 8-bit form has no outline.
TEST_F(InputGumpTest, TheUnicodeFormIsOutlinedAndTwoPixelsLarger) {
    const char16_t text[] = u"abc";
    UnicodeSetFont(0);
    const UnicodeTextInfo info = UnicodeCalcInfo(text);
    auto* u = new CInputGump(text, 0, 0);
    EXPECT_EQ(u->width, info.width + 2);
    EXPECT_EQ(u->height, info.height + 2);
    EXPECT_GT(Count(*u, 1), 0);
    EXPECT_GT(Count(*u, 0x7FFF), 0);  // hue 0: white
    auto* b = new CInputGump("abc", 0, 3, false);
    EXPECT_EQ(Count(*b, 1), 0);
    // Both share one buffer: each reads its own size from it when drawn.
    EXPECT_EQ(b->Pixels().data(), u->Pixels().data());
}

}  // namespace
