/*
 * Exercises the controls that make up a chat window: tiled border strips, members that pass mouse
 * events and notices upwards, the scroll bar, and the notice of a lost focus. Each test builds
 * members under a window whose overridden handlers only log what reaches them, drives a member
 * directly or through the mouse, and compares the log or the geometry. Expected positions come
 * from the sizes of the forged art, so they follow those constants. The window is new for each
 * test, and so is its log.
 */
#include "controls/chat_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/opt_scroll_bar.h"
#include "controls/thumb_gump.h"
#include "core/gfx/gump_art.h"
#include "forge/chat_art_files.h"
#include "forge/control_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

using forge::kChatBorderHArt;
using forge::kChatBorderLength;
using forge::kChatBorderVArt;

// A window of the family that records what its controls tell it.
struct Window : ChatControl {
    Window() : ChatControl(nullptr) {
        x = 100, y = 50;
        NewFrame(300, 300);
    }
    void HandleLButtonDown(int32_t px, int32_t py) override { calls.push_back("down " + Pt(px, py)); }
    void HandleLButtonUp(int32_t px, int32_t py) override { calls.push_back("up " + Pt(px, py)); }
    void HandleRButtonUp(int32_t px, int32_t py) override { calls.push_back("rup " + Pt(px, py)); }
    void HandleMouseDrag(int32_t px, int32_t py) override { calls.push_back("drag " + Pt(px, py)); }
    void HandleMouseIdle() override { calls.push_back("idle"); }
    // Copies the text, so the log does not depend on the sender's buffer. The notice ends here, as
    // nothing is passed on, and only the latest child is kept.
    void OnChildNotify(const char16_t* text, CGump* child) override {
        notified.emplace_back(text);
        notifyChild = child;
    }
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override {
        steps.push_back(down);
        stepBar = bar;
    }
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) override {
        scrolls.push_back({position, range});
    }
    void OnFocusLost() override { ++focusLost; }
    static std::string Pt(int32_t px, int32_t py) { return std::to_string(px) + "," + std::to_string(py); }

    std::vector<std::string> calls;
    std::vector<std::u16string> notified;
    CGump* notifyChild = nullptr;
    std::vector<int32_t> steps;
    ChatScrollBar* stepBar = nullptr;
    std::vector<Point> scrolls;
    int focusLost = 0;
};

// A member without a frame that passes notices on (the default).
struct Container : ChatControl {
    explicit Container(CGump* parent) : ChatControl(parent, 0) {}
};

class ChatControls : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        window = new Window;
    }
    // Dropping the focus can call OnFocusLost on the window, so it comes before the gumps are
    // deleted. The flush comes last because it frees what the deletion closed. This also runs when
    // SetUp fails, and it does not touch the window pointer.
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    Window* window = nullptr;
};

// Pixel along a strip's axis of a bitmap: (pos, 0) for horizontal, (0, pos) for vertical.
uint16_t Along(Bitmap16& b, bool vertical, int32_t pos) { return vertical ? b.row(pos)[0] : b.row(0)[pos]; }

TEST_F(ChatControls, StripsTileWholePiecesAndCutTheLastOne) {
    // Index 0 is the horizontal art and index 1 the vertical one, so the bool vertical can pick
    // the entry below. The marker is the first pixel of a piece and the body a pixel further
    // along; they have to differ, or the start of a repeated piece could not be seen.
    const uint16_t body[2] = {GetGumpPixel(kChatBorderHArt, {5, forge::kChatBorderH - 1}),
                              GetGumpPixel(kChatBorderVArt, {forge::kChatBorderV - 1, 5})};
    const uint16_t marker[2] = {GetGumpPixel(kChatBorderHArt, {0, 0}), GetGumpPixel(kChatBorderVArt, {0, 0})};
    ASSERT_NE(body[0], 0);
    ASSERT_NE(body[0], marker[0]);
    struct Case {
        int32_t start, length;
    } cases[] = {
        {0, 70},   // two whole pieces and a cut one
        {0, 20},   // shorter than one piece: only its beginning
        {5, 64},   // exactly two pieces from an offset
        {3, 1},    // one pixel
        {0, 0},    // nothing
        {90, 50},  // runs past the bitmap
    };
    for (bool vertical : {false, true}) {
        const int32_t art = vertical ? kChatBorderVArt : kChatBorderHArt;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") + std::to_string(c.start) + "+" +
                         std::to_string(c.length));
            Bitmap16 b = vertical ? Bitmap16(10, 100) : Bitmap16(100, 10);
            if (vertical)
                TileGumpVertical(b, art, 0, c.start, c.length);
            else
                TileGumpHorizontal(b, art, c.start, 0, c.length);
            for (int32_t pos = 0; pos < 100; ++pos) {
                uint16_t want = 0;
                // For {5, 64} the marker is due at 5 and 37, the body up to 68, and 0 from 69 on.
                // For {90, 50} only pixels 90 to 99 exist, so the tiling must stop at the bitmap's
                // edge.
                if (pos >= c.start && pos < c.start + c.length)
                    want = (pos - c.start) % kChatBorderLength == 0 ? marker[vertical] : body[vertical];
                ASSERT_EQ(Along(b, vertical, pos), want) << "at " << pos;
            }
            // Across the strip: the art's own extent, nothing beyond it.
            const int32_t across = vertical ? forge::kChatBorderV : forge::kChatBorderH;
            // The probe sits one pixel past the start to miss the marker, so the strip has to be
            // at least two pixels long; {3, 1} and {0, 0} are left out.
            if (c.length > 1) {
                const int32_t at = c.start + 1;
                EXPECT_EQ(vertical ? b.row(at)[across - 1] : b.row(across - 1)[at], body[vertical]);
                EXPECT_EQ(vertical ? b.row(at)[across] : b.row(across)[at], 0);
            }
        }
    }
}

