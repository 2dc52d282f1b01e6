// The window of one container item: its gump art with the contained items drawn over it, each at
// its own place. The player looks at items with a click, uses them with a double click, lifts
// them by dragging and drops the held item into the window. The container's window slot points
// back here; the world asks the window to redraw an item's place when the item enters or leaves.
//
// References across ticks are checked: the owner is looked up by handle, the hovered item by
// serial (forgotten once it no longer lies in the owner), the trade window and the layer-29
// window are gump handles.
#pragma once
#include <cstdint>

#include "gumps/gump.h"
#include "world/obj_handle.h"

class CContainerObj;
class CItemObj;

class CContainerGump : public CGump {
  public:
    static constexpr int32_t kHeaderArt = 2330;  // the one art with a header above it
    static constexpr int32_t kHeaderHeight = 20;
    static constexpr int32_t kGumpItemArtB = 2350;  // the other art whose items are gump art
    static constexpr int32_t kGumpItemOffset = 11369;  // item graphic - this = the item's gump art
    static constexpr int32_t kMinimizableArt = 60;
    static constexpr int32_t kMinimizedArt = 80;  // frame 1 of art 60
    static constexpr int32_t kAnimatedArt = 9;
    static constexpr int32_t kAnimationFirstArt = 69;  // 69 and 70, drawn at kAnimationAt
    static constexpr Point kAnimationAt{45, 30};
    static constexpr int32_t kHoverHue = 53;
    static constexpr int32_t kPileOffset = 5;
    static constexpr int32_t kLiftDistance = 5;  // pixels of mouse travel that make a press a lift
    static constexpr int32_t kTargetCursor = 19;
    static constexpr uint32_t kFleshArt = 0x4000 + 24871;  // shown for body parts when censoring
    static constexpr int32_t kLayer29 = 29;

    // parent is not used (AddGump links); width and height are the art's size.
    CContainerGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height,
                   int32_t art);
    ~CContainerGump() override;

    // ---- the operations of the base it answers ----
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    CObj* GetObjectAt(int32_t x, int32_t y) override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return gumpArt == kAnimatedArt ? 0 : kNoTickWork; }
    bool AcceptsDrop() override { return true; }
    bool IsContainerGump() override { return true; }
    // The closing work that needs the world (texts over the window, the contents, the layer-29
    // container, the close sound) runs here, when the window unlinks.
    void OnClose() override;

    // The place of one contained item (its art or gump-art size at its position), clamped to the
    // window; skipped while a whole contents list is being added.
    static void RedrawItem(CContainerGump* window, CItemObj* item);
    // The background and the contained items inside area (window coordinates, right and bottom
    // exclusive); a window with a header is redrawn whole. Skipped while redraws are suppressed.
    static void RedrawArea(CContainerGump* window, const Rect& area);
    // The place of an item whose hovered look changed: the item and the ones above it drawn
    // again over the frame as it stands (the same pixels as a RedrawArea of the place).
    static void RedrawHoverChange(CContainerGump* window, CItemObj* item);

    // The topmost drawn item with a non-transparent pixel at the window point, or null.
    CItemObj* GetItemAt(int32_t x, int32_t y);
    // Drops the held item at the window point: onto a container or a matching stack under the
    // point, else into this container, kept inside its item area. 1 when a drop was sent, 0 when
    // it is refused (the caller plays the refusal sound).
    int32_t DropHeldItem(int32_t x, int32_t y);

    // The container shown, or null once it is gone.
    CContainerObj* ownerContainer() const;
    // The hovered item while it still lies in the owner, else null (the serial is forgotten).
    CItemObj* hoveredItem();
    // The item's picture size in this window (gump art in the gump-art windows), 0 x 0 for none.
    Size ItemPictureSize(CItemObj* item) const;
    // Minimised and able to show it (art 60 with its minimised frame).
    bool ShowsMinimised() const;
    bool DrawsGumpArtItems() const { return gumpArt == kHeaderArt || gumpArt == kGumpItemArtB; }

    // ---- fields ----
    int32_t headerHeight = 0;
    uint32_t hoveredSerial = 0;  // the item under the mouse, also the one pressed; 0 none
    GumpHandle tradeWindow;  // the trade window whose pane this is; empty for an ordinary window
    bool ownTradePane = true;  // a trade pane: the player's own offer (drops and lifts allowed)
    int32_t liftStarted = 0;
    int32_t buttonDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;  // 0 none pending, 1 one click pending, 2 second click of a double click
    Point downPoint;
    int32_t animationCounter = 0;  // art 9 only
    int32_t animationFrame = 0;
    int32_t redrawCount = 0;  // whole-or-part redraws done (tests and the batch handler count them)

  private:
    void PressBecomesLift();
    void RedrawHovered(uint32_t serial);
    bool IsForeignTradePane() const;
    static void DrawArtItem(CContainerGump* window, CItemObj* item, const Surface16& target, const Rect& r);
};

// How the open and close sounds are played (the sound manager; tests put a recorder here).
using ContainerSoundFn = void (*)(int32_t sound);
ContainerSoundFn& ContainerSoundPlayer();

// The shared interval of the art-9 animation (first 20; each step draws a new one, 5 .. 24).
int32_t& ContainerAnimationInterval();

// While set, RedrawArea does nothing (deletions of whole contents). ScopedSuppressRedraw sets it
// for its scope and puts the previous value back.
bool& ContainerRedrawSuppressed();
// While set, RedrawItem does nothing (a handler adding a whole contents list redraws once after).
bool& ContainerBatchAdding();
class ScopedContainerFlag {
  public:
    explicit ScopedContainerFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~ScopedContainerFlag() { flag_ = before_; }
    ScopedContainerFlag(const ScopedContainerFlag&) = delete;
    ScopedContainerFlag& operator=(const ScopedContainerFlag&) = delete;

  private:
    bool& flag_;
    bool before_;
};

// The window of the container the player wears on layer 29 (the bank box), or null.
CContainerGump* Layer29Window();
// Closes that window (which then deletes its container); nothing when none is open.
void CloseLayer29Window();
// After a walk request: the layer-29 window closes, and every container window whose container
// is out of reach.
void CloseContainerWindowsOnWalk();
// Installs the walk's and the position reset's window closing into the walk hooks (start-up,
// after the walk's own hooks); the hooks installed before are kept for everything else.
void InstallContainerWalkHooks();
