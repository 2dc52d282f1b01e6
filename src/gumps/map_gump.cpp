/*
 * Turns mouse input on the game view into clicks, double clicks, drags, walking and target
 * replies, and frames the view with four draggable edge strips. Presses record a state, a time and
 * a place; release, movement and the idle call then decide what the press was, so these handlers
 * depend on one another through the same fields. Objects are remembered by serial and looked up
 * again on use, since they can vanish between events. Questions to the player work the same way:
 * the serial and reply wait in file-level variables until a button callback takes them.
 */
#include "gumps/map_gump.h"

#include <cstdlib>
#include <memory>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "gumps/window_factory.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "scene/item_draw.h"
#include "scene/mobile_pose.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/target_messages.h"
#include "world/targeting.h"
#include "world/world_requests.h"

namespace GraphicManager {
GumpHandle pMapGump;
}  // namespace GraphicManager

namespace {

// Indexed by the edge's which value, 0 to 3. The gumps belong to the stacking list; these handles
// only find them.
GumpHandle g_edges[4];
// What an open question is about. A serial is kept instead of a pointer, because the object may be
// gone by the time the player answers; 0 means none.
uint32_t g_pendingTarget = 0;
TargetReply g_pendingReply = nullptr;
uint32_t g_pendingAttack = 0;

uint32_t Now() { return platform::GetClock().TickCount(); }

// Gives 0 for null and for objects that are not dynamic, so callers can use 0 as "nothing". The
// IsDynamic test must come before the cast.
uint32_t SerialOf(CObj* o) { return o && o->IsDynamic() ? static_cast<CItemObj*>(o)->serial : 0; }
// Bit 30 marks items: 0x40000012 is an item, 0x00000012 a mobile.
bool IsMobileSerial(uint32_t serial) { return (serial & 0x40000000u) == 0; }

// What the scene draws at a game-view point: its picker, reached through the scene's hooks (the
// program installs the draw manager's getObjectAtScreenPoint there).
CDrawItem* PickAt(int32_t x, int32_t y, bool excludeLand) {
    return DrawManager::Scene().ItemAtScreenPoint(x, y, excludeLand);
}

// The player's own war flag, as the server last set it.
bool AtWar() { return pPlayerObject && pPlayerObject->warMode; }

void BarkOverPlayer(const char* text) {
    if (pPlayerObject) pPlayerObject->AddBark(text, CMapGump::kBarkHue, CMapGump::kBarkFont, nullptr, false);
}

// A yes / no question over the game view (none when no question window is installed).
void Ask(const char* text, WindowFactory::GumpCallback yes, WindowFactory::GumpCallback no) {
    const WindowFactory::QuestionMaker make = WindowFactory::GetQuestionMaker();
    if (make) CGumpManager::AddGump(make(text, yes, no, GameViewGump()), nullptr);
}

void Dirty(CObj* o) {
    if (o) o->DirtyScreenRect();
}

// The screen direction is the walk's direction code: screen sector s is map direction s - 1.
void WalkTowardMouse(bool anywhere) {
    const int32_t d = CGumpManager::Mouse().DirectionFromCenter(anywhere);
    // A direction of -1 means the mouse gives none, and no step is requested.
    if (d >= 0) RequestWalkByMouse(d, -1);
}

// Tested per axis, so the allowed area is a square around the press, its border included. The
// subtraction is done in 64 bits and cannot overflow.
bool StillWithin(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
    return std::abs(int64_t(x) - fromX) <= CMapGump::kDragThreshold &&
           std::abs(int64_t(y) - fromY) <= CMapGump::kDragThreshold;
}

// Needs a mobile: anything but the player is cast to CMobile unchecked. Choosing another mobile
// starts following it, choosing oneself stops.
void FollowOrStop(CObj* o) {
    CPlayerMobile* p = pPlayerObject;
    if (!p) return;
    if (!o->IsPlayer()) {
        auto* m = static_cast<CMobile*>(o);
        BarkOverPlayer(GameViewText::kNowFollowing);
        p->following = 1;
        p->followSerial = m->serial;
        // The distance at the start is kept as an offset: a player at x 105 and a mobile at x 100
        // give 5.
        p->followDX = p->locX - m->locX;
        p->followDY = p->locY - m->locY;
        return;
    }
    BarkOverPlayer(p->following ? GameViewText::kStoppedFollowing : GameViewText::kNotFollowing);
    p->following = 0;
    // A path walk in progress ends along with the following.
    if (ClientPath().active) EndPathWalk();
}

class GameViewMaker final : public GraphicManager::GameGumpMaker {
  public:
    void createGameGumps() override {
        auto* view = new CMapGump();  // links itself; the manager owns it from here
        // Hidden from the start; ShowGameView turns it on.
        view->visible = 0;
        GraphicManager::pMapGump = view->handle();
        CGumpManager::RecreateDrawContext();
    }
};
GameViewMaker g_maker;

class GameViewMobileHooks final : public MobilePose::SceneMobileHooks {
  public:
    CMobile* OnMobile() override {
        CMapGump* view = GameViewGump();
        CObj* o = view ? view->HighlightedMobile() : nullptr;
        return o ? static_cast<CMobile*>(o) : nullptr;
    }
};
GameViewMobileHooks g_mobileHooks;

}  // namespace

