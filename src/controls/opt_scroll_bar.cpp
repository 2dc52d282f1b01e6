#include "controls/opt_scroll_bar.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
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
    const int64_t at = std::min(top + int64_t(position) * span / r, end);
    // The thumb's own limits are the same track, so handing it the offset over the span lands it
    // exactly there (a track shorter than the thumb keeps it at its top).
    if (span > 0)
        thumb->SetPosition(int32_t(std::clamp<int64_t>(at - top, INT32_MIN, INT32_MAX)), int32_t(span));
    else
        thumb->SetPosition(0, 0);
}