TEST_F(ChatControls, BorderPieceTakesTheLengthAlongItsAxis) {
    auto* top = new ChatBorder(window);
    auto* left = new ChatBorder(window);
    top->SetPiece(0, kChatBorderHArt, 0, 0, 77);
    left->SetPiece(1, kChatBorderVArt, 0, forge::kChatBorderH, 50);
    // The rectangles are built as left, top, right, bottom. The length given to SetPiece becomes
    // the width of the horizontal piece and the height of the vertical one, while the other side
    // comes from the art.
    EXPECT_EQ((Rect{top->x, top->y, top->x + top->width, top->y + top->height}),
              (Rect{0, 0, 77, forge::kChatBorderH}));
    EXPECT_EQ((Rect{left->x, left->y, left->x + left->width, left->y + left->height}),
              (Rect{0, forge::kChatBorderH, forge::kChatBorderV, forge::kChatBorderH + 50}));
    ASSERT_NE(left->currentBitmap(), nullptr);
    // One piece length down the strip the second copy begins, so the marker pixel shows again.
    EXPECT_EQ(left->currentBitmap()->row(kChatBorderLength)[0], GetGumpPixel(kChatBorderVArt, {0, 0}));
    // A layout again replaces the strip; the border is solid wherever it lies.
    top->SetPiece(0, kChatBorderHArt, 4, 0, 10);
    EXPECT_EQ(top->width, 10);
    EXPECT_EQ(top->currentBitmap()->width, 10);
    // HitTest takes the border's own coordinates: the piece lies at x 4 in the window, yet column
    // 9 is its last and column 10 is outside.
    EXPECT_TRUE(top->HitTest(9, forge::kChatBorderH - 1));
    EXPECT_FALSE(top->HitTest(10, 0));
}

TEST_F(ChatControls, MembersForwardTheMouseInTheirParentsCoordinates) {
    auto* border = new ChatBorder(window);
    border->SetPiece(0, kChatBorderHArt, 10, 20, 40);
    // Each forward adds the border's position: (3, 4) becomes (3 + 10, 4 + 20) = (13, 24). The
    // drag to (-5, 1) lies left of the border and is still passed on, as (5, 21).
    border->HandleLButtonDown(3, 4);
    border->HandleMouseDrag(-5, 1);
    border->HandleLButtonUp(3, 4);
    border->HandleRButtonUp(0, 0);
    border->HandleMouseIdle();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"down 13,24", "drag 5,21", "up 13,24", "rup 10,20", "idle"}));
    // Without a parent a forward goes nowhere.
    auto* alone = new ChatBorder(nullptr);
    alone->HandleLButtonDown(1, 1);
    alone->HandleMouseIdle();
    EXPECT_EQ(window->calls.size(), 5u);
}

TEST_F(ChatControls, NoticesClimbToTheWindowAndContainersHitOnlyTheirChildren) {
    auto* box = new Container(window);
    box->x = 40, box->y = 30;
    auto* inner = new Container(box);
    // Each level names itself as the child when it passes a notice on, so the window hears of box
    // and not of inner, where the notice began.
    inner->OnChildNotify(u"item", nullptr);
    EXPECT_EQ(window->notified, (std::vector<std::u16string>{u"item"}));
    EXPECT_EQ(window->notifyChild, box);

    auto* piece = new ChatBorder(box);
    piece->SetPiece(0, kChatBorderHArt, 10, 10, 20);
    // The point is in the box's coordinates, so its own offset of 40, 30 plays no part. The piece
    // covers columns 10 to 29; (0, 0) is in the box but on no child, and so misses.
    EXPECT_TRUE(box->HitTestChildren(10, 10));
    EXPECT_TRUE(box->HitTestChildren(29, 10 + forge::kChatBorderH - 1));
    EXPECT_FALSE(box->HitTestChildren(30, 10));
    EXPECT_FALSE(box->HitTestChildren(0, 0));
}

