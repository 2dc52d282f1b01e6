/*
 * Runs a check box whose frame holds the box picture on the left and the label on the right. The
 * constructor draws the label once, and from then on Redraw repaints only the box part with the
 * art chosen by ShownArt. A release flips the state, redraws and then tells the parent; hovering
 * redraws only if a hover art is set. Code that writes the flags from outside has to call Redraw
 * itself.
 */
#include "controls/toggle_control_gump.h"

#include <algorithm>

#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"

namespace {

constexpr int32_t kLabelGap = 4;

}  // namespace

CToggleControlGump::CToggleControlGump(int32_t x_, int32_t y_, int32_t, int32_t uncheckedArt, int32_t checkedArt_,
                                       int32_t font, int32_t colour, const char* label, bool checked_,
                                       int32_t disabledArt_, int32_t disabledCheckedArt_) {
    debugName = "ToggleControl gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    gumpArt = uncheckedArt;
    checkedArt = checkedArt_;
    disabledArt = disabledArt_;
    disabledCheckedArt = disabledCheckedArt_;

    const Size art = GetGumpSize(uncheckedArt);
    const bool hasLabel = label && *label;
    const auto info = hasLabel ? FontManager::CalcInfo(font, label) : std::nullopt;
    const FontManager::LineInfo line = info.value_or(FontManager::LineInfo{});
    // An art 21 wide with a label of 40 gives 21 + 40 + 4 = 65, raised to 66. The gap is counted
    // even without a label.
    int64_t w = int64_t(art.width) + line.size.width + kLabelGap;
    if (w & 1) ++w;
    const int64_t h = art.height;
    frameCount = 1;
    frames.resize(1);
    if (w <= 0xFFFF && h > 0 && h <= 0xFFFF) {
        width = rowPitch = int32_t(w);
        height = int32_t(h);
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        if (hasLabel) {
            // Centres the line on the art and then goes down to its base line: an art 20 high with
            // a line of 12 and a base line of 9 gives 4 + 9 + 2 = 15.
            const Point at{art.width + kLabelGap, (art.height - line.size.height) / 2 + line.baseLine + 2};
            FontManager::DrawString(at, font, colour, label, frames[0]->view());
        }
    }
    // Set before the first Redraw, which picks the art by this flag.
    checked = checked_ ? 1 : 0;
    Redraw();
}

CToggleControlGump::~CToggleControlGump() = default;

int32_t CToggleControlGump::ShownArt() const {
    // Hover goes before disabled, so a disabled box under the pointer shows its hover arts.
    // hoverArt alone switches this on; set hoverCheckedArt with it, or a checked box would ask for
    // art 0.
    if (hoverArt != 0 && hovered) return checked ? hoverCheckedArt : hoverArt;
    if (disabled) return checked ? disabledCheckedArt : disabledArt;
    return checked ? checkedArt : gumpArt;
}

void CToggleControlGump::Redraw() {
    Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame) return;
    // The box is the unchecked art's width raised to even; the label beside it stays.
    const Size art = GetGumpSize(gumpArt);
    // (21 + 1) & ~1 is 22, while 20 stays 20. The label starts 4 pixels past the art, so the
    // rounding does not reach its start.
    const Rect box = Rect{0, 0, (art.width + 1) & ~1, art.height}.intersect({0, 0, frame->width, frame->height});
    // Cleared first because the next art may be smaller than the last one. The clipped view below
    // keeps a wider art off the label.
    for (int32_t row = box.top; row < box.bottom; ++row) std::fill_n(frame->row(row) + box.left, box.width(), 0);
    DrawGump(CopyPixels, ShownArt(), frame->view().clipped(box), {0, 0});
}

bool CToggleControlGump::HitTest(int32_t px, int32_t py) {
    const Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    // The whole frame counts, so a click on the label works like one on the box.
    return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height;
}

void CToggleControlGump::HandleLButtonDown(int32_t px, int32_t py) {
    if (parent) BringToFront(parent, CGumpManager::GetFocus() == parent);
    pressed = 1;
    grabX = px;
    grabY = py;
}

void CToggleControlGump::HandleLButtonUp(int32_t, int32_t) {
    // The press and the capture end before the disabled test; otherwise a disabled box could keep
    // the mouse.
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (disabled) return;
    // Flipped and drawn before the call, so the parent finds the new state in checked.
    checked = !checked;
    Redraw();
    if (parent) parent->OnChildClicked(this);
}

void CToggleControlGump::HandleRButtonUp(int32_t px, int32_t py) {
    MouseManager::ReleaseCaptureOf(this);
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

void CToggleControlGump::HandleMouseMove(int32_t, int32_t) {
    // Moves keep coming while the pointer is inside; only the first one redraws.
    if (!hovered) {
        hovered = 1;
        if (hoverArt != 0) Redraw();
    }
    if (!disabled) ResetCursor(0);
}

void CToggleControlGump::HandleMouseMoveAway() {
    if (!hovered) return;
    hovered = 0;
    if (hoverArt != 0) Redraw();
}
