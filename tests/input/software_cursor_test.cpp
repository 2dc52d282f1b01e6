// The software cursor: hot-spot markers and images of the cursor arts, the war tint, and both
// drawing paths clipped at every edge with canary borders (no trail, nothing left in the frame
// after presenting, the 33-wide pointer entry inside its bitmaps).
#include "input/software_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"
#include "input/mouse_manager.h"
#include "support/cursor_screen.h"

namespace {

using namespace SoftwareCursor;

constexpr uint16_t kCanary = 0x7ABC;

uint16_t Scene(int32_t x, int32_t y) { return uint16_t(0x4000 | ((y * 97 + x * 13) & 0x3FFF)); }

// A cursor image of 32 x 24 (the drawn part of a 33-wide art): solid but for a see-through
// column at 3 and a see-through row at 5.
OwnedSurface16 TestImage() {
    OwnedSurface16 img(Size{32, 24});
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) img.view().at({x, y}) = (x == 3 || y == 5) ? 0 : uint16_t(0x0100 + x + y);
    return img;
}

SaveUnder Bitmaps(Size largest) {
    SaveUnder s;
    s.save = OwnedSurface16(BitmapSizeFor(largest));
    s.compose = OwnedSurface16(BitmapSizeFor(largest));
    return s;
}

// The positions tried on a 40 x 30 screen with a 33 x 24 cursor: inside, at each edge, at a
// corner, partly above and left, wholly outside, and back.
const Point kPositions[] = {{3, 2},   {30, 4},  {7, 20},  {35, 27}, {-5, -3}, {-40, 5},
                            {100, 9}, {39, 29}, {-32, 0}, {0, -23}, {4, 4},   {4, 4}};
constexpr Size kScreen{40, 30}, kCursor{33, 24};

TEST(SoftwareCursorBitmaps, SizedFromTheLargestEntry) {
    EXPECT_EQ(BitmapSizeFor({33, 24}), (Size{36, 24}));
    EXPECT_EQ(BitmapSizeFor({32, 24}), (Size{32, 24}));
    EXPECT_EQ(BitmapSizeFor({0, 0}), (Size{4, 4}));
    EXPECT_EQ(BitmapSizeFor({1, 3}), (Size{4, 4}));
}

// The timer path on a screen inside a canary border: after each move the screen shows the scene
// with the cursor only where it now is, and after the last put-back the scene alone.
TEST(SoftwareCursorTimerPath, ClippedAtEveryEdgeWithoutTrail) {
    constexpr int32_t kBorder = 8, kPitch = kScreen.width + 2 * kBorder;
    std::vector<uint16_t> block(size_t(kPitch) * (kScreen.height + 2 * kBorder), kCanary);
    Surface16 screen(block.data() + kBorder * kPitch + kBorder, kScreen.width, kScreen.height, kPitch);
    for (int32_t y = 0; y < kScreen.height; ++y)
        for (int32_t x = 0; x < kScreen.width; ++x) screen.at({x, y}) = Scene(x, y);
    OwnedSurface16 image = TestImage();
    SaveUnder s = Bitmaps(kCursor);
    for (Point at : kPositions) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        PutBack(screen, s);
        SaveAndCompose(screen, s, at, kCursor, image.view());
        const Rect cursor = Rect::FromPointSize(at, kCursor).intersect(screen.bounds());
        EXPECT_EQ(s.saved, cursor);
        EXPECT_EQ(s.flag, !cursor.empty());
        for (int32_t y = 0; y < kScreen.height; ++y)
            for (int32_t x = 0; x < kScreen.width; ++x) {
                uint16_t want = Scene(x, y);
                const Point local{x - at.x, y - at.y};
                if (cursor.contains({x, y}) && local.x < 32 && image.view().at(local)) want = image.view().at(local);
                ASSERT_EQ(screen.at({x, y}), want) << x << ", " << y;
            }
        for (int32_t y = -kBorder; y < kScreen.height + kBorder; ++y)
            for (int32_t x = -kBorder; x < kScreen.width + kBorder; ++x)
                if (!screen.bounds().contains({x, y})) {
                    ASSERT_EQ(block[size_t((y + kBorder) * kPitch + x + kBorder)], kCanary) << x << ", " << y;
                }
    }
    PutBack(screen, s);
    for (int32_t y = 0; y < kScreen.height; ++y)
        for (int32_t x = 0; x < kScreen.width; ++x) ASSERT_EQ(screen.at({x, y}), Scene(x, y));
}

