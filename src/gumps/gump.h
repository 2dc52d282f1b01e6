// The gump: every window and control on the screen. A gump is a rectangle with pre-rendered
// frames of 5-5-5 pixels, a position relative to its parent, a place in a tree of gumps and an
// optional world object it shows. The gump manager, the mouse manager and the key path talk to
// it only through the virtual operations below; every window class relies on their defaults.
//
// Lifetime: a gump is made by its creator and linked with CGumpManager::AddGump; it is closed
// with CGumpManager::DeleteGump (or Close()), which unlinks it at once (focus, lists, the walk
// pointers, the children; every handle to it goes null) and frees its memory at the end of the
// current dispatch or tick, so a callback may close its own window. Anything that refers to a
// gump across calls (capture, mouse-over, owners' window slots, notify targets, one-of-a-kind
// windows) holds a GumpHandle and looks it up before use.
//
// This header also declares the part of the gump manager that a gump's own lifetime needs (the
// top-level list, closing, focus, modal, the walk pointers, the minimised-slot grid); the rest
// of the manager (drawing, opening, finding, the per-tick update) is in gump_manager.h.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/app/memory_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"
#include "world/gump_handle.h"
#include "world/obj_handle.h"

class CGump;
class CObj;
class CThumbGump;

// The outer members of a snapped group of status windows, read by Move's group clamp before the
// group moves.
struct StatusGroupEdges {
    const CGump* leftMost = nullptr;
    const CGump* rightMost = nullptr;
    const CGump* topMost = nullptr;
    const CGump* bottomMost = nullptr;
};

// What the key and paste paths need to know of the control that holds the keyboard focus.
enum class FocusKind { None, InputLine, OtherControl, KeyCaptureField };

