/*
 * Checks the message box through its life: size and place, button art, wait cursor, text cuts,
 * drawing, clicks and drags, and what happens to the button, the covered window and the focus. The
 * constructor links the box at the top of the gump list and takes the focus, so no test adds a box
 * itself. A press, by Enter or by the button, goes to the installed hooks, or to the default
 * action when a test installs none. Hooks, presentation host, game area offset and the gump list
 * are global, so the fixture puts them back after each test.
 */
#include "dialogs/text/waiting_gump.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

class InGameHost : public PresentationHost {
  public:
    bool isInGame() override { return true; }
};

// Stands in for the default press action and does not call it, so a test can press the same box
// several times and count.
struct CountingHooks : WaitingGumpHooks {
    void OnButton(CWaitingGump* box) override {
        ++presses;
        last = box;
    }
    int presses = 0;
    CWaitingGump* last = nullptr;
};

class WaitingGumpTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        CGumpManager::startup();
    }
    void TearDown() override {
        // Tests register hooks and host as pointers to their own locals, which are gone by now.
        // Both are taken out before the gumps are closed, so that closing cannot reach them.
        SetWaitingGumpHooks(nullptr);
        SetPresentationHost(nullptr);
        g_gameAreaOffset = {0, 0};
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
    }
    // The two -1 coordinates ask for a centred box. Mind the order: this helper takes large, busy,
    // covered, while the constructor takes covered, busy, large.
    static CWaitingGump* Box(const char* text, int32_t large, int32_t busy = 0, CGump* covered = nullptr) {
        return new CWaitingGump(-1, -1, text, covered, busy, large, 0, nullptr);
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows windows_;
};

TEST_F(WaitingGumpTest, SizesComeFromTheFrameCornerAndTheBoxCentres) {
    // The expected sizes are built from the art's own measures, so missing art must stop the test
    // here instead of giving sums of zero.
    const Size a = WindowArt::ArtSize(CWaitingGump::kArt);
    ASSERT_FALSE(a.empty());
    const Size b = WindowArt::ArtSize(CWaitingGump::kButtonArt);
    ASSERT_FALSE(b.empty());
    InGameHost host;
    const struct {
        int32_t large;
        bool inGame;
        int32_t width, height;
    } cases[] = {
        {0, false, 2 * a.width + 115, 2 * a.height + 33},
        {1, false, 2 * a.width + 268, 2 * a.height + 124},
        {0, true, 2 * a.width + 115, 2 * a.height + 33},
        {1, true, 2 * a.width + 268, 2 * a.height + 124},
    };
    for (const auto& c : cases) {
        // Being in a game moves the centre but not the size: the table gives the same width and
        // height with and without the host.
        SetPresentationHost(c.inGame ? &host : nullptr);
        g_gameAreaOffset = c.inGame ? Point{100, 50} : Point{0, 0};
        CWaitingGump* box = Box("Connecting... ", c.large);
        EXPECT_EQ(box->width, c.width) << c.large;
        EXPECT_EQ(box->height, c.height) << c.large;
        if (c.inGame) {
            const Size view = GetGameViewSize();
            // Each half is rounded down by itself. With a view 640 wide and a box 301 wide that
            // gives 320 - 150 = 170, where halving the difference would give 169.
            EXPECT_EQ(box->x, 100 + view.width / 2 - c.width / 2);
            EXPECT_EQ(box->y, 50 + view.height / 2 - c.height / 2);
        } else {
            // Outside a game the box is centred on 320,240, the middle of a 640 by 480 screen.
            EXPECT_EQ(box->x, 320 - c.width / 2);
            EXPECT_EQ(box->y, 240 - c.height / 2);
        }
        // The button: centred, two of its heights above the bottom.
        ASSERT_NE(box->button, nullptr);
        EXPECT_EQ(box->button->x, (c.width - b.width) / 2);
        EXPECT_EQ(box->button->y, c.height - 2 * b.height);
        EXPECT_EQ(CGumpManager::TopGump(), box) << "the box links itself at the top";
        CGumpManager::DeleteGump(box);
    }
}