// The present path on the frame ring: the cursor lands at the buffer index that presentation
// shows for its client point (ring starts that wrap rows and the block's end), and afterwards the
// frame holds exactly the scene again; the guards around the block stay untouched.
TEST(SoftwareCursorPresentPath, DrawnAtTheShownIndexAndPutBackExactly) {
    const int64_t total = kScreen.area();
    const int64_t starts[] = {0, 40 * 7 + 13, total - 5, total - 40 * 3};
    constexpr size_t kGuard = 64;
    OwnedSurface16 image = TestImage();
    for (int64_t start : starts) {
        std::vector<uint16_t> block(size_t(total) + 2 * kGuard, kCanary);
        uint16_t* frame = block.data() + kGuard;
        for (int64_t i = 0; i < total; ++i) frame[i] = Scene(int32_t(i % 40), int32_t(i / 40));
        const std::vector<uint16_t> before(block);
        const Ring ring{frame, kScreen.width, kScreen.height, start};
        const Surface16 frameView(frame, kScreen.width, kScreen.height, kScreen.width);
        SaveUnder s = Bitmaps(kCursor);
        for (Point at : kPositions) {
            SCOPED_TRACE(testing::Message() << "start " << start << " at " << at.x << ", " << at.y);
            OwnedSurface16 scene(kScreen);
            UnrollRectangles(AsTarget(scene.view()), frameView, start);
            const Rect r = SaveFromRing(ring, s, at, kCursor);
            EXPECT_EQ(r, Rect::FromPointSize(at, kCursor).intersect({0, 0, 40, 30}));
            DrawIntoRing(ring, s, image.view());
            OwnedSurface16 picture(kScreen);
            UnrollRectangles(AsTarget(picture.view()), frameView, start);
            for (int32_t y = 0; y < kScreen.height; ++y)
                for (int32_t x = 0; x < kScreen.width; ++x) {
                    uint16_t want = scene.view().at({x, y});
                    const Point local{x - at.x, y - at.y};
                    if (r.contains({x, y}) && local.x < 32 && image.view().at(local)) want = image.view().at(local);
                    ASSERT_EQ(picture.view().at({x, y}), want) << x << ", " << y;
                }
            PutBackIntoRing(ring, s);
            ASSERT_EQ(block, before);
        }
    }
}

