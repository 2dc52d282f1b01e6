/*
 * Builds a vertical scroll bar from two arrow buttons and a thumb, and paints only the track
 * itself. Events travel up: the arrows arrive in OnCommand, the thumb in OnThumbMoved and
 * OnThumbReleased, and all three pass them to the parent. Positions travel down through
 * SetPosition and PlaceThumb. Layout has to come first, since the bar has no track bitmap before
 * it, and because it replaces the thumb, a position set earlier must be set again afterwards.
 */
#include "controls/opt_scroll_bar.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/gfx/gump_art.h"
#include "gumps/gump_callbacks.h"

using namespace OptScroll;

OptScrollBar::OptScrollBar(CGump* parent_) {
    debugName = "OptScrollBar";
    frameCount = 1;
    frames.resize(1);
    upButton = new CButtonGump(0, 0, 0, CButtonGump::kRepeat, 0, &BtnSendCommand, kUpArt, kUpPressedArt, 0);
    upButton->passesValue = 1;
    upButton->parentValue = kUpCommand;
    downButton = new CButtonGump(0, 0, 0, CButtonGump::kRepeat, 0, &BtnSendCommand, kDownArt, kDownPressedArt, 0);
    downButton->passesValue = 1;
    downButton->parentValue = kDownCommand;
    thumb = new CThumbGump(0, 0, 1, 0, 0, kThumbArt);
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(this, parent_);
}

OptScrollBar::~OptScrollBar() = default;

void OptScrollBar::Layout(int32_t x_, int32_t y_, int32_t height_) {
    x = normalX = x_;
    y = normalY = y_;
    const Size top = GetGumpSize(kTrackTopArt), middle = GetGumpSize(kTrackMiddleArt),
               bottom = GetGumpSize(kTrackBottomArt);
    width = rowPitch = std::clamp(top.width, 0, 0xFFFF);
    // Width and height are held to 0..65535 because the bitmap below takes them as uint16_t; a
    // larger value would wrap to a wrong size.
    height = std::clamp(height_, 0, 0xFFFF);
    frames.clear();
    frames.push_back(std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height)));
    currentFrame = 0;
    Bitmap16& frame = *frames[0];
    if (!frame.pixels.empty()) {
        ClearPixels(frame);
        Surface16 s = frame.view();
        DrawGump(CopyPixels, kTrackTopArt, s, Point{0, 0});
        const int32_t end = height - bottom.height;
        // A middle piece of height 0 would keep the loop from advancing. With a top piece 10 high,
        // middle pieces 30 high and end at 90, pieces start at 10, 40 and 70, and the clip cuts
        // the last one at 90.
        if (middle.height > 0) {
            Surface16 cut = s;
            cut.clip = Rect{0, 0, width, std::max(end, 0)};
            for (int32_t at = top.height; at < end; at += middle.height) DrawGump(CopyPixels, kTrackMiddleArt, cut, Point{0, at});
        }
        DrawGump(CopyPixels, kTrackBottomArt, s, Point{0, end});
    }
    if (downButton) downButton->y = downButton->normalY = height - downButton->height;
    if (thumb) CGumpManager::DeleteGump(thumb);
    const int32_t upHeight = upButton ? upButton->height : 0, downHeight = downButton ? downButton->height : 0;
    thumb = new CThumbGump(0, upHeight, 1, height - downHeight, 0, kThumbArt);
    CGumpManager::AddGump(thumb, this);
}

void OptScrollBar::OnCommand(int32_t value) {
    if (auto* l = dynamic_cast<OptScrollListener*>(parent)) l->OnOptScrollStep(value);
}

void OptScrollBar::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    if (auto* l = dynamic_cast<OptScrollListener*>(parent)) l->OnOptScrollTo(position, range);
}

// Makes the same call as a drag, so the listener can't tell the final position from the ones
// before it.
void OptScrollBar::OnThumbReleased(int32_t position, int32_t range, CThumbGump*) {
    if (auto* l = dynamic_cast<OptScrollListener*>(parent)) l->OnOptScrollTo(position, range);
}

void OptScrollBar::SetPosition(int32_t position, int32_t range) {
    PlaceThumb(*this, upButton, downButton, thumb, position, range);
}

void OptScrollBar::PlaceThumb(const CGump& bar, const CGump* up, const CGump* down, CThumbGump* thumb,
                              int32_t position, int32_t range) {
    if (!up || !down || !thumb) return;
    const int64_t top = up->height;
    const int64_t end = int64_t(bar.height) - down->height - thumb->height;
    const int64_t span = end - top + 1;
    const int64_t r = range == 0 ? 1 : range;
    // With a bar 200 high and arrows and thumb 20 high each, top is 20, end 160 and span 141.
    // Position 5 of 10 gives 20 + 70 = 90, an offset of 70; position 10 of 10 gives 161, which is
    // held to 160.
    const int64_t at = std::min(top + int64_t(position) * span / r, end);
    // The thumb's own limits are the same track, so handing it the offset over the span lands it
    // exactly there (a track shorter than the thumb keeps it at its top).
    if (span > 0)
        thumb->SetPosition(int32_t(std::clamp<int64_t>(at - top, INT32_MIN, INT32_MAX)), int32_t(span));
    else
        thumb->SetPosition(0, 0);
}