TEST_F(WaitingGumpTest, BusyPicksTheButtonArtAndLargeBusyRunsTheWaitCursor) {
    // The wait count is shared by the whole process, so the checks compare with its value at the
    // start and not with 0.
    const int32_t waitsBefore = MouseManager::WaitCount();
    CWaitingGump* idle = Box("Done", 1, 0);
    EXPECT_EQ(idle->button->gumpArt, 1153);
    EXPECT_EQ(idle->button->hoverArt, 1154);
    EXPECT_EQ(MouseManager::WaitCount(), waitsBefore);
    // Busy alone changes the art; the wait cursor needs large as well. The art numbers run in
    // step: hover is the base plus one, pressed the base plus two.
    CWaitingGump* smallBusy = Box("Busy", 0, 1);
    EXPECT_EQ(smallBusy->button->gumpArt, 1150);
    EXPECT_EQ(smallBusy->button->downArt, 1152);
    EXPECT_EQ(MouseManager::WaitCount(), waitsBefore);
    CWaitingGump* largeBusy = Box("Busy", 1, 1);
    EXPECT_EQ(largeBusy->waitCursor, 1);
    EXPECT_EQ(MouseManager::WaitCount(), waitsBefore + 1);
    EXPECT_EQ(CApp::state().inWorld, 0u) << "the in-game flag is forced only for the cursor call";
    // Closing has to give back the one wait the box took, or the count would stay raised after the
    // box is gone.
    CGumpManager::DeleteGump(largeBusy);
    EXPECT_EQ(MouseManager::WaitCount(), waitsBefore);
}

TEST_F(WaitingGumpTest, TextsAreCutToTheBuffer) {
    const std::string longText(600, 'A');
    CWaitingGump* box = Box(longText.c_str(), 1);
    EXPECT_EQ(box->text, std::string(511, 'A'));
    EXPECT_EQ(box->unicode, 0);

    const std::u16string wide(300, u'B');
    // When a wide text is given it wins, and the narrow one is not used. 300 units are cut to 255.
    auto* w = new CWaitingGump(-1, -1, "ignored", nullptr, 0, 0, 0, wide.c_str());
    EXPECT_EQ(w->unicode, 1);
    EXPECT_EQ(w->wideText, std::u16string(255, u'B'));
    // A cut never leaves half a surrogate pair.
    std::u16string pairs(254, u'C');
    // 254 units plus two pairs make 258. A plain cut at 255 would keep the first half of the first
    // pair, so the text ends at 254.
    pairs += u"\xD83D\xDE00\xD83D\xDE00";
    auto* p = new CWaitingGump(-1, -1, nullptr, nullptr, 0, 0, 0, pairs.c_str());
    EXPECT_EQ(p->wideText.size(), 254u);
    // A null text counts as an empty one.
    EXPECT_EQ(Box(nullptr, 0)->text, "");
}

