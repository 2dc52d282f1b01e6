#include "scene/draw_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gfx/presentation.h"
#include "scene/view_buffer.h"
#include "support/draw_items.h"
#include "world/draw_map.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

using mvtest::TestDrawItem;

std::vector<std::string> g_drawn;

// A land tile or plain item that records its draws; the rectangle is the one the test gives.
class RecordingItem : public TestDrawItem {
  public:
    RecordingItem(std::string name_, Kind kind_, int32_t x, int32_t y, Rect rect_, bool culled_ = false)
        : TestDrawItem(std::move(name_), kind_, x, y), rect(rect_), culled(culled_) {}
    void ComputeScreenRect() override { screenRect = rect; }
    bool IsCulled() override { return culled || !inList; }
    void DrawClip(const Rect& clip) override {
        (void)clip;
        g_drawn.push_back(name);
    }
    Rect rect;
    bool culled;
};

// An object with a graphic: records its draws and the tile flags of its graphic while drawn.
class RecordingObject : public CObj {
  public:
    RecordingObject(std::string name_, uint16_t graphic_, int32_t x, int32_t y, Rect rect_, bool culled_)
        : name(std::move(name_)), rect(rect_), culled(culled_) {
        graphic = graphic_;
        locX = int16_t(x), locY = int16_t(y);
    }
    void Release() override { delete this; }
    void ComputeScreenRect() override {
        screenRect = rect;
        ++rectsComputed;
    }
    bool IsCulled() override { return culled || !inList; }
    void DrawClip(const Rect& clip) override {
        (void)clip;
        g_drawn.push_back(name);
        flagsWhileDrawn = TileData::ItemFlags(graphic, graphicOffset);
    }
    std::string name;
    Rect rect;
    bool culled;
    uint32_t flagsWhileDrawn = 0;
    int rectsComputed = 0;
};

class DrawManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        TileData::Clear();
        // The window's corner cell (0, 0): cell (c, r) is window cell (c, r); the view corner at
        // the world pixel of cell (0, 0).
        DrawManager::SetViewCorner({0, 0});
        g_drawn.clear();
    }
    void TearDown() override {
        for (CDrawItem* item : owned_) {
            item->RemoveFromDrawList();
            delete item;
        }
        DrawManager::clearMap();
        DrawManager::Clip() = {};
        TileData::Clear();
        SceneView::ResetForTest();
        ResetPresentationForTest();
    }
    template <class T>
    T* Add(T* item) {
        owned_.push_back(item);
        item->AddToDrawList();
        return item;
    }
    mvtest::ScopedRecordingScene scene_;
    std::vector<CDrawItem*> owned_;
};

TEST_F(DrawManagerTest, DrawRectDrawsTouchingItemsBackToFrontAndSkipsCulled) {
    using K = TestDrawItem::Kind;
    // Cells of a later anti-diagonal come later; within one cell the list's order holds.
    Add(new RecordingItem("front", K::kDynamic, 33, 33, {100, 100, 140, 140}));
    Add(new RecordingItem("back", K::kDynamic, 32, 31, {100, 100, 140, 140}));
    Add(new RecordingItem("land", K::kLand, 32, 32, {100, 100, 144, 144}));
    Add(new RecordingItem("touches left edge", K::kDynamic, 32, 32, {60, 100, 100, 140}));
    Add(new RecordingItem("touches bottom edge", K::kDynamic, 32, 32, {100, 140, 120, 160}));
    Add(new RecordingItem("one pixel off", K::kDynamic, 32, 32, {60, 100, 99, 140}));
    Add(new RecordingItem("culled", K::kDynamic, 32, 32, {100, 100, 140, 140}, true));
    DrawManager::drawRect({100, 100, 140, 140});
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"back", "land", "touches left edge", "touches bottom edge", "front"}));
}

// An item that paints its rectangle in its own colour into the rectangle being drawn, as the
// scene's drawers do: only inside the clip.
class PaintingItem : public TestDrawItem {
  public:
    PaintingItem(int32_t x, int32_t y, Rect rect_, uint16_t colour_)
        : TestDrawItem("painted", K::kDynamic, x, y), rect(rect_), colour(colour_) {}
    void ComputeScreenRect() override { screenRect = rect; }
    void DrawClip(const Rect& clip) override {
        const SceneTarget& t = SceneView::CurrentTarget();
        const Rect r = rect.intersect(clip);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) t.surface.at(t.FromView({x, y})) = colour;
    }
    using K = TestDrawItem::Kind;
    Rect rect;
    uint16_t colour;
};

