// The tips window: a tip against a notice, the thumb's end, paging and the arrows, the lines it
// keeps, and the "ShowTips" setting its box writes when a tip closes.
#include "dialogs/text/tips_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

class TipsGumpTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override { ASSERT_TRUE(ArtOk()); }
    void TearDown() override {
        // A closed gump can still be read, as the IsClosed check in the closing test does, so
        // closing and flushing are two steps here.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        // Put back last: closing a tip can write this global setting, and the closing test leaves
        // it false.
        g_settings.ShowTips = true;
    }
    static std::vector<std::string> Lines(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("line " + std::to_string(i));
        return v;
    }
    static size_t Children(CGump* g) {
        size_t n = 0;
        for (CGump* c = g->firstChild; c; c = c->nextSibling) ++n;
        return n;
    }
};

TEST_F(TipsGumpTest, ATipHasItsButtonsAndBoxANoticeNot) {
    auto* tip = new CTipsGump(Lines(3), true);
    CGumpManager::AddGump(tip, nullptr);
    auto* notice = new CTipsGump(Lines(3), false);
    CGumpManager::AddGump(notice, nullptr);
    EXPECT_EQ(tip->x, 320);
    EXPECT_EQ(tip->y, 180);
    EXPECT_EQ(notice->x, 20);
    EXPECT_EQ(tip->width % 8, 0);
    EXPECT_EQ(tip->height, CTipsGump::kHeight);
    EXPECT_EQ(tip->textRight % 2, 1);
    // One of a tip's three extra children is the dontShow box. A notice leaves that pointer null,
    // so code shared by both kinds has to test it.
    EXPECT_EQ(Children(tip), Children(notice) + 3);
    ASSERT_NE(tip->dontShow, nullptr);
    EXPECT_EQ(notice->dontShow, nullptr);
    // Lines past 100 and bytes past 79 are not kept.
    std::vector<std::string> many = Lines(150);
    many[0] = std::string(200, 'w');
    auto* big = new CTipsGump(many, false);
    CGumpManager::AddGump(big, nullptr);
    EXPECT_EQ(big->lines.size(), CTipsGump::kMaxLines);
    EXPECT_EQ(big->lines[0].size(), CTipsGump::kLineBytes - 1);
}

TEST_F(TipsGumpTest, TheThumbsEndShowsTheLastLineFirstAndTheArrowsStepOne) {
    auto* g = new CTipsGump(Lines(40), false);
    CGumpManager::AddGump(g, nullptr);
    // The expected lines fit position * 40 / 50: 25 gives 20, 1 gives 0.8, cut to 0, and 50 gives
    // 40, which is held at the last index, 39.
    g->OnThumbMoved(50, 50, nullptr);
    EXPECT_EQ(g->firstLine, 39);
    g->OnThumbMoved(1, 50, nullptr);
    EXPECT_EQ(g->firstLine, 0);
    g->OnThumbMoved(25, 50, nullptr);
    EXPECT_EQ(g->firstLine, 20);
    g->OnThumbMoved(5, 0, nullptr);  // no range: line 0
    EXPECT_EQ(g->firstLine, 0);
    g->StepLines(1);
    EXPECT_EQ(g->firstLine, 1);
    g->StepLines(-5);
    EXPECT_EQ(g->firstLine, 0);
    g->PageAt(g->textBottom);  // below the thumb: ten lines on
    EXPECT_EQ(g->firstLine, 10);
    auto* empty = new CTipsGump({}, true);  // a text of at most one character has no lines
    CGumpManager::AddGump(empty, nullptr);
    // With no lines there is no last index to stop at, so neither the page of ten nor the step may
    // move firstLine off 0.
    empty->PageAt(empty->textBottom);
    empty->StepLines(1);
    EXPECT_EQ(empty->firstLine, 0);
}

TEST_F(TipsGumpTest, ClosingATipWritesAChangedShowTipsANoticeNothing) {
    const auto old = std::filesystem::current_path();
    // The settings file is looked up by a relative name, so the test works in an empty folder of
    // its own. The checks up to the return are EXPECTs, which do not leave the function, so the
    // old folder is restored even when one fails.
    std::filesystem::current_path(mvtest::MakeTempDir("tips"));
    auto* notice = new CTipsGump(Lines(2), false);
    CGumpManager::AddGump(notice, nullptr);
    CGumpManager::DeleteGump(notice);
    EXPECT_FALSE(std::filesystem::exists("mv.cfg"));
    g_settings.ShowTips = true;
    auto* untouched = new CTipsGump(Lines(2), true);  // closed as the box was: nothing to save
    CGumpManager::AddGump(untouched, nullptr);
    CGumpManager::DeleteGump(untouched);
    EXPECT_FALSE(std::filesystem::exists("mv.cfg"));
    EXPECT_TRUE(g_settings.ShowTips);
    auto* tip = new CTipsGump(Lines(2), true);
    CGumpManager::AddGump(tip, nullptr);
    // The box means the opposite of the setting: unchecked while ShowTips is true, and checking it
    // turns ShowTips off.
    EXPECT_FALSE(tip->dontShow->checked);
    tip->dontShow->HandleLButtonDown(1, 1);
    tip->dontShow->HandleLButtonUp(1, 1);
    tip->HandleRButtonUp(1, 1);
    EXPECT_TRUE(tip->IsClosed());
    EXPECT_FALSE(g_settings.ShowTips);
    // Read before the old folder comes back, since the name is relative.
    const std::string cfg = mvtest::ReadFile("mv.cfg");
    std::filesystem::current_path(old);
    EXPECT_NE(cfg.find("ShowTips=no"), std::string::npos) << cfg;
}

}  // namespace
