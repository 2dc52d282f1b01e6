/*
 * Draws a picture button with three faces and reports a release to its target by one Notify call.
 * The mouse handlers mostly set two flags, which CurrentArt turns into an art number. Press and
 * release also redraw the frame, while a hover changes the flag alone; Draw works out the art
 * afresh at each paint and keeps its own copy of the picture.
 */
#include "controls/simple_button_gump.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "input/mouse_manager.h"

CSimpleButtonGump::CSimpleButtonGump() {
    debugName = "Simple button";
    frameCount = 1;
    frames.resize(1);
}

CSimpleButtonGump::CSimpleButtonGump(int32_t normal, int32_t hover, int32_t pressedArt_, CNotifyTarget* target_,
                                     int32_t value_)
    : CSimpleButtonGump() {
    target = target_;
    value = value_;
    normalArt = normal;
    hoverArt = hover;
    pressedArt = pressedArt_;
    const Size s = GetGumpSize(normal);
    // Bitmap sides are 16 bits wide, so a larger extent would be cut short by the casts below. An
    // art that fails the test leaves the frame without pixels, and Redraw then returns at once.
    if (s.width > 0 && s.height > 0 && s.width <= 0xFFFF && s.height <= 0xFFFF) {
        width = rowPitch = s.width;
        height = s.height;
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    }
    Redraw();
}

CSimpleButtonGump::~CSimpleButtonGump() = default;

int32_t CSimpleButtonGump::CurrentArt() const {
    if (pressed) return pressedArt;
    if (hovered) return hoverArt;
    return normalArt;
}

void CSimpleButtonGump::Redraw() {
    Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    if (!f) return;
    FillPixels(f->pixels.data(), f->pixels.size(), uint16_t(0));
    if (CurrentArt() > 0) DrawGump(CopyPixels, CurrentArt(), f->view(), {10, 7});
}

void CSimpleButtonGump::Draw(const Rect& dirty) {
    if (!visible) return;
    const int32_t art = CurrentArt();
    const Size s = GetGumpSize(art);
    if (art <= 0 || s.empty() || s.width > 0xFFFF || s.height > 0xFFFF) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (Rect::FromPointSize({sx, sy}, s).intersect(dirty).empty()) return;
    // The size is compared as well as the art number, since the blit below takes s as the extent
    // of the cached face.
    if (art != faceArt_ || !face_ || face_->width != s.width || face_->height != s.height) {
        RemakeBitmap(face_, uint16_t(s.width), uint16_t(s.height));
        DrawGump(CopyPixels, art, face_->view(), {0, 0});
        faceArt_ = art;
    }
    CGumpManager::DrawBitmapToScreen(*face_, {sx, sy}, s, dirty, SpanCopy);
}

bool CSimpleButtonGump::HitTest(int32_t px, int32_t py) { return px > 0 && px < width && py > 0 && py < height; }

void CSimpleButtonGump::HandleLButtonDown(int32_t, int32_t) {
    pressed = 1;
    Redraw();
}

void CSimpleButtonGump::HandleLButtonUp(int32_t, int32_t) {
    // The press and the capture end before the target is told, so Notify starts with the button at
    // rest. Nothing of the button is touched after that call.
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    Redraw();
    if (target && !IsClosed()) target->Notify(value);
}

void CSimpleButtonGump::HandleMouseMove(int32_t, int32_t) { hovered = 1; }

void CSimpleButtonGump::HandleMouseMoveAway() { hovered = 0; }
