/*
 * Turns thumb drags into slider values and keeps a group of sliders at a common sum. A drag moves
 * the thumb, whose new x goes to the slider's Notify; that sets the value and passes the slider's
 * kind to the group, which shifts the other sliders and then tells the owner. Code that sets a
 * value goes the other way, from SetValue to PlaceThumb, and does not notify the group. Group and
 * sliders point at each other, so both must live while drags can arrive.
 */
#include "controls/slider_gump.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "input/mouse_manager.h"

using namespace SliderArt;

namespace {
// Takes 64 bits so that a sum can be clamped before it is narrowed. The inner max gives lo when hi
// lies below it, a case std::clamp does not allow.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, std::max(lo, hi))); }
}  // namespace

// ---- the slider ----

CSliderGump::CSliderGump() {
    debugName = "slidergump";
    frameCount = 1;
    frames.resize(1);
    // Summed in 64 bits so that the limit test sees the true width. The height comes from the
    // middle piece alone.
    const int64_t w = int64_t(GetGumpSize(kLeft).width) + 3 * int64_t(GetGumpSize(kMiddle).width) +
                      GetGumpSize(kRight).width;
    const int32_t h = GetGumpSize(kMiddle).height;
    if (w > 0 && w <= 0xFFFF && h > 0 && h <= 0xFFFF) {
        width = rowPitch = int32_t(w);
        height = h;
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    }
    thumb = new CSliderThumbGump(this);
    CGumpManager::AddGump(thumb, this);
    DrawTrack();
}

CSliderGump::~CSliderGump() = default;

void CSliderGump::DrawTrack() {
    Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    if (!f) return;
    FillPixels(f->pixels.data(), f->pixels.size(), uint16_t(0));
    const int32_t w213 = GetGumpSize(kLeft).width, w214 = GetGumpSize(kMiddle).width;
    DrawGump(SpanCopy, kLeft, f->view(), {0, 0});
    for (int32_t i = 0; i < 3; ++i) DrawGump(SpanCopy, kMiddle, f->view(), {w213 + i * w214, 0});
    DrawGump(CopyPixels, kRight, f->view(), {w213 + 3 * w214, 0});
}

int32_t CSliderGump::ThumbXForValue() const {
    if (maximum <= minimum) return 0;
    // The division cuts off, so a value cannot be won back from its thumb: 20 in 10..45 stands at
    // 10 x 96 / 35 = 27, which would read as 10 + 27 x 35 / 96 = 19. Keep value as the master and
    // the thumb as its picture.
    const int64_t x = (int64_t(value) - minimum) * kTravel / (int64_t(maximum) - minimum);
    return int32_t(std::clamp<int64_t>(x, 0, kTravel));
}

void CSliderGump::PlaceThumb() {
    if (!thumb) return;
    const int32_t to = ThumbXForValue();
    if (to != thumb->x) thumb->Move(to - thumb->x, 0, 1, nullptr, 0);
}

void CSliderGump::SetValue(int32_t v) {
    value = Clamp(v, minimum, maximum);
    PlaceThumb();
}

void CSliderGump::Notify(int32_t thumbX) {
    if (maximum > minimum) {
        // Multiplying before dividing keeps the precision: a thumb at 48 in 10..45 reads 10 + 1680
        // / 96 = 27. The drag limit comes from the slider's width and not from kTravel, so thumbX
        // can lie past 96; the clamp then holds the value at maximum.
        const int64_t v = int64_t(minimum) + int64_t(thumbX) * (int64_t(maximum) - minimum) / kTravel;
        value = Clamp(v, minimum, maximum);
    } else {
        value = minimum;
    }
    if (group) group->Notify(kind);
}

bool CSliderGump::HitTest(int32_t px, int32_t py) {
    if (!visible || px < 0 || py < 0 || px >= width || py >= height) return false;
    return CGump::HitTest(px, py);
}

// A press on the bare track moves nothing; it only gives up a capture held by the track.
void CSliderGump::HandleLButtonDown(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CSliderGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

// ---- the thumb ----

CSliderThumbGump::CSliderThumbGump(CSliderGump* owner) : slider(owner) {
    debugName = "slidergump";
    frameCount = 1;
    frames.resize(1);
    tooltipNumber = 0;  // no tooltip (the art number would name one)
    const Size s = GetGumpSize(kThumb);
    if (!s.empty() && s.width <= 0xFFFF && s.height <= 0xFFFF) {
        width = rowPitch = s.width;
        height = s.height;
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    }
    Redraw();
}

void CSliderThumbGump::Redraw() {
    Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    if (!f) return;
    FillPixels(f->pixels.data(), f->pixels.size(), uint16_t(0));
    DrawGump(CopyPixels, kThumb, f->view(), {0, 0});
}

bool CSliderThumbGump::HitTest(int32_t px, int32_t py) { return visible && CGump::HitTest(px, py); }

void CSliderThumbGump::HandleLButtonDown(int32_t px, int32_t) {
    dragging = 1;
    // The pixel of the thumb that was grabbed, in the thumb's own coordinates; HandleMouseDrag
    // keeps it under the pointer.
    grabX = px;
    MouseManager::SetCapture(this);
}

void CSliderThumbGump::HandleLButtonUp(int32_t, int32_t) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
    Redraw();
}