// The bar's geometry with the forged arts: 16 wide, arrows 21 high, thumb 12.
constexpr int32_t kArrow = forge::kScrollButtonHeight, kThumb = forge::kScrollThumbHeight;

TEST_F(ChatControls, ScrollBarLayoutMakesANewThumbEachTime) {
    auto* bar = new ChatScrollBar(window);
    bar->SetRect(7, 9, 200);
    EXPECT_EQ((Rect{bar->x, bar->y, bar->width, bar->height}), (Rect{7, 9, forge::kScrollWidth, 200}));
    EXPECT_EQ(bar->downButton->y, 200 - kArrow);
    EXPECT_EQ(bar->upButton->y, 0);
    ASSERT_NE(bar->currentBitmap(), nullptr);
    // The track is drawn down to the bar's last row, behind the down arrow that starts at 179.
    EXPECT_EQ(bar->currentBitmap()->row(199)[0], GetGumpPixel(OptScroll::kTrackMiddleArt, {0, 0}));
    CThumbGump* first = bar->thumb;
    // The thumb travels from just under the up arrow, 21, to 200 - 21 - 12 = 167, where its lower
    // edge meets the down arrow.
    EXPECT_EQ((Point{first->y, first->maxY}), (Point{kArrow, 200 - kArrow - kThumb}));

    // The handle can be asked whether its gump still exists; the raw pointer must not be read
    // after the next layout.
    const GumpHandle old(first);
    bar->SetRect(7, 9, 120);
    EXPECT_FALSE(old.get()) << "the old thumb is closed";
    ASSERT_NE(bar->thumb, nullptr);
    EXPECT_EQ(bar->thumb->parent, bar);
    EXPECT_EQ((Point{bar->thumb->y, bar->thumb->maxY}), (Point{kArrow, 120 - kArrow - kThumb}));
    EXPECT_EQ(bar->downButton->y, 120 - kArrow);
    // No flush has run since the second layout, so the closed thumb must already be out of the
    // child list for the count to be 1.
    int thumbs = 0;
    for (CGump* c = bar->firstChild; c; c = c->nextSibling) thumbs += c->IsThumbGump();
    EXPECT_EQ(thumbs, 1);
}

TEST_F(ChatControls, ThumbPlacedForPositionOfRange) {
    auto* bar = new ChatScrollBar(window);
    bar->SetRect(0, 0, 200);
    // With a height of 200, top is 21, end is 167 and span is 147. Position 50 of 100 gives 21 +
    // 50 * 147 / 100 = 94. Position 100 of 100 would give 168, one past the end, so the result has
    // to be clamped.
    const int32_t top = kArrow, end = 200 - kArrow - kThumb, span = end - top + 1;
    struct Case {
        int32_t position, range, want;
    } cases[] = {
        {0, 100, top},          {50, 100, top + 50 * span / 100},
        {100, 100, end},        {250, 100, end},  // past the range: the end, never below it
        {0, 0, top},            {1, 0, end},      // range 0 counts as 1
        {1, 1, end},            {-30, -60, top + span / 2},
        {INT32_MAX, 1, end},
    };
    for (const Case& c : cases) {
        // INT32_MAX times the span does not fit in 32 bits, so that case also needs a clamp or a
        // wider type before the product. With -30 of -60 the signs cancel and the thumb stands
        // halfway, at 94.
        bar->SetPosition(c.position, c.range);
        EXPECT_EQ(bar->thumb->y, c.want) << c.position << " of " << c.range;
    }
}

