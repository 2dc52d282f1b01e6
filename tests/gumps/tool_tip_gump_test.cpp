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
#include "gumps/gump_manager.h"
#include "support/forged_gump_art.h"
#include "support/gump_installers.h"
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

// It links itself on top; the right button or the mouse leaving closes it at once (the memory
// goes at the end of the dispatch, so a handler may close its own tooltip).
TEST_F(ToolTip, LinksItselfAndClosesOnRightButtonOrLeave) {
    auto* below = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(below);
    for (int how = 0; how < 2; ++how) {
        auto* tip = new ToolTipGump(0, 0, u"x");
        EXPECT_EQ(CGumpManager::TopGump(), tip);
        const GumpHandle h(tip);
        if (how == 0)
            tip->HandleRButtonUp(1, 1);
        else
            tip->HandleMouseMoveAway();
        EXPECT_FALSE(h) << how;
        EXPECT_EQ(CGumpManager::TopGump(), below);
        EXPECT_TRUE(tip->IsToolTipGump()) << "still readable until the end of the dispatch";
        CGumpManager::FlushClosedGumps();
    }
}

// The art sizes are checked once at start-up; a tooltip over art of a wrong size is still built
// (what the pieces give, clipped) and the wrong piece is logged.
TEST(ToolTipArt, WrongSizeIsReportedNotFatal) {
    mvtest::ForgedGumpArt art{mvtest::ForgedInstall::Access::Writable};  // the versioned item goes into its files
    ASSERT_TRUE(art.ok());
    EXPECT_TRUE(ToolTipGump::CheckArtSizes());
    const std::vector<uint8_t> piece = forge::EncodeGumpArt(200, 4, [](int, int) { return uint16_t(0x1234); });
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::GumpIdx, DataFile::GumpArt, 3001, 200u << 16 | 4, piece.data(),
                                          int64_t(piece.size())),
              nullptr);
    std::string log = mvtest::LogDuring([] { EXPECT_FALSE(ToolTipGump::CheckArtSizes()); });
    EXPECT_NE(log.find("3001 is 200 x 4, not 245 x 4 (item 3001 of '" + DataFile::PathOf(DataFile::GumpArt) + "')"),
              std::string::npos)
        << log;
    // A cut gump-art file reads as an item of no size: the line says which file and item to look at.
    const std::vector<uint8_t> top = forge::EncodeGumpArt(245, 4, [](int, int) { return uint16_t(0x1234); });
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::GumpIdx, DataFile::GumpArt, 3001, 245u << 16 | 4, top.data(),
                                          int64_t(top.size())),
              nullptr);
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::GumpIdx, DataFile::GumpArt, 3004, 0, nullptr, 0), nullptr);
    log = mvtest::LogDuring([] { EXPECT_FALSE(ToolTipGump::CheckArtSizes()); });
    EXPECT_NE(log.find("gump art 3004 is missing or cut off, not 240 x 240 (item 3004 of '" +
                       DataFile::PathOf(DataFile::GumpArt) + "')"),
              std::string::npos)
        << log;
    ToolTipGump* tip = nullptr;
    EXPECT_EQ(mvtest::FatalTextOf([&] { tip = new ToolTipGump(0, 0, u"x"); }), "");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->currentBitmap()->row(0)[5], 0x1234);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

// ---- the resize outline ----

// A window that records what the outline reports.
class Resizable : public CGump {
  public:
    Resizable() : CGump(40, 30, nullptr, nullptr, 1, 150, 120) {}
    void Resize(int32_t w, int32_t h, int32_t data) override { reports.push_back({w, h, data}); }
    struct Report {
        int32_t w, h, data;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
};

CDumbGump* Edge(CResizeGump& g, int32_t tag) {
    for (CGump* c = g.firstChild; c; c = c->nextSibling)
        if (auto* d = dynamic_cast<CDumbGump*>(c); d && d->tag == tag) return d;
    return nullptr;
}

class ResizeOutline : public testing::Test {
  protected:
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    mvtest::ScopedRecordingMouse mouse;
};

TEST_F(ResizeOutline, ClampsAndKeepsTheWidthEven) {
    auto* target = new Resizable;
    CGumpManager::AddGump(target);
    target->grabX = 120;
    target->grabY = 100;
    auto* g = new CResizeGump(40, 30, 150, 120, 93, 98, 301, 250, target, 7);
    CGumpManager::AddGump(g);
    EXPECT_EQ(g->minWidth, 94);
    EXPECT_EQ(g->maxWidth, 302);
    EXPECT_EQ(g->width, 302);
    EXPECT_EQ(g->height, 250);
    EXPECT_EQ(g->newWidth, 120) << "the size shown first is the grab point";
    EXPECT_EQ(g->newHeight, 100);
    EXPECT_FALSE(g->HitTest(10, 10));
    EXPECT_FALSE(g->IsDisposable());
    const struct {
        int32_t x, y, w, h;
    } drags[] = {{151, 140, 152, 140}, {93, 97, 94, 98}, {-50, -50, 94, 98}, {900, 900, 302, 250}, {200, 99, 200, 99}};
    for (const auto& d : drags) {
        g->HandleMouseDrag(d.x, d.y);
        EXPECT_EQ(g->newWidth, d.w) << d.x;
        EXPECT_EQ(g->newHeight, d.h) << d.y;
    }
    // The edges: right and bottom moved to the size, each a white line of the size's length.
    g->HandleMouseDrag(151, 140);
    CDumbGump* right = Edge(*g, 2);
    CDumbGump* bottom = Edge(*g, 3);
    CDumbGump* top = Edge(*g, 1);
    ASSERT_TRUE(right && bottom && top && Edge(*g, 4));
    EXPECT_EQ(right->x, 150);
    EXPECT_EQ(bottom->y, 138);
    EXPECT_EQ(top->x, 0);
    EXPECT_EQ(top->picture().row(1)[151], 0x7FFF);
    EXPECT_EQ(top->picture().row(1)[152], 0);
    EXPECT_EQ(right->picture().row(139)[1], 0x7FFF);
    EXPECT_EQ(right->picture().row(140)[1], 0);
    EXPECT_FALSE(right->HitTest(0, 0));

    // It holds the capture; the release gives it up and reports the last size shown.
    EXPECT_EQ(mouse.GetCapture(), g);
    const GumpHandle outline(g);
    g->HandleLButtonUp(151, 140);
    EXPECT_EQ(target->reports, (std::vector<Resizable::Report>{{152, 140, 7}}));
    EXPECT_EQ(mouse.GetCapture(), nullptr);
    EXPECT_FALSE(outline);
}

}  // namespace
