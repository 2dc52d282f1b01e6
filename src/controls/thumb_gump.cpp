/*
 * Slides a thumb between two limits and tells its parent where it stands. Drags, SetPosition and
 * SetPositionFromTextList all end in PlaceAt, which applies the limits; only drags and releases
 * are reported to the parent, so a window can place the thumb without hearing back. Position and
 * Range turn the coordinates into the pair the parent receives. Draw keeps the shown art in the
 * frame and copies it row by row into the current draw target.
 */
#include "controls/thumb_gump.h"

#include <algorithm>

#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"

CThumbGump::CThumbGump(int32_t x_, int32_t y_, int32_t vertical_, int32_t trackEnd, int32_t, int32_t art) {
    debugName = "Thumb gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    gumpArt = art;
    const Size s = GetGumpSize(art);
    width = rowPitch = s.width;
    height = s.height;
    frameCount = 1;
    frames.resize(1);
    vertical = vertical_;
    minX = x_;
    // The axis across the track gets equal limits, which pins the thumb there. A vertical thumb at
    // y 50 with a track end of 200 and an art 20 high runs from 50 to 180, a range of 130.
    if (vertical) {
        maxX = x_;
        minY = y_;
        maxY = trackEnd - s.height;
    } else {
        minY = maxY = y_;
        maxX = trackEnd - s.width;
    }
}

CThumbGump::~CThumbGump() = default;

int32_t CThumbGump::Range() const {
    // A track shorter than the art puts the upper limit below the lower one; the clamp turns that
    // into range 0.
    const int64_t r = vertical ? int64_t(maxY) - minY : int64_t(maxX) - minX;
    return int32_t(std::clamp<int64_t>(r, 0, INT32_MAX));
}

int32_t CThumbGump::Position() const {
    const int64_t p = vertical ? int64_t(y) - minY : int64_t(x) - minX;
    return int32_t(std::clamp<int64_t>(p, 0, Range()));
}

// Min comes before max so that the lower limit wins when the upper one lies below it; std::clamp
// does not allow such a pair. The 64-bit arguments let callers pass places far outside the track.
void CThumbGump::PlaceAt(int64_t nx, int64_t ny) {
    // The thumb's position is relative to its window, so its own limits are the only clamp (the
    // screen clamp of Move is for windows).
    x = int32_t(std::max<int64_t>(std::min<int64_t>(nx, maxX), minX));
    y = int32_t(std::max<int64_t>(std::min<int64_t>(ny, maxY), minY));
}

void CThumbGump::SetPosition(int32_t value, int32_t range) {
    const int64_t lo = vertical ? minY : minX, hi = vertical ? maxY : maxX;
    int64_t at = lo;
    // The + 1 spreads the values over every pixel of the track, both ends included. With limits
    // 50..180, value 5 of 10 gives 50 + 5 x 131 / 10 = 115; value 10 gives 181, which PlaceAt cuts
    // to 180.
    if (range > 0) at = lo + int64_t(value) * (hi - lo + 1) / range;
    if (vertical)
        PlaceAt(x, at);
    else
        PlaceAt(at, y);
}

// Works on the y limits whatever vertical says. Heights of 20, 30 and 50 with firstVisible 1 and
// offset 10 make 30 of 100 above the view, so limits 50..180 give 50 + 131 x 30 / 100 = 89.
void CThumbGump::SetPositionFromTextList(const std::vector<std::string>& entries, int32_t left, int32_t right,
                                         int32_t firstVisible, int32_t offset) {
    const int32_t wrapWidth = int32_t(std::clamp<int64_t>(int64_t(right) - left + 1, 0, INT32_MAX));
    int64_t above = 0, total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto info = FontManager::CalcInfoWrap(0, entries[i].c_str(), wrapWidth, 0);
        // An entry that cannot be measured counts as having no height.
        const int64_t h = info ? info->totalHeight : 0;
        if (int64_t(i) < firstVisible) above += h;
        total += h;
    }
    int64_t at = minY;
    if (total > 0) at = minY + (int64_t(maxY) - minY + 1) * (above + offset) / total;
    PlaceAt(x, at);
}

void CThumbGump::Draw(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    if (!t.ready()) return;
    // The frame keeps the art shown, drawn again only when another one is shown.
    const int32_t art = ShownArt();
    // A frame without pixels is tried again at each draw, even for the same art.
    if (!frames[0] || art != frameArt_) {
        const Size s = GetGumpSize(art);
        frames[0] = s.empty() || s.width > 0xFFFF || s.height > 0xFFFF
                        ? nullptr
                        : std::make_unique<Bitmap16>(uint16_t(s.width), uint16_t(s.height));
        if (frames[0]) DrawGump(CopyPixels, art, frames[0]->view(), {0, 0});
        frameArt_ = art;
    }
    const Bitmap16* face = frames[0].get();
    if (!face) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // The picture stands one pixel right of the area that is hit.
    const Rect at = Rect::FromPointSize({sx + 1, sy}, {face->width, face->height});
    const Rect r = at.intersect(dirty).intersect({0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    for (int32_t row = r.top; row < r.bottom; ++row) {
        // The target may hold only part of the screen's pixels, so each row is turned into an
        // index into that piece. A row that does not fit whole is skipped, which keeps the copy
        // inside the buffer.
        const int64_t index = t.base + int64_t(row) * t.pitch + r.left;
        if (index < 0 || index + r.width() > t.count) continue;  // outside this piece of the ring
        CopyPixels(t.frame + index, face->row(row - at.top) + (r.left - at.left), r.width());
    }
    MarkFrameAreaChanged(r);
}

bool CThumbGump::HitTest(int32_t px, int32_t py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

void CThumbGump::HandleLButtonDown(int32_t px, int32_t py) {
    dragging = 1;
    grabX = px;
    grabY = py;
}

void CThumbGump::HandleLButtonUp(int32_t, int32_t) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
    // The release coordinates are not used: the parent hears the place left by the last drag,
    // after the drag and the capture have ended.
    if (parent) parent->OnThumbReleased(Position(), Range(), this);
}

// The window hears right clicks on its thumb, in its own coordinates.
void CThumbGump::HandleRButtonDown(int32_t px, int32_t py) {
    if (parent) parent->HandleRButtonDown(px + x, py + y);
}

void CThumbGump::HandleRButtonUp(int32_t px, int32_t py) {
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

void CThumbGump::HandleMouseMove(int32_t, int32_t) {
    ResetCursor(0);
    hovered = 1;
}

void CThumbGump::HandleMouseMoveAway() { hovered = 0; }

void CThumbGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!dragging) return;
    // px and py count from the thumb's own corner, so the grab point is taken off to keep the same
    // pixel under the pointer. The parent is told after each such drag, even when the limits held
    // the thumb still.
    PlaceAt(int64_t(x) - grabX + px, int64_t(y) - grabY + py);
    if (parent) parent->OnThumbMoved(Position(), Range(), this);
}