TEST(SoftwareCursorArt, HotSpotMarkersAndImages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> art;
        int32_t x, y;
    };
    auto marked = [](int w, int h, int hx, int hy) {
        return forge::EncodeRunLengthArt(w, h, [=](int x, int y) -> uint16_t {
            if (y == 0) return x <= hx ? (x == hx ? forge::kHotSpotMarker : 7) : 0;
            if (x == 0) return y == hy ? forge::kHotSpotMarker : 0;
            return 5;
        });
    };
    const Case cases[] = {
        {"forged pointer's second art", forge::ForgedArt(24669), 1, 1},
        {"forged arrow", forge::ForgedArt(24659), 12, 12},
        {"forged art without marker", forge::ForgedArt(24667), -1, -1},
        {"marker at the origin", marked(8, 8, 0, 0), 0, 0},
        {"marker in the last column", marked(8, 8, 7, 3), 7, 3},
        // The top row's first run starts after a gap: x counts from the run's first pixel.
        {"gap before the first run",
         forge::EncodeRunLengthArt(8, 4,
                                   [](int x, int y) -> uint16_t {
                                       if (y == 0) return x >= 2 ? (x == 4 ? forge::kHotSpotMarker : 3) : 0;
                                       return x == 0 && y == 2 ? forge::kHotSpotMarker : 4;
                                   }),
         2, 2},
        // A marker in a later run of the top row, or inside a row's first run, is no marker.
        {"marker in a second run",
         forge::EncodeRunLengthArt(8, 3,
                                   [](int x, int y) -> uint16_t {
                                       if (y == 0) return x == 1 ? 9 : x == 5 ? forge::kHotSpotMarker : 0;
                                       return x == 1 ? forge::kHotSpotMarker : (x == 0 ? 2 : 0);
                                   }),
         -1, -1},
        {"too short for its row table", std::vector<uint8_t>{0, 0, 0, 0, 4, 0, 200, 0, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.art.empty());
        const HotSpotScan h = ScanHotSpot(ArtItem{c.art.data(), uint32_t(c.art.size())}, forge::kHotSpotMarker);
        EXPECT_EQ(h.x, c.x);
        EXPECT_EQ(h.y, c.y);
    }
    // The 33-wide art draws 32 columns, without its marker row and column nor its last column.
    const std::vector<uint8_t> wide = forge::ForgedArt(24669);
    const ArtItem a{wide.data(), uint32_t(wide.size())};
    OwnedSurface16 img = MakeCursorImage(a);
    ASSERT_EQ(img.size(), (Size{32, 24}));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint16_t want = (x == 0 || y == 0 || x == 31) ? 0 : SkipDrawHandler::pixelAt(a, {x, y});
            ASSERT_EQ(img.view().at({x, y}), want) << x << ", " << y;
        }
    EXPECT_TRUE(MakeCursorImage(ArtItem{}).size().empty());
    // A data file may claim any size: one past the cursor limit is refused, not allocated.
    const std::vector<uint8_t> huge = forge::EncodeRunLengthArt(kMaxCursorSide + 1, 2, [](int, int) { return 5; });
    EXPECT_TRUE(MakeCursorImage(ArtItem{huge.data(), uint32_t(huge.size())}).size().empty());
    EXPECT_TRUE(CursorArtSize(ArtItem{huge.data(), uint32_t(huge.size())}).empty());
}

TEST(SoftwareCursorArt, WarTintScalesTheColourByRed) {
    OwnedSurface16 img(Size{3, 1});
    img.view().at({0, 0}) = uint16_t(16 << 10 | 3 << 5 | 7);
    img.view().at({1, 0}) = 0;
    img.view().at({2, 0}) = uint16_t(31 << 10 | 31 << 5 | 31);
    ApplyWarTint(img.view(), uint16_t(31 << 10 | 0 << 5 | 15));
    EXPECT_EQ(img.view().at({0, 0}), uint16_t(15 << 10 | 0 << 5 | 7));
    EXPECT_EQ(img.view().at({1, 0}), 0);  // see-through stays
    EXPECT_EQ(img.view().at({2, 0}), uint16_t(30 << 10 | 0 << 5 | 14));
    img.view().at({0, 0}) = 0x1234;
    ApplyWarTint(img.view(), 0);  // no tint colour: unchanged
    EXPECT_EQ(img.view().at({0, 0}), 0x1234);
}

// ---- the whole cursor over the forged install, through presentation ----

class SoftwareCursorOnScreen : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen_.ok()); }
    void MoveSystemMouse(Point p) { screen_.MoveSystemMouse(p); }
    std::vector<uint16_t> Expected(Point mouse) const { return screen_.Expected(mouse); }
    std::vector<uint16_t> Buffer() const { return screen_.Buffer(); }
    // Inside, at the right edge (the 33-wide entry reaches past it), at the bottom, the corner,
    // partly off the top-left, and outside.
    static constexpr Point kMice[] = {{10, 10}, {60, 12}, {20, 46}, {63, 47}, {0, 0}, {-20, 10}, {30, 30}};

    mvtest::CursorScreen screen_{false};
    platform::HeadlessVideo& video_ = screen_.video;
    const std::vector<uint16_t>& scene_ = screen_.scene;
};