void CSliderThumbGump::HandleMouseDrag(int32_t px, int32_t) {
    if (!dragging || !slider) return;
    // px counts from the thumb's left edge, so adding x gives slider coordinates. A thumb at 20
    // grabbed at 3, with the pointer now at 10, goes to 10 + 20 - 3 = 27.
    const int64_t wanted = int64_t(px) + x - grabX;
    const int32_t to = int32_t(std::clamp<int64_t>(wanted, 0, std::max(0, slider->width - 5)));
    // y stays inside the slider's height (it never changes here).
    const int32_t toY = std::clamp(y, 0, std::max(0, slider->height - 1));
    if (to == x && toY == y) return;
    const bool moved = to != x;
    Move(to - x, toY - y, 1, nullptr, 0);
    // Reports x as it stands after Move. The group may place this thumb again during the call.
    if (moved) slider->Notify(x);
}

// ---- the group ----

CSliderGroup::CSliderGroup(int32_t total_, int32_t minimumTotal_, int32_t ownerValue_, CNotifyTarget* owner_)
    : total(total_), minimumTotal(minimumTotal_), ownerValue(ownerValue_), owner(owner_) {}

void CSliderGroup::AddSlider(CSliderGump* s) {
    if (!s) return;
    s->group = this;
    // The order of adding matters: Balance uses the first two sliders that were not moved, and its
    // fill-up tries them in this order. A slider added twice would count twice in the sum.
    sliders.push_back(s);
}

// The first match wins, so the kinds within a group must differ for Notify to find the slider that
// moved.
CSliderGump* CSliderGroup::SliderOfKind(int32_t k) const {
    for (CSliderGump* s : sliders)
        if (s->kind == k) return s;
    return nullptr;
}

void CSliderGroup::Notify(int32_t k) {
    // An unknown kind skips the balance, but the owner is still told. While the owner runs,
    // lastKind still holds the kind of the move before.
    if (CSliderGump* moved = SliderOfKind(k)) Balance(moved);
    if (owner) owner->Notify(ownerValue);
    lastKind = k;
}

// Leaves the moved slider's value alone and spreads the difference over the first two others. With
// a total of 80 and values 31 (moved), 30 and 30, d is 11, a is 5 and b is 6, which gives 25 and
// 24. Values are written directly and not through Notify, so balancing does not start another
// balance.
void CSliderGroup::Balance(CSliderGump* moved) {
    std::vector<CSliderGump*> others;
    for (CSliderGump* s : sliders)
        if (s != moved) others.push_back(s);
    // Two others are needed to share the difference; a smaller group is left as it is.
    if (others.size() < 2) return;
    CSliderGump* p = others[0];
    CSliderGump* q = others[1];
    auto sum = [&] {
        int64_t t = 0;
        for (CSliderGump* s : sliders) t += s->value;
        return t;
    };
    // The second pass does work only if clamping left the sum off the total.
    for (int pass = 0; pass < 2; ++pass) {
        const int64_t d = sum() - total;
        if (d == 0) continue;
        int64_t a = d / 2, b = d - a;  // P gives a, Q gives b (the larger half of an odd d)
        // What P or Q cannot give (or take) without leaving its range moves to the other.
        if (p->value - a < p->minimum) {
            const int64_t t = p->minimum - p->value + a;
            a -= t, b += t;
        }
        if (q->value - b < q->minimum) {
            const int64_t t = q->minimum - q->value + b;
            b -= t, a += t;
        }
        if (p->value - a > p->maximum) {
            const int64_t t = p->value - a - p->maximum;
            a += t, b -= t;
        }
        if (q->value - b > q->maximum) {
            const int64_t t = q->value - b - q->maximum;
            b += t, a -= t;
        }
        p->value = Clamp(int64_t(p->value) - a, p->minimum, p->maximum);
        p->PlaceThumb();
        q->value = Clamp(int64_t(q->value) - b, q->minimum, q->maximum);
        q->PlaceThumb();
    }
    // Fill-up: a total still short goes whole to the first other slider with room for it.
    int64_t need = int64_t(minimumTotal) - sum();
    if (need > 0)
        for (CSliderGump* s : others) {
            // The shortfall is not split. With 3 missing, a slider at 43 of 45 is passed over and
            // the next one with 3 free takes them all; if none has the room, the sum stays short.
            // Once need is 0, later sliders gain nothing.
            if (s->value < s->maximum && int64_t(s->maximum) - s->value >= need) {
                s->value = Clamp(int64_t(s->value) + need, s->minimum, s->maximum);
                need = 0;
            }
        }
    // This includes the moved slider, whose thumb snaps to the place of its whole value: one
    // dropped at 48 in 10..45 reads 27 and goes to 17 x 96 / 35 = 46.
    for (CSliderGump* s : sliders) s->PlaceThumb();
}
