#include "dialogs/text/text_gump.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "controls/thumb_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/text_manager.h"
#include "forge/data_files.h"
#include "forge/journal_art_files.h"
#include "gumps/gump_manager.h"
#include "gumps/tiled_background.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

constexpr uint16_t kBack = forge::kJournalBackColour;
constexpr int kWidth = forge::kJournalArtWidth;
constexpr int kGrip = forge::kJournalGripHeight, kMinimise = forge::kJournalMinimiseHeight;

class TextGumpTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        std::string error;
        ASSERT_TRUE(forge::AppendGumpArtItems(install_.dir(), "", forge::JournalArtItems(), &error)) << error;
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        FontManager::startup();
        UnicodeResetForTest();
        UnicodeLoadFonts();
        CGumpManager::startup();
        TextManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        TextManager::shutdown();
        UnicodeResetForTest();
        FontManager::shutdown();
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    CTextGump* Open() {
        auto* g = static_cast<CTextGump*>(CGumpManager::OpenGump(nullptr, CTextGump::kArt, nullptr, false));
        EXPECT_NE(g, nullptr);
        EXPECT_TRUE(g && g->IsTextGump());
        return g;
    }
    static CThumbGump* Thumb(CTextGump* w) { return static_cast<CThumbGump*>(w->thumb.get()); }
    // Rows shown from the first line's offset to the end of the newest line.
    static int64_t RowsToEnd(CTextGump* w) {
        int64_t rows = -w->lineOffset;
        for (uint64_t s = w->firstSequence; s < TextManager::nextSequence(); ++s)
            rows += w->EntryHeight(*TextManager::findEntry(s));
        return rows;
    }
    static std::u16string Lines(int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i) s += i ? u"\nline" : u"line";
        return s;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedInstall install_{mvtest::ForgedInstall::Access::Writable};  // the journal's art goes into its files
    mvtest::ScopedTextWindows windows_;
};

TEST_F(TextGumpTest, TheWindowIsBuiltAsLaidOut) {
    CTextGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, 272);
    EXPECT_EQ(w->height, 300);
    EXPECT_EQ(w->textRight, 223);  // 272 - 49 is odd
    EXPECT_EQ(w->textBottom, 222);
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, CTextGump::kArt, nullptr, false), w);  // one at a time
    ASSERT_NE(w->lockToggle.get(), nullptr);
    EXPECT_EQ(w->lockToggle.get()->y, 300 - kGrip - 52);
    EXPECT_EQ(w->downArrow.get()->y, 300 - kGrip - 52);
    EXPECT_EQ(w->resizeGrip.get()->y, 300 - kGrip - 3);
    EXPECT_EQ(Thumb(w)->maxY, 300 - kGrip - 56 - 16);
    // The background from its pieces, the title over it.
    const Bitmap16& f = *w->frames[0];
    EXPECT_EQ(f.row(150)[5], kBack);
    EXPECT_EQ(f.row(kMinimise + 10)[111], 0x2222);
}

// Heights as drawn: 8-bit lines in font 9 wrapped with an indent of 2, UTF-16 lines with the
// unicode measure, an empty line one line high.
TEST_F(TextGumpTest, LineHeightsAreMeasuredAsDrawn) {
    TextManager::recordText("short", 0);
    const std::string longText(200, 'w');
    TextManager::recordText(longText.c_str(), 0);
    TextManager::recordText("", 0);
    TextManager::recordUnicodeText(Lines(3).c_str(), 0);
    CTextGump* w = Open();
    const int32_t width = w->textRight - w->textLeft + 1;
    const int32_t one = FontManager::CalcInfoWrap(9, "short", width, 2)->totalHeight;
    ASSERT_GT(one, 0);
    EXPECT_EQ(w->EntryHeight(TextManager::journalAt(0)), one);
    EXPECT_EQ(w->EntryHeight(TextManager::journalAt(1)),
              FontManager::CalcInfoWrap(9, longText.c_str(), width, 2)->totalHeight);
    EXPECT_GT(w->EntryHeight(TextManager::journalAt(1)), one);
    EXPECT_EQ(w->EntryHeight(TextManager::journalAt(2)), FontManager::CalcInfo(9, "A")->size.height);
    UnicodeTextInfo info;
    UnicodeSetFont(0);
    ASSERT_TRUE(UnicodeCalcInfoWrap(Lines(3).c_str(), width, &info));
    EXPECT_EQ(w->EntryHeight(TextManager::journalAt(3)), info.height);
}

