/*
 * Holds the picture of an item or greeting card that follows the mouse, and decides what happens
 * when it is let go. The constructors render the picture into frame 0 and centre it on the
 * pointer; Show then adds the gump, captures the mouse and runs a first drag step. While the mouse
 * moves, HandleMouseDrag shifts the picture and previews a wearable on the paperdoll beneath it.
 * On release, HandleLButtonUp finds the window that takes drops, passes the drop to the view,
 * ground or window helper, and acts on the Outcome it gets back. The item path reads the shared
 * HeldItem throughout, so that must be filled in before the picture is built.
 */
#include "charwin/drag_gump.h"

#include <algorithm>
#include <cstdlib>

#include "audio/sound_manager.h"
#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/held_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/tile_data.h"

namespace {

// Sent as the position when the target is a mobile, a container or a spellbook as a whole, not a
// spot inside it.
constexpr uint16_t kWholeX = 0xFFFF, kWholeY = 0xFFFF;
// Fills the container field of a drop request when the item goes to the ground.
constexpr uint32_t kGround = 0xFFFFFFFF;
constexpr int32_t kGroundPickShift = 22;  // half a cell's width: the point over the cell's middle
// Added to the player's z as the starting height of the line-of-sight test for ground drops.
constexpr int32_t kEyeHeight = 12;
constexpr uint32_t kWearable = 0x400000;

int32_t HeldGraphic() { return int32_t(HeldItem.graphic); }
int32_t HeldIncrement() { return int32_t(HeldItem.graphicOffset); }
uint32_t HeldTileFlags() { return TileData::ItemFlags(HeldGraphic(), HeldIncrement()); }
// The tile-data layer (the quality byte) of the held graphic; 0 when none.
int32_t HeldLayer() {
    const TileDataItem* t = TileData::Item(HeldGraphic(), HeldIncrement());
    return t ? t->quality : 0;
}

// The drop requests go straight to the one connection (the wire's request senders install the
// lift's picture from here, so this module must not depend on them).
bool Send(const uint8_t* message, size_t length) {
    // A length of 0 sends nothing, as does a missing or unconnected socket. The tests run left to
    // right, so the socket pointer is checked before it is used.
    return length && g_clientSock && g_clientSock->isConnected() && g_clientSock->sendPacket(message, length);
}
void SendDrop(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container) {
    uint8_t m[16];
    Send(m, PacketManager::buildDropItem(m, sizeof m, serial, x, y, z, container));
}
void SendEquip(uint32_t serial, uint8_t layer, uint32_t wearer) {
    uint8_t m[16];
    Send(m, PacketManager::buildEquipRequest(m, sizeof m, serial, layer, wearer));
}
void SendGreetingCard(uint32_t serial) {
    uint8_t m[16];
    Send(m, PacketManager::buildGreetingCard(m, sizeof m, serial));
}

// The game view: the top-level gump of its kind.
CGump* GameView() {
    // Walks the top-level gumps from the topmost down and stops at the first map gump; null when
    // there is none.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsMapGump()) return g;
    return nullptr;
}

void Refuse() { SoundManager::Play(CDragGump::kRefuseSound, 0, 0, 0, 0, 0); }

// 0x8000 and 0x4000 are flags, not part of the number: the masked number, 0 for none.
int32_t HueNumber(uint16_t hue) { return hue & 0x3FFF; }

// A stack the held item joins: both amounts known, both stackable, same graphic and hue.
bool IsMatchingStack(CObj* target) {
    // An amount of 0 on either side rules out stacking, so the item data is not consulted for it.
    if (!target || target->amount == 0 || HeldItem.amount == 0) return false;
    if (!(TileData::ItemFlags(target->graphic, target->graphicOffset) & TileFlags::Stackable)) return false;
    if (!(HeldTileFlags() & TileFlags::Stackable)) return false;
    return target->graphic == HeldItem.graphic && target->hue == HeldItem.hue;
}

// Gives 0 for no object or one that is not dynamic; the cast to CItemObj is valid only after the
// IsDynamic test. Callers that need a real target, such as the stack and spellbook drops, test for
// 0.
uint32_t SerialOf(CObj* o) { return o && o->IsDynamic() ? static_cast<CItemObj*>(o)->serial : 0; }

// The item rectangle of a container graphic's gump art holds a picture of this size.
bool ContainerFits(int32_t containerArt, Size picture) {
    const Rect r = GetGumpTextRect(containerArt);
    return r.width() >= picture.width && r.height() >= picture.height;
}


// Land height under the drop: the mean of the cell's right and bottom corners, toward zero.
int32_t LandDropZ(int32_t x, int32_t y) {
    int8_t c[4];
    MapManager::GetCornerZ(x, y, c);
    // The division truncates, so corners of -5 and 2 give -3 / 2 = -1, not -2.
    return (int32_t(c[1]) + int32_t(c[2])) / 2;
}

// Widens 5-5-5 pixels to 5-6-5: red and green move up one bit, blue stays, and the new low green
// bit is 0. For example 0x7FFF becomes 0xFFC0 | 0x1F = 0xFFDF. It must run once, after all
// drawing, because a second pass would shift the colours again.
void ConvertTo565(Bitmap16& bmp) {
    for (uint16_t& p : bmp.pixels) p = uint16_t((p >> 5) << 6 | (p & 0x1f));
}

// The window under a screen point that takes drops: the hit gump or the nearest parent that does.
CGump* DropWindowAt(int32_t sx, int32_t sy, CGump* excluded, CGump*& hit) {
    // The dragged picture sits under the pointer, so it has to be excluded or it would hide the
    // window below. The raw hit is also handed back through the reference.
    hit = CGumpManager::GetGumpAt(sx, sy, excluded, false);
    CGump* g = hit;
    // The depth limit keeps a faulty parent chain from looping forever.
    for (int depth = 0; g && depth < 64 && !g->AcceptsDrop(); ++depth) g = g->parent;
    return g;
}

}  // namespace

