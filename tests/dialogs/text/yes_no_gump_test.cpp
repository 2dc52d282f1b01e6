/*
 * Checks the yes/no dialog: its layout, the callback behind each button, and its hold on the modal
 * slot, which keeps other windows from being hit while it is open. The callbacks are plain
 * function pointers with no argument for the test's own data, so they report through the global
 * g_answers, which is reset before each test and each button case. Clicks look up the gump under a
 * screen point first, so they are subject to the modal rule too. The forged art is built once for
 * the suite, while gumps and modal slot are cleared after each test.
 */
#include "dialogs/text/yes_no_gump.h"

#include <gtest/gtest.h>

#include <memory>

#include "forge/control_files.h"
#include "gumps/gump_manager.h"
#include "support/forged_art.h"

namespace {

struct Answers {
    int yes = 0, no = 0;
    CGump* parentSeen = nullptr;
    // When set, the callback closes the dialog while the button that called it is still handling
    // the mouse release.
    bool close = false;
};
Answers g_answers;

void OnYes(CGump* parent) {
    ++g_answers.yes;
    g_answers.parentSeen = parent;
    if (g_answers.close) CGumpManager::DeleteGump(parent);
}
void OnNo(CGump* parent) {
    ++g_answers.no;
    g_answers.parentSeen = parent;
    if (g_answers.close) CGumpManager::DeleteGump(parent);
}

class YesNo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        g_answers = {};
    }
    void TearDown() override {
        // The slot is global, and one test leaves a window of its own in it, so it is emptied
        // before the gumps go.
        CGumpManager::SetModal(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // A click as the mouse manager delivers it: the gump under the screen point gets the press
    // and the release in its own coordinates.
    static void Click(int32_t sx, int32_t sy) {
        // Finds nothing when a modal window is open and the point lies outside it; the click is
        // then dropped.
        CGump* g = CGumpManager::GetGumpAt(sx, sy, nullptr, true);
        if (!g) return;
        int32_t gx = sx, gy = sy;
        // Converts gx and gy in place, from screen to the gump's own coordinates.
        CGump::ScreenToGumpCoords(g, gx, gy);
        g->HandleLButtonDown(gx, gy);
        g->HandleLButtonUp(gx, gy);
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
};
std::unique_ptr<mvtest::ForgedArt> YesNo::art_;

TEST_F(YesNo, CentredModalWithItsTwoButtons) {
    auto* d = new CYesNoGump("Quit         Moravel?", OnYes, OnNo, nullptr);
    CGumpManager::AddGump(d);
    EXPECT_EQ(CGumpManager::GetModal(), d);
    EXPECT_EQ(d->width, forge::kYesNoWidth);
    EXPECT_EQ(d->height, forge::kYesNoHeight);
    EXPECT_EQ(d->x, (640 - forge::kYesNoWidth) / 2);
    EXPECT_EQ(d->y, (480 - forge::kYesNoHeight) / 2);
    ASSERT_NE(d->yesButton(), nullptr);
    ASSERT_NE(d->noButton(), nullptr);
    EXPECT_EQ(d->yesButton()->parent, d);
    EXPECT_EQ(d->yesButton()->gumpArt, CYesNoGump::kYesArt);
    EXPECT_EQ(d->noButton()->gumpArt, CYesNoGump::kNoArt);
    EXPECT_EQ((Point{d->yesButton()->x, d->yesButton()->y}), (Point{100, 75}));
    EXPECT_EQ((Point{d->noButton()->x, d->noButton()->y}), (Point{37, 75}));
    // The panel's art fills the frame; the question is drawn over it above the buttons.
    const Bitmap16* bmp = d->currentBitmap();
    ASSERT_NE(bmp, nullptr);
    // A point five pixels in from the left and bottom edges, clear of the question, must show the
    // plain panel colour.
    EXPECT_EQ(bmp->row(forge::kYesNoHeight - 5)[5], forge::ControlArtColour(forge::kYesNoArt));
    // Counts pixels above row 75, where the buttons begin, that have neither the panel's fill nor
    // its border colour: those belong to the question. A lower bound is enough, as the exact
    // number depends on the font.
    int inked = 0;
    for (int32_t yy = 0; yy < 75; ++yy)
        for (int32_t xx = 1; xx < bmp->width - 1; ++xx)
            inked += bmp->row(yy)[xx] != forge::ControlArtColour(forge::kYesNoArt) &&
                     bmp->row(yy)[xx] != forge::ControlArtBorder(forge::kYesNoArt);
    EXPECT_GT(inked, 20);
}

TEST_F(YesNo, EachButtonRunsItsCallbackWithTheDialog) {
    struct Case {
        bool yes;
        bool close;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yes " << c.yes << " close " << c.close);
        g_answers = {};
        // Set after the reset, which turns close off again.
        g_answers.close = c.close;
        auto* d = new CYesNoGump("Sure?", OnYes, OnNo, nullptr);
        CGumpManager::AddGump(d);
        CButtonGump* b = c.yes ? d->yesButton() : d->noButton();
        // A point 5,5 inside the button, turned into screen coordinates so that the click takes
        // the full way through the lookup.
        int32_t sx = 5, sy = 5;
        CGump::GumpToScreenCoords(b, sx, sy);
        Click(sx, sy);
        EXPECT_EQ(g_answers.yes, c.yes ? 1 : 0);
        EXPECT_EQ(g_answers.no, c.yes ? 0 : 1);
        EXPECT_EQ(g_answers.parentSeen, d);
        // A callback that closes the dialog gives the modal slot back at once.
        EXPECT_EQ(CGumpManager::GetModal(), c.close ? nullptr : d);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(YesNo, WhileOpenNothingElseIsHitAndClosingFreesTheSlot) {
    auto* other = new CGump(0, 0, nullptr, nullptr, 1, 640, 480);
    other->frames[0] = std::make_unique<Bitmap16>(uint16_t(640), uint16_t(480));
    // Filled with a colour other than 0, so that the point 2,2 has a pixel to hit.
    std::fill(other->frames[0]->pixels.begin(), other->frames[0]->pixels.end(), uint16_t(1));
    CGumpManager::AddGump(other);
    auto* d = new CYesNoGump("Sure?", OnYes, OnNo, nullptr);
    CGumpManager::AddGump(d);
    // The lookup returns null, not the full-screen window behind: the dialog does not cover 2,2,
    // yet it still blocks what lies there.
    EXPECT_EQ(CGumpManager::GetGumpAt(2, 2, nullptr, true), nullptr);
    CGumpManager::DeleteGump(d);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(2, 2, nullptr, true), other);
}

TEST_F(YesNo, ClosingLeavesAnotherModalWindowAlone) {
    auto* d = new CYesNoGump("Sure?", OnYes, OnNo, nullptr);
    CGumpManager::AddGump(d);
    auto* later = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(later);
    CGumpManager::SetModal(later);
    // The dialog no longer holds the slot, so closing it may not empty it; only the window in the
    // slot gives it up.
    CGumpManager::DeleteGump(d);
    EXPECT_EQ(CGumpManager::GetModal(), later);
}

}  // namespace
