/*
 * Each update turns the target cell into a screen place and an arrow art, and repaints that art
 * into one small frame bitmap, which Draw then copies to the screen. The constructor fixes the
 * window's size and makes the frame once. Without a player object the heading stays 0.
 */
#include "charwin/pointer_gump.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "scene/rotated_blit.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {
constexpr int32_t kBaseArts[3] = {CPointerGump::kBaseArt, CPointerGump::kBaseArt, CPointerGump::kBaseArt};
}

CPointerGump::CPointerGump(int32_t x_, int32_t y_, int32_t index) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "pointer gump";
    pointX = x_;
    pointY = y_;
    artIndex = index;
    CGumpManager::Singles().pointer = handle();
    // The art after the base gives the size for all eight headings; an empty size makes no frame,
    // which Update and Draw test for.
    const Size s = GetGumpSize(BaseArt(index) + 1);
    width = rowPitch = s.width;
    height = s.height;
    if (!s.empty()) RemakeBitmap(frames[0], uint16_t(s.width), uint16_t(s.height));
}

int32_t CPointerGump::BaseArt(int32_t index) { return kBaseArts[std::clamp(index, 0, 2)]; }

int32_t CPointerGump::ArtForHeading(int32_t heading, int32_t artIndex) {
    // Heading 64 is octant 2 and gives base + 3; heading 224 is octant 7 and wraps to base + 0.
    return BaseArt(artIndex) + ((heading & 255) / 32 + 1) % 8;
}

void CPointerGump::Update() {
    bool blink = false;
    if (++counter > kBlinkEvery - 1) {
        counter = 0;
        blink = true;
    }
    // Screen place: the cell's view point, kept inside the game view (a far target's arrow stands
    // at the view's edge whether or not the view is offset on the screen).
    const Point view = GraphicManager::worldToScreen({pointX, pointY}, MapManager::kMapWidth, DrawManager::ViewCorner());
    const int32_t left = g_gameAreaOffset.x, top = g_gameAreaOffset.y;
    const int32_t vw = GraphicManager::getGameplayWindowPixelWidth(), vh = GraphicManager::getGameplayWindowPixelHeight();
    // In 64 bits: a far cell's view point plus the offset may pass the 32-bit range.
    const int64_t l = left, t = top;
    // The inner max keeps the bounds in order for std::clamp when the view is narrower than the
    // arrow, which then sits at the left edge.
    const int64_t nx = std::clamp(int64_t(view.x) + l, l, std::max(l, l + vw - width));
    const int64_t ny = std::clamp(int64_t(view.y) + t, t, std::max(t, t + vh - height));
    Move(int32_t(std::clamp<int64_t>(nx - x, INT32_MIN, INT32_MAX)), int32_t(std::clamp<int64_t>(ny - y, INT32_MIN, INT32_MAX)),
         1, nullptr, 0);

    int32_t heading = 0;
    if (pPlayerObject) heading = HeadingBetween(pPlayerObject->locX, pPlayerObject->locY, pointX, pointY);
    const int32_t art = ArtForHeading(heading, artIndex);
    shownArt = art;
    blinkDrawn = blink;
    Bitmap16* f = frames[0].get();
    if (!f) return;
    // All headings share this frame, so the last arrow must be wiped before the next is drawn.
    ClearPixels(*f);
    if (blink) {
        SetSpanHue(kBlinkHue);
        DrawGump(SpanHueSkipZero, art, f->view(), {0, 0});
    } else {
        DrawGump(CopyPixels, art, f->view(), {0, 0});
    }
}

void CPointerGump::Draw(const Rect& dirty) {
    if (!visible || !GetPresentationHost().isInGame()) return;
    const Bitmap16* f = frames[0].get();
    if (!f) return;
    // Clear pixels of the art let the view show through.
    CGumpManager::DrawBitmapToScreen(*f, Point{x, y}, Size{width, height}, dirty, SpanCopy);
}