// ---- the pictures -----------------------------------------------------------------------------

CDragGump::CDragGump() : CGump(0, 0, nullptr, nullptr, 1, 1, 1) {
    debugName = "drag gump";
    if (g_settings.EnableMessenger) cardDrag = 0;
    const int32_t g = HeldGraphic(), inc = HeldIncrement();
    const uint32_t flags = HeldTileFlags();
    // Graphics in this range are drawn from gump art, numbered from kGumpArtItemBase, instead of
    // item art. This branch applies no hue and no pile.
    if (g >= kFirstGumpArtItem && g <= kLastGumpArtItem) {
        gumpArt = g - kGumpArtItemBase;
        const Size s = GetGumpSize(gumpArt);
        width = std::max(1, s.width);
        height = std::max(1, s.height);
        frames.resize(1);
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        rowPitch = width;
        DrawGumpToBuffer(SpanCopy, gumpArt, {0, 0}, frames[0]->pixels.data(), {width, height});
    } else {
        if (IsAmountArtGraphic(g)) {
            // The art depends on the amount: 0 or 1 adds 0, 2 to 5 adds 1, more adds 2. An amount
            // of 5 therefore uses the art one past the base. Such graphics are not drawn as a
            // pile, since the art itself shows the quantity.
            const int32_t step = HeldItem.amount <= 1 ? 0 : HeldItem.amount <= 5 ? 1 : 2;
            artId = kFirstItemArt + g + inc + step;
        } else if (g_settings.CensorFlesh && IsFleshGraphic(g)) {
            artId = kCensoredFleshArt;
        } else {
            artId = kFirstItemArt + g + inc;
            // A stackable item with an amount above 1 is drawn twice, the second copy shifted by
            // kPileOffset.
            pile = HeldItem.amount > 1 && (flags & TileFlags::Stackable) ? 1 : 0;
        }
        ArtItem art = GetArt(artId);
        Size s = art ? SkipDrawHandler::size(art) : Size{};
        // Missing or empty art is replaced by the fallback art. If that is empty too, art is
        // cleared and the drawing below is skipped, leaving a small blank picture.
        if (s.empty()) {
            artId = kFallbackArt;
            art = GetArt(artId);
            s = art ? SkipDrawHandler::size(art) : Size{};
            if (s.empty()) art = ArtItem{};
        }
        // The frame grows by the pile offset so the second copy fits. The clamp keeps both sides
        // at least 1, even with empty art, and within the 16-bit sizes given to RemakeBitmap.
        const int32_t extra = pile ? kPileOffset : 0;
        width = std::clamp(s.width + extra, 1, 4096);
        height = std::clamp(s.height + extra, 1, 4096);
        frames.resize(1);
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        rowPitch = width;
        SpanHandler handler = CopyPixels;
        const int32_t hue = HueNumber(HeldItem.hue);
        // Blood censoring is tested first and overrides the item's own hue. Otherwise a nonzero
        // hue picks full or partial tinting by the tile flag, and hue 0 keeps the plain copy.
        if (g_settings.CensorBlood && IsBloodGraphic(g))
            handler = SpanTintRed;
        else if (hue)
            handler = (flags & TileFlags::PartialHue) ? SpanPartialHue : SpanHue;
        if (art) {
            // The span hue is shared state, set before drawing and put back to 0 afterwards so
            // that later drawing does not inherit it.
            SetSpanHue(hue);
            const Surface16 target = frames[0]->view();
            SkipDrawHandler::draw(handler, art, target, {0, 0});
            if (pile) SkipDrawHandler::draw(handler, art, target, {kPileOffset, kPileOffset});
            SetSpanHue(0);
        }
    }
    frameCount = 1;
    currentFrame = 0;
    if (g_settings.use565) ConvertTo565(*frames[0]);
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    // Centres the picture on the pointer, the same placement HandleMouseDrag keeps up afterwards.
    x = mx - width / 2;
    y = my - height / 2;
}