std::vector<int32_t> g_walked;
void WalkCountingPainter(const Rect& rect) {
    DrawManager::drawRect(rect);
    g_walked.push_back(DrawManager::CellsWalked());
}

// The redraw pass's first rectangle walks every cell; the others only the cells whose items
// touch them (each cell here holds one item, or two), and the picture they leave is the one a
// whole redraw draws.
TEST_F(DrawManagerTest, APassWalksOnlyTheCellsItsLaterRectanglesTouchAndDrawsTheWholePicture) {
    g_frame.size = {640, 480};
    g_frame.surface = OwnedSurface16({640, 480});
    g_frame.ringStart = 0;
    SceneView::ResetForTest();
    SceneView::SetRectPainter(WalkCountingPainter);
    uint16_t colour = 1;
    // A grid of overlapping items, each taller than its cell's share of the view.
    for (int32_t i = 0; i < 20; ++i)
        for (int32_t j = 0; j < 20; ++j)
            Add(new PaintingItem(20 + i, 20 + j, {i * 32, j * 24, i * 32 + 40, j * 24 + 60}, colour++));
    // Drawn from a cell far from where it shows (a tall piece of art), over the grid; and an empty
    // rectangle, which only touches.
    Add(new PaintingItem(39, 39, {300, 10, 340, 470}, colour++));
    Add(new PaintingItem(20, 39, {100, 100, 100, 100}, colour++));

    SceneView::DirtyRect({0, 0, 640, 480});
    SceneView::RedrawDirtyRects();
    const std::vector<uint16_t> whole(g_frame.surface.data(), g_frame.surface.data() + 640 * 480);
    ASSERT_EQ(g_walked, (std::vector<int32_t>{DrawManager::kDrawOrderCells}));

    std::fill(g_frame.surface.data(), g_frame.surface.data() + 640 * 480, uint16_t{0x7C00});
    g_walked.clear();
    const Rect rects[] = {{0, 0, 640, 8}, {300, 200, 340, 210}, {90, 90, 100, 100}, {600, 470, 640, 480}};
    for (const Rect& r : rects) SceneView::DirtyRect(r);
    SceneView::RedrawDirtyRects();
    // {300, 200, 340, 210}: grid columns 9-10 and rows 6-8, and the tall item's cell.
    // {90, 90, 100, 100}: columns 2-3 and rows 2-4, and the cell of the empty rectangle at its
    // corner. {600, 470, 640, 480}: columns 18-19 and rows 18-19 (the tall item's cell among them).
    EXPECT_EQ(g_walked, (std::vector<int32_t>{DrawManager::kDrawOrderCells, 7, 7, 4}));
    for (const Rect& r : rects)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ASSERT_EQ(g_frame.surface.data()[y * 640 + x], whole[size_t(y) * 640 + x]) << x << ", " << y;

    // Outside a pass every rectangle walks every cell.
    SceneView::SetCurrentTarget({g_frame.view(), {}, {}});
    DrawManager::drawRect({300, 200, 340, 210});
    EXPECT_EQ(DrawManager::CellsWalked(), DrawManager::kDrawOrderCells);
}

TEST_F(DrawManagerTest, CulledFoliageIsDrawnTranslucentAndItsFlagsComeBack) {
    constexpr uint16_t kTree = 3300, kWall = 3301;
    TileData::SetItemFlags(kTree, 0, TileFlags::Foliage | TileFlags::Impassable);
    TileData::SetItemFlags(kWall, 0, TileFlags::Wall);
    auto* tree = Add(new RecordingObject("tree", kTree, 32, 32, {0, 0, 50, 50}, true));
    Add(new RecordingObject("wall", kWall, 32, 32, {0, 0, 50, 50}, true));
    auto* standing = Add(new RecordingObject("standing tree", kTree, 33, 33, {0, 0, 50, 50}, false));
    DrawManager::drawRect({0, 0, 50, 50});
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"tree", "standing tree"}));
    EXPECT_EQ(tree->flagsWhileDrawn, TileFlags::Foliage | TileFlags::Impassable | TileFlags::Translucent);
    EXPECT_EQ(standing->flagsWhileDrawn, TileFlags::Foliage | TileFlags::Impassable);
    EXPECT_EQ(TileData::ItemFlags(kTree), TileFlags::Foliage | TileFlags::Impassable);
}