// An empty journal shows nothing, whatever the player does.
TEST_F(TextGumpTest, AnEmptyJournalStaysEmpty) {
    CTextGump* w = Open();
    w->ScrollToNewest();
    BtnJournalScrollUp(w);
    BtnJournalScrollDown(w);
    w->OnThumbMoved(20, 50, Thumb(w));
    w->pressX = w->width - 30;
    w->PageAt(100);
    EXPECT_EQ(w->FirstEntry(), nullptr);
    EXPECT_EQ(w->lineOffset, 0);
    EXPECT_EQ(Thumb(w)->y, Thumb(w)->minY);
}

// Following: each new line scrolls the view so the newest line ends at the bottom; with the lock
// on the view holds and the thumb climbs; clicking the lock off jumps back to the newest.
TEST_F(TextGumpTest, TheWindowFollowsUnlessLocked) {
    CTextGump* w = Open();
    const int64_t room = w->textBottom - w->textTop - 4;
    for (int i = 0; i < 30; ++i) TextManager::recordText(("line " + std::to_string(i)).c_str(), 0);
    EXPECT_FALSE(w->Locked());
    EXPECT_EQ(RowsToEnd(w), room + 1);
    const uint64_t held = w->firstSequence;
    const int32_t heldOffset = w->lineOffset;
    w->SetLocked(true);
    int32_t thumbY = Thumb(w)->y;
    for (int i = 0; i < 10; ++i) TextManager::recordText("more", 0);
    EXPECT_EQ(w->firstSequence, held);
    EXPECT_EQ(w->lineOffset, heldOffset);
    EXPECT_LT(Thumb(w)->y, thumbY);
    w->SetLocked(false);  // the toggle's click, then its callback
    BtnJournalScrollEnd(w);
    EXPECT_EQ(RowsToEnd(w), room + 1);
    EXPECT_GT(Thumb(w)->y, thumbY);
}

// A window showing the very first line shows the 51st after 150 lines: the journal dropped the
// first 50 and the window's number finds the oldest kept.
TEST_F(TextGumpTest, AWindowOnTheOldestLineMovesWithTheJournal) {
    TextManager::recordText("line 1", 0);
    CTextGump* w = Open();
    w->SetLocked(true);
    for (int i = 2; i <= 150; ++i) TextManager::recordText(("line " + std::to_string(i)).c_str(), 0);
    ASSERT_NE(w->FirstEntry(), nullptr);
    EXPECT_EQ(w->FirstEntry()->text, "line 51");
    EXPECT_EQ(w->lineOffset, 0);
}

// The arrows move 6 rows and lock; up stops at offset 0 of the oldest line, down one row short
// of the newest line's end.
TEST_F(TextGumpTest, TheArrowsStopAtBothEnds) {
    for (int i = 0; i < 3; ++i) TextManager::recordText("line", 0);
    CTextGump* w = Open();
    const int32_t h = w->EntryHeight(TextManager::journalAt(0));
    ASSERT_GT(h, 0);
    for (int i = 0; i < 20; ++i) BtnJournalScrollUp(w);
    EXPECT_TRUE(w->Locked());
    EXPECT_EQ(w->firstSequence, TextManager::oldestSequence());
    EXPECT_EQ(w->lineOffset, 0);
    BtnJournalScrollDown(w);
    EXPECT_EQ(int64_t(w->firstSequence - TextManager::oldestSequence()) * h + w->lineOffset, 6);
    for (int i = 0; i < 20; ++i) BtnJournalScrollDown(w);
    EXPECT_EQ(w->firstSequence, TextManager::nextSequence() - 1);
    EXPECT_EQ(w->lineOffset, h - 1);
}

// A line taller than 255 rows keeps its height, so the thumb scrolls into it as drawn.
TEST_F(TextGumpTest, AThreeHundredRowLineScrollsOnTheThumb) {
    TextManager::recordUnicodeText(Lines(20).c_str(), 0);  // 20 lines of 18 rows: 360
    TextManager::recordText("after", 0);
    CTextGump* w = Open();
    const int32_t tall = w->EntryHeight(TextManager::journalAt(0));
    ASSERT_GE(tall, 300);
    const int64_t total = tall + w->EntryHeight(TextManager::journalAt(1));
    const int32_t range = Thumb(w)->Range();
    ASSERT_GT(range, 2);
    // The position that lands 280 rows into the tall line.
    const int32_t position = int32_t((280 * int64_t(range) + total - 1) / total);
    w->OnThumbMoved(position, range, Thumb(w));
    EXPECT_TRUE(w->Locked());
    EXPECT_EQ(w->firstSequence, TextManager::oldestSequence());
    EXPECT_EQ(w->lineOffset, int64_t(position) * total / range);
    EXPECT_GT(w->lineOffset, 255);
    w->OnThumbMoved(range, range, Thumb(w));
    EXPECT_EQ(w->firstSequence, TextManager::nextSequence() - 1);
    w->OnThumbMoved(1, range, Thumb(w));
    EXPECT_EQ(w->firstSequence, TextManager::oldestSequence());
    EXPECT_EQ(w->lineOffset, 0);
}

