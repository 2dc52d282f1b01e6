/*
 * Checks the hue grid gump: which value stands in which cell for a mode, how the cells are drawn,
 * and how the mouse picks one. Make hangs a grid on a parent window that records the children
 * reporting to it. The tests call the grid's mouse handlers directly, then read the selection, the
 * pixels of the first frame and that record. Pixel checks go through Swatch, so they need the
 * forged hues to differ in colour, which one test proves for the modes drawn here.
 */
#include "controls/hue_control_gump.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/gfx/hue_manager.h"
#include "gumps/gump.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

struct Window : CGump {
    Window() : CGump(0, 0, nullptr, nullptr, 1, 640, 480) {}
    void OnChildClicked(CGump* child) override { clicks.push_back(child); }
    std::vector<CGump*> clicks;
};

class HueGrids : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        window = new Window;
        CGumpManager::AddGump(window);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    CHueControlGump* Make(int32_t mode, bool random = false, Size size = {125, 280}) {
        auto* g = new CHueControlGump(489, 138, size.width, size.height, mode, window, 3604, random);
        CGumpManager::AddGump(g, window);
        return g;
    }
    // Table values are one below the hue number: 1001 is drawn with colour 16 of Hue(1002).
    // Widening before the addition keeps the largest int32_t from overflowing.
    static uint16_t Swatch(int32_t value) { return HueManager::Hue(int64_t(value) + 1)->colours[16]; }
    Window* window = nullptr;
};

