/*
 * Checks the two pop-up lists that fill a choice field: their size and place, row tracking,
 * scrolling and picking. Open prepares a list as its owner would, linking it to the field and
 * giving it the mouse capture. Dragging sets the hovered row, and the release, or the press in a
 * drop list, writes that row's value and text to the field and closes the list. After that a test
 * may look only at the handle, the field and the window's count.
 */
#include "controls/list_box_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/input_control_gump.h"
#include "core/gfx/font_manager.h"
#include "forge/control_files.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

constexpr int32_t kFont = 1;
constexpr int32_t kArt = int32_t(forge::kListBoxArt);
// A list without rows is its two end pieces; a shown row adds 14 pixels.
constexpr int32_t kBaseHeight = 2 * forge::kListBoxEnd;

struct Window : CGump {
    Window() : CGump(0, 0, nullptr, nullptr, 1, 400, 300) {}
    void OnChildClicked(CGump*) override { ++changed; }
    int changed = 0;
};

class ListBoxes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        window = new Window;
        CGumpManager::AddGump(window);
        field = new CInputControlGump(10, 10, 0, 120, 20, InputControl::kChoice, 40, kFont, 0, 0, 1, 0);
        CGumpManager::AddGump(field, window);
        // Item values are multiples of ten, so a field still holding 7 was not written by a pick.
        field->number = 7;
        field->SetText("seven");
    }
    void TearDown() override {
        // The capture may still be on a list, so it is let go before the gumps are deleted.
        MouseManager::ReleaseCapture();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // The owner's sequence: items, a full redraw, shown, on top, linked, holding the capture.
    template <typename List>
    List* Open(List* list, int items) {
        for (int i = 0; i < items; ++i) list->AddItem(i * 10, ("item " + std::to_string(i)).c_str());
        list->Redraw(-1);
        list->visible = 1;
        CGumpManager::AddGump(list);
        list->linkedControl = GumpHandle(field);
        MouseManager::SetCapture(list);
        // The handle turns false once the list closes, which makes it the way to test for closing;
        // the raw pointer cannot tell.
        handle = GumpHandle(list);
        return list;
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    Window* window = nullptr;
    CInputControlGump* field = nullptr;
    GumpHandle handle;
};
std::unique_ptr<mvtest::ForgedArt> ListBoxes::art_;

TEST_F(ListBoxes, GrowsByRowsAndStaysOnTheScreen) {
    struct Case {
        int32_t y, visibleRows, items;
        int32_t wantHeight, wantY;
    } cases[] = {
        {100, 0, 5, kBaseHeight + 5 * 14, 100},
        {450, 0, 5, kBaseHeight + 5 * 14, 480 - (kBaseHeight + 5 * 14)},
        // A scrolling list stops growing at its visible rows and ends above 460.
        {450, 3, 5, kBaseHeight + 3 * 14, 460 - (kBaseHeight + 3 * 14)},
        {0, 0, 40, kBaseHeight + 40 * 14, 0},  // taller than the screen: never above 0
    };
    for (const Case& c : cases) {
        // The list lives on the stack and is never given to the gump manager. visibleRows 0 means
        // no scrolling, so the height follows the item count, and a list that would pass the
        // bottom edge is moved up.
        CListBoxControlGump list(20, c.y, kArt, 0, 0, kFont, 0, c.visibleRows);
        for (int i = 0; i < c.items; ++i) list.AddItem(i, "x");
        EXPECT_EQ(list.height, c.wantHeight) << c.y << " " << c.visibleRows;
        EXPECT_EQ(list.y, c.wantY) << c.y << " " << c.visibleRows;
        EXPECT_EQ(list.visible, 0);
    }
}

TEST_F(ListBoxes, AWideItemWidensTheListAboutItsCentreAndTextsAreCut) {
    CListBoxControlGump list(100, 50, kArt, 0, 0, kFont, 0, 0);
    const std::string wide(60, 'M');  // 6 pixels each
    list.AddItem(1, wide.c_str());
    EXPECT_EQ(std::string(list.ItemText(0)), std::string(40, 'M'));
    const int32_t textWidth = FontManager::CalcInfo(kFont, list.ItemText(0))->size.width;
    EXPECT_EQ(list.width, textWidth + 12);
    // Half of the growth goes to the left, so the centre stays where it was.
    EXPECT_EQ(list.x, 100 - (textWidth + 12 - forge::kListBoxWidth) / 2);
    for (int i = 1; i < 110; ++i) list.AddItem(i, "y");
    // 110 items were offered, one wide and 109 short, and those after the hundredth are dropped.
    EXPECT_EQ(list.count, 100);
}

TEST_F(ListBoxes, ReleaseOverARowPicksItAndCloses) {
    auto* list = Open(new CListBoxControlGump(20, 60, kArt, 0, 0, kFont, 0, 0), 4);
    list->HandleMouseDrag(30, forge::kListBoxEnd + 2 * 14 + 3);
    EXPECT_EQ(list->hoverRow, 2);
    // y 0 is not on a row, yet row 2 is picked: the release uses the row found by the last drag,
    // not its own position.
    list->HandleLButtonUp(30, 0);
    EXPECT_EQ(field->number, 20);
    EXPECT_STREQ(field->text(), "item 2");
    EXPECT_EQ(window->changed, 1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(ListBoxes, ReleaseOverNoRowClosesAndLeavesTheField) {
    struct Point2 {
        int32_t x, y;
    } misses[] = {{-1, 20}, {30, 2}, {30, forge::kListBoxEnd + 4 * 14 + 1}, {500, 20}};
    for (const Point2 p : misses) {
        auto* list = Open(new CListBoxControlGump(20, 60, kArt, 0, 0, kFont, 0, 0), 4);
        // Row 0 is hovered first, so the next drag has to clear the hover, not merely leave it
        // unset. The four misses lie left of the list, in its top end, below its last row and
        // right of it.
        list->HandleMouseDrag(30, forge::kListBoxEnd + 5);
        list->HandleMouseDrag(p.x, p.y);
        EXPECT_EQ(list->hoverRow, -1) << p.x << "," << p.y;
        list->HandleLButtonUp(p.x, p.y);
        EXPECT_FALSE(handle);
        EXPECT_EQ(field->number, 7);
        EXPECT_EQ(window->changed, 0);
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(ListBoxes, DropListPicksOnPressAndTellsOnlyAChange) {
    struct Case {
        int32_t row;
        int wantChanged;
        int64_t wantNumber;
    } cases[] = {{0, 1, 0}, {1, 0, 10}, {1, 0, 10}};  // after the first, the field holds row 1's value
    // 10 is the value of row 1, so picking that row changes nothing and must not report, although
    // its text differs from the field's. Row 0 has value 0 and reports once. The rows of this list
    // start at y 0, with no end piece above them.
    field->number = 10;
    for (const Case& c : cases) {
        auto* list = Open(new CDropListBoxControlGump(20, 60, kArt, 150, 4 * 14, 0, kFont, 0, 0), 4);
        window->changed = 0;
        list->HandleMouseDrag(10, c.row * 14 + 3);
        list->HandleLButtonDown(10, c.row * 14 + 3);
        EXPECT_FALSE(handle);
        EXPECT_EQ(window->changed, c.wantChanged);
        EXPECT_EQ(field->number, c.wantNumber);
        field->number = 10;
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(ListBoxes, HoldingThePointerBelowScrollsOneRowPerIdleUntilTheLast) {
    auto* list = Open(new CListBoxControlGump(20, 60, kArt, 0, 0, kFont, 0, 3), 6);
    MouseManager::MoveTo(30, list->y + list->height + 5);
    // Six items with three shown leave 6 - 3 = 3 as the last first row, so two of the five idle
    // calls must do nothing. MoveTo takes screen positions, while the drag handler takes positions
    // within the list.
    for (int i = 0; i < 5; ++i) list->HandleMouseIdle();
    EXPECT_EQ(list->firstRow, 3);
    MouseManager::MoveTo(30, list->y - 5);
    list->HandleMouseIdle();
    EXPECT_EQ(list->firstRow, 2);
    // Tracking counts from the first shown row.
    list->HandleMouseDrag(30, forge::kListBoxEnd + 3);
    EXPECT_EQ(list->hoverRow, 2);
}

TEST_F(ListBoxes, EmptyAndShortListsReadNoItemPastTheCount) {
    // A scrolling list of 255 visible rows with 3 items must draw and track only those 3.
    auto* list = Open(new CListBoxControlGump(20, 60, kArt, 0, 0, kFont, 0, 255), 3);
    list->firstRow = 0;
    list->Redraw(-1);
    list->HandleMouseDrag(30, forge::kListBoxEnd + 3 * 14 + 3);
    EXPECT_EQ(list->hoverRow, -1);
    MouseManager::MoveTo(30, list->y + list->height + 5);
    // 3 items less 255 visible rows is negative, and the scroll limit must not follow it below 0.
    list->HandleMouseIdle();
    EXPECT_EQ(list->firstRow, 0);
    list->HandleLButtonUp(0, 0);

    auto* drop = Open(new CDropListBoxControlGump(20, 60, kArt, 150, 40, 0, kFont, 0, 0), 0);
    drop->HandleMouseDrag(10, 10);
    EXPECT_EQ(drop->hoverRow, -1);
    drop->HandleLButtonDown(10, 10);
    EXPECT_EQ(field->number, 7);
}

TEST_F(ListBoxes, TheHoveredRowIsLightened) {
    auto* list = Open(new CListBoxControlGump(20, 60, kArt, 0, 0, kFont, 0, 0), 3);
    // b is read again after two hover changes, so the list has to redraw into this same bitmap
    // instead of replacing it.
    const Bitmap16& b = *list->currentBitmap();
    const int32_t probeY = forge::kListBoxEnd + 14 + 5, probeX = list->width / 2;  // right of row 1's text
    const uint16_t before = b.row(probeY)[probeX];
    list->HandleMouseDrag(probeX, forge::kListBoxEnd + 14 + 1);
    ASSERT_EQ(list->hoverRow, 1);
    EXPECT_NE(b.row(probeY)[probeX], before);
    list->HandleMouseDrag(-5, -5);
    EXPECT_EQ(b.row(probeY)[probeX], before);
}

}  // namespace
