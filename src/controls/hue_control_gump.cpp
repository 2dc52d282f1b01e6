/*
 * Fills a table of hue indexes for one mode at construction, then paints each entry as a swatch in
 * the grid's own bitmap and puts a marker pixel on the selected cell. Mouse moves and clicks turn
 * a point into a row and column, copy that cell's value to selectedHue and then tell the target.
 * The cell sizes and margins worked out in the constructor serve both drawing and picking, so the
 * two must change together.
 */
#include "controls/hue_control_gump.h"

#include <algorithm>

#include "core/gfx/hue_manager.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"
#include "platform/clock.h"

namespace {

// Modes 3 to 5 start their rows in groups of four: 200 + e, 400 + e, 800 + e, 101 + e with
// e = 1 + row / 4.
int32_t RowStart(int32_t row) {
    // Row 6 gives e = 2 and base[2] = 800, so it starts at 802; row 7 has the same e and starts at
    // 103.
    const int32_t e = 1 + row / 4;
    constexpr int32_t base[4] = {200, 400, 800, 101};
    return base[row % 4] + e;
}

}  // namespace

CHueControlGump::ModeTable CHueControlGump::TableOf(int32_t m) {
    switch (m) {
        case 1:
        case 2:
            return {8, 6, 1101, 1148};
        case 3:
        case 4:
        case 5:
            return {50, 20, 1, 1001};
        default:
            return {8, 8, 1001, 1057};
    }
}

int32_t CHueControlGump::CellValue(int32_t m, int32_t r, int32_t c) {
    const ModeTable t = TableOf(m);
    switch (m) {
        case 1:
        case 2:
            // Values run down a column first: the last cell, row 7 and column 5, gives 1101 + 7 +
            // 40 = 1148, exactly the end of the table.
            return std::min(t.firstHue + r + 8 * c, t.lastHue);
        case 3:
        case 4:
        case 5:
            return std::min(RowStart(r) + 5 * c, t.lastHue);
        default:
            // Here 64 cells share 57 hues: row 7, column 7 would be 1001 + 7 + 56 = 1064 and is
            // held at 1057, so the last cells repeat that hue.
            return std::min(t.firstHue + r + 8 * c, t.lastHue);
    }
}

CHueControlGump::CHueControlGump(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t mode_,
                                 CGump* target, int32_t background, bool randomPick)
    : CGump(x_, y_, nullptr, nullptr, 1, std::clamp(width_, 0, 0xFFFF), std::clamp(height_, 0, 0xFFFF)) {
    debugName = "hue control";
    gumpArt = kArt;
    mode = mode_ >= 0 && mode_ <= 5 ? mode_ : 0;
    const ModeTable t = TableOf(mode);
    rows = t.rows;
    columns = t.columns;
    firstHue = t.firstHue;
    lastHue = t.lastHue;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) hueTable[size_t(r)][size_t(c)] = CellValue(mode, r, c);
    if (randomPick) {
        platform::Random& random = platform::GetRandom();
        selectedRow = int32_t(random.Next() % uint32_t(rows));
        selectedColumn = int32_t(random.Next() % uint32_t(columns));
    }
    selectedHue = uint16_t(hueTable[size_t(selectedRow)][size_t(selectedColumn)]);
    // Cells get whole pixels and the remainder is halved into the margins: a width of 165 with 8
    // columns gives cells of 20 and an xMargin of 5 / 2 = 2.
    cellWidth = width / columns;
    cellHeight = height / rows;
    gridWidth = columns * cellWidth;
    gridHeight = rows * cellHeight;
    xMargin = (width % columns) / 2;
    yMargin = (height % rows) / 2;
    notifyTarget = GumpHandle(target);
    backgroundArt = background;
    if (width > 0 && height > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    Redraw();
}

CHueControlGump::~CHueControlGump() = default;

void CHueControlGump::Redraw() {
    Bitmap16* frame = currentBitmap();
    if (!frame) return;
    FillPixels(frame->pixels.data(), frame->pixels.size(), uint16_t(0));
    DrawTiledGump(backgroundArt, *frame);
    if (cellWidth <= 0 || cellHeight <= 0) return;
    // Every cell of the table is drawn. (Bounding the rows by the grid's height, as the margin
    // shifts them, left the last rows of a 50-row grid undrawn though they can be picked.)
    const Rect all{0, 0, width, height};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const HueManager::HueEntry* e = HueManager::Hue(int64_t(hueTable[size_t(r)][size_t(c)]) + 1);
            const uint16_t colour = e ? e->colours[kSwatchColour] : 0;
            const Rect cell =
                Rect::FromPointSize({xMargin + c * cellWidth, yMargin + r * cellHeight}, {cellWidth, cellHeight})
                    .intersect(all);
            for (int32_t py = cell.top; py < cell.bottom; ++py)
                std::fill_n(frame->row(py) + cell.left, cell.width(), colour);
        }
    // In a cell one pixel wide the middle falls one pixel left of the cell, which for column 0
    // without a margin is outside the bitmap; hence the test before the write.
    const Point m = CellMiddle(selectedRow, selectedColumn);
    if (all.contains(m)) frame->row(m.y)[m.x] = kMarkerPixel;
}

Point CHueControlGump::CellMiddle(int32_t r, int32_t c) const {
    return {xMargin + c * cellWidth + cellWidth / 2 - 1, yMargin + r * cellHeight + cellHeight / 2};
}

void CHueControlGump::SelectAt(int32_t px, int32_t py) {
    // The clamps send a point in the margins or outside the grid to the nearest edge cell, and the
    // 64-bit subtraction cannot overflow on extreme coordinates.
    const int64_t c = cellWidth > 0 ? (int64_t(px) - xMargin) / cellWidth : 0;
    const int64_t r = cellHeight > 0 ? (int64_t(py) - yMargin) / cellHeight : 0;
    selectedColumn = int32_t(std::clamp<int64_t>(c, 0, columns - 1));
    selectedRow = int32_t(std::clamp<int64_t>(r, 0, rows - 1));
    selectedHue = uint16_t(hueTable[size_t(selectedRow)][size_t(selectedColumn)]);
}

void CHueControlGump::Notify() {
    if (CGump* t = notifyTarget.get()) t->OnChildClicked(this);
}

void CHueControlGump::Draw(const Rect& dirty) {
    if (!visible) return;
    CGump::Draw(dirty);
}

bool CHueControlGump::HitTest(int32_t px, int32_t py) {
    return visible && currentBitmap() && px >= 0 && py >= 0 && px < width && py < height;
}

void CHueControlGump::HandleMouseMove(int32_t px, int32_t py) {
    SelectAt(px, py);
    Redraw();
    // Last, because the target's handler may close the grid.
    Notify();
}

void CHueControlGump::HandleLButtonDown(int32_t px, int32_t py) {
    SelectAt(px, py);
    Notify();
    // The target may have closed the grid in its handler; then its state is left alone.
    if (IsClosed()) return;
    visible = 0;
    Redraw();
}

void CHueControlGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CHueControlGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