// The makers and hooks are registered by address, which works because both are static objects. The
// view may not exist yet: it is looked up at each call, and without one the answer is null or 0.
void InstallGameViewGumps() {
    GraphicManager::SetGameGumpMaker(&g_maker);
    MobilePose::SetSceneMobileHooks(&g_mobileHooks);
    ItemDraw::SetOnObjectSource([]() -> uint32_t {
        CMapGump* view = GameViewGump();
        CObj* o = view ? view->HighlightedItem() : nullptr;
        return o && o->IsDynamic() ? static_cast<CItemObj*>(o)->serial : 0;
    });
}

CMapGump* GameViewGump() { return static_cast<CMapGump*>(GraphicManager::pMapGump.get()); }

void ShowGameView() {
    if (CMapGump* view = GameViewGump()) view->visible = 1;
}

// ---- the game view gump ---------------------------------------------------------------------------

CMapGump::CMapGump() {
    MVReport::outputText("CMapGump::CMapGump(): begin.\n");
    debugName = "map gump";
    frameCount = 1;
    frames.resize(1);
    frames[0] = std::make_unique<Bitmap16>();  // no pixels: it draws and saves nothing
    CGumpManager::AddGump(this, nullptr);
    if (g_settings.AllowWindowResize) CreateGameAreaEdges();
}

CMapGump::~CMapGump() { MVReport::outputText("CMapGump::~CMapGump()\n"); }

// The frame bitmap is empty, so the hit area comes from the gameplay window's size instead. The
// right and bottom limits are exclusive.
bool CMapGump::HitTest(int32_t px, int32_t py) {
    return px >= 0 && px < GraphicManager::getGameplayWindowPixelWidth() && py >= 0 &&
           py < GraphicManager::getGameplayWindowPixelHeight();
}

void CMapGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGumpManager::KillFocus();
    CMultiPreview* preview = CMultiPreview::instance();
    if (preview && preview->HasList()) {
        // A preview that has a list but is not pending swallows the press. A pending one is
        // cleared and the press goes on as usual.
        if (!preview->IsPending()) return;
        preview->Clear();
    }
    leftHeld = 1;
    // State 0 is idle, 1 a first press waiting for a possible second, 2 a second press in time.
    // The serial of the first press is kept, so the double click goes to that object even if it
    // has moved away.
    if (leftClickState == 1) {
        leftClickState = 2;
        grabX = px, grabY = py;
        return;
    }
    leftClickState = 1;
    clickTime = Now();
    clickSerial = SerialOf(CObjectManager::GetObjAtScreenLoc(px, py));
    grabX = px, grabY = py;
}

