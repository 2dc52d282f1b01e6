/*
 * Tests the scroll thumb under a window that records what it is told. The constructor turns the
 * track end and the art size into a lower and an upper limit, and dragging, SetPosition and
 * SetPositionFromTextList all keep the thumb within them. A drag counts from the point grabbed at
 * the press and reports position and range to the parent at each step; the release adds a report
 * of its own.
 */
#include "controls/thumb_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forge/control_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

using forge::kThumbArt;
using forge::kThumbArtHeight;
using forge::kThumbArtWidth;

struct Report {
    int32_t position, range;
    bool released;
    friend bool operator==(const Report&, const Report&) = default;
};

// Moves and releases go into one vector, so comparing it checks their order as well as their
// numbers.
struct Window : CGump {
    Window() : CGump(100, 50, nullptr, nullptr, 1, 200, 300) {}
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump*) override {
        heard.push_back({position, range, false});
    }
    void OnThumbReleased(int32_t position, int32_t range, CThumbGump*) override {
        heard.push_back({position, range, true});
    }
    std::vector<Report> heard;
};

class Thumbs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        window = new Window;
        CGumpManager::AddGump(window);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // trackEnd is where the track ends, not the thumb's last place, which lies one thumb length
    // before it. Tests that want an upper limit of 100 therefore pass 100 plus the art's height or
    // width.
    CThumbGump* AddThumb(int32_t vertical, int32_t x, int32_t y, int32_t trackEnd) {
        auto* t = new CThumbGump(x, y, vertical, trackEnd, 0, kThumbArt);
        CGumpManager::AddGump(t, window);
        return t;
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    Window* window = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> Thumbs::art_;

TEST_F(Thumbs, LimitsFromTheTrackEndAndTheArt) {
    CThumbGump* v = AddThumb(1, 5, 10, 110);
    // Rect serves only to compare four numbers at once, the x limits first and then the y limits.
    // Across the track both limits are equal, which holds the thumb in line.
    EXPECT_EQ((Rect{v->minX, v->maxX, v->minY, v->maxY}), (Rect{5, 5, 10, 110 - kThumbArtHeight}));
    CThumbGump* h = AddThumb(0, 5, 10, 60);
    EXPECT_EQ((Rect{h->minX, h->maxX, h->minY, h->maxY}), (Rect{5, 60 - kThumbArtWidth, 10, 10}));
    EXPECT_EQ((Size{h->width, h->height}), (Size{kThumbArtWidth, kThumbArtHeight}));
    EXPECT_TRUE(h->HitTest(0, 0));
    EXPECT_TRUE(h->HitTest(kThumbArtWidth - 1, kThumbArtHeight - 1));
    EXPECT_FALSE(h->HitTest(kThumbArtWidth, 0));
}

// A vertical thumb on 10..100 (range 90) grabbed 4 pixels below its top: dragged past either
// end it stays at its limit, its x never changes, and the window hears every step.
TEST_F(Thumbs, DragClampsAndReports) {
    CThumbGump* t = AddThumb(1, 5, 10, 100 + kThumbArtHeight);
    MouseManager::SetCapture(t);
    t->HandleLButtonDown(3, 4);
    // Each drag is measured from where the step before left the thumb, so the order matters. In
    // the second, 24 - 4 = 20 moves y from 10 to 30; in the fourth, 93 - 4 = 89 moves it from 10
    // to 99. The first moves nothing and is still reported.
    const struct {
        Point drag;  // in the thumb's coordinates, as the mouse manager passes them
        int32_t y;
    } steps[] = {{{3, 4}, 10}, {{50, 24}, 30}, {{-40, -500}, 10}, {{3, 4 + 89}, 99}, {{3, 900}, 100}};
    std::vector<Report> want;
    for (const auto& s : steps) {
        t->HandleMouseDrag(s.drag.x, s.drag.y);
        EXPECT_EQ(t->y, s.y) << s.drag.y;
        EXPECT_EQ(t->x, 5);
        want.push_back({s.y - 10, 90, false});
    }
    t->HandleLButtonUp(3, 4);
    want.push_back({90, 90, true});
    EXPECT_EQ(window->heard, want);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    t->HandleMouseDrag(3, -50);  // no longer dragging
    EXPECT_EQ(t->y, 100);
}

TEST_F(Thumbs, SetPositionTable) {
    // Track 10..100 (91 places).
    const struct {
        int32_t value, range, y;
    } cases[] = {
        {0, 10, 10},
        {10, 10, 100},  // the two limits exactly
        {5, 10, 10 + 45},
        {9, 10, 10 + 81},
        {1, 3, 10 + 30},
        {11, 10, 100},
        {-3, 10, 10},  // outside the range: clamped
        {5, 0, 10},
        {5, -4, 10},  // no range: the lower limit
        {INT32_MAX, INT32_MAX, 100},
        {INT32_MAX, 1, 100},
    };
    CThumbGump* t = AddThumb(1, 5, 10, 100 + kThumbArtHeight);
    // Its limits on x are those of the other thumb on y, so the y column of the table serves for
    // both.
    CThumbGump* h = AddThumb(0, 10, 7, 100 + kThumbArtWidth);
    // The expected offset is value x 91 / range, truncated and then limited: 9 of 10 gives 81 and
    // so y 91, while 10 of 10 gives 91, one too many, and is held at 100. With INT32_MAX the
    // product does not fit in 32 bits, yet the thumb must still end at 100.
    for (const auto& c : cases) {
        t->SetPosition(c.value, c.range);
        EXPECT_EQ(t->y, c.y) << c.value << "/" << c.range;
        EXPECT_EQ(t->x, 5);
        h->SetPosition(c.value, c.range);
        EXPECT_EQ(h->x, c.y) << c.value << "/" << c.range;
        EXPECT_EQ(h->y, 7);
    }
}

// A track no longer than the thumb (range 0) or shorter (upper limit below the lower one): the
// thumb stays on its lower limit and reports position 0 of range 0.
TEST_F(Thumbs, EmptyTrack) {
    // The second track end puts the upper limit at 34, below the lower limit of 40.
    for (int32_t trackEnd : {40 + kThumbArtHeight, 40 + kThumbArtHeight - 6}) {
        SCOPED_TRACE(trackEnd);
        window->heard.clear();
        CThumbGump* t = AddThumb(1, 5, 40, trackEnd);
        t->SetPosition(3, 7);
        EXPECT_EQ(t->y, 40);
        t->SetPosition(0, 0);
        EXPECT_EQ(t->y, 40);
        t->HandleLButtonDown(0, 0);
        t->HandleMouseDrag(0, 30);
        EXPECT_EQ(t->y, 40);
        t->HandleLButtonUp(0, 30);
        EXPECT_EQ(window->heard, (std::vector<Report>{{0, 0, false}, {0, 0, true}}));
        t->SetPositionFromTextList({"one", "two"}, 0, 100, 1, 0);
        EXPECT_EQ(t->y, 40);
        CGumpManager::DeleteGump(t);
    }
}

TEST_F(Thumbs, PositionFromTextList) {
    // Four equal lines share the places: entry 2 starts at 2 x 100 / 4 = 50, and 4 would give 100,
    // which is held at the last offset, 99, or y 109.
    CThumbGump* t = AddThumb(1, 5, 10, 109 + kThumbArtHeight);  // 100 places
    const std::vector<std::string> four(4, "a line");
    t->SetPositionFromTextList(four, 10, 200, 2, 0);
    EXPECT_EQ(t->y, 10 + 50);
    t->SetPositionFromTextList(four, 10, 200, 0, 0);
    EXPECT_EQ(t->y, 10);
    t->SetPositionFromTextList(four, 10, 200, 4, 0);
    EXPECT_EQ(t->y, 109) << "past the last entry: the upper limit";
    t->SetPositionFromTextList({}, 10, 200, 3, 5);
    EXPECT_EQ(t->y, 10) << "no entries";
}

TEST_F(Thumbs, HoverArtAndRightClicks) {
    struct RightWindow : Window {
        void HandleRButtonUp(int32_t px, int32_t py) override { up = {px, py}; }
        Point up{-1, -1};
    };
    CThumbGump* t = AddThumb(1, 5, 10, 200);
    t->hoverArt = forge::kThumbHoverArt;
    EXPECT_EQ(t->ShownArt(), int32_t(kThumbArt));
    t->HandleMouseMove(1, 1);
    EXPECT_EQ(t->ShownArt(), int32_t(forge::kThumbHoverArt));
    t->HandleMouseMoveAway();
    EXPECT_EQ(t->ShownArt(), int32_t(kThumbArt));

    auto* w = new RightWindow;
    CGumpManager::AddGump(w);
    auto* r = new CThumbGump(7, 9, 1, 100, 0, kThumbArt);
    CGumpManager::AddGump(r, w);
    // The thumb passes the click to its parent in the parent's coordinates: 7 + 2 = 9 and 9 + 3 =
    // 12.
    r->HandleRButtonUp(2, 3);
    EXPECT_EQ(w->up, (Point{9, 12}));
}

}  // namespace
