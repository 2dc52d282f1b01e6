#include "scene/view_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "world/draw_item.h"

namespace {

// Every pixel of the picture a painter draws is a function of its world pixel, so a picture
// built from many partial redraws can be compared with the whole one.
uint16_t WorldPixel(int32_t X, int32_t Y) {
    return static_cast<uint16_t>(((uint32_t(X) * 2654435761u) ^ (uint32_t(Y) * 40503u)) & 0x7FFF) | 1;
}

std::vector<Rect> g_painted;

// Writes the world picture into the target, as a drawer would: only inside the clip.
void WorldPainter(const Rect& rect) {
    const SceneTarget& t = SceneView::CurrentTarget();
    g_painted.push_back(rect);
    for (int32_t y = t.surface.clip.top; y < t.surface.clip.bottom; ++y)
        for (int32_t x = t.surface.clip.left; x < t.surface.clip.right; ++x)
            t.surface.at({x, y}) = WorldPixel(x + t.origin.x + t.corner.x, y + t.origin.y + t.corner.y);
}

// Leaves half the rectangle alone and darkens it all, as land with gaps and the light pass do.
void GappyDarkeningPainter(const Rect& rect) {
    const SceneTarget& t = SceneView::CurrentTarget();
    g_painted.push_back(rect);
    for (int32_t y = 0; y < t.surface.height; ++y) {
        for (int32_t x = 0; x < t.surface.width; x += 2) t.surface.at({x, y}) = 0x7FFF;
        DarkenRow16(t.surface.row(y), t.surface.width);
    }
}

class ViewBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeFrame({640, 480}); }
    void TearDown() override {
        SceneView::ResetForTest();
        DrawManager::SetViewCorner({0, 0});
        ResetPresentationForTest();
        GraphicManager::ResetForTest();
        g_painted.clear();
    }
    void MakeFrame(Size size) {
        g_frame.size = size;
        g_frame.surface = OwnedSurface16(size);
        g_frame.ringStart = 0;
        SceneView::ResetForTest();
        SceneView::SetRectPainter(WorldPainter);
    }
    static std::vector<Rect> List() {
        std::vector<Rect> out;
        for (int32_t i = 0; i < SceneView::DirtyCount(); ++i) out.push_back(SceneView::DirtyAt(i));
        return out;
    }
    // The picture as presentation shows it (game-area offset 0).
    static OwnedSurface16 Picture() {
        OwnedSurface16 picture(g_frame.surface.size());
        UnrollRectangles(AsTarget(picture.view()), g_frame.view(), g_frame.ringStart);
        return picture;
    }
    // Scroll the content by (dx, dy): the corner moves the other way, as when the player steps.
    static void Scroll(int32_t dx, int32_t dy) {
        const Point c = DrawManager::ViewCorner();
        DrawManager::SetViewCorner({c.x - dx, c.y - dy});
        SceneView::ScrollView(dx, dy);
    }
    // The first view pixel that differs from the whole picture at the current corner (-1, -1: none).
    static Point FirstWrongPixel() {
        const OwnedSurface16 picture = Picture();
        const Point c = DrawManager::ViewCorner();
        const Size s = picture.size();
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                if (picture.data()[size_t(y) * s.width + x] != WorldPixel(x + c.x, y + c.y)) return {x, y};
        return {-1, -1};
    }
};

