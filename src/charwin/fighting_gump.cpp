/*
 * Builds the fighting style window and turns its clicks into stored settings and a war-mode
 * message. The constructor reads the shared FightingStyle() values into sliders and toggles; after
 * that the controls hold the pending choice until Apply copies it back and sends it. Button
 * callbacks receive the parent gump, check it with AsFighting and call a method of the window.
 * Child controls are kept as handles and looked up at each use. The mouse handlers share pressed,
 * dragged and clickState to tell a drag from the double click that restores the minimised window.
 */
#include "charwin/fighting_gump.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "charwin/character_desktop.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/fighting_style.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/minimised_frame.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/war_mode.h"

using namespace FightingGumpArt;

namespace {
// The limit is tested with "greater than", so 4 pixels on either axis still count as a click and 5
// make a drag.
constexpr int32_t kDragSlop = 4;

// Gives null for a null, foreign or already closed gump, so a late button callback does nothing.
CFightingGump* AsFighting(CGump* g) {
    return g && g->IsFightingGump() && !g->IsClosed() ? static_cast<CFightingGump*>(g) : nullptr;
}

void MinimiseFighting(CGump* parent) {
    if (parent) CGump::Minimize(parent);
}

// The static_cast checks nothing by itself; the kind test before it is what makes it valid.
CButtonGump* AsButton(CGump* g) { return g && g->IsButtonGump() ? static_cast<CButtonGump*>(g) : nullptr; }
CThumbGump* AsThumb(CGump* g) { return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr; }

// One pixel along the slider's track while the slider is shown.
void Nudge(CThumbGump* t, int32_t step) {
    // ShowSliders hides the sliders but not their arrows, so this test is what keeps an arrow from
    // moving a hidden slider.
    if (!t || !t->visible) return;
    // std::clamp needs an upper bound no lower than the lower one; the inner max guarantees that
    // for a track with no room.
    t->x = std::clamp(t->x + step, t->minX, std::max(t->minX, t->maxX));
}

CButtonGump* AddButton(CGump* parent, int32_t x, int32_t y, int32_t up, int32_t down, int32_t hover,
                       ButtonCallback callback, int32_t kind = CButtonGump::kPush) {
    auto* b = new CButtonGump(x, y, 0, kind, 0, callback, up, down, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, parent);
    return b;
}

// An invisible repeating button given by its rectangle, lying over an arrow of the background
// picture; with pixelHitTest off the whole rectangle takes the click.
CButtonGump* AddArrow(CGump* parent, int32_t l, int32_t t, int32_t r, int32_t b, ButtonCallback callback) {
    CButtonGump* arrow = CButtonGump::FromRect(l, t, r, b, 0, CButtonGump::kRepeat, 0, callback, 0);
    arrow->pixelHitTest = 0;
    CGumpManager::AddGump(arrow, parent);
    return arrow;
}
}  // namespace