// A release in state 1 normally does nothing yet: HandleMouseIdle makes it a single click once the
// double-click time has passed. With the target cursor there is no such wait and the release acts
// at once.
void CMapGump::HandleLButtonUp(int32_t px, int32_t py) {
    leftHeld = 0;
    if (dragStarted) {
        dragStarted = 0;
        leftClickState = 0;
    } else if (leftClickState == 2) {
        leftClickState = 0;
        // The object first pressed has priority; what lies under the mouse now is the fallback
        // when it had no serial or is gone.
        CObj* o = clickSerial ? CObjectManager::FindObject(clickSerial) : nullptr;
        if (!o) o = CObjectManager::GetObjAtScreenLoc(px, py);
        clickSerial = 0;
        DoubleClickObject(o);
    } else if ((!suppressClick && leftClickState == 0) ||
               CGumpManager::Mouse().GetCursorKind() == CursorKind::kTarget) {
        leftClickState = 0;
        SingleClick(px, py);
    }
    // Holds for one release only, so the click after a drag counts again.
    suppressClick = 0;
    CGumpManager::Mouse().ReleaseCapture();
}

void CMapGump::HandleRButtonDown(int32_t px, int32_t py) {
    rightHeld = 1;
    if (rightClickState == 0) {
        rightClickState = 1;
        rightClickTime = Now();
    } else {
        rightClickState = 2;
    }
    rightClickX = px, rightClickY = py;
    // Remembers that this press is owed a step. A click released before the next idle call would
    // otherwise move nobody.
    rightStepPending = 1;
}

void CMapGump::HandleRButtonUp(int32_t px, int32_t py) {
    rightHeld = 0;
    if (rightClickState == 2) {
        rightClickState = 0;
        // A second press within the double-click time asks for a path to the place instead of a
        // single step.
        WalkToClick(px, py);
    } else if (rightStepPending && rightClickState == 0 && !IsWalkResyncing() && Walk().shown >= Walk().count) {
        rightStepPending = 0;
        WalkTowardMouse(false);
    }
    GumpMouse& mouse = CGumpManager::Mouse();
    CGump* capture = mouse.GetCapture();
    // A drag gump keeps the capture through a right release, so what it carries still gets the
    // later mouse events.
    if (!capture || !capture->IsDragGump()) mouse.ReleaseCapture();
}

// Replaces the serial in slot and marks both the old and the new object for redrawing. The same
// serial again costs nothing.
void CMapGump::SetHighlight(uint32_t& slot, CObj* object) {
    const uint32_t serial = SerialOf(object);
    if (serial == slot) return;
    Dirty(slot ? CObjectManager::FindObject(slot) : nullptr);
    slot = serial;
    Dirty(object);
}

// Looks the serial up afresh and returns null if it now belongs to no mobile, or to the player.
// Callers may therefore cast the result to CMobile.
CObj* CMapGump::HighlightedMobile() const {
    CObj* o = onMobile ? CObjectManager::FindObject(onMobile) : nullptr;
    return o && o->IsMobile() && !o->IsPlayer() ? o : nullptr;
}

CObj* CMapGump::HighlightedItem() const {
    CObj* o = onObj ? CObjectManager::FindObject(onObj) : nullptr;
    return o && o->IsDynamic() && !o->IsMobile() ? o : nullptr;
}

void CMapGump::ForgetHighlightedMobile() {
    // Must come before the serial is cleared, as the lookup reads it.
    Dirty(HighlightedMobile());
    onMobile = 0;
}

