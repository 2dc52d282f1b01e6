// The vertical scroll bar of gump art: an up arrow (250/251) at the top, a down arrow (252/253) at
// the bottom and a thumb (254) between them. The options screen lays one out beside its rows; the
// chat windows' scroll bars (controls/chat_control.h) are built from the same three children in
// the same places and place their thumb through PlaceThumb, the one rule both share.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CButtonGump;
class CThumbGump;

namespace OptScroll {
constexpr int32_t kUpArt = 250, kUpPressedArt = 251, kDownArt = 252, kDownPressedArt = 253, kThumbArt = 254;
constexpr int32_t kTrackBottomArt = 255, kTrackMiddleArt = 256, kTrackTopArt = 257;
// The arrows' command values, as BtnSendCommand hands them to OnCommand.
constexpr int32_t kUpCommand = 0, kDownCommand = 1;
}  // namespace OptScroll

// What a parent that wants the bar's events implements: the arrows' commands (0 up, 1 down, each
// press and each repeat) and the thumb's offset from the track's top over the track's length while
// it is dragged and when it is let go. A parent without it hears nothing.
class OptScrollListener {
  public:
    virtual ~OptScrollListener() = default;
    virtual void OnOptScrollStep(int32_t command) = 0;
    virtual void OnOptScrollTo(int32_t offset, int32_t length) = 0;
};

class OptScrollBar : public CGump {
  public:
    // The two repeat arrows and the thumb at (0, 0) with an empty track, linked to this bar, and
    // the bar linked to parent. Until a layout gives the bar its height the thumb stays put.
    explicit OptScrollBar(CGump* parent);
    ~OptScrollBar() override;

    // The thumb for position of range (range 0 counts as 1): its top is the track's top plus
    // position x (track length + 1) / range, never past the track's end.
    void SetPosition(int32_t position, int32_t range);
    // Places the bar at (x, y) of its parent with the width of the track's top piece and the given
    // height, draws the track (top piece, middle pieces down to the bottom piece, cut there, the
    // bottom piece), moves the down arrow to the bottom and makes a new thumb at the track's top.
    void Layout(int32_t x, int32_t y, int32_t height);
    // Handed on to the parent when it is an OptScrollListener.
    void OnCommand(int32_t value) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void OnThumbReleased(int32_t position, int32_t range, CThumbGump* thumb) override;

    // The rule of SetPosition for any bar made of these three children. The track's top is the up
    // arrow's height; its end is the bar's height less the down arrow's and the thumb's heights.
    // Missing children: nothing happens.
    static void PlaceThumb(const CGump& bar, const CGump* upButton, const CGump* downButton, CThumbGump* thumb,
                           int32_t position, int32_t range);

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    CThumbGump* thumb = nullptr;
};