TEST_F(DrawManagerTest, PickingLandByItsDiamond) {
    using K = TestDrawItem::Kind;
    auto* land = Add(new RecordingItem("land", K::kLand, 32, 32, {200, 200, 244, 244}));
    struct Case {
        Point at;
        bool hit;
    };
    // (dx, dy) from the rectangle's corner: 20 < dx + dy < 66 and -22 <= dy - dx < 23.
    const Case cases[] = {
        {{222, 222}, true},  {{210, 210}, false}, {{211, 210}, true},  {{243, 222}, true},  {{232, 243}, false},
        {{222, 244}, false}, {{200, 222}, true},  {{222, 200}, true},  {{199, 222}, false}, {{244, 222}, false},
        {{235, 213}, true},  {{236, 213}, false}, {{213, 236}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawManager::getObjectAtScreenPoint(c.at.x, c.at.y, false), c.hit ? land : nullptr)
            << c.at.x << ", " << c.at.y;
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(222, 222, true), nullptr);

    // Under ground, land above the clip level is not picked; below it is.
    land->z = 10;
    DrawManager::Clip().groundClipOn = 1;
    DrawManager::Clip().groundClipLevel = 5;
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(222, 222, false), nullptr);
    DrawManager::Clip().groundClipLevel = 10;
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(222, 222, false), land);
}

TEST_F(DrawManagerTest, PickingTakesTheFrontmostAndSkipsCulledAndPlainItems) {
    using K = TestDrawItem::Kind;
    Add(new RecordingItem("back", K::kLand, 31, 31, {200, 200, 244, 244}));
    auto* front = Add(new RecordingItem("front", K::kLand, 33, 33, {200, 200, 244, 244}));
    Add(new RecordingItem("culled", K::kLand, 34, 34, {200, 200, 244, 244}, true));
    Add(new RecordingItem("no art test", K::kDynamic, 35, 35, {200, 200, 244, 244}));
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(222, 222, false), front);
    // The view corner moves the point into the world.
    DrawManager::SetViewCorner({100, 50});
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(122, 172, false), front);
    EXPECT_EQ(DrawManager::getObjectAtScreenPoint(222, 222, false), nullptr);
}

TEST_F(DrawManagerTest, NearestLandScoresByDistanceToTheCentre) {
    using K = TestDrawItem::Kind;
    auto* a = Add(new RecordingItem("a", K::kLand, 32, 32, {0, 0, 44, 44}));
    auto* b = Add(new RecordingItem("b", K::kLand, 33, 32, {22, 22, 66, 66}));
    Add(new RecordingItem("not land", K::kDynamic, 34, 34, {0, 0, 100, 100}));
    EXPECT_EQ(DrawManager::getNearestLandAt(25, 25), a);  // a's score 6, b's 38
    EXPECT_EQ(DrawManager::getNearestLandAt(40, 40), b);
    EXPECT_EQ(DrawManager::getNearestLandAt(33, 33), b);  // a tie: the front one is found first
    EXPECT_EQ(DrawManager::getNearestLandAt(90, 90), nullptr);
}

TEST_F(DrawManagerTest, ReloadStaticArtReaddsObjectsOfThatArtOnly) {
    auto* a = Add(new RecordingObject("a", 500, 32, 32, {0, 0, 10, 10}, false));
    auto* b = Add(new RecordingObject("b", 498, 33, 32, {0, 0, 10, 10}, false));
    b->graphicOffset = 2;
    auto* other = Add(new RecordingObject("other", 501, 34, 32, {0, 0, 10, 10}, false));
    const int before = a->rectsComputed, otherBefore = other->rectsComputed;
    scene_.dirty.clear();
    DrawManager::reloadStaticArt(500);
    EXPECT_GT(a->rectsComputed, before);
    EXPECT_GT(b->rectsComputed, 1);
    EXPECT_EQ(other->rectsComputed, otherBefore);
    EXPECT_TRUE(a->inList && b->inList);
    EXPECT_FALSE(scene_.dirty.empty());
}

}  // namespace