TEST_F(ChatControls, ArrowsAndTrackPressesStepTheParentWhileHeld) {
    auto* bar = new ChatScrollBar(window);
    bar->SetRect(0, 0, 200);
    bar->SetPosition(50, 100);
    const int32_t thumbTop = bar->thumb->y;
    struct Case {
        const char* what;
        CGump* target;  // the gump pressed; the bar itself is a track press
        int32_t y;
        int32_t direction;
    } cases[] = {
        {"up arrow", bar->upButton, 5, 0},
        {"down arrow", bar->downButton, 5, 1},
        {"track above the thumb", bar, thumbTop - 1, 0},
        {"track below the thumb", bar, thumbTop + kThumb + 5, 1},
        {"track on the thumb's row", bar, thumbTop, 1},
    };
    // The window only logs the steps and sets no new position, so the thumb is expected at
    // thumbTop for each case. Direction 0 means up and 1 down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->steps.clear();
        c.target->HandleLButtonDown(3, c.y);
        EXPECT_EQ(window->steps.size(), 1u) << "fires on the press";
        EXPECT_EQ(window->stepBar, bar);
        // The first kRepeatDelay idles add nothing, then each idle adds one step: one from the
        // press and three repeats make four.
        for (int i = 0; i < CButtonGump::kRepeatDelay; ++i) c.target->HandleMouseIdle();
        EXPECT_EQ(window->steps.size(), 1u) << "waits before repeating";
        for (int i = 0; i < 3; ++i) c.target->HandleMouseIdle();
        EXPECT_EQ(window->steps, std::vector<int32_t>(4, c.direction));
        c.target->HandleLButtonUp(3, c.y);
        for (int i = 0; i < 10; ++i) c.target->HandleMouseIdle();
        EXPECT_EQ(window->steps.size(), 4u) << "quiet once released";
        EXPECT_FALSE(bar->trackPressed);
    }
}

// Through the mouse as the program drives it: the press finds the track, the bar holds the
// capture, and each frame's idle repeats the arrow until the button comes up.
TEST_F(ChatControls, TrackPressThroughTheMouseRepeatsUntilTheRelease) {
    MouseManager::startup();
    auto* bar = new ChatScrollBar(window);
    bar->SetRect(0, 0, 200);
    bar->SetPosition(0, 100);
    // The bar lies at the window's origin, so this is (3, 150) in the bar. The mouse works in
    // screen coordinates, hence the window's position is added.
    const Point below{window->x + 3, window->y + 150};  // under the thumb, above the down arrow
    MouseManager::MoveTo(below.x, below.y);
    MouseManager::OnLButtonDown(below.x, below.y);
    EXPECT_EQ(MouseManager::GetCapture(), bar);
    EXPECT_EQ(window->steps, std::vector<int32_t>{1});
    for (int frame = 0; frame < 20; ++frame) MouseManager::Update();
    const size_t held = window->steps.size();
    // The number of repeats in 20 frames depends on the delay, so only a lower bound is checked,
    // and the exact count is kept to compare after the release.
    EXPECT_GT(held, 5u);
    EXPECT_EQ(window->steps, std::vector<int32_t>(held, 1));
    MouseManager::OnLButtonUp(below.x, below.y);
    for (int frame = 0; frame < 20; ++frame) MouseManager::Update();
    EXPECT_EQ(window->steps.size(), held);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_FALSE(bar->trackPressed);
    MouseManager::shutdown();
}

TEST_F(ChatControls, DraggedThumbScrollsTheParent) {
    auto* bar = new ChatScrollBar(window);
    bar->SetRect(0, 0, 200);
    CThumbGump* t = bar->thumb;
    t->HandleLButtonDown(2, 2);
    t->HandleMouseDrag(2, 42);
    t->HandleMouseDrag(2, 500);
    t->HandleLButtonUp(2, 500);
    // The range is the thumb's travel, 200 - 42 - 12 = 146. Grabbed at 2 and dragged to 42, the
    // thumb moves 40; the drag to 500 stops at the end and reports 146 of 146. The release adds no
    // report.
    const int32_t range = 200 - 2 * kArrow - kThumb;
    EXPECT_EQ(window->scrolls, (std::vector<Point>{{40, range}, {range, range}}));
}

TEST_F(ChatControls, KillFocusTellsTheChatControlThatHadIt) {
    auto* border = new ChatBorder(window);
    struct Plain : CGump {
        Plain() : CGump(0, 0, nullptr, nullptr, 1, 10, 10) {}
    };
    auto* plain = new Plain;
    CGumpManager::AddGump(plain);
    struct Case {
        CGump* focus;
        bool quiet;
        int want;
    } cases[] = {{window, false, 1}, {window, true, 0}, {plain, false, 0}, {border, false, 0}};
    for (const Case& c : cases) {
        window->focusLost = 0;
        CGumpManager::SetQuiet(c.quiet);
        CGumpManager::SetFocus(c.focus);
        CGumpManager::KillFocus();
        // Switched back before the checks, so that quiet does not leak into the next case or into
        // TearDown.
        CGumpManager::SetQuiet(false);
        EXPECT_EQ(window->focusLost, c.want);
        EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    }
}

}  // namespace