void CMapGump::HandleMouseMove(int32_t px, int32_t py) {
    // A remembered object that is gone, or that is now of another kind, is forgotten.
    bool forgot = false;
    // Having forgotten something forces a new pick below, even if the scene reports no change.
    if (onMobile && !HighlightedMobile()) onMobile = 0, forgot = true;
    CGumpManager::Mouse().SetCursorKind(IsTargeting() ? CursorKind::kTarget : CursorKind::kArrow);
    lastMouseX = px, lastMouseY = py;
    // The mouse manager asks at every tick: while the mouse rests, nothing of the scene changed
    // under it and the mode is the same, the pick (the walk over every drawn item) would find
    // what it found last time, and the highlights stand.
    const uint64_t changes = DrawManager::Scene().ChangesUnder(px, py);
    const bool mobiles = AtWar() || IsTargeting();
    // A change value of 0 never counts as unchanged, so it leads to a full pick.
    if (changes != 0 && changes == pickChanges && mobiles == pickedMobiles && !forgot &&
        (!onObj || HighlightedItem()))
        return;
    pickChanges = changes;
    pickedMobiles = mobiles;
    CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
    if (mobiles) {
        CObj* m = o && o->IsMobile() && !o->IsPlayer() ? o : nullptr;
        SetHighlight(onMobile, m);
    }
    if (onObj && !HighlightedItem()) {
        MVReport::warning("CMapGump::HandleMouseMove: the highlighted item 0x%08X is gone; forgotten.\n", onObj);
        onObj = 0;
    }
    // Only dynamic objects that can be lifted light up as items; anything else clears the
    // highlight.
    CObj* i = o && o->IsDynamic() && o->CanLift() ? o : nullptr;
    SetHighlight(onObj, i);
}

// Both redraws are requested while the serials are still set, since the lookups need them.
void CMapGump::HandleMouseMoveAway() {
    Dirty(HighlightedMobile());
    onMobile = 0;
    Dirty(HighlightedItem());
    onObj = 0;
}

void CMapGump::HandleMouseDrag(int32_t px, int32_t py) {
    // Moving too far ends the chance of a right double click; walking goes on as long as the
    // button is held.
    if (rightHeld && rightClickState != 0 && !StillWithin(px, py, rightClickX, rightClickY)) rightClickState = 0;
    if (leftHeld && leftClickState != 0 && !StillWithin(px, py, grabX, grabY)) {
        dragStarted = 1;
        leftClickState = 0;
        // Starts from where the button went down, not from the current point, so the object
        // pressed is the one dragged.
        BeginDrag(grabX, grabY);
    }
    lastMouseX = px, lastMouseY = py;
}

void CMapGump::HandleMouseIdle() {
    // While the right button is held, each idle call asks for another step, even with the mouse
    // outside the view. A pending step is served once the same way.
    if (rightHeld || rightStepPending) {
        rightStepPending = 0;
        WalkTowardMouse(true);
    }
    const uint32_t t = platform::GetDoubleClickTime();
    const uint32_t now = Now();
    if (rightClickState == 1 && now - rightClickTime > t) rightClickState = 0;
    // The wait for a second press is over: with a time of 500 and a press at 1000, this happens
    // from tick 1501. A released button makes it a single click, a held one starts a drag without
    // any movement.
    if (leftClickState == 1 && now - clickTime > t) {
        leftClickState = 0;
        clickSerial = 0;
        if (!leftHeld) {
            SingleClick(grabX, grabY);
        } else {
            dragStarted = 1;
            BeginDrag(grabX, grabY);
        }
    }
}

void CMapGump::SingleClick(int32_t px, int32_t py) {
    // Fetched before anything else, because leaving target mode further down must not lose it.
    const TargetReply reply = GetTargetReply();
    if (!IsTargeting() || !reply) {
        CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
        if (!o) return;
        const KeyModifiers keys = CGumpManager::Mouse().HeldModifiers();
        // Alt without Ctrl on a mobile starts or stops following. Otherwise a static object's name
        // is shown locally, while a dynamic one is asked of the server by serial.
        if (keys.alt && !keys.ctrl && o->IsMobile()) {
            FollowOrStop(o);
        } else if (!o->IsDynamic()) {
            CObjectManager::ShowStaticName(o);
        } else {
            PacketManager::sendClickObject(SerialOf(o));
        }
        return;
    }
    const TargetRequest& request = CurrentTargetRequest();
    // Land can be picked only for request type 1; for other types the picker leaves it out.
    CDrawItem* picked = PickAt(px, py, request.type != 1);
    CObj* o = picked && picked->IsObj() ? static_cast<CObj*>(picked) : nullptr;
    if (g_settings.NotorietyQuery && o && o->IsMobile()) {
        auto* m = static_cast<CMobile*>(o);
        // Flag 1 asks first when IsNotInnocent is false, flag 2 when IsNotCriminal is false. Other
        // flags go straight to the reply.
        if ((request.flag == 1 && !m->IsNotInnocent()) || (request.flag == 2 && !m->IsNotCriminal())) {
            LeaveTargetMode();
            CurrentTargetRequest().flag = 0;
            CGumpManager::Mouse().ResetCursor(0);
            if (onMobile == m->serial) onMobile = 0;
            Dirty(o);
            // Stored here because ConfirmCriminalTarget is called without a reply and then leaves
            // the stored one alone.
            g_pendingReply = reply;
            ConfirmCriminalTarget(m->serial);
            return;
        }
    }
    // The pick is dirtied before the reply runs: what the reply does to the world is its own, so
    // nothing here touches the item after it.
    if (picked) picked->DirtyScreenRect();
    reply(picked);
}