CFightingGump::CFightingGump(int32_t x_, int32_t y_) : CGump(x_, y_, nullptr, nullptr, 2, 0, 0) {
    debugName = "fightingstyle gump";
    gumpArt = kBackground;
    const Size s = GetGumpSize(kBackground);
    width = rowPitch = s.width;
    height = s.height;
    // When the art has no size, no bitmap is made and nothing is drawn.
    if (!s.empty()) {
        RemakeBitmap(frames[0], uint16_t(s.width), uint16_t(s.height));
        DrawGump(CopyPixels, kBackground, frames[0]->view(), {0, 0});
    }
    // Frame 1 holds the minimised picture, which has a size of its own beside the full window's
    // width and height.
    const Size m = GetGumpSize(kMinimised);
    minimisedWidth = m.width;
    minimisedHeight = m.height;
    if (!m.empty()) {
        RemakeBitmap(frames[1], uint16_t(m.width), uint16_t(m.height));
        DrawGump(CopyPixels, kMinimised, frames[1]->view(), {0, 0});
    }
    const FightingStyleValues& v = FightingStyle();
    // The stored value is placed as a share of 100, the same scale that SliderValue reads back.
    auto slider = [&](int32_t y, int32_t value) {
        auto* t = new CThumbGump(92, y, 0, kSliderTrackEnd, 0, kSlider);
        t->hoverArt = kSliderHover;
        CGumpManager::AddGump(t, this);
        t->SetPosition(value, 100);
        return t->handle();
    };
    sliderA = slider(107, v.valueA);
    sliderB = slider(150, v.valueB);
    AddArrow(this, 81, 108, 91, 121, BtnFightingSliderALeft);
    AddArrow(this, 198, 108, 206, 121, BtnFightingSliderARight);
    AddArrow(this, 81, 150, 91, 164, BtnFightingSliderBLeft);
    AddArrow(this, 198, 150, 206, 164, BtnFightingSliderBRight);
    // The toggles have no callback; their clicks are handled in OnChildClicked, which keeps
    // exactly one of them chosen.
    CButtonGump* first = AddButton(this, 151, 64, kFirstOff, kFirstOn, kFirstHover, nullptr, CButtonGump::kToggle);
    CButtonGump* second = AddButton(this, 85, 64, kSecondOff, kSecondOn, kSecondHover, nullptr, CButtonGump::kToggle);
    // Only style 1 selects the first toggle; any other stored value shows the second. The frames
    // are set by hand, so both faces must be rendered afterwards.
    first->currentFrame = v.style == 1 ? 1 : 0;
    second->currentFrame = v.style == 1 ? 0 : 1;
    first->RenderFace();
    second->RenderFace();
    firstToggle = first->handle();
    secondToggle = second->handle();
    CButtonGump* mini = CButtonGump::FromRect(254, 20, 277, 44, 0, CButtonGump::kPush, 0, MinimiseFighting, 0);
    mini->pixelHitTest = 0;
    CGumpManager::AddGump(mini, this);
    AddButton(this, 25, 177, 2119, 2120, 2121, BtnCloseGump);
    AddButton(this, 88, 178, 2122, 2123, 2124, BtnFightingApply);
    AddButton(this, 151, 177, 2125, 2126, 2127, BtnFightingSelect);
    AddButton(this, 213, 177, 2128, 2129, 2130, BtnFightingOK);
    // Works through the slider handles, so it must come after both sliders are made.
    ShowSliders(v.style == 1);
    // Lets MakeFightingWindow find this window and remove it before making another.
    CGumpManager::Singles().fighting = GumpHandle(this);
}

CThumbGump* CFightingGump::SliderA() const { return AsThumb(sliderA.get()); }
CThumbGump* CFightingGump::SliderB() const { return AsThumb(sliderB.get()); }
CButtonGump* CFightingGump::FirstToggle() const { return AsButton(firstToggle.get()); }
CButtonGump* CFightingGump::SecondToggle() const { return AsButton(secondToggle.get()); }

// Scales the thumb's place to 0..100, rounding down: position 41 on a range of 80 gives 4100 / 80
// = 51. The product is taken in 64 bits so that it cannot overflow. A missing slider or an empty
// range gives 0.
int32_t CFightingGump::SliderValue(const CThumbGump* slider) {
    if (!slider) return 0;
    const int32_t range = slider->Range();
    return range > 0 ? std::clamp(int32_t(int64_t(slider->Position()) * 100 / range), 0, 100) : 0;
}

// Slider A answers for both, since ShowSliders sets the two together.
bool CFightingGump::SlidersShown() const {
    const CThumbGump* a = SliderA();
    return a && a->visible;
}

// Hiding leaves the positions alone, so Apply still stores and sends the values of hidden sliders,
// and they are back in place when the first style is chosen again.
void CFightingGump::ShowSliders(bool shown) {
    if (CThumbGump* a = SliderA()) a->visible = shown ? 1 : 0;
    if (CThumbGump* b = SliderB()) b->visible = shown ? 1 : 0;
}

// Clamping comes before the cast to a byte; without it 300 would be sent as 44. The message also
// carries the current war flag. Nothing is sent when the builder returns 0 or there is no socket.
void CFightingGump::SendSettings(int32_t style, int32_t valueA, int32_t valueB) {
    uint8_t message[16];
    const size_t n = PacketManager::buildWarMode(message, sizeof message, IsWarModeOn() ? 1 : 0, uint8_t(style),
                                                 uint8_t(std::clamp(valueA, 0, 100)),
                                                 uint8_t(std::clamp(valueB, 0, 100)));
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
}

