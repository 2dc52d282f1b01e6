/*
 * Lays out and paints two kinds of pop-up list and turns pointer positions into a picked value.
 * Items go in first, because adding one can enlarge and move the list. Redraw(-1) then builds the
 * bitmap, and until it has run the list neither draws nor takes hits. Pointer drags set hoverRow
 * through SetHover, and a later click hands that row to Pick, which fills the linked field and
 * deletes the list. The drop-down class replaces the painting, the row lookup and the click that
 * picks, and reuses the rest.
 */
#include "controls/list_box_gump.h"

#include <algorithm>
#include <cstring>

#include "controls/input_control_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"

namespace {

constexpr int32_t kMiddlePieces = 3;

int32_t ArtHeight(int32_t art) { return GetGumpSize(art).height; }

// The vertical frame of a list: art on top, art + 1..3 repeated in turn down the middle, art + 4
// at the bottom, drawn only inside clip (a row's band is redrawn the same way).
void DrawTiledVertical(int32_t art, Bitmap16& target, const Rect& clip) {
    Surface16 s = target.view().clipped(clip);
    const int32_t top = ArtHeight(art), bottom = target.height - ArtHeight(art + 4);
    DrawGump(CopyPixels, art, s, {0, 0});
    // The last middle piece may reach past the bottom edge, so this second clip keeps it off the
    // bottom art.
    Surface16 middle = s.clipped({0, top, target.width, bottom});
    for (int32_t y = top, k = 0; y < bottom; ++k) {
        // Tiling restarts from the top on each call, so a band redrawn alone gets the same pieces
        // as the full picture: art + 1, art + 2, art + 3, then art + 1 again.
        const int32_t piece = art + 1 + k % kMiddlePieces;
        const int32_t h = ArtHeight(piece);
        // A piece without height would never advance y, and the loop would not end.
        if (h <= 0) break;
        DrawGump(CopyPixels, piece, middle, {0, y});
        y += h;
    }
    DrawGump(CopyPixels, art + 4, s, {0, bottom});
}

}  // namespace

CListBoxControlGump::CListBoxControlGump(int32_t x_, int32_t y_, int32_t art, int32_t, int32_t, int32_t font_,
                                         int32_t colour_, int32_t visibleRows_)
    : CListBoxControlGump(x_, y_, art, 0, 0, font_, colour_, visibleRows_, false) {}

CListBoxControlGump::CListBoxControlGump(int32_t x_, int32_t y_, int32_t art, int32_t width_, int32_t height_,
                                         int32_t font_, int32_t colour_, int32_t visibleRows_, bool sized) {
    debugName = "ListBoxControl gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    gumpArt = uint16_t(art);
    if (sized) {
        width = std::clamp(width_, 0, 0xFFFF);
        height = std::clamp(height_, 0, 0xFFFF);
    } else {
        const Size s = GetGumpSize(gumpArt);
        width = s.width;
        // Only the top and bottom pieces count here; AddItem adds the 14 pixels of each row.
        height = s.height + ArtHeight(gumpArt + 4);
    }
    rowPitch = width;
    frameCount = 1;
    frames.resize(1);
    font = uint16_t(font_);
    colour = uint16_t(colour_);
    // Only the low byte counts, so 256 becomes 0 and gives a list that does not scroll.
    visibleRows = visibleRows_ & 0xFF;
    scrolling = visibleRows != 0;
    visible = 0;  // until the owner shows it
}

CListBoxControlGump::~CListBoxControlGump() = default;

CInputControlGump* CListBoxControlGump::Linked() const {
    // The type check must come before the cast. An empty handle or another kind of gump gives
    // null, and Pick then closes the list without writing.
    CGump* g = linkedControl.get();
    return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr;
}