void CMapGump::BeginDrag(int32_t px, int32_t py) {
    // The release that ends this drag must not count as a click.
    suppressClick = 1;
    if (!pPlayerObject || !pPlayerObject->IsGhost()) {
        CObj* o = CObjectManager::GetObjAtScreenLoc(px, py);
        // With nothing under the press, dragStarted stays set and HandleLButtonUp clears it.
        if (!o) return;
        if (o->IsMobile()) {
            // An existing bar for this mobile is picked up again, so dragging twice does not make
            // two.
            CGump* bar = CGumpManager::FindGumpForObject(o, false, false, CGumpManager::TopGump());
            if (!bar) {
                const WindowFactory::StatusMaker make = WindowFactory::GetStatusMaker();
                bar = make ? make(o, 1) : nullptr;
                CGumpManager::AddGump(bar, nullptr);
            }
            if (bar && bar->IsStatusGump()) {
                // The bar comes off under the mouse, held at its middle. The press's release goes
                // to the bar, so the view forgets the press now: its next click is a new one.
                bar->grabX = bar->minimisedWidth / 2;
                bar->grabY = bar->minimisedHeight / 2;
                leftHeld = 0, dragStarted = 0, leftClickState = 0, suppressClick = 0;
                CGumpManager::Mouse().SetCapture(bar);
                PacketManager::sendStatusRequest(kStatusRequestType, SerialOf(o));
            }
            return;
        }
        // Nothing is lifted while another held item is still being dealt with.
        if (!HeldItemBusy() && o->CanLift()) CObjectManager::GetObject(o, 0);
    }
    dragStarted = 0;
    leftClickState = 0;
}

void CMapGump::WalkToClick(int32_t px, int32_t py) {
    // A path starts only from a settled position: no other path active, no resync under way and no
    // step awaiting the server's answer.
    if (!g_settings.AllowPathfind || ClientPath().active || IsWalkResyncing() || UnacknowledgedSteps() > 0 ||
        !pPlayerObject)
        return;
    CDrawItem* t = PickAt(px, py, false);
    if (!t) return;
    // The start: where the next step starts, as the step check sees it.
    int32_t x = 0, y = 0, z = 0;
    WalkStart(&x, &y, &z);
    PathNode* goal = PathManager::FindPath(x, y, z, t->locX, t->locY, t->z, PathManager::kClickLimit, 0);
    // The second search repeats the first with its last argument at 1 and runs only if the first
    // found nothing.
    if (!goal) goal = PathManager::FindPath(x, y, z, t->locX, t->locY, t->z, PathManager::kClickLimit, 1);
    if (!goal) {
        BarkOverPlayer(GameViewText::kCantGetThere);
        return;
    }
    BeginPathWalk(goal, WalkFacing());
    BarkOverPlayer(GameViewText::kPathfinding);
}

// ---- double clicks and the confirmations -------------------------------------------------------