TEST_F(WaitingGumpTest, TheTextIsDrawnInsideItsAreaOverTheEmptyBox) {
    CWaitingGump* box = Box("Verifying Account... ", 1);
    ASSERT_EQ(box->frames.size(), 2u);
    // Frame 0 is the box with its text, frame 1 the same box without it. Any pixel that differs is
    // therefore text, whatever the art looks like. The loops take their bounds from frame 0, so
    // frame 1 must be at least as large.
    const Bitmap16& shown = *box->frames[0];
    const Bitmap16& empty = *box->frames[1];
    int changedInside = 0, changedOutside = 0;
    const Rect area = CWaitingGump::kLargeTextRect;
    for (int32_t y = 0; y < shown.height; ++y)
        for (int32_t x = 0; x < shown.width; ++x)
            if (shown.row(y)[x] != empty.row(y)[x]) ++(area.contains({x, y}) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(WaitingGumpTest, LargeCatchesEveryClickSmallOnlyItsPixels) {
    CWaitingGump* large = Box("Large", 1);
    // Hits far outside its frame let the large box take clicks aimed at the windows around it.
    EXPECT_TRUE(large->HitTest(-500, -500));
    EXPECT_TRUE(large->HitTest(5000, 3));
    CWaitingGump* small = Box("Small", 0);
    EXPECT_TRUE(small->HitTest(small->width / 2, small->height / 2));
    EXPECT_FALSE(small->HitTest(-1, 0));
    // Columns run from 0 to width - 1, so width is the first one outside.
    EXPECT_FALSE(small->HitTest(small->width, 0));

    // Only the small one moves with a drag.
    const Point before{large->x, large->y}, smallBefore{small->x, small->y};
    large->HandleLButtonDown(10, 10);
    large->HandleMouseDrag(30, 40);
    large->HandleLButtonUp(30, 40);
    EXPECT_EQ((Point{large->x, large->y}), before);
    small->HandleLButtonDown(10, 10);
    small->HandleMouseDrag(30, 40);
    small->HandleLButtonUp(30, 40);
    // The drag went from 10,10 to 30,40, so the box moves by 20,30.
    EXPECT_EQ((Point{small->x, small->y}), (Point{smallBefore.x + 20, smallBefore.y + 30}));
}

TEST_F(WaitingGumpTest, EnterAndTheButtonGoThroughTheHooks) {
    CountingHooks hooks;
    SetWaitingGumpHooks(&hooks);
    CWaitingGump* box = Box("Couldn't connect", 1);
    box->OnKey('A');
    EXPECT_EQ(hooks.presses, 0);
    box->OnKey(CWaitingGump::kEnter);
    EXPECT_EQ(hooks.presses, 1);
    EXPECT_EQ(hooks.last, box);
    // Calls the button's callback directly, without a mouse click, and has to end in the same hook
    // as Enter.
    box->button->callback(box);
    EXPECT_EQ(hooks.presses, 2);
    // A box that only waits has no button for Enter to press.
    box->HideButton();
    EXPECT_TRUE(box->buttonRect().empty());
    box->OnKey(CWaitingGump::kEnter);
    EXPECT_EQ(hooks.presses, 2);
}

TEST_F(WaitingGumpTest, TheDefaultButtonShowsTheCoveredWindowAndCloses) {
    auto* covered = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(covered);
    // Hidden first, so that only the button press can account for the window being visible later.
    covered->visible = 0;
    CGump* box = CGumpManager::ShowMessage("Web browser not found!", covered, 0, 0, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), box);
    // No hooks are installed in this test, so Enter runs the default action. The cast relies on
    // ShowMessage building a CWaitingGump.
    static_cast<CWaitingGump*>(box)->OnKey(CWaitingGump::kEnter);
    EXPECT_EQ(covered->visible, 1);
    EXPECT_TRUE(box->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);

    // A covered window that went first is forgotten: the button only closes the box.
    auto* gone = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(gone);
    auto* second = static_cast<CWaitingGump*>(CGumpManager::ShowMessage("Again", gone, 1, 1, nullptr));
    EXPECT_EQ(second->large, 1);
    EXPECT_EQ(second->logOutOnClose, 1);
    CGumpManager::DeleteGump(gone);
    // The covered window is held by a handle that reads null once that window is closed, so the
    // press below has no stale pointer to follow.
    EXPECT_EQ(second->covered.get(), nullptr);
    second->PressButton();
    EXPECT_TRUE(second->IsClosed());
}

TEST_F(WaitingGumpTest, TheFocusGoesBackToTheFieldThatHadIt) {
    auto* window = new CGump(0, 0, nullptr, nullptr, 1, 300, 100);
    CGumpManager::AddGump(window);
    auto* field = new CInputControlGump(10, 10, 0, 200, 20, InputControl::kText, 30, 1, 0, 1, 0, 0);
    CGumpManager::AddGump(field, window);
    field->SetText("half typ");
    CGumpManager::SetFocus(field);

    // Building the box takes the focus and remembers the field; closing it hands the focus back
    // with the half-typed text intact.
    CWaitingGump* box = Box("Connection lost", 0);
    EXPECT_EQ(CGumpManager::GetFocus(), box);
    CGumpManager::DeleteGump(box);
    EXPECT_EQ(CGumpManager::GetFocus(), field);
    EXPECT_STREQ(field->text(), "half typ");

    // Two boxes: the first one closing while the second holds the focus leaves it there.
    CWaitingGump* first = Box("One", 0);
    CWaitingGump* second = Box("Two", 0);
    // The first box remembers no field that may take over here: a box gives the focus back only if
    // it still holds it.
    CGumpManager::DeleteGump(first);
    EXPECT_EQ(CGumpManager::GetFocus(), second);
    CGumpManager::DeleteGump(second);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr) << "its remembered window (the first box) is gone";

    // Without a remembered window the focus is simply taken away.
    CGumpManager::KillFocus();
    CWaitingGump* alone = Box("Alone", 0);
    CGumpManager::DeleteGump(alone);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
}

}  // namespace