TEST_F(HueGrids, TablesByMode) {
    // Cell sizes come from Make's default 125 by 280. Eight columns give 125 / 8 = 15 with 5
    // pixels left over, half of which is the margin 2; 50 rows give (280 - 2 * 15) / 50 = 5. Modes
    // 6 and -1 fall back to mode 0.
    const struct {
        int32_t mode, wantMode, rows, columns;
        Size cell;
        int32_t xMargin, yMargin;
        // Modes 0 and 1 count down the columns, eight to a column: row 3, column 6 is 1001 + 3 + 6
        // * 8 = 1052. In mode 3 a column adds 5, so row 2 runs from 801 to 801 + 19 * 5 = 896.
        std::vector<std::array<int32_t, 3>> cells;  // row, column, value
    } cases[] = {
        {0, 0, 8, 8, {15, 35}, 2, 0, {{0, 0, 1001}, {7, 0, 1008}, {0, 1, 1009}, {0, 7, 1057}, {7, 7, 1057}, {3, 6, 1052}}},
        {1, 1, 8, 6, {20, 35}, 2, 0, {{0, 0, 1101}, {7, 5, 1148}, {2, 3, 1127}}},
        {2, 2, 8, 6, {20, 35}, 2, 0, {{0, 0, 1101}}},
        {3, 3, 50, 20, {6, 5}, 2, 15,
         {{0, 0, 201}, {1, 0, 401}, {2, 0, 801}, {3, 0, 102}, {4, 0, 202}, {7, 0, 103}, {48, 0, 213},
          {49, 0, 413}, {2, 19, 896}, {49, 19, 508}, {46, 0, 812}}},
        {5, 5, 50, 20, {6, 5}, 2, 15, {{0, 1, 206}}},
        {6, 0, 8, 8, {15, 35}, 2, 0, {{0, 0, 1001}}},
        {-1, 0, 8, 8, {15, 35}, 2, 0, {{0, 0, 1001}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CHueControlGump* g = Make(c.mode);
        EXPECT_EQ(g->mode, c.wantMode);
        EXPECT_EQ(g->rows, c.rows);
        EXPECT_EQ(g->columns, c.columns);
        EXPECT_EQ((Size{g->cellWidth, g->cellHeight}), c.cell);
        EXPECT_EQ(g->xMargin, c.xMargin);
        EXPECT_EQ(g->yMargin, c.yMargin);
        for (const auto& [r, col, v] : c.cells) EXPECT_EQ(g->hueTable[size_t(r)][size_t(col)], v) << r << "," << col;
        EXPECT_EQ(g->selectedHue, g->hueTable[0][0]);
        EXPECT_STREQ(g->debugName, "hue control");
        EXPECT_TRUE(g->IsHueGump());
        CGumpManager::DeleteGump(g);
    }
    // Every cell of mode 0's last column is the last hue.
    CHueControlGump* skin = Make(0);
    // Row 0 is already 1001 + 7 * 8 = 1057, so the rows below must be held there instead of
    // counting on to 1058.
    for (int32_t r = 0; r < 8; ++r) EXPECT_EQ(skin->hueTable[size_t(r)][7], 1057);
}

TEST_F(HueGrids, EveryCellIsDrawnInColour16OfItsEntryWithTheMarkerOnTheSelection) {
    for (int32_t mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        CHueControlGump* g = Make(mode);
        const Bitmap16& f = *g->frames[0];
        for (int32_t r = 0; r < g->rows; ++r)
            for (int32_t c = 0; c < g->columns; ++c) {
                // The cell's top-left pixel (the marker stands in the middle of the selected one).
                const Point p{g->xMargin + c * g->cellWidth, g->yMargin + r * g->cellHeight};
                ASSERT_EQ(f.row(p.y)[p.x], Swatch(g->hueTable[size_t(r)][size_t(c)])) << r << "," << c;
            }
        const Point m = g->CellMiddle(0, 0);
        EXPECT_EQ(f.row(m.y)[m.x], CHueControlGump::kMarkerPixel);
        // Outside the cells the tiled background shows (mode 3 leaves 15 rows above and below).
        if (mode == 3) {
            // x 60 lies in column 9, since (60 - 2) / 6 = 9, so the second check proves that the
            // cell starting at y 15 does not spill up into the margin.
            EXPECT_NE(f.row(5)[60], 0);
            EXPECT_NE(f.row(5)[60], Swatch(g->hueTable[0][9]));
        }
    }
}

TEST_F(HueGrids, TheForgedSwatchColoursTellEveryHueOfTheGridsApart) {
    std::set<int32_t> values;
    for (int32_t mode : {0, 1, 3}) {
        const CHueControlGump::ModeTable t = CHueControlGump::TableOf(mode);
        for (int32_t r = 0; r < t.rows; ++r)
            for (int32_t c = 0; c < t.columns; ++c) values.insert(CHueControlGump::CellValue(mode, r, c));
    }
    // Equal set sizes mean that no two values share a colour. If two did, the drawing test could
    // accept a wrong cell.
    std::set<uint16_t> seen;
    for (int32_t v : values) seen.insert(Swatch(v));
    EXPECT_EQ(seen.size(), values.size());
}

TEST_F(HueGrids, MovingSelectsAndTellsTheTargetAClickPicksAndHides) {
    CHueControlGump* g = Make(0);
    // With 15 by 35 cells and a left margin of 2, x 17 gives (17 - 2) / 15 = 1. x 124 gives column
    // 8, which is held at 7, and points outside the grid go to the nearest edge. The second move
    // stays in the same cell and must still report once.
    const struct {
        Point at;
        int32_t row, column;
    } moves[] = {
        {{0, 0}, 0, 0},    {{2, 0}, 0, 0},       {{17, 0}, 0, 1},      {{124, 279}, 7, 7},
        {{-40, -40}, 0, 0}, {{900, 900}, 7, 7}, {{31, 36}, 1, 1},
    };
    for (const auto& m : moves) {
        window->clicks.clear();
        g->HandleMouseMove(m.at.x, m.at.y);
        EXPECT_EQ(g->selectedRow, m.row) << m.at.x << "," << m.at.y;
        EXPECT_EQ(g->selectedColumn, m.column) << m.at.x << "," << m.at.y;
        EXPECT_EQ(g->selectedHue, g->hueTable[size_t(m.row)][size_t(m.column)]);
        EXPECT_EQ(window->clicks, std::vector<CGump*>{g});
        const Point mid = g->CellMiddle(m.row, m.column);
        EXPECT_EQ(g->frames[0]->row(mid.y)[mid.x], CHueControlGump::kMarkerPixel);
        EXPECT_EQ(g->visible, 1);
    }
    window->clicks.clear();
    const Point mid = g->CellMiddle(4, 2);
    EXPECT_TRUE(g->HitTest(mid.x, mid.y));
    g->HandleLButtonDown(mid.x, mid.y);
    EXPECT_EQ(g->selectedHue, 1001 + 4 + 16);
    EXPECT_EQ(window->clicks, std::vector<CGump*>{g});
    EXPECT_EQ(g->visible, 0);
    EXPECT_FALSE(g->HitTest(mid.x, mid.y)) << "a hidden grid is not hit";
}

TEST_F(HueGrids, ARandomPickTakesTheRowThenTheColumnFromTheRandomSource) {
    // The order of the two numbers matters: 103 % 50 gives row 3 and 47 % 20 gives column 7. Drawn
    // the other way round, the row would be 47.
    mvtest::ScopedRandom random({103, 47});
    CHueControlGump* g = Make(3, true);
    EXPECT_EQ(g->selectedRow, 103 % 50);
    EXPECT_EQ(g->selectedColumn, 47 % 20);
    EXPECT_EQ(g->selectedHue, CHueControlGump::CellValue(3, 3, 7));
}

TEST_F(HueGrids, ATinyGridNeitherDividesByZeroNorDrawsOutside) {
    // Width 1 spread over 20 columns leaves cells 0 pixels wide, and heights 0 and 2 leave no room
    // for 50 rows. A cell height of 0 must select row 0, while height 300 still has rows, so y
    // 9999 lands on the last one, 49.
    for (Size s : {Size{0, 0}, Size{3, 2}, Size{1, 300}}) {
        CHueControlGump* g = Make(3, false, s);
        g->HandleMouseMove(5, 5);
        g->HandleLButtonDown(-1, 9999);
        EXPECT_EQ(g->selectedRow, g->cellHeight > 0 ? 49 : 0);
        CGumpManager::DeleteGump(g);
    }
}

}  // namespace