TEST_F(ViewBufferTest, DirtyListCases) {
    struct Case {
        const char* what;
        int32_t ringOffset;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"the same rectangle twice is one entry", 0, {{5, 5, 50, 50}, {5, 5, 50, 50}}, {{5, 5, 50, 50}}},
        {"an overlap adds only what lies outside the first",
         0,
         {{0, 0, 100, 100}, {50, 50, 150, 150}},
         {{0, 0, 100, 100}, {100, 50, 150, 100}, {50, 100, 150, 150}}},
        {"a rectangle inside another adds nothing", 0, {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"clamped to the view", 0, {{-10, -10, 20, 20}, {600, 470, 700, 500}}, {{0, 0, 20, 20}, {600, 470, 640, 480}}},
        {"outside the view or empty: dropped",
         0,
         {{-50, 0, -1, 10}, {0, 480, 10, 490}, {640, 0, 650, 10}, {-20, -20, 0, 0}, {5, 5, 5, 50}},
         {}},
        // Offset 100: the wrap is view index 307100, row 479 column 540.
        {"four pieces around the wrap column",
         100,
         {{500, 470, 600, 480}},
         {{500, 470, 540, 480}, {540, 470, 600, 479}, {540, 479, 600, 480}}},
        {"wrap column right of the rectangle: split below the wrap row",
         100,
         {{10, 470, 100, 480}},
         {{10, 470, 100, 480}}},
        {"wrap column left of the rectangle: split at the wrap row",
         100,
         {{600, 470, 640, 480}},
         {{600, 470, 640, 479}, {600, 479, 640, 480}}},
        // Offset 640 * 200 + 300: wrap at row 279, column 340.
        {"a tall rectangle across the wrap",
         640 * 200 + 300,
         {{300, 270, 400, 290}},
         {{300, 270, 340, 280}, {340, 270, 400, 279}, {340, 279, 400, 290}, {300, 280, 340, 290}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFrame({640, 480});
        g_frame.ringStart = c.ringOffset;
        for (const Rect& r : c.added) SceneView::DirtyRect(r);
        EXPECT_EQ(List(), c.expected);
        // Whatever the case, each entry lies on one side of the wrap.
        const int64_t w = 640 * 480 - c.ringOffset;
        for (const Rect& r : List())
            EXPECT_EQ(int64_t{r.top} * 640 + r.left < w, int64_t{r.bottom - 1} * 640 + r.right - 1 < w);
    }
}

// The hover test's count under a point: it stands while nothing is queued over the point, and
// moves for a rectangle that holds it (queued, already queued over, or while the whole view
// waits or drawing is suspended), a scroll, an invalidation and another point.
TEST_F(ViewBufferTest, TheCountUnderAPointMovesOnlyForWhatCanChangeItsPick) {
    using namespace SceneView;
    struct Case {
        const char* what;
        void (*change)();
        bool moves;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a rectangle beside it", [] { DirtyRect({0, 0, 40, 40}); }, false},
        {"a rectangle over it", [] { DirtyRect({90, 90, 101, 101}); }, true},
        {"a rectangle past the view's edge over it", [] { DirtyRect({-10, 60, 120, 120}); }, true},
        {"a redraw pass", [] { RedrawDirtyRects(); }, false},
        {"a scroll", [] { ScrollView(1, 0); }, true},
        {"an invalidation", [] { InvalidateView(); }, true},
        {"over it while the view waits", [] { DirtyRect({100, 100, 101, 101}); }, true},
        {"over it, drawing suspended", [] {
             RedrawDirtyRects();
             SetDrawingSuspended(true);
             DirtyRect({99, 99, 102, 102});
             SetDrawingSuspended(false);
         }, true},
        {"another point", [] { ChangesUnder({3, 4}); }, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = ChangesUnder({100, 100});
        EXPECT_EQ(ChangesUnder({100, 100}), before) << c.what;
        c.change();
        EXPECT_EQ(ChangesUnder({100, 100}) != before, c.moves) << c.what;
    }
}

TEST_F(ViewBufferTest, ScrollMovesEntriesAndQueuesTheEnteringStrips) {
    struct Case {
        int32_t dx, dy;
        std::vector<Rect> expected;
    };
    // The strips are split at the wrap where the moved ring start puts it inside them.
    const Case cases[] = {
        {3, 0, {{13, 10, 23, 20}, {0, 0, 3, 1}, {0, 1, 3, 480}}},
        {-5, 0, {{5, 10, 15, 20}, {635, 0, 640, 479}, {635, 479, 640, 480}}},
        {0, 6, {{10, 16, 20, 26}, {0, 0, 640, 6}}},
        {0, -22, {{0, 458, 640, 480}}},  // the entry leaves the view
        {5, -6, {{15, 4, 25, 14}, {0, 0, 5, 475}, {0, 475, 5, 480}, {5, 474, 640, 480}}},
        {-6, 5, {{4, 15, 14, 25}, {634, 0, 640, 4}, {634, 4, 640, 480}, {0, 0, 634, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        MakeFrame({640, 480});
        SceneView::DirtyRect({10, 10, 20, 20});
        SceneView::ScrollView(c.dx, c.dy);
        EXPECT_EQ(List(), c.expected);
        EXPECT_EQ(SceneView::RingOffset(), ((0 - c.dx - c.dy * 640) % (640 * 480) + 640 * 480) % (640 * 480));
    }
}

TEST_F(ViewBufferTest, The257thRectangleRedrawsTheWholeViewAndTheRestIsIgnored) {
    g_frame.ringStart = 1234;
    g_frame.surface.data()[77] = 0x1234;
    for (int32_t i = 0; i < SceneView::kDirtyCapacity; ++i)
        SceneView::DirtyRect({(i % 32) * 20, (i / 32) * 20, (i % 32) * 20 + 10, (i / 32) * 20 + 10});
    ASSERT_EQ(SceneView::DirtyCount(), 256);
    EXPECT_FALSE(SceneView::ViewInvalidated());
    SceneView::DirtyRect({5, 400, 6, 401});
    EXPECT_TRUE(SceneView::ViewInvalidated());
    EXPECT_EQ(List(), (std::vector<Rect>{{0, 0, 640, 480}}));
    EXPECT_EQ(SceneView::RingOffset(), 0);
    EXPECT_EQ(g_frame.surface.data()[77], 0);
    SceneView::DirtyRect({100, 100, 200, 200});
    SceneView::ScrollView(4, 4);
    EXPECT_EQ(List(), (std::vector<Rect>{{0, 0, 640, 480}}));

    SceneView::RedrawDirtyRects();
    EXPECT_EQ(g_painted, (std::vector<Rect>{{0, 0, 640, 480}}));
    EXPECT_FALSE(SceneView::ViewInvalidated());
    EXPECT_EQ(SceneView::DirtyCount(), 0);
    SceneView::DirtyRect({1, 2, 3, 4});
    EXPECT_EQ(List(), (std::vector<Rect>{{1, 2, 3, 4}}));
}

TEST_F(ViewBufferTest, SuspendedDrawingHoldsBackInvalidationAndOverflow) {
    SceneView::SetDrawingSuspended(true);
    g_frame.surface.data()[10] = 0x7FFF;
    SceneView::InvalidateView();
    SceneView::ResetView();
    EXPECT_FALSE(SceneView::ViewInvalidated());
    EXPECT_EQ(SceneView::DirtyCount(), 0);
    EXPECT_EQ(g_frame.surface.data()[10], 0x7FFF);  // the fading picture stays

    SceneView::SetDrawingSuspended(false);
    for (int32_t i = 0; i < SceneView::kDirtyCapacity; ++i)
        SceneView::DirtyRect({i % 32 * 20, i / 32 * 20, i % 32 * 20 + 1, i / 32 * 20 + 1});
    SceneView::SetDrawingSuspended(true);
    SceneView::DirtyRect_Internal({631, 471, 632, 472});  // would overflow
    EXPECT_FALSE(SceneView::ViewInvalidated());
    EXPECT_EQ(SceneView::DirtyCount(), 256);
    EXPECT_EQ(g_frame.surface.data()[10], 0x7FFF);

    SceneView::SetDrawingSuspended(false);
    SceneView::InvalidateView();
    EXPECT_TRUE(SceneView::ViewInvalidated());
    EXPECT_EQ(g_frame.surface.data()[10], 0);
}

// The list after any sequence: inside the view, no overlaps, no entry across the wrap, and every
// pixel queued since the last pass (moved along by the scrolls) is covered.
TEST_F(ViewBufferTest, ListInvariantsHoldAfterRandomSequences) {
    std::mt19937 random(12345);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int round = 0; round < 40; ++round) {
        MakeFrame({640, 480});
        SceneView::ScrollView(pick(-639, 639), pick(-239, 239));  // an arbitrary ring offset
        SceneView::RedrawDirtyRects();
        std::vector<uint8_t> wanted(640 * 480, 0);
        const int steps = pick(1, 60);
        for (int s = 0; s < steps; ++s) {
            if (pick(0, 5) == 0) {
                const int32_t dx = pick(-30, 30), dy = pick(-30, 30);
                SceneView::ScrollView(dx, dy);
                std::vector<uint8_t> moved(640 * 480, 0);
                for (int32_t y = 0; y < 480; ++y)
                    for (int32_t x = 0; x < 640; ++x) {
                        const int32_t fx = x - dx, fy = y - dy;
                        const bool entering = fx < 0 || fx >= 640 || fy < 0 || fy >= 480;
                        moved[size_t(y) * 640 + x] = entering ? 1 : wanted[size_t(fy) * 640 + fx];
                    }
                wanted = moved;
            } else {
                const int32_t l = pick(-50, 660), t = pick(-50, 500);
                const Rect r{l, t, l + pick(0, 120), t + pick(0, 90)};
                SceneView::DirtyRect(r);
                const Rect c = r.intersect({0, 0, 640, 480});
                for (int32_t y = c.top; y < c.bottom; ++y)
                    for (int32_t x = c.left; x < c.right; ++x) wanted[size_t(y) * 640 + x] = 1;
            }
        }
        if (SceneView::ViewInvalidated()) continue;
        const std::vector<Rect> list = List();
        const int64_t w = 640 * 480 - SceneView::RingOffset();
        std::vector<uint8_t> covered(640 * 480, 0);
        for (size_t i = 0; i < list.size(); ++i) {
            const Rect& r = list[i];
            ASSERT_TRUE(!r.empty() && r.left >= 0 && r.top >= 0 && r.right <= 640 && r.bottom <= 480);
            ASSERT_EQ(int64_t{r.top} * 640 + r.left < w, int64_t{r.bottom - 1} * 640 + r.right - 1 < w);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) {
                    ASSERT_EQ(covered[size_t(y) * 640 + x], 0) << "entries overlap at " << x << ", " << y;
                    covered[size_t(y) * 640 + x] = 1;
                }
        }
        for (size_t i = 0; i < wanted.size(); ++i)
            ASSERT_TRUE(!wanted[i] || covered[i]) << "pixel " << i % 640 << ", " << i / 640 << " lost";
    }
}

// Scrolling across the ring's wrap by small and large steps, each followed by a pass: the
// picture equals the whole picture at the new corner.
TEST_F(ViewBufferTest, ScrolledPicturesEqualWholeRedraws) {
    DrawManager::SetViewCorner({5000, 3000});
    SceneView::InvalidateView();
    SceneView::RedrawDirtyRects();
    ASSERT_EQ(FirstWrongPixel(), (Point{-1, -1}));
    const Point steps[] = {{1, 0},  {5, 0},  {22, 0}, {-1, 0},  {-5, 0},  {-22, 0}, {0, 1},     {0, 5},
                           {0, 22}, {0, -1}, {0, -5}, {0, -22}, {22, 22}, {-5, 6},  {-22, -22}, {6, -5}};
    for (int lap = 0; lap < 30; ++lap) {
        for (const Point& d : steps) {
            SCOPED_TRACE(testing::Message() << "lap " << lap << " step " << d.x << ", " << d.y);
            Scroll(d.x, d.y);
            SceneView::DirtyRect({d.x * 7 + 300, d.y * 3 + 200, d.x * 7 + 340, d.y * 3 + 260});
            SceneView::RedrawDirtyRects();
            ASSERT_EQ(FirstWrongPixel(), (Point{-1, -1}));
        }
        Scroll(-17 * lap, 13);  // moves the wrap to other rows and columns
        SceneView::RedrawDirtyRects();
    }
}

TEST_F(ViewBufferTest, EachRectangleStartsBlack) {
    SceneView::SetRectPainter(GappyDarkeningPainter);
    std::fill(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count(), uint16_t{0x4210});
    g_frame.ringStart = 640 * 100 + 20;
    SceneView::DirtyRect({0, 0, 8, 480});  // crosses the wrap
    for (int pass = 0; pass < 3; ++pass) {
        SceneView::RedrawDirtyRects();
        SceneView::DirtyRect({0, 0, 8, 480});
    }
    const OwnedSurface16 picture = Picture();
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(picture.data()[size_t(y) * 640 + x], x % 2 ? 0 : 0x7BDE) << x << ", " << y;
}

TEST_F(ViewBufferTest, ViewRectangleFollowsTheFrameItIsDrawnInto) {
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    MakeFrame({800, 600});
    SceneView::InvalidateView();
    EXPECT_EQ(List(), (std::vector<Rect>{{0, 0, 800, 600}}));
    SceneView::RedrawDirtyRects();

    // The frame is made again smaller (full screen at 640 x 480): re-creation resets the view.
    g_frame.size = {640, 480};
    g_frame.surface = OwnedSurface16(g_frame.size);
    g_frame.ringStart = 0;
    SceneView::ResetView();
    EXPECT_EQ(List(), (std::vector<Rect>{{0, 0, 640, 480}}));
    SceneView::DirtyRect({700, 500, 800, 600});
    SceneView::RedrawDirtyRects();
    EXPECT_EQ(g_painted.back(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(FirstWrongPixel(), (Point{-1, -1}));
}

TEST_F(ViewBufferTest, ViewCornerFollowsThePlayer) {
    const Point start = SceneView::PlayerViewCorner(1000, 1000, 0);
    EXPECT_EQ(start, (Point{6144 * 22 - 320 + 1, 2000 * 22 - 240 + 23}));
    EXPECT_EQ(SceneView::PlayerViewCorner(1000, 1000, 10), (Point{start.x, start.y - 40}));

    SceneView::FollowPlayer(1000, 1000, 0);  // from nowhere: the whole view
    EXPECT_TRUE(SceneView::ViewInvalidated());
    SceneView::RedrawDirtyRects();
    SceneView::FollowPlayer(1001, 1000, 0);  // one cell east: 22 right and 22 down
    EXPECT_EQ(DrawManager::ViewCorner(), (Point{start.x + 22, start.y + 22}));
    EXPECT_FALSE(SceneView::ViewInvalidated());
    EXPECT_EQ(List(), (std::vector<Rect>{{618, 0, 640, 457}, {618, 457, 640, 480}, {0, 458, 618, 480}}));
    SceneView::RedrawDirtyRects();
    EXPECT_EQ(FirstWrongPixel(), (Point{-1, -1}));
    SceneView::FollowPlayer(1001, 1012, 0);  // farther than half the view's height
    EXPECT_TRUE(SceneView::ViewInvalidated());
}

}  // namespace

namespace {
void NoPainting(const Rect&) {}
}  // namespace

// The entering strips are cleared once, by the scroll, wherever the ring's wrap cuts them; the
// redraw pass still clears what was queued before the scroll. With a painter that draws nothing,
// exactly the strips and the queued rectangle end black and the rest keeps what it held.
TEST_F(ViewBufferTest, ScrolledStripsAndQueuedRectanglesStartBlack) {
    SceneView::SetRectPainter(NoPainting);
    const Point steps[] = {{6, 0}, {-6, 0}, {0, 5}, {0, -5}, {11, 6}, {-11, -6}, {5, -3}, {-7, 9}};
    const int32_t starts[] = {0, 640 * 100 + 20, 640 * 479 + 637, 3};
    for (const int32_t start : starts)
        for (const Point& d : steps) {
            SCOPED_TRACE(testing::Message() << "ring start " << start << " step " << d.x << ", " << d.y);
            std::fill(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count(), uint16_t{0x4210});
            g_frame.ringStart = start;
            const Rect queued{300, 200, 340, 260};
            SceneView::DirtyRect(queued);
            Scroll(d.x, d.y);
            SceneView::RedrawDirtyRects();
            const Rect moved = queued.offset(d);
            const OwnedSurface16 picture = Picture();
            for (int32_t y = 0; y < 480; ++y)
                for (int32_t x = 0; x < 640; ++x) {
                    const bool entered = (d.x > 0 && x < d.x) || (d.x < 0 && x >= 640 + d.x) || (d.y > 0 && y < d.y) ||
                                         (d.y < 0 && y >= 480 + d.y);
                    const bool black = entered || moved.contains({x, y});
                    ASSERT_EQ(picture.data()[size_t(y) * 640 + x], black ? 0 : 0x4210) << x << ", " << y;
                }
        }
}