void DoubleClickObject(CObj* o) {
    // While targeting, a double click does nothing, as clicks then belong to the target request.
    if (!o || !o->IsDynamic() || IsTargeting()) return;
    const uint32_t serial = SerialOf(o);
    // The player's own figure is used even at war; other mobiles only at peace, since at war a
    // double click attacks.
    if (o->IsPlayer() || (o->IsMobile() && !AtWar())) {
        PacketManager::sendUseObject(serial);
        return;
    }
    if (IsMobileSerial(serial)) {
        if (!o->IsMobile() || o->IsPlayer() || !AtWar()) return;
        auto* m = static_cast<CMobile*>(o);
        // With the notoriety setting on, a mobile in the red hue is attacked only after a
        // question. Otherwise the attack is sent at once.
        if (g_settings.NotorietyQuery && MobilePose::GetNotorietyHue(m) == CMapGump::kRedNotorietyHue)
            ConfirmAttack(serial);
        else
            PacketManager::sendAttack(serial);
        return;
    }
    if (!o->IsCorpse()) {
        CObjectManager::UseObject(o);
        return;
    }
    // Corpses lying together open together: every corpse drawn at the same place.
    const int32_t cx = o->locX, cy = o->locY, cz = o->z;
    for (CDrawItem* at = DrawManager::getFirstInCell(cx, cy); at;) {
        // Read before UseObject, so the walk does not depend on the corpse's link afterwards. The
        // cell can hold things at other heights, hence the comparison of z as well.
        CDrawItem* next = at->nextDraw;
        if (at->IsObj() && at->locX == cx && at->locY == cy && at->z == cz && static_cast<CObj*>(at)->IsCorpse())
            CObjectManager::UseObject(static_cast<CObj*>(at));
        at = next;
    }
}

void ConfirmCriminalTarget(uint32_t serial, TargetReply reply) {
    g_pendingTarget = serial;
    // A null reply keeps the one already stored, which is how SingleClick hands its own over.
    if (reply) g_pendingReply = reply;
    Ask(GameViewText::kMayFlagCriminal, &BtnConfirmTargetYes, &BtnConfirmTargetNo);
}

void ConfirmAttack(uint32_t serial) {
    g_pendingAttack = serial;
    const char* text = NotorietyWarning() ? GameViewText::kMayFlagCriminal : GameViewText::kLowerNotoriety;
    Ask(text, &BtnConfirmAttackYes, &BtnCloseGump);
}

uint32_t PendingTargetSerial() { return g_pendingTarget; }
uint32_t PendingAttackSerial() { return g_pendingAttack; }

void BtnConfirmAttackYes(CGump* parent) {
    if (g_pendingAttack) PacketManager::sendAttack(g_pendingAttack);
    g_pendingAttack = 0;
    CGumpManager::DeleteGump(parent);
}

void BtnConfirmTargetYes(CGump* parent) {
    CObj* o = g_pendingTarget ? CObjectManager::FindObject(g_pendingTarget) : nullptr;
    // The reply and serial are taken out and the question closed before the reply runs. A reply
    // that raises a new question can then set the pending values without having them wiped here.
    const TargetReply reply = g_pendingReply;
    g_pendingTarget = 0;
    g_pendingReply = nullptr;
    CGumpManager::DeleteGump(parent);
    if (o && reply) reply(o);
}

void BtnConfirmTargetNo(CGump* parent) {
    g_pendingTarget = 0;
    g_pendingReply = nullptr;
    // Target mode was already left when the question was asked, so the cancel has to be sent from
    // here.
    PacketManager::sendTargetCancel();
    CGumpManager::DeleteGump(parent);
}

// ---- the edges -------------------------------------------------------------------------------------

