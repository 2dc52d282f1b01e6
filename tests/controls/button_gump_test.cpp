#include "controls/button_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "forge/control_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

using forge::kButtonBlinkArt;
using forge::kButtonDownArt;
using forge::kButtonHoverArt;
using forge::kButtonUpArt;

// What the callback saw, run after run.
struct CallLog {
    int calls = 0;
    int32_t valueSeen = 0;  // the parent's buttonValue when the callback started
    std::vector<int32_t> repeatSeen;  // the parent's repeatCount at each call
    int32_t countdownSeen = -1;  // the button's repeatCountdown at the last call
    CButtonGump* button = nullptr;
    bool closeWindow = false;  // the callback closes its window
};
CallLog g_log;

void Record(CGump* parent) {
    ++g_log.calls;
    if (parent) {
        g_log.valueSeen = parent->buttonValue;
        // As the amount arrows do: count the calls of one press to grow the step.
        g_log.repeatSeen.push_back(parent->repeatCount++);
    }
    if (g_log.button) g_log.countdownSeen = g_log.button->repeatCountdown;
    if (g_log.closeWindow && parent) CGumpManager::DeleteGump(parent);
}

struct Window : CGump {
    Window() : CGump(100, 50, nullptr, nullptr, 1, 200, 150) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(200), uint16_t(150));
        std::fill(frames[0]->pixels.begin(), frames[0]->pixels.end(), uint16_t(1));  // hit everywhere
    }
    void OnChildClicked(CGump* child) override { childClicks.push_back(child); }
    void HandleRButtonDown(int32_t px, int32_t py) override { rightDown = {px, py}; }
    void HandleRButtonUp(int32_t px, int32_t py) override { rightUp = {px, py}; }
    std::vector<CGump*> childClicks;
    Point rightDown{-1, -1}, rightUp{-1, -1};
};