void CListBoxControlGump::AddItem(int32_t value, const char* text) {
    if (count >= kMaxItems) return;
    auto& slot = texts[size_t(count)];
    // A null text is stored as an empty one. The slot has one element more than kMaxText, so the
    // terminator fits even after a cut.
    const size_t n = text ? strnlen(text, kMaxText) : 0;
    std::copy_n(text ? text : "", n, slot.data());
    slot[n] = 0;
    values[size_t(count)] = value;
    ++count;
    // count already includes the new item, so a scrolling list with 5 visible rows grows for its
    // first five items and then keeps its height.
    if (!scrolling || visibleRows >= count) height = std::min(height + kRowHeight, 0xFFFF);
    // Moves the list up instead of shortening it. With y 400 and height 90, a plain list moves to
    // 390 and a scrolling one on to 370; a list taller than the screen starts at 0.
    if (y + height > kScreenHeight) y = kScreenHeight - height;
    if (scrolling && y + height > kScrollingBottom) y = kScrollingBottom - height;
    y = std::max(y, 0);
    const auto info = FontManager::CalcInfo(font, slot.data());
    const int32_t textWidth = info ? info->size.width : 0;
    if (textWidth > width - 12) {
        const int32_t grown = std::min(textWidth + 12, 0xFFFF);
        // Half of the growth goes to the left, which keeps the list centred: from width 100, a
        // text of 110 gives 122 and moves x left by 11.
        x -= (grown - width) / 2;
        width = rowPitch = grown;
    }
    normalX = x;
    normalY = y;
}

Bitmap16* CListBoxControlGump::Frame() {
    if (width <= 0 || height <= 0) return frames[0] = nullptr, nullptr;
    if (!frames[0] || frames[0]->width != width || frames[0]->height != height)
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    return frames[0].get();
}

Rect CListBoxControlGump::TextArea() const {
    const int32_t middle = GetGumpSize(gumpArt + 1).width;
    const int32_t left = 6 + (middle < width ? (width - middle) / 2 : 0);
    return {left, ArtHeight(gumpArt), width - 6, height - ArtHeight(gumpArt + 4)};
}

void CListBoxControlGump::DrawItem(Bitmap16& frame, int32_t i, Point at, const Rect& clip, int32_t hue) {
    if (i < 0 || i >= count) return;
    const char* t = texts[size_t(i)].data();
    const auto info = FontManager::CalcInfo(font, t);
    FontManager::DrawStringBufEllips({at.x, at.y + (info ? info->baseLine : 0) + 1}, font, hue, t,
                                     frame.view().clipped(clip));
}

void CListBoxControlGump::Redraw(int32_t row) {
    // A single row is painted only into an existing bitmap; just the full redraw may create or
    // resize it.
    Bitmap16* frame = row == -1 ? Frame() : frames[0].get();
    if (!frame) return;
    const Rect area = TextArea();
    // Rows shown: a scrolling list shows visibleRows from firstRow, any other every item; both
    // only as far as there are items.
    const int32_t first = scrolling ? firstRow : 0;
    // With 8 visible rows but 3 items this gives 3, so no empty slot is drawn.
    const int32_t shown = std::min(scrolling ? visibleRows : count, count - first);
    auto band = [&](int32_t r) {
        return Rect{0, area.top + (r - first) * kRowHeight, width, area.top + (r - first + 1) * kRowHeight};
    };
    auto drawRow = [&](int32_t r) {
        // The highlight goes down before the text, which would otherwise be covered.
        if (r == hoverRow) HighlightGumpFrame(area.left, band(r).top, area.width(), kHighlightArt, *frame);
        DrawItem(*frame, r, {area.left, band(r).top}, area, colour);
    };
    auto drawArrows = [&] {
        if (!scrolling) return;
        const Surface16 s = frame->view();
        if (firstRow > 0)
            DrawGump(CopyPixels, kUpArrowArt, s, {area.right - GetGumpSize(kUpArrowArt).width - 6, area.top});
        // With 20 items and 8 visible rows the down arrow disappears at firstRow 12, where the
        // last item shows.
        if (firstRow + visibleRows < count) {
            const Size d = GetGumpSize(kDownArrowArt);
            DrawGump(CopyPixels, kDownArrowArt, s, {area.right - d.width - 6, area.bottom - d.height});
        }
    };
    if (row == -1) {
        ClearPixels(*frame);
        DrawTiledVertical(gumpArt, *frame, {0, 0, width, height});
        for (int32_t i = 0; i < shown; ++i) drawRow(first + i);
    } else {
        // The lit row may have scrolled out of view since it was lit; such a row has no band to
        // repaint.
        if (row < first || row >= first + shown) return;
        // Repainting the background wipes the row's old highlight and text. It can also cut into
        // an arrow, so the arrows are drawn again afterwards.
        DrawTiledVertical(gumpArt, *frame, band(row).intersect({0, area.top, width, area.bottom}));
        drawRow(row);
    }
    drawArrows();
}