GameAreaEdgeGump::GameAreaEdgeGump(int32_t which_) : which(which_) {
    debugName = "GameAreaEdgeGump";
    const Size h = GetGumpSize(kHorizontalArt), v = GetGumpSize(kVerticalArt);
    const int32_t w = GraphicManager::getGameplayWindowPixelWidth(),
                  hv = GraphicManager::getGameplayWindowPixelHeight();
    switch (which) {
        case kTop:
            x = -v.width, y = -h.height, width = w + 2 * v.width, height = h.height;
            break;
        case kBottom:
            x = -v.width, y = hv, width = w + 2 * v.width, height = h.height;
            break;
        case kLeft:
            x = -v.width, y = 0, width = v.width, height = hv;
            break;
        default:
            x = w, y = 0, width = v.width, height = hv;
            break;
    }
    rowPitch = width;
    frameCount = 1;
    frames.resize(1);
    auto strip = std::make_unique<Bitmap16>(uint16_t(std::max(width, 0)), uint16_t(std::max(height, 0)));
    const bool horizontal = which == kTop || which == kBottom;
    const Size step = horizontal ? h : v;
    // An empty art size would leave the tiling loops below with a step of 0, and they would never
    // end.
    if (!strip->pixels.empty() && !step.empty()) {
        const Surface16 target = strip->view();
        const int32_t art = horizontal ? kHorizontalArt : kVerticalArt;
        // Tiled from the strip's start; the last tile is cut at its end by the target's clip.
        if (horizontal)
            for (int32_t at = 0; at < width; at += step.width) DrawGump(SpanCopy, art, target, {at, 0});
        else
            for (int32_t at = 0; at < height; at += step.height) DrawGump(SpanCopy, art, target, {0, at});
    }
    frames[0] = std::move(strip);
    CGumpManager::AddGump(this, nullptr);
}

void GameAreaEdgeGump::HandleLButtonDown(int32_t px, int32_t py) {
    dragging = 1;
    // Holds the grab point minus the view's offset, so that a later px - grabX is the new offset.
    // Grabbing at 5 with offset 100 gives -95.
    grabX = px - g_gameAreaOffset.x;
    grabY = py - g_gameAreaOffset.y;
}

void GameAreaEdgeGump::HandleLButtonUp(int32_t, int32_t) {
    dragging = 0;
    CGumpManager::Mouse().ReleaseCapture();
}

void GameAreaEdgeGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!dragging) return;
    const Point off = g_gameAreaOffset;
    const Size screen = g_frame.size;
    const int32_t w = GraphicManager::getGameplayWindowPixelWidth(), h = GraphicManager::getGameplayWindowPixelHeight();
    // With offset 100 and grabX -95, px 25 gives a move of 20. A new offset below 0 is cut so that
    // the view stops at 0.
    int32_t dx = px - grabX < 0 ? -off.x : px - off.x - grabX;
    int32_t dy = py - grabY < 0 ? -off.y : py - off.y - grabY;
    // Keeps the far side inside the frame: with a frame of 1024, a view of 800 and an offset of
    // 200, a move of 50 is cut to 24.
    if (off.x + dx + w > screen.width) dx = screen.width - off.x - w;
    if (off.y + dy + h > screen.height) dy = screen.height - off.y - h;
    // Never past the window's top-left either (a view wider than the window stays at 0).
    if (off.x + dx < 0) dx = -off.x;
    if (off.y + dy < 0) dy = -off.y;
    if (dx == 0 && dy == 0) return;
    // Changes opposite to the offset, so their sum stays the original grab point. After a move of
    // 20 the values are -115 and 120, and px 5 then gives no further move.
    grabX -= dx;
    grabY -= dy;
    g_gameAreaOffset = {off.x + dx, off.y + dy};
    DrawManager::Scene().InvalidateView();
}

void CreateGameAreaEdges() {
    for (int32_t i = 0; i < 4; ++i) g_edges[i] = (new GameAreaEdgeGump(i))->handle();
}

// An edge takes its size from the view when it is constructed, so a changed view size needs new
// edges. The view is invalidated both before and after the exchange.
void RecreateGameAreaEdges() {
    for (GumpHandle& e : g_edges) {
        CGumpManager::DeleteGump(e.get());
        e.reset();
    }
    DrawManager::Scene().InvalidateView();
    CreateGameAreaEdges();
    DrawManager::Scene().InvalidateView();
}

GameAreaEdgeGump* GameAreaEdge(int32_t which) {
    if (which < 0 || which > 3) return nullptr;
    // Null as well when that edge was never made or has been closed.
    return static_cast<GameAreaEdgeGump*>(g_edges[which].get());
}