class Buttons : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        g_log = {};
        window = new Window;
        CGumpManager::AddGump(window);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_log = {};
    }
    CButtonGump* AddButton(int32_t kind, int32_t upArt = kButtonUpArt, int32_t downArt = kButtonDownArt,
                           int32_t value = 0) {
        auto* b = new CButtonGump(10, 20, 0, kind, 0, Record, upArt, downArt, value);
        CGumpManager::AddGump(b, window);
        g_log.button = b;
        return b;
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    Window* window = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> Buttons::art_;

constexpr int32_t kTracking = 7;  // any kind but 0..2

// Press, seven idle calls (the repeat delay and two more), release: which calls ran when, what
// state the button showed, what the parent was told and what its two button fields hold.
TEST_F(Buttons, EventTable) {
    const struct {
        int32_t kind;
        int32_t disabled, passes;
        int afterPress, afterIdle, afterRelease;  // callback runs so far
        int32_t stateHeld, stateAfter;  // state while held and after the release
        size_t childClicks;
    } cases[] = {
        {CButtonGump::kPush, 0, 0, 0, 0, 1, 1, 0, 0},
        {CButtonGump::kPush, 0, 1, 0, 0, 1, 1, 0, 0},
        {CButtonGump::kPush, 1, 0, 0, 0, 0, 0, 0, 0},
        {CButtonGump::kPush, 1, 1, 0, 0, 0, 0, 0, 0},
        {CButtonGump::kToggle, 0, 0, 0, 0, 1, 0, 1, 1},
        {CButtonGump::kToggle, 0, 1, 0, 0, 1, 0, 1, 1},
        {CButtonGump::kToggle, 1, 0, 0, 0, 0, 0, 0, 0},
        {CButtonGump::kToggle, 1, 1, 0, 0, 0, 0, 0, 0},
        {CButtonGump::kRepeat, 0, 0, 1, 3, 3, 1, 0, 0},
        {CButtonGump::kRepeat, 0, 1, 1, 3, 3, 1, 0, 0},
        {CButtonGump::kRepeat, 1, 0, 0, 0, 0, 0, 0, 0},
        {CButtonGump::kRepeat, 1, 1, 0, 0, 0, 0, 0, 0},
        {kTracking, 0, 0, 0, 0, 0, 0, 0, 0},
        {kTracking, 1, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " disabled " << c.disabled << " passes " << c.passes);
        g_log = {};
        CButtonGump* b = AddButton(c.kind);
        b->disabled = c.disabled;
        b->passesValue = c.passes;
        b->parentValue = 77;
        window->buttonValue = -5;
        window->repeatCount = 99;
        window->childClicks.clear();

        MouseManager::SetCapture(b);  // as the mouse manager does on a press
        b->HandleLButtonDown(3, 4);
        EXPECT_EQ(b->pressed, 1);
        EXPECT_EQ(g_log.calls, c.afterPress);
        EXPECT_EQ(b->state(), c.stateHeld);
        for (int i = 0; i < 7; ++i) b->HandleMouseIdle();
        EXPECT_EQ(g_log.calls, c.afterIdle);
        b->HandleLButtonUp(500, 500);  // off the button: still acts
        EXPECT_EQ(b->pressed, 0);
        EXPECT_EQ(MouseManager::GetCapture(), nullptr);
        EXPECT_EQ(g_log.calls, c.afterRelease);
        EXPECT_EQ(b->state(), c.stateAfter);
        EXPECT_EQ(window->childClicks.size(), c.childClicks);
        // Every press and release zeroes the count: a repeat callback counted from 0 at the press,
        // and what counted at the release counted from 0 too.
        EXPECT_EQ(window->repeatCount, c.afterRelease - c.afterIdle);
        for (size_t i = 0; i < g_log.repeatSeen.size(); ++i) EXPECT_EQ(g_log.repeatSeen[i], int32_t(i));
        EXPECT_EQ(window->buttonValue, c.passes && c.afterRelease ? 77 : -5);
        if (g_log.calls) {
            EXPECT_EQ(g_log.valueSeen, c.passes ? 77 : -5);
        }
        b->HandleMouseIdle();  // released: a repeat button is quiet again
        EXPECT_EQ(g_log.calls, c.afterRelease);
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(Buttons, ToggleTwiceReturnsToUpAndTellsTheParentEachTime) {
    CButtonGump* b = AddButton(CButtonGump::kToggle);
    for (int click = 1; click <= 2; ++click) {
        b->HandleLButtonDown(3, 3);
        b->HandleLButtonUp(3, 3);
        EXPECT_EQ(b->state(), click % 2);
        EXPECT_EQ(g_log.calls, click);
        ASSERT_EQ(window->childClicks.size(), size_t(click));
        EXPECT_EQ(window->childClicks.back(), b);
    }
}

// The callback closes the window at press (repeat) or release (push, toggle). The button has
// written its own fields before the callback and tells nobody anything afterwards; the window's
// memory goes at the flush, and the sanitizer build sees no access after it.
TEST_F(Buttons, CallbackClosingItsWindow) {
    const int32_t kinds[] = {CButtonGump::kPush, CButtonGump::kToggle, CButtonGump::kRepeat};
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        SetUp();
        CButtonGump* b = AddButton(kind);
        b->passesValue = 1;
        g_log.closeWindow = true;
        const GumpHandle win = window->handle(), button = b->handle();
        const std::vector<CGump*>* heard = &window->childClicks;

        b->HandleLButtonDown(3, 4);
        if (kind == CButtonGump::kRepeat) {
            EXPECT_EQ(g_log.calls, 1);
            EXPECT_EQ(g_log.countdownSeen, CButtonGump::kRepeatDelay) << "the countdown is set before the callback";
            for (int i = 0; i < 10; ++i) b->HandleMouseIdle();  // closed: no more calls
        } else {
            b->HandleLButtonUp(3, 4);
        }
        EXPECT_EQ(g_log.calls, 1);
        EXPECT_FALSE(win);
        EXPECT_FALSE(button);
        EXPECT_TRUE(heard->empty()) << "a closed window hears no OnChildClicked";
        CGumpManager::FlushClosedGumps();
        window = nullptr;
    }
}

// A repeat button held with the pointer resting on it: the mouse manager idles both the hovered
// and the capture gump, so after the delay it fires twice per update.
TEST_F(Buttons, RepeatFiresAtPressThenAfterTheDelay) {
    CButtonGump* b = AddButton(CButtonGump::kRepeat);
    b->HandleLButtonDown(3, 4);
    std::vector<int> callsPerIdle;
    for (int i = 0; i < 8; ++i) {
        b->HandleMouseIdle();
        callsPerIdle.push_back(g_log.calls);
    }
    EXPECT_EQ(callsPerIdle, (std::vector<int>{1, 1, 1, 1, 1, 2, 3, 4}));
    // A repeat button without a callback never fires, and nothing breaks.
    b->callback = nullptr;
    b->HandleMouseIdle();
    EXPECT_EQ(g_log.calls, 4);
}

// Two buttons on one spot, one for the normal window and one for its minimised look.
TEST_F(Buttons, LiveOnlyWhileValueMatchesTheMinimisedFlag) {
    CButtonGump* normal = AddButton(CButtonGump::kPush, kButtonUpArt, kButtonDownArt, 0);
    CButtonGump* small = AddButton(CButtonGump::kPush, kButtonUpArt, kButtonDownArt, 1);
    const int32_t px = 10 + 12, py = 20 + 8;  // the buttons' middle, in the window's coordinates
    EXPECT_EQ(window->GetGumpAt(px, py, nullptr), normal);
    window->minimised = 1;
    EXPECT_EQ(window->GetGumpAt(px, py, nullptr), small);
}

TEST_F(Buttons, HitTestFollowsTheArtThatGaveTheSize) {
    const struct {
        const char* what;
        int32_t up, down, pixelHitTest;
        Size size;
        Point inside, corner;
        bool cornerHits;
    } cases[] = {
        {"up art", kButtonUpArt, kButtonDownArt, 1, {24, 16}, {12, 8}, {0, 0}, false},
        {"far corner", kButtonUpArt, kButtonDownArt, 1, {24, 16}, {3, 14}, {23, 15}, false},
        {"whole rectangle", kButtonUpArt, kButtonDownArt, 0, {24, 16}, {12, 8}, {0, 0}, true},
        // Up art 0: the down art gave the size and decides the hit (the up art has no pixels).
        {"down art only", 0, kButtonDownArt, 1, {24, 16}, {12, 8}, {0, 0}, false},
        {"missing art", 0, int32_t(forge::kZeroSizeArt), 1, {0, 0}, {0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CButtonGump* b = AddButton(CButtonGump::kPush, c.up, c.down);
        b->pixelHitTest = c.pixelHitTest;
        EXPECT_EQ((Size{b->width, b->height}), c.size);
        EXPECT_EQ(b->HitTest(c.inside.x, c.inside.y), !c.size.empty());
        EXPECT_EQ(b->HitTest(c.corner.x, c.corner.y), c.cornerHits);
        EXPECT_FALSE(b->HitTest(-1, 8));
        EXPECT_FALSE(b->HitTest(c.size.width, 8));
        b->visible = 0;
        EXPECT_FALSE(b->HitTest(c.inside.x, c.inside.y));
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(Buttons, FromRectHasAnEvenWidthAndHitsByItsOwnFrames) {
    CButtonGump* b = CButtonGump::FromRect(10, 20, 14, 25, 0, CButtonGump::kPush, 0, Record, 0);
    CGumpManager::AddGump(b, window);
    EXPECT_EQ((Rect{b->x, b->y, b->width, b->height}), (Rect{10, 20, 6, 6}));
    EXPECT_EQ(b->gumpArt, 0);
    EXPECT_EQ(b->downArt, 0);
    EXPECT_FALSE(b->HitTest(2, 2)) << "no art and pixel hit testing: no pixels";
    b->ownBitmaps = 1;
    EXPECT_TRUE(b->HitTest(5, 5));
    ASSERT_EQ(b->frames.size(), 2u);
    ASSERT_TRUE(b->frames[0] && b->frames[1]);
    EXPECT_EQ((Size{b->frames[1]->width, b->frames[1]->height}), (Size{6, 6}));
}

// Which art the face takes, first rule first; a probe of the drawn frame shows it.
TEST_F(Buttons, FaceByState) {
    const uint16_t up = forge::kButtonUpColour, down = forge::kButtonDownColour;
    const struct {
        const char* what;
        int32_t state, hovered, disabled, blinkOn, up, down;
        int32_t art;
        bool hued;
        uint16_t probe;  // 0: nothing drawn; else the plain colour, or (hued) not this colour
    } cases[] = {
        {"up", 0, 0, 0, 0, kButtonUpArt, kButtonDownArt, kButtonUpArt, false, up},
        {"down", 1, 0, 0, 0, kButtonUpArt, kButtonDownArt, kButtonDownArt, false, down},
        {"down art 0 draws nothing held", 1, 0, 0, 0, kButtonUpArt, 0, 0, false, 0},
        {"down disabled", 1, 0, 1, 0, kButtonUpArt, kButtonDownArt, kButtonDownArt, true, down},
        {"hover", 0, 1, 0, 0, kButtonUpArt, kButtonDownArt, kButtonHoverArt, false, forge::kButtonHoverColour},
        {"held wins over hover", 1, 1, 0, 0, kButtonUpArt, kButtonDownArt, kButtonDownArt, false, down},
        {"no hover when disabled", 0, 1, 1, 0, kButtonUpArt, kButtonDownArt, kButtonUpArt, true, up},
        {"up art 0", 0, 0, 0, 1, 0, kButtonDownArt, 0, false, 0},
        {"blink", 0, 0, 0, 1, kButtonUpArt, kButtonDownArt, kButtonBlinkArt, false, forge::kButtonBlinkColour},
        {"blink over disabled", 0, 0, 1, 1, kButtonUpArt, kButtonDownArt, kButtonBlinkArt, false,
         forge::kButtonBlinkColour},
        {"disabled", 0, 0, 1, 0, kButtonUpArt, kButtonDownArt, kButtonUpArt, true, up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CButtonGump* b = AddButton(CButtonGump::kPush, c.up, c.down);
        b->hoverArt = kButtonHoverArt;
        b->blinkArt = kButtonBlinkArt;
        b->currentFrame = c.state;
        b->hovered = c.hovered;
        b->disabled = c.disabled;
        b->blinkOn = c.blinkOn;
        EXPECT_EQ(b->CurrentFace(), (CButtonGump::Face{c.art, c.hued}));
        b->RenderFace();
        const Bitmap16* frame = b->currentBitmap();
        ASSERT_TRUE(frame);
        const uint16_t middle = frame->row(8)[12];
        if (c.probe == 0)
            EXPECT_EQ(middle, 0);
        else if (c.hued)
            EXPECT_TRUE(middle != 0 && middle != c.probe) << middle;
        else
            EXPECT_EQ(middle, c.probe);
        EXPECT_EQ(frame->row(0)[0], 0) << "the corners stay clear";
        CGumpManager::DeleteGump(b);
    }
}

// Of every twelve updates the last two show the blink art.
TEST_F(Buttons, BlinksTwoOfTwelveUpdates) {
    CButtonGump* b = AddButton(CButtonGump::kPush);
    std::string seen;
    for (int i = 0; i < 24; ++i) {
        b->Update();
        seen += b->blinkOn ? '*' : '.';
    }
    EXPECT_EQ(seen, "..........**..........**");
}

TEST_F(Buttons, HoverAndRightClicksGoToTheParentInItsCoordinates) {
    CButtonGump* b = AddButton(CButtonGump::kPush);
    MouseManager::SetCursorKind(0);
    b->HandleMouseMove(2, 2);
    EXPECT_EQ(b->hovered, 1);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kCursorPointer);
    b->HandleMouseMoveAway();
    EXPECT_EQ(b->hovered, 0);
    b->HandleRButtonDown(3, 4);
    b->HandleRButtonUp(5, 6);
    EXPECT_EQ(window->rightDown, (Point{13, 24}));
    EXPECT_EQ(window->rightUp, (Point{15, 26}));
    EXPECT_EQ(g_log.calls, 0);
}

}  // namespace