void CListBoxControlGump::Draw(const Rect& dirty) {
    if (!visible || !frames[0]) return;
    CGump::Draw(dirty);
}

bool CListBoxControlGump::HitTest(int32_t px, int32_t py) {
    // Tests against the bitmap, not the width and height fields, so the area that reacts is the
    // one last painted.
    const Bitmap16* f = frames[0].get();
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height;
}

void CListBoxControlGump::SetHover(int32_t row) {
    if (row == hoverRow) return;
    const int32_t old = hoverRow;
    // hoverRow has to change before the redraws, because Redraw compares against it to decide
    // which row is lit.
    hoverRow = row;
    if (old != -1) Redraw(old);
    if (row != -1) Redraw(row);
}

void CListBoxControlGump::HandleMouseDrag(int32_t px, int32_t py) {
    const Rect area = TextArea();
    int32_t row = -1;
    // With area.top 10, firstRow 2 and py 45, the offset 35 / 14 is 2, so row 4 lights up.
    if (px >= 0 && px < width && py >= area.top && py < area.bottom) row = firstRow + (py - area.top) / kRowHeight;
    // A point under the last item lights nothing, so a pick never reads an empty slot.
    if (row >= count) row = -1;
    SetHover(row);
}

void CListBoxControlGump::HandleMouseIdle() {
    if (!scrolling) return;
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    int32_t lx = mx, ly = my;
    ScreenToGumpCoords(this, lx, ly);
    const int32_t before = firstRow;
    // Moves one row per call while the pointer stays outside, and stops at either end of the
    // items.
    if (ly < 0 && firstRow > 0)
        --firstRow;
    else if (ly > height && firstRow + visibleRows < count)
        ++firstRow;
    if (firstRow != before) Redraw(-1);
}

void CListBoxControlGump::Pick(bool onlyWhenChanged) {
    MouseManager::ReleaseCaptureOf(this);
    CInputControlGump* field = Linked();
    if (hoverRow >= 0 && hoverRow < count && field) {
        const int32_t value = values[size_t(hoverRow)];
        if (!onlyWhenChanged || field->number != value) {
            field->number = value;
            field->SetText(texts[size_t(hoverRow)].data());
            field->Redraw();
            if (field->parent) field->parent->OnChildClicked(field);
        }
    }
    // Comes last because the list is finished after this call; it also runs when no row was lit,
    // so such a click just closes the list.
    CGumpManager::DeleteGump(this);
}

// The release position is ignored: the choice is the row last lit by HandleMouseDrag. Picking the
// current value again still notifies the field's parent.
void CListBoxControlGump::HandleLButtonUp(int32_t, int32_t) { Pick(false); }

// ---- the drop-down list ----

CDropListBoxControlGump::CDropListBoxControlGump(int32_t x_, int32_t y_, int32_t art, int32_t width_, int32_t height_,
                                                 int32_t, int32_t font_, int32_t colour_, int32_t visibleRows_)
    : CListBoxControlGump(x_, y_, art, width_, height_, font_, colour_, visibleRows_, true) {}

void CDropListBoxControlGump::Redraw(int32_t row) {
    Bitmap16* frame = row == -1 ? Frame() : frames[0].get();
    if (!frame) return;
    const Rect all{0, 0, width, height};
    if (row == -1) {
        ClearPixels(*frame);
        DrawGumpFrame(gumpArt, *frame, true);
        for (int32_t i = 0; i < count; ++i) DrawItem(*frame, i, {0, i * kRowHeight}, all, colour);
        return;
    }
    if (row < 0 || row >= count) return;
    // Draws the same text again at the same place in the other hue, so the background needs no
    // repaint.
    DrawItem(*frame, row, {0, row * kRowHeight}, all, row == hoverRow ? kHoverHue : colour);
}

void CDropListBoxControlGump::HandleMouseDrag(int32_t px, int32_t py) {
    int32_t row = -1;
    // Space below the last item counts as that item: with 3 items and firstRow 0, py 50 gives 3,
    // cut to 2. An empty list gives -1, which lights nothing.
    if (px >= 0 && py >= 0 && px < width && py < height) row = std::min(firstRow + py / kRowHeight, count - 1);
    SetHover(row < 0 ? -1 : row);
}

void CDropListBoxControlGump::HandleLButtonDown(int32_t, int32_t) { Pick(true); }