// Builds a picture from a given gump art without reading HeldItem; BeginCardDrag uses it for
// greeting cards.
CDragGump::CDragGump(int32_t art) : CGump(0, 0, nullptr, nullptr, 1, 1, 1) {
    debugName = "generic drag gump";
    if (g_settings.EnableMessenger) cardDrag = 0;
    gumpArt = art;
    const Size s = GetGumpSize(art);
    width = std::clamp(s.width, 1, 4096);
    height = std::clamp(s.height, 1, 4096);
    frames.resize(1);
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    rowPitch = width;
    frameCount = 1;
    currentFrame = 0;
    DrawGumpToBuffer(SpanCopy, art, {0, 0}, frames[0]->pixels.data(), {width, height});
    if (g_settings.use565) ConvertTo565(*frames[0]);
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    x = mx - width / 2;
    y = my - height / 2;
}

CDragGump::~CDragGump() = default;

// Gives up the mouse and clears the marks left on the highlighted doll, so a drag that ends in any
// way that closes this gump leaves no preview or pressed mailbag behind.
void CDragGump::OnClose() {
    MouseManager::ReleaseCaptureOf(this);
    if (CPaperdollGump* doll = HighlightedPaperdoll()) {
        doll->pressedLayer = -1;
        doll->mailbagPressed = 0;
        CPaperdollGump::Invalidate(doll);
    }
    highlightedPaperdoll.reset();
}

CPaperdollGump* CDragGump::HighlightedPaperdoll() const {
    CGump* g = highlightedPaperdoll.get();
    // The kind is checked before the cast, and an empty handle gives null, so callers must test
    // the result.
    return g && g->IsPaperdollGump() ? static_cast<CPaperdollGump*>(g) : nullptr;
}

namespace DragGump {

// The gump is added and captures the mouse before the first drag step, which already moves the
// picture and may highlight a paperdoll. Whatever that step depends on must be set before calling
// this.
void Show(CDragGump* picture) {
    if (!picture) return;
    CGumpManager::AddGump(picture);
    MouseManager::SetCapture(picture);
    ResetCursor(0);
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    CGump::ScreenToGumpCoords(picture, mx, my);
    picture->HandleMouseDrag(mx, my);
}

// HeldItem must already describe the lifted item, because the constructor takes graphic, amount
// and hue from it.
CDragGump* BeginItemDrag() {
    auto* picture = new CDragGump();
    Show(picture);
    return picture;
}

CDragGump* BeginCardDrag(int32_t art, CPaperdollGump* doll) {
    auto* picture = new CDragGump(art);
    // Both fields are set before Show, whose first drag step must already know this is a card and
    // leave the doll's highlight alone.
    picture->cardDrag = 1;
    picture->highlightedPaperdoll = GumpHandle(doll);
    Show(picture);
    return picture;
}

// Finds the height at which an item dropped on this cell comes to rest. False means something
// impassable blocks it; a null item gives true with height 0.
bool GroundDropZ(CObj* item, int32_t& z) {
    z = 0;
    if (!item) return true;
    const int32_t cx = item->locX, cy = item->locY;
    // The picked item and the ones drawn before it in its cell, front to back.
    int guard = 0;
    // Objects in the same cell that are neither surface nor impassable are passed over, so the
    // search goes on to what lies beneath them. The guard bounds the walk; running out leaves z at
    // 0 and returns true.
    for (CDrawItem* d = item; d && guard < 100000; d = d->prevDraw, ++guard) {
        if (d->locX != cx || d->locY != cy) continue;
        if (d->IsLand()) {
            z = LandDropZ(cx, cy);
            return true;
        }
        if (!d->IsObj()) continue;
        CObj* o = static_cast<CObj*>(d);
        const uint32_t flags = TileData::ItemFlags(o->graphic, o->graphicOffset);
        if (flags & TileFlags::Surface) {
            // In int: a high surface must not wrap to a low or negative height.
            z = std::min<int32_t>(int32_t(o->z) + o->GetHeight(), CDragGump::kMaxGroundZ);
            return true;
        }
        // Tested after Surface, so an object with both flags, such as a table, takes the item on
        // top instead of blocking it.
        if (flags & TileFlags::Impassable) return false;
    }
    return true;
}

}  // namespace DragGump