// The settings are written before the message is sent, so they change even when there is no
// connection. A missing first toggle counts as style 0.
void CFightingGump::Apply() {
    const CButtonGump* first = FirstToggle();
    FightingStyleValues& v = FightingStyle();
    v.style = first && first->state() == 1 ? 1 : 0;
    v.valueA = uint8_t(SliderValue(SliderA()));
    v.valueB = uint8_t(SliderValue(SliderB()));
    SendSettings(v.style, v.valueA, v.valueB);
}

// Puts the second toggle in its chosen state and then takes the path of a real click, which clears
// the first toggle and hides the sliders. Repeating it changes nothing.
void CFightingGump::ChooseSecond() {
    if (CButtonGump* second = SecondToggle()) {
        second->currentFrame = 1;
        second->RenderFace();
        OnChildClicked(second);
    }
}

// Expects the toggle to have changed its state already. State 0 therefore means that the chosen
// toggle was clicked again, and state 1 that a new one was chosen and the other must be cleared.
void CFightingGump::OnChildClicked(CGump* child) {
    CButtonGump* b = AsButton(child);
    // The null test also matters for the comparison: a null child would otherwise equal a handle
    // whose toggle is gone.
    if (!b || (child != firstToggle.get() && child != secondToggle.get())) return;
    if (b->state() == 0) {
        // A chosen style cannot be unchosen.
        b->currentFrame = 1;
        b->RenderFace();
    } else {
        CButtonGump* other = child == firstToggle.get() ? SecondToggle() : FirstToggle();
        if (other) {
            other->currentFrame = 0;
            other->RenderFace();
        }
    }
    // Runs after both branches, so the sliders follow the first toggle's final state.
    const CButtonGump* first = FirstToggle();
    ShowSliders(first && first->state() == 1);
}

void CFightingGump::Draw(const Rect& dirty) { DrawMinimisableWindow(*this, dirty); }

bool CFightingGump::HitTest(int32_t px, int32_t py) { return HitMinimisableWindow(*this, px, py); }

// clickState is 0 with no click pending, 1 after a first press and 2 after a second press in time.
// Only the first press starts the clock.
void CFightingGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 0);
    pressX = px;
    pressY = py;
    pressed = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

void CFightingGump::HandleMouseDrag(int32_t px, int32_t py) {
    ResetCursor(0);
    if (!pressed) return;
    const int32_t dx = px - pressX, dy = py - pressY;
    // Passing the slop cancels the pending click, so the release cannot restore the window. Move
    // below runs in either case: a small jitter shifts the window and still counts as a click.
    if (clickState != 0 && (std::abs(dx) > kDragSlop || std::abs(dy) > kDragSlop)) {
        dragged = 1;
        clickState = 0;
    }
    Move(dx, dy);
}

void CFightingGump::HandleMouseIdle() {
    // Only a first press expires; once the second press has come, it may be held for any time. If
    // the button is still down at expiry, the press is treated as a drag.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (pressed) dragged = 1;
    }
}

// After a single click clickState stays 1, waiting for a second press. A double click restores the
// window only if it is minimised; otherwise it just resets the state.
void CFightingGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    if (dragged) {
        dragged = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) Restore(this);
    }
    MouseManager::ReleaseCaptureOf(this);
}

// Closes without Apply, so changes not yet applied are dropped. The capture is released first,
// while the window still exists.
void CFightingGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void BtnFightingSliderALeft(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) Nudge(w->SliderA(), -1);
}
void BtnFightingSliderARight(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) Nudge(w->SliderA(), 1);
}
void BtnFightingSliderBLeft(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) Nudge(w->SliderB(), -1);
}
void BtnFightingSliderBRight(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) Nudge(w->SliderB(), 1);
}
// Stores and sends but leaves the window open, unlike OK.
void BtnFightingApply(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) w->Apply();
}
void BtnFightingSelect(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) w->ChooseSecond();
}
void BtnFightingOK(CGump* parent) {
    if (CFightingGump* w = AsFighting(parent)) {
        // Apply reads the child controls, so it must run before the window is deleted.
        w->Apply();
        CGumpManager::DeleteGump(w);
    }
}

// The desktop links the window it is given; one at a time.
CGump* MakeFightingWindow(int32_t x, int32_t y) {
    // The old window goes first because the constructor overwrites the single handle, after which
    // the old one could not be found here. Its unapplied changes are lost.
    if (CGump* open = CGumpManager::Singles().fighting.get()) {
        CGumpManager::DeleteGump(open);
    }
    return new CFightingGump(x, y);
}
