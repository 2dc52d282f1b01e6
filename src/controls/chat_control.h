// The chat-control family: the gumps that the chat, GM chat, popup help and messenger windows are
// made of. ChatControl adds eight operations through which a control reports to its window (a list
// entry clicked, a scroll range changed, a line submitted, a scroll bar moved, a prompt answered,
// the focus lost) and the helpers its members share: forwarding the mouse to the parent so that a
// press on a border or a text drags the window, and drawing or hit-testing only the children for
// containers without a frame of their own. Two members live here: ChatBorder, a strip of one gump
// art tiled along a length, and ChatScrollBar, two repeat arrows and a thumb over a tiled track.
//
// Every member is solid (pixel 0 is not see-through) and answers IsChatControl. The gump manager's
// KillFocus reaches OnFocusLost of such a gump through the focus hooks of the input controls
// (controls/input_control_gump.h), linked by the first chat control made.
#pragma once
#include <cstdint>

#include "core/gfx/bitmap16.h"
#include "gumps/gump.h"

class CButtonGump;
class CThumbGump;
class ChatScrollBar;

namespace ChatArt {
constexpr int32_t kBorderH = 2700;  // horizontal border piece: its height is "H" of the layouts
constexpr int32_t kBorderV = 2701;  // vertical border piece: its width is "V"
constexpr int32_t kScrollUp = 250, kScrollUpPressed = 251, kScrollDown = 252, kScrollDownPressed = 253;
constexpr int32_t kScrollThumb = 254, kScrollTrack = 256;
}  // namespace ChatArt

// Draws gump art into the bitmap with a plain copy, first at (x, y), then one art width further
// right (one art height further down) while the start stays before x + length (y + length). The
// copy that would pass the end is cut there; an art of no size draws nothing.
void TileGumpHorizontal(Bitmap16& bitmap, int32_t art, int32_t x, int32_t y, int32_t length);
void TileGumpVertical(Bitmap16& bitmap, int32_t art, int32_t x, int32_t y, int32_t length);

class ChatControl : public CGump {
  public:
    ~ChatControl() override;

    // ---- what a control tells its window ----
    // Default: passed on to a chat-control parent with this gump as the child.
    virtual void OnChildNotify(const char16_t* text, CGump* child);
    virtual void OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) {
        (void)position, (void)range, (void)boxId;
    }
    // Non-zero: the text was taken.
    virtual int32_t OnTextEntered(const char16_t* text, CGump* child) { return (void)text, (void)child, 1; }
    virtual void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) {
        (void)position, (void)range, (void)bar;
    }
    // down: 0 up, 1 down.
    virtual void OnScrollStep(int32_t down, ChatScrollBar* bar) { (void)down, (void)bar; }
    virtual void OnDialogCancelled(CGump* dialog) { (void)dialog; }
    virtual void OnDialogAccepted(CGump* dialog, const char16_t* first, const char16_t* second) {
        (void)dialog, (void)first, (void)second;
    }
    virtual void OnFocusLost() {}
    // A menu of this window (chat/chat_menu.h) is closing; its children still live.
    virtual void OnMenuClosed(CGump* menu) { (void)menu; }

    bool IsTransparent() override { return false; }
    bool IsChatControl() override { return true; }

    // The parent as a chat control, or null when there is none or it is of another kind.
    ChatControl* ChatParent() const;
    static ChatControl* AsChatControl(CGump* gump);

    // ---- the shared replacements of CGump's operations ----
    // The point goes to the parent's operation of the same slot in the parent's coordinates.
    void ForwardLButtonDown(int32_t px, int32_t py);
    void ForwardLButtonUp(int32_t px, int32_t py);
    void ForwardRButtonUp(int32_t px, int32_t py);
    void ForwardMouseDrag(int32_t px, int32_t py);
    void ForwardMouseIdle();
    // Draw: the children only, from the last to the first. HitTest: any child hit, from the first.
    void DrawChildren(const Rect& dirty);
    bool HitTestChildren(int32_t px, int32_t py);

  protected:
    // A 1 x 1 frame whose pixel is 0, linked as the first child of parent (top level when null).
    // frames 0 builds no frame (a container that draws only its children).
    explicit ChatControl(CGump* parent, int32_t frameCount = 1);

    // Frame 0 anew at width x height (each kept within 0..65535), cleared to 0; the gump takes the
    // size. Returns the frame.
    Bitmap16& NewFrame(int32_t w, int32_t h);

  private:
    // The point in the parent's coordinates to the parent's operation (a virtual one: the call
    // reaches the parent's own override).
    void ForwardPoint(void (CGump::*operation)(int32_t, int32_t), int32_t px, int32_t py);
};

class ChatBorder : public ChatControl {
  public:
    explicit ChatBorder(CGump* parent);
    ~ChatBorder() override;

    // The strip at (x, y) of the parent: the art's size with its height (vertical non-zero) or its
    // width replaced by length, the art tiled along it.
    void SetPiece(int32_t vertical, int32_t art, int32_t x, int32_t y, int32_t length);

    void HandleLButtonDown(int32_t px, int32_t py) override { ForwardLButtonDown(px, py); }
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleRButtonUp(int32_t px, int32_t py) override { ForwardRButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void HandleMouseIdle() override { ForwardMouseIdle(); }
};

// Tells its parent: OnScrollStep (0 up, 1 down) when an arrow fires, OnScrollTo (thumb position,
// thumb range) while the thumb is dragged. A press on the track works the arrow on the thumb's
// side as if that arrow were pressed: it fires and repeats while held.
class ChatScrollBar : public ChatControl {
  public:
    explicit ChatScrollBar(CGump* parent);
    ~ChatScrollBar() override;

    // At (x, y) of the parent, as wide as the track art and height high: the track tiled anew, the
    // down arrow at the bottom and a new thumb at the top of the track (the old one is closed).
    void SetRect(int32_t x, int32_t y, int32_t height);
    // The thumb for position of range, as OptScrollBar::SetPosition places it.
    void SetPosition(int32_t position, int32_t range);

    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override { ForwardRButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void OnCommand(int32_t value) override;

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    CButtonGump* pressedTarget = nullptr;  // the arrow a track press works (one of the two above)
    CThumbGump* thumb = nullptr;
    uint8_t trackPressed = 0;
};