// ---- following the mouse ----------------------------------------------------------------------

void CDragGump::HandleMouseMove(int32_t px, int32_t py) {
    // Takes the capture again on every plain move, then treats the move as a drag, so the picture
    // follows with or without a button held.
    MouseManager::SetCapture(this);
    HandleMouseDrag(px, py);
}

void CDragGump::HandleMouseDrag(int32_t px, int32_t py) {
    int32_t sx = px, sy = py;
    // The screen point is worked out before Move, since moving the picture changes what its own
    // coordinates refer to.
    GumpToScreenCoords(this, sx, sy);
    // The arguments are the pointer's distance from the picture's centre: with width 40 and px 27
    // the picture shifts 7 to the right.
    Move(px - width / 2, py - height / 2);
    CGump* under = CGumpManager::GetGumpAt(sx, sy, this, false);
    // The paperdoll preview of a wearable on a free layer. A greeting card is worn by nobody: its
    // doll stays highlighted, so that the end of the drag clears the doll's pressed mailbag.
    CPaperdollGump* old = HighlightedPaperdoll();
    CPaperdollGump* now = old;
    if (g_settings.EnableMessenger && cardDrag) {
    } else if (under && under->IsPaperdollGump()) {
        auto* doll = static_cast<CPaperdollGump*>(under);
        if (doll != old && (HeldTileFlags() & kWearable)) {
            const int32_t layer = HeldLayer();
            CMobile* mobile = doll->Mobile();
            // The range test guards the layers array, and an occupied layer gets no preview.
            // DropOnWindow relies on this: a highlighted doll is what permits the equip request.
            if (mobile && layer > 0 && layer < CMobile::kLayers && !mobile->layers[layer]) {
                if (old) old->pressedLayer = -1;
                doll->pressedLayer = layer;
                now = doll;
            }
        }
    } else {
        // Away from paperdolls the preview ends.
        if (old) old->pressedLayer = -1;
        now = nullptr;
    }
    // Dolls are repainted only when the highlight changes hands, not on every mouse move.
    if (now != old) {
        highlightedPaperdoll = GumpHandle(now);
        if (old) CPaperdollGump::Invalidate(old);
        if (now) CPaperdollGump::Invalidate(now);
    }
    // With the right button held, the view under the picture gets the drag too, in its own
    // coordinates, although the picture has the capture.
    if (rightButtonHeld && under && under->IsMapGump()) {
        int32_t vx = sx, vy = sy;
        ScreenToGumpCoords(under, vx, vy);
        under->HandleMouseDrag(vx, vy);
    }
}

void CDragGump::HandleMouseIdle() {
    if (CGump* view = GameView()) view->HandleMouseIdle();
}

namespace {
// The game view under a point of the picture, with the point in its coordinates.
CGump* ViewUnder(CDragGump* picture, int32_t px, int32_t py, int32_t& vx, int32_t& vy) {
    int32_t sx = px, sy = py;
    CGump::GumpToScreenCoords(picture, sx, sy);
    CGump* under = CGumpManager::GetGumpAt(sx, sy, picture, false);
    // vx and vy are written only when a map gump is found; on null the caller's values stay as
    // they were.
    if (!under || !under->IsMapGump()) return nullptr;
    vx = sx, vy = sy;
    CGump::ScreenToGumpCoords(under, vx, vy);
    return under;
}
}  // namespace

void CDragGump::HandleRButtonDown(int32_t px, int32_t py) {
    rightButtonHeld = 1;
    int32_t vx = 0, vy = 0;
    if (CGump* view = ViewUnder(this, px, py, vx, vy)) {
        // The view's handlers may delete this picture, so a handle is taken first and checked
        // before the object is used again.
        GumpHandle self = handle();
        view->HandleMouseMove(vx, vy);
        view->HandleRButtonDown(vx, vy);
        // The view's press may take the capture; the picture keeps it for the whole drag.
        if (self.get()) MouseManager::SetCapture(this);
    }
}

