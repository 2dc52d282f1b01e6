#include "controls/button_gump.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"

namespace {

// The art whose size a button took: the up art, or the down art when the up art is 0.
int32_t SizingArt(int32_t upArt, int32_t downArt) { return upArt != 0 ? upArt : downArt; }

}  // namespace

CButtonGump::CButtonGump(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t kind_, int32_t state_,
                         ButtonCallback callback_, int32_t upArt, int32_t downArt_, int32_t value_) {
    debugName = "Button gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    width = width_ > 0 ? width_ : 0;
    height = height_ > 0 ? height_ : 0;
    rowPitch = width;
    frameCount = 2;
    frames.resize(2);
    if (width > 0 && height > 0)
        for (auto& f : frames) RemakeBitmap(f, uint16_t(width), uint16_t(height));
    currentFrame = state_;
    gumpArt = upArt;
    kind = kind_;
    callback = callback_;
    downArt = downArt_;
    value = value_;
}

CButtonGump::CButtonGump(int32_t x_, int32_t y_, int32_t, int32_t kind_, int32_t state_, ButtonCallback callback_,
                         int32_t upArt, int32_t downArt_, int32_t value_)
    : CButtonGump(x_, y_, 0, 0, kind_, state_, callback_, upArt, downArt_, value_) {
    // A frame bitmap is 16 bits a side; art from the data files never is larger.
    const Size s = GetGumpSize(SizingArt(upArt, downArt_));
    if (s.width > 0 && s.height > 0 && s.width <= 0xFFFF && s.height <= 0xFFFF) {
        width = rowPitch = s.width;
        height = s.height;
        for (auto& f : frames) RemakeBitmap(f, uint16_t(width), uint16_t(height));
    }
}

CButtonGump* CButtonGump::FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, int32_t kind,
                                   int32_t state, ButtonCallback callback, int32_t value) {
    int64_t w = int64_t(right) - left + 1, h = int64_t(bottom) - top + 1;
    if (w & 1) ++w;
    if (w < 0 || w > 0xFFFF) w = 0;
    if (h < 0 || h > 0xFFFF) h = 0;
    return new CButtonGump(left, top, int32_t(w), int32_t(h), kind, state, callback, 0, 0, value);
}

CButtonGump::~CButtonGump() = default;

CButtonGump::Face CButtonGump::CurrentFace() const {
    if (ownBitmaps) return {};
    if (currentFrame == 1) return {downArt, downArt != 0 && disabled != 0};
    if (hovered && hoverArt != 0 && !disabled) return {hoverArt, false};
    if (gumpArt == 0) return {};
    if (blinkOn && blinkArt != 0) return {blinkArt, false};
    return {gumpArt, disabled != 0};
}

void CButtonGump::RenderFace() {
    if (ownBitmaps || currentFrame < 0 || currentFrame > 1) return;
    Bitmap16* bitmap = frames[size_t(currentFrame)].get();
    if (!bitmap) return;
    const Face face = CurrentFace();
    Face& held = rendered_[currentFrame];
    if (face == held) return;
    ClearPixels(*bitmap);
    if (face.art > 0) {
        SpanHandler handler = CopyPixels;
        if (face.disabledHue) {
            SetSpanHue(kDisabledHue);
            handler = SpanHueSkipZero;
        }
        DrawGump(handler, face.art, bitmap->view(), {0, 0});
    }
    held = face;
}

void CButtonGump::Draw(const Rect& dirty) {
    if (!visible) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (Rect::FromPointSize({sx, sy}, {width, height}).intersect(dirty).empty()) return;
    RenderFace();
    CGump::Draw(dirty);
}

bool CButtonGump::HitTest(int32_t px, int32_t py) {
    if (!visible || px < 0 || py < 0 || px >= width || py >= height) return false;
    if (!pixelHitTest || ownBitmaps) return true;
    // The art that gave the size decides, so a button drawn only by its down art is still hit.
    const int32_t art = SizingArt(gumpArt, downArt);
    return art > 0 && GetGumpPixel(art, {px, py}) != 0;
}

bool CButtonGump::Fire() {
    CGump* p = parent;
    if (passesValue && p) p->buttonValue = parentValue;
    if (callback) callback(p);
    // A callback that closed the window unlinked the button with it; it is freed later, so its
    // fields are still there, but nobody is told anything more.
    return !IsClosed() && !(p && p->IsClosed());
}

void CButtonGump::HandleLButtonDown(int32_t, int32_t) {
    if (parent) {
        BringToFront(parent, 0);
        parent->repeatCount = 0;
    }
    pressed = 1;
    if (disabled) return;
    if (kind == kPush) {
        currentFrame = 1;
    } else if (kind == kRepeat) {
        // Everything of the button's own first: the callback may close the window.
        currentFrame = 1;
        repeatCountdown = kRepeatDelay;
        Fire();
    }
}

void CButtonGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (parent) parent->repeatCount = 0;
    if (disabled) return;
    if (kind == kPush) {
        currentFrame = 0;
        Fire();
    } else if (kind == kToggle) {
        currentFrame = 1 - currentFrame;
        CGump* p = parent;
        if (Fire() && p) p->OnChildClicked(this);
    } else if (kind == kRepeat) {
        currentFrame = 0;
    }
}

// The parent hears right clicks on its buttons, in its own coordinates.
void CButtonGump::HandleRButtonDown(int32_t px, int32_t py) {
    if (parent) parent->HandleRButtonDown(px + x, py + y);
}

void CButtonGump::HandleRButtonUp(int32_t px, int32_t py) {
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

void CButtonGump::HandleMouseMove(int32_t, int32_t) {
    hovered = 1;
    ResetCursor(0);
}

void CButtonGump::HandleMouseMoveAway() { hovered = 0; }

void CButtonGump::HandleMouseIdle() {
    // A disabled button acts on nothing, held or not; a closed one tells nobody anything.
    if (!pressed || kind != kRepeat || disabled || IsClosed()) return;
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return;
    }
    Fire();
}

void CButtonGump::Update() {
    ++updateCount;
    blinkOn = 0;
    if (updateCount > blinkPeriod) {
        blinkOn = 1;
        if (updateCount > blinkPeriod + blinkLength) updateCount = 0;
    }
}
