// The game view gump: the one window through which the player acts on the world. It lies over
// the scene (which subsystem 2 draws underneath), draws nothing, and turns the mouse into
// requests: a left click looks at an object or answers a target request, a double click uses
// or attacks, a press held or dragged lifts an item or pulls a mobile's status bar off it, the
// right button walks toward the mouse and a right double click walks to the clicked cell along a
// path found by the client (the walker is world/path_manager.h). With window resizing allowed,
// four edge strips around the view let the player drag the view inside the window.
//
// The objects it remembers across calls (the first press's object, the highlighted mobile and
// item, the pending confirmation) are serials, looked up at each use. Main thread only.
#pragma once
#include <cstdint>

#include "gumps/gump.h"
#include "world/targeting.h"

class CDrawItem;
class CObj;
class CMapGump;
class GameAreaEdgeGump;

namespace GraphicManager {
// The game view gump made by createGameGumps (empty before, and after it closed).
extern GumpHandle pMapGump;
}  // namespace GraphicManager

// Installs the maker of the game view gumps (GraphicManager::createGameGumps calls it) and the
// scene's question for the highlighted mobile. Once at start-up.
void InstallGameViewGumps();
// The live game view gump, or null.
CMapGump* GameViewGump();
// Entering the world shows the game view (it is made hidden).
void ShowGameView();

// The messages and the pixel threshold of the view's mouse rules.
namespace GameViewText {
constexpr const char* kNowFollowing = "Now following.";
constexpr const char* kNotFollowing = "Not following.";
constexpr const char* kStoppedFollowing = "Stopped following.";
constexpr const char* kCantGetThere = "Can't get there";
constexpr const char* kPathfinding = "Pathfinding!";
constexpr const char* kMayFlagCriminal = "This may flag you criminal!";
constexpr const char* kLowerNotoriety = "This will lower notoriety !";
}  // namespace GameViewText

class CMapGump : public CGump {
  public:
    static constexpr int32_t kDragThreshold = 4;  // pixels in x or y before a press becomes a drag
    static constexpr uint16_t kBarkHue = 0, kBarkFont = 3;
    static constexpr uint16_t kHighlightItemHue = 53;
    static constexpr uint8_t kStatusRequestType = 4;
    static constexpr uint16_t kRedNotorietyHue = 89;

    // Links itself at the top and, with AllowWindowResize on, makes the four edges.
    CMapGump();
    ~CMapGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    CObj* GetObjectAt(int32_t x, int32_t y) override { return (void)x, (void)y, nullptr; }
    bool AcceptsDrop() override { return true; }
    bool UsesGameAreaOffset() override { return true; }
    bool IsMapGump() override { return true; }
    bool IsTransparent() override { return true; }
    bool IsDisposable() override { return false; }

    void SingleClick(int32_t x, int32_t y);
    void BeginDrag(int32_t x, int32_t y);
    void WalkToClick(int32_t x, int32_t y);

    // The highlighted mobile and item (null when none, or when the remembered one is gone).
    CObj* HighlightedMobile() const;
    CObj* HighlightedItem() const;
    // The highlighted mobile goes (the flagged list's clearing): forgotten, its place redrawn.
    void ForgetHighlightedMobile();

    // ---- fields ----
    uint32_t clickSerial = 0;
    int32_t dragStarted = 0;
    int32_t leftHeld = 0;
    int32_t suppressClick = 0;
    uint32_t clickTime = 0;
    int32_t leftClickState = 0;
    int32_t rightHeld = 0;
    int32_t rightStepPending = 0;
    uint32_t rightClickTime = 0;
    int32_t rightClickState = 0;
    int32_t rightClickX = 0, rightClickY = 0;
    int32_t lastMouseX = 0, lastMouseY = 0;
    uint32_t onMobile = 0;  // serial; never the player
    uint32_t onObj = 0;  // serial of a liftable item
    // The scene's count of changes under the point when the hover last picked, and whether that
    // pick looked for mobiles (war or target mode).
    uint64_t pickChanges = 0;
    bool pickedMobiles = false;

  private:
    void SetHighlight(uint32_t& slot, CObj* object);
};

// A double click on an object: use it, attack it, or use every corpse lying with it.
void DoubleClickObject(CObj* object);
// The questions asked before a harmful target on an innocent (or a helpful one on a criminal)
// and before attacking an innocent; the answer acts on the remembered serial. A reply given
// replaces the remembered target reply (a target picked elsewhere than the game view).
void ConfirmCriminalTarget(uint32_t serial, TargetReply reply = nullptr);
void ConfirmAttack(uint32_t serial);
// What the confirmations remember (0: none pending).
uint32_t PendingTargetSerial();
uint32_t PendingAttackSerial();
// The confirmations' buttons.
void BtnConfirmAttackYes(CGump* parent);
void BtnConfirmTargetYes(CGump* parent);
void BtnConfirmTargetNo(CGump* parent);

// The strips around the game view through which the player drags the view inside the window.
class GameAreaEdgeGump : public CGump {
  public:
    enum Which { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    static constexpr int32_t kHorizontalArt = 2700, kVerticalArt = 2701;

    explicit GameAreaEdgeGump(int32_t which);

    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsGameAreaEdgeGump() override { return true; }
    bool IsTransparent() override { return false; }
    bool IsDisposable() override { return false; }

    int32_t which = 0;
    int32_t dragging = 0;
    // The grab point is the gump's own (grabX, grabY): the press position in game-view pixels.
};

void CreateGameAreaEdges();
// Deletes the four edges and makes them again (entering the world), redrawing the view.
void RecreateGameAreaEdges();
// The live edges (null where none).
GameAreaEdgeGump* GameAreaEdge(int32_t which);