void CDragGump::HandleRButtonUp(int32_t px, int32_t py) {
    // Cleared wherever the button is released, so drags stop being forwarded even when no view is
    // under the pointer.
    rightButtonHeld = 0;
    int32_t vx = 0, vy = 0;
    if (CGump* view = ViewUnder(this, px, py, vx, vy)) {
        GumpHandle self = handle();
        view->HandleMouseMove(vx, vy);
        view->HandleRButtonUp(vx, vy);
        if (self.get()) MouseManager::SetCapture(this);
    }
}

// ---- the drop ---------------------------------------------------------------------------------

namespace {

// Ignore leaves the drag running silently, Refuse plays the refusal sound and also leaves it
// running, and End closes the picture.
enum class Outcome { Ignore, Refuse, End };

// After a drop was sent (or a card's drag is over): the picture goes; the held state waits for
// the server's answer.
void EndDrag(CDragGump* picture) {
    // The capture is released while the picture still exists. The held item's own picture goes
    // through HeldItemDropped, any other, such as a card, is deleted directly; callers must not
    // use the picture afterwards.
    MouseManager::ReleaseCaptureOf(picture);
    if (HeldItem.dragWindow == picture->handle())
        HeldItemDropped();
    else
        CGumpManager::DeleteGump(picture);
}

void ClearHighlight(CPaperdollGump* doll) {
    if (!doll) return;
    doll->pressedLayer = -1;
    doll->mailbagPressed = 0;
    CPaperdollGump::Invalidate(doll);
}

Outcome DropOnGround(CDragGump* picture, int32_t vx, int32_t vy) {
    // Picks the cell near the picture's lower right, not at the pointer. With the pointer at 300,
    // 200 and a 44 by 60 picture, the point is 300 + 22 - 22 = 300 and 200 + 30 - 22 = 208.
    CDrawItem* cell = DrawManager::Scene().ItemAtScreenPoint(vx + picture->width / 2 - kGroundPickShift,
                                                             vy + picture->height / 2 - kGroundPickShift, false);
    if (!cell) return Outcome::Ignore;
    const int32_t tx = cell->locX, ty = cell->locY;
    // Each axis is compared separately, so the reach is a square around the map centre, not a
    // circle.
    if (std::abs(tx - MapManager::CenterX()) > CDragGump::kGroundReach ||
        std::abs(ty - MapManager::CenterY()) > CDragGump::kGroundReach)
        return Outcome::Refuse;
    // Any result but 1 refuses the drop. Without a player object there is no starting point, and
    // the test is skipped.
    if (pPlayerObject && LineOfSight(pPlayerObject->locX, pPlayerObject->locY, pPlayerObject->z + kEyeHeight, tx, ty, 0,
                                     TileFlags::Impassable) != 1)
        return Outcome::Refuse;
    int32_t z = 0;
    // Land gives its height directly; an object's cell is searched for a surface. A cell that is
    // neither passes null and gets height 0.
    if (cell->IsLand())
        z = LandDropZ(tx, ty);
    else if (!DragGump::GroundDropZ(cell->IsObj() ? static_cast<CObj*>(cell) : nullptr, z))
        return Outcome::Refuse;
    // The height must fit a signed byte before the casts below: -5 travels as 251.
    z = std::clamp(z, -128, int32_t(CDragGump::kMaxGroundZ));
    SendDrop(HeldItem.serial, uint16_t(tx), uint16_t(ty), uint8_t(int8_t(z)), kGround);
    return Outcome::End;
}

// Tries the targets in order: mobile, container, matching stack, then land or surface. A card
// skips all this; it is sent only when let go over a mobile, but its drag ends either way.
Outcome DropOnView(CDragGump* picture, CGump* view, int32_t sx, int32_t sy) {
    int32_t vx = sx, vy = sy;
    CGump::ScreenToGumpCoords(view, vx, vy);
    CObj* target = CObjectManager::GetObjAtScreenLoc(vx, vy);
    const bool card = g_settings.EnableMessenger && picture->cardDrag;
    if (card) {
        if (target && target->IsMobile()) SendGreetingCard(SerialOf(target));
        return Outcome::End;
    }
    if (!target) return DropOnGround(picture, vx, vy);
    // Reach is checked before any object is considered, so even a fitting container or stack is
    // refused from too far away.
    if (!target->IsInReach()) return Outcome::Refuse;
    const uint32_t serial = SerialOf(target);
    if (target->IsMobile()) {
        SendDrop(HeldItem.serial, kWholeX, kWholeY, 0, serial);
        return Outcome::End;
    }
    if (target->IsContainer()) {
        // The picture's size stands for the item's size: one larger than the container's item area
        // in either direction is refused.
        if (!ContainerFits(GetContainerGumpArt(target->graphic), {picture->width, picture->height}))
            return Outcome::Refuse;
        SendDrop(HeldItem.serial, kWholeX, kWholeY, 0, serial);
        return Outcome::End;
    }
    if (serial && IsMatchingStack(target)) {
        // The drop names the target stack as the container and gives the stack's own position.
        SendDrop(HeldItem.serial, uint16_t(target->locX), uint16_t(target->locY), uint8_t(target->z), serial);
        return Outcome::End;
    }
    // Reached only when no stack matched, so an item on a table merges with a like stack first and
    // otherwise lands on the surface.
    if (target->IsLand() || (TileData::ItemFlags(target->graphic, target->graphicOffset) & TileFlags::Surface))
        return DropOnGround(picture, vx, vy);
    return Outcome::Refuse;
}

Outcome DropOnWindow(CDragGump* picture, CGump* window, int32_t sx, int32_t sy) {
    int32_t wx = sx, wy = sy;
    CGump::ScreenToGumpCoords(window, wx, wy);
    if (window->IsPaperdollGump()) {
        auto* doll = static_cast<CPaperdollGump*>(window);
        CMobile* mobile = doll->Mobile();
        const int32_t layer = CPaperdollGump::GetLayerAt(doll, wx, wy, true);
        CItemObj* worn = mobile && layer > 0 && layer < CMobile::kLayers ? mobile->layers[layer] : nullptr;
        // A worn container under the pointer, such as a backpack, takes the item before equipping
        // is considered.
        if (worn && worn->IsContainer()) {
            SendDrop(HeldItem.serial, kWholeX, kWholeY, 0, worn->serial);
            ClearHighlight(doll);
            return Outcome::End;
        }
        // The highlight was set during the drag only for a wearable whose layer was free, so those
        // checks are not repeated here. A doll without the highlight refuses the item.
        if (doll == picture->HighlightedPaperdoll() && mobile) {
            ClearHighlight(doll);
            SendEquip(HeldItem.serial, uint8_t(HeldLayer()), mobile->serial);
            return Outcome::End;
        }
        return Outcome::Refuse;
    }
    if (window->IsContainerGump()) {
        auto* c = static_cast<CContainerGump*>(window);
        CContainerObj* shown = c->ownerContainer();
        // The container behind the window must still exist and be in reach; an open window alone
        // is not enough.
        if (!shown || !shown->IsInReach()) return Outcome::Refuse;
        return c->DropHeldItem(wx, wy) ? Outcome::End : Outcome::Refuse;
    }
    // A spellbook takes only scrolls, and only when its owner has a serial; anything else falls
    // through to the refusal.
    if (window->IsSpellbookGump() && IsScrollGraphic(HeldGraphic())) {
        if (const uint32_t book = SerialOf(window->owner())) {
            SendDrop(HeldItem.serial, kWholeX, kWholeY, 0, book);
            return Outcome::End;
        }
    }
    return Outcome::Refuse;
}

}  // namespace

// Entry point of the drop. A card ends its drag anywhere outside the game view, even over no
// window, while an item over no window is ignored and stays on the pointer.
void CDragGump::HandleLButtonUp(int32_t px, int32_t py) {
    int32_t sx = px, sy = py;
    GumpToScreenCoords(this, sx, sy);
    CGump* hit = nullptr;
    CGump* window = DropWindowAt(sx, sy, this, hit);
    const bool card = g_settings.EnableMessenger && cardDrag;
    Outcome outcome = Outcome::Ignore;
    if (!window)
        outcome = card ? Outcome::End : Outcome::Ignore;
    else if (card && !window->IsMapGump())
        outcome = Outcome::End;
    else if (window->IsMapGump())
        outcome = DropOnView(this, window, sx, sy);
    else
        outcome = DropOnWindow(this, window, sx, sy);
    switch (outcome) {
        case Outcome::Ignore:
            break;
        case Outcome::Refuse:
            Refuse();
            break;
        case Outcome::End:
            // Nothing may touch the picture after this call, since it can be destroyed by it.
            EndDrag(this);
            break;
    }
}