TEST_F(SoftwareCursorOnScreen, LoadsThePointerEntryWithTheLaterArtsHotSpot) {
    const MouseManager::CursorEntry pointer = MouseManager::GetCursorEntry(MouseManager::kCursorPointer);
    EXPECT_TRUE(pointer.loaded);
    EXPECT_EQ(pointer.width, forge::kCursorWideArtWidth);
    EXPECT_EQ(pointer.height, forge::kCursorArtSize);
    EXPECT_EQ(pointer.hotX, forge::kPointerHotSpot.x);
    EXPECT_EQ(pointer.hotY, forge::kPointerHotSpot.y);
    const MouseManager::CursorEntry unmarked = MouseManager::GetCursorEntry(16 + MouseManager::kPeaceKindOffset);
    EXPECT_TRUE(unmarked.loaded);
    EXPECT_EQ(unmarked.hotX, 0);
    EXPECT_EQ(unmarked.hotY, 0);
    EXPECT_EQ(MouseManager::GetCursorEntry(3).hotX, 12);
}

// Without the cursor thread: each presented picture shows the cursor at the mouse, clipped, and
// the frame buffer holds the scene again right after.
TEST_F(SoftwareCursorOnScreen, PresentPathShowsTheCursorAndLeavesNothingInTheFrame) {
    int presents = 0;
    for (Point mouse : kMice) {
        SCOPED_TRACE(testing::Message() << mouse.x << ", " << mouse.y);
        MoveSystemMouse(mouse);
        PresentFrame();
        EXPECT_EQ(video_.presents, ++presents);  // a moved cursor is a changed frame
        EXPECT_EQ(MouseManager::ShownKind(), MouseManager::kCursorPointer + MouseManager::kPeaceKindOffset);
        EXPECT_EQ(video_.Picture(), Expected(mouse));
        EXPECT_EQ(Buffer(), scene_);
    }
    PresentFrame();  // nothing moved: nothing uploaded
    EXPECT_EQ(video_.presents, presents);
}

// With the cursor thread: between frames the timer path moves the cursor on the screen copy, and
// the next frame agrees with it.
TEST_F(SoftwareCursorOnScreen, TimerPathMovesTheCursorBetweenFramesWithoutTrail) {
    g_settings.MouseThread = true;
    MoveSystemMouse({5, 5});
    PresentFrame();
    EXPECT_EQ(video_.Picture(), Expected({5, 5}));
    for (Point mouse : kMice) {
        SCOPED_TRACE(testing::Message() << mouse.x << ", " << mouse.y);
        // What the cursor timer does on a move.
        MouseManager::MoveTo(mouse.x, mouse.y);
        MouseManager::DrawCursor(1);
        PresentScreenCopyIfFlagged();
        EXPECT_EQ(video_.Picture(), Expected(mouse));
        EXPECT_EQ(Buffer(), scene_);
    }
    MoveSystemMouse({62, 40});
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(video_.Picture(), Expected({62, 40}));
    EXPECT_EQ(Buffer(), scene_);
}

TEST_F(SoftwareCursorOnScreen, DisabledOrQuietDrawsNothing) {
    MoveSystemMouse({10, 10});
    PresentFrame();
    MouseManager::EnableCursor(0);
    PresentFrame();  // the cursor shown goes with the next picture
    std::vector<uint16_t> plain = Expected({-1000, -1000});
    EXPECT_EQ(video_.Picture(), plain);
    MoveSystemMouse({20, 20});
    PresentFrame();
    EXPECT_EQ(video_.Picture(), plain);
    EXPECT_EQ(Buffer(), scene_);
}

}  // namespace