// A press moved by 4 pixels is still a click (a double click restores the minimised window); by
// 5 it is a drag, and the window moved with it.
TEST_F(TextGumpTest, FourPixelsAreAClickFiveADrag) {
    CTextGump* w = Open();
    CGump::Minimize(w);
    w->HandleLButtonDown(20, 10);
    w->HandleMouseDrag(24, 14);  // travel 4, 4
    w->HandleLButtonUp(20, 10);
    EXPECT_EQ(w->moved, 0);
    w->HandleLButtonDown(20, 10);
    w->HandleLButtonUp(20, 10);
    EXPECT_EQ(w->minimised, 0);

    clock_.clock.Advance(1000);
    w->HandleMouseIdle();
    const int32_t x0 = w->x;
    w->HandleLButtonDown(20, 10);
    w->HandleMouseDrag(25, 10);
    EXPECT_EQ(w->moved, 1);
    EXPECT_EQ(w->x, x0 + 5);
    w->HandleLButtonUp(20, 10);
    EXPECT_EQ(w->moved, 0);
    EXPECT_EQ(w->clickState, 0);
}

// Resized to the least height the buttons stay at the bottom edge and the text follows.
TEST_F(TextGumpTest, ResizingKeepsTheButtonsAtTheBottom) {
    for (int i = 0; i < 30; ++i) TextManager::recordText("line", 0);
    CTextGump* w = Open();
    w->Resize(w->width, CTextGump::kMinHeight, 0);
    EXPECT_EQ(w->height, 220);
    EXPECT_EQ(w->textBottom, 220 - 78);
    EXPECT_EQ(w->lockToggle.get()->y, 220 - kGrip - 52);
    EXPECT_EQ(w->downArrow.get()->y, 220 - kGrip - 52);
    EXPECT_EQ(w->resizeGrip.get()->y, 220 - kGrip - 3);
    EXPECT_EQ(w->upArrow.get()->y, 56);
    EXPECT_EQ(Thumb(w)->maxY, 220 - kGrip - 56 - 16);
    EXPECT_EQ(RowsToEnd(w), w->textBottom - w->textTop - 4 + 1);
    ASSERT_NE(w->frames[0], nullptr);
    EXPECT_EQ(w->frames[0]->height, 220);
}

// A size past the screen (a saved desktop names any) is kept to the screen, or to the opened
// size before there is a screen: no frame of gigabytes.
TEST_F(TextGumpTest, ASizePastTheScreenIsKeptToIt) {
    CTextGump* w = Open();
    const int32_t opened = w->width;
    const Size saved = g_frame.size;
    for (const Size screen : {Size{0, 0}, Size{800, 600}}) {
        g_frame.size = screen;
        w->Resize(0xFFF8, 0xFFFF, 0);
        EXPECT_EQ(w->width, std::max(screen.width, opened)) << screen.width;
        EXPECT_EQ(w->height, std::max(screen.height, CTextGump::kOpenHeight)) << screen.width;
        ASSERT_NE(w->frames[0], nullptr);
        EXPECT_EQ(w->frames[0]->height, w->height);
    }
    w->Resize(opened, CTextGump::kMinHeight, 0);  // a size inside it is taken as asked
    EXPECT_EQ(w->width, opened);
    EXPECT_EQ(w->height, CTextGump::kMinHeight);
    g_frame.size = saved;
}

// The right button closes the window.
TEST_F(TextGumpTest, ARightClickClosesTheWindow) {
    CTextGump* w = Open();
    const GumpHandle h = w->handle();
    w->HandleRButtonUp(5, 5);
    EXPECT_EQ(h.get(), nullptr);
}

// The tiled background: a frame only as tall as the top and bottom pieces draws no middle piece.
TEST_F(TextGumpTest, TiledBackgroundWithoutRoomForAMiddlePiece) {
    Bitmap16 frame(kWidth, 80);
    DrawTiledVertical(2080, 2, frame, 0, 0);
    // Top rows 0..39, the bottom piece one row up from its start (rows 39..78); the last row
    // stays as it was.
    for (int y : {0, 39, 40, 78}) EXPECT_EQ(frame.row(y)[0], kBack) << y;
    EXPECT_EQ(frame.row(79)[0], 0);
    Bitmap16 tall(kWidth, 200);
    DrawTiledVertical(2080, 2, tall, 0, 0);
    for (int y = 0; y < 199; ++y) ASSERT_EQ(tall.row(y)[kWidth / 2], kBack) << y;
}

}  // namespace