class CGump {
  public:
    // The full constructor: frame table of frameCount empty frames; row pitch = width rounded
    // up to 8. The parent is not used (AddGump links). Gump art -1, or 0 for the player's window.
    CGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height);
    CGump(const CGump&) = delete;
    CGump& operator=(const CGump&) = delete;
    virtual ~CGump();

    // Deferred close: unlink now (idempotent), free at the end of the dispatch or tick.
    void Close();
    bool IsClosed() const { return unlinked_; }
    GumpHandle handle() const { return GumpHandle::FromId(handleId_); }
    uint32_t handleId() const { return handleId_; }

    // ---- the virtual operations, in slot order (the destructor above is the first) ----
    virtual CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded);
    virtual void SaveUnder(const Rect& dirty);
    virtual void Draw(const Rect& dirty);
    virtual bool HitTest(int32_t x, int32_t y);
    virtual void HandleLButtonDown(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void HandleLButtonUp(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void HandleRButtonDown(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void HandleRButtonUp(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void HandleMouseMove(int32_t x, int32_t y);  // asks for the pointer cursor (17)
    virtual void HandleMouseMoveAway();  // asks for the automatic cursor (0)
    virtual void HandleMouseDrag(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void HandleMouseIdle() {}
    virtual void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) {
        (void)position, (void)range, (void)thumb;
    }
    virtual void OnThumbReleased(int32_t position, int32_t range, CThumbGump* thumb) {
        (void)position, (void)range, (void)thumb;
    }
    virtual void Resize(int32_t width, int32_t height, int32_t userData) { (void)width, (void)height, (void)userData; }
    virtual CObj* GetObjectAt(int32_t x, int32_t y) { return (void)x, (void)y, nullptr; }
    virtual void OnKey(uint32_t key) { (void)key; }
    virtual void OnKeyReserved(int32_t value) { (void)value; }
    virtual void OnChildClicked(CGump* child) { (void)child; }
    virtual void OnTab() {}
    virtual void OnOK() {}
    virtual void OnCancel() {}
    virtual void OnControlClicked(CGump* control) { (void)control; }
    virtual void OnControlDoubleClicked(CGump* control) { (void)control; }
    virtual void Update() {}
    // Milliseconds until this gump's Update (or its time) next changes something at tick count
    // now: 0 while it changes something at every tick (a blink or an animation counts ticks),
    // kNoTickWork while nothing of it waits on the clock. An idle client sleeps through ticks
    // until the nearest gump's time.
    static constexpr uint32_t kNoTickWork = UINT32_MAX;
    virtual uint32_t MsUntilTickWork(uint32_t now) { return (void)now, kNoTickWork; }
    // The nearest of the children's (for a gump whose Update updates its children).
    uint32_t ChildrenMsUntilTickWork(uint32_t now);
    virtual void OnChoiceListClosed() {}
    virtual void OnChoiceFieldClicked(CGump* control) { (void)control; }
    virtual int32_t GetTooltipNumber(int32_t x, int32_t y);
    virtual void OnCommand(int32_t value) { (void)value; }
    virtual bool AcceptsDrop() { return false; }
    virtual bool UsesGameAreaOffset() { return false; }
    // Kind tests: true only in the classes named after them.
    virtual bool IsGenericGump() { return false; }
    virtual bool IsMapGump() { return false; }
    virtual bool IsGameAreaEdgeGump() { return false; }
    virtual bool IsInputGump() { return false; }
    virtual bool IsPaperdollGump() { return false; }
    virtual bool IsTransparent() { return true; }  // pixel 0 is see-through
    virtual bool IsDisposable() { return true; }  // closed by CloseDisposableGumps
    virtual bool IsBarkGump() { return false; }
    virtual bool IsObjectArt() { return false; }
    virtual bool IsDragGump() { return false; }
    virtual bool IsChatGump() { return false; }
    virtual bool IsGMChatGump() { return false; }
    virtual bool IsGMChatPart() { return false; }
    virtual bool IsHTMLGump() { return false; }
    virtual bool IsReservedKindA() { return false; }
    virtual bool IsMessengerBox() { return false; }
    virtual bool IsReservedKindB() { return false; }
    virtual bool IsChatControl() { return false; }
    virtual bool IsContainerGump() { return false; }
    virtual bool IsTextGump() { return false; }
    virtual bool IsThumbGump() { return false; }
    virtual bool IsStackGump() { return false; }
    virtual bool IsShopGump() { return false; }
    virtual bool IsBillGump() { return false; }
    virtual bool IsButtonGump() { return false; }
    virtual bool IsStatusGump() { return false; }
    virtual bool IsTargetGump() { return false; }
    virtual bool IsSkillGump() { return false; }
    virtual bool IsCourseGump() { return false; }
    virtual bool IsCharCreationGump() { return false; }
    virtual bool IsReservedKindC() { return false; }
    virtual bool IsConfigDialogGump() { return false; }
    virtual bool IsOptionsGump() { return false; }
    virtual bool IsToggleControlGump() { return false; }
    virtual bool IsInputControlGump() { return false; }
    virtual bool IsUnicodeInputControlGump() { return false; }
    virtual bool IsBookGump() { return false; }
    virtual bool IsSpellbookGump() { return false; }
    virtual bool IsReservedKindD() { return false; }
    virtual bool IsMacroCmdGump() { return false; }
    virtual bool IsBBGump() { return false; }
    virtual bool IsBBLineGump() { return false; }
    virtual bool IsBBMsgGump() { return false; }
    virtual bool IsFightingGump() { return false; }
    virtual bool IsReservedKindE() { return false; }
    virtual bool IsMissileGump() { return false; }
    virtual bool IsFrontLocked() { return false; }
    virtual bool IsSignGump() { return false; }
    virtual bool IsHueGump() { return false; }
    virtual bool IsEditListGump() { return false; }
    virtual bool IsUnicodeEditListGump() { return false; }
    virtual bool IsSpellIconGump() { return false; }
    virtual bool IsWaitingGump() { return false; }
    virtual bool IsRadarGump() { return false; }
    virtual bool IsTradeGump() { return false; }
    virtual bool IsToolTipGump() { return false; }
    virtual bool IsProfileGump() { return false; }
    virtual bool IsPointerGump() { return false; }
    virtual bool IsSkillStateButton() { return false; }
    virtual bool IsAcctLoginGump() { return false; }

    // The per-kind bookkeeping of a closing window that must happen at once (the manager's
    // one-of-a-kind pointers are handles and need none); runs inside Close(), before the
    // children go. Derived destructors then only free memory.
    virtual void OnClose() {}

    // What the base class asks of classes above it (buttons, texts over heads, status and shop
    // windows) without knowing them.
    // A button child is live only while its parent's minimised flag equals this value.
    virtual int32_t GetButtonValue() { return 0; }
    // A text over a window: the window it follows (moved and raised with it).
    virtual CGump* BarkAnchor() { return nullptr; }
    // A text over a head whose lifetime has run out at tick count now (unsigned age).
    virtual bool BarkExpired(uint32_t now) { return (void)now, false; }
    // A text over a head: who speaks it, its place over the speaker again, and the restacking
    // of its speaker's texts.
    virtual CObj* BarkSpeaker() { return nullptr; }
    virtual void FollowSpeaker() {}
    virtual void RestackSpeaker() {}
    // A status window snapped into a group: its group's outer members (false: not in a group).
    virtual bool GetStatusGroupEdges(StatusGroupEdges& edges) { return (void)edges, false; }
    // A shop window: its bill window, raised with it.
    virtual CGump* PartnerGump() { return nullptr; }

    // ---- coordinates, moving, raising, minimising ----
    // Sum of the positions up the chain, plus the game-area offset once when any gump of the
    // chain uses it. A null gump leaves the point unchanged.
    static void GumpToScreenCoords(const CGump* gump, int32_t& x, int32_t& y);
    static void ScreenToGumpCoords(const CGump* gump, int32_t& x, int32_t& y);
    void Move(int32_t dx, int32_t dy, int topCall = 1, Point* accumulator = nullptr, int clamp = 1);
    static void BringToFront(CGump* gump, int keepFocus);
    static void Minimize(CGump* gump);
    static void Restore(CGump* gump);

    // The world object the gump shows; looked up by handle at every use (null once it is gone).
    CObj* owner() const;
    void setOwner(CObj* object);

    // The current frame's bitmap, or null when none was made.
    Bitmap16* currentBitmap() const;

    // ---- fields ----
    uint32_t valid = MemoryManager::VALID_OBJECT_BIT_PATTERN;
    const char* debugName = "normal gump";
    int32_t buttonValue = 0;
    int32_t repeatCount = 0;
    int32_t currentFrame = 0;
    int32_t frameCount = 0;
    int32_t rowPitch = 0;
    int32_t width = 0, height = 0;
    int32_t minimisedWidth = 0, minimisedHeight = 0;
    int32_t x = 0, y = 0;
    std::vector<std::unique_ptr<Bitmap16>> frames;  // frameCount entries, null until made
    CGump* nextSibling = nullptr;
    CGump* prevSibling = nullptr;
    CGump* firstChild = nullptr;
    CGump* parent = nullptr;
    CGump* lastChild = nullptr;
    int32_t gumpArt = -1;
    uint8_t page = 0;
    int32_t savedUnder = 0;
    int32_t minimised = 0;
    int32_t visible = 1;
    int32_t grabX = 0, grabY = 0;
    int32_t normalX = 0, normalY = 0;
    int32_t minimisedX = 0, minimisedY = 0;
    int32_t minimisedSlotX = 0, minimisedSlotY = 0;  // (0, 0): no slot held
    int32_t tooltipNumber = -123;  // -123: the gump art number serves

  protected:
    // The default constructor of derived classes: no frame table; the class sets frame count,
    // size, row pitch and frames itself.
    CGump();

  private:
    void Unlink();
    uint32_t handleId_ = 0;
    ObjHandle owner_;
    bool unlinked_ = false;
};

// Seams of the manager into windows built elsewhere (the speech line, the status windows, the
// radar, the per-kind focus clean-ups); installed by them, defaults do nothing.
class GumpManagerHooks {
  public:
    virtual ~GumpManagerHooks() = default;
    virtual void RedrawSpeechLine() {}
    virtual void RedrawStatusGump(CGump* status) { (void)status; }
    virtual void RadarTick(CGump* radar) { (void)radar; }
    // The clean-up of a gump that lost the focus (per kind), when not quiet.
    virtual void FocusLost(CGump* gump) { (void)gump; }
    // The area of a gump whose pixels could not be saved this pass (restore list full) must be
    // redrawn by the scene; the default invalidates the whole view.
    virtual void InvalidateArea(const Rect& screenRect);
    // Where the tooltip looks: the mouse's hot spot (screen) and the current cursor's size. The
    // defaults ask the installed mouse (gump_mouse.h).
    virtual Point MouseHotSpot();
    virtual Size CursorSize();
    // The focus kind a gump answers for the key path (input controls, capture fields...).
    virtual FocusKind FocusKindOf(CGump* gump);
    // A key-capture field heard a key.
    virtual void KeyCaptured(CGump* gump, uint32_t virtualKey, uint32_t keyData) {
        (void)gump, (void)virtualKey, (void)keyData;
    }
};

namespace CGumpManager {
void SetHooks(GumpManagerHooks* hooks);  // null: the defaults
GumpManagerHooks& Hooks();

// ---- the top-level list and closing ----
// Links a gump as the first (top-most) child of parent, or as the head of the top-level list.
void AddGump(CGump* gump, CGump* parent = nullptr);
// Unlink now (subtree included), free at the next FlushClosedGumps. Null does nothing.
void DeleteGump(CGump* gump);
void FlushClosedGumps();
size_t ClosedPending();
// On: the windows a server message closed are freed as soon as its handler returns, so that a
// burst that replaces a window per message keeps none of the old ones (the program's setting);
// off: at the end of the pass. The connection's messages are handled only by the main loop's
// poll, outside every window's callback, so no window whose code is running is freed.
void FreeClosedAfterEachMessage(bool on);
CGump* TopGump();  // head of the top-level list (top-most)
CGump* BottomGump();  // tail
// The walk pointers that an unlinking gump advances past itself.
CGump*& UpdateWalkNext();
CGump*& DeleteWalkNext();
// Unlinks and frees every top-level gump (shutdown, tests).
void DeleteAllGumps();
// The tooltip of the current drawing pass forgets itself when it closes early (declared here
// too, so that the tooltip, which the manager makes, need not include the manager).
void ClearPassTooltip(CGump* tooltip);

// ---- the drawing pass (DrawAllGumps, gump_manager.cpp) as the gumps' Draw and SaveUnder see it ----
// Screen pixel (x, y) of the current piece is index base + y * pitch + x of both the frame ring
// and the save buffer (the piece never crosses the ring's wrap point); count is the size of both.
struct DrawTarget {
    uint16_t* frame = nullptr;
    uint16_t* save = nullptr;
    int64_t base = 0;
    int64_t count = 0;
    int32_t pitch = 0;
    Size screen;
    bool ready() const { return frame && pitch > 0 && !screen.empty(); }
};
const DrawTarget& CurrentDrawTarget();
// Saves the screen rectangle (clipped to the screen) from the frame into the save buffer and
// queues its restore; false when nothing was saved (empty, or the restore list is full: then
// the area is marked for a scene redraw instead).
bool AddSaveUnder(const Rect& screenRect);

// ---- focus, modal, mouse-over ----
CGump* GetFocus();
void SetFocus(CGump* gump);
void KillFocus();
FocusKind FocusKindOfFocus();
CGump* GetModal();
// A window becomes the modal window over the one that was (kept beneath it); null hands the slot
// back to the newest window beneath that is still open (a box over a menu, a query over a query).
void SetModal(CGump* gump);
// No modal window, none beneath (start-up, tests).
void ClearModal();
CGump* MouseOnGump();
void SetMouseOnGump(CGump* gump);
// While set, KillFocus does no per-kind work (a closing window's children, the connection's loss).
bool Quiet();
void SetQuiet(bool on);
// While every window closes (DeleteAllGumps) or a window closes its children: windows skip the
// closing actions that would tell the server (the course map's leaving of edit mode).
bool TearingDown();
}  // namespace CGumpManager

// ---- minimised windows: the grid of screen slots that arranged minimised windows take ----
struct MinimizedGumpSlots {
    std::vector<int32_t> x, y;  // taken slots, in the order taken
    int32_t count() const { return int32_t(x.size()); }
};
MinimizedGumpSlots& MinimizedSlots();
// The first free slot of the grid (column by column), taken; false, outputs untouched, when full.
bool FindFreeMinimizedSlot(int32_t& x, int32_t& y);
void FreeMinimizedSlot(int32_t x, int32_t y);
