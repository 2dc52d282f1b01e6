/*
 * Shows a container as a window: the picture is kept in a bitmap of its own, repainted in parts by
 * RedrawArea and copied to the screen by Draw. Painting goes from the tail of the contents to the
 * head and hit tests from the head on, so the item seen on top is the one hit. Mouse events run
 * through clickState, buttonDown and liftStarted, which tell a click, a double click, a lift and a
 * window move apart. The hovered item is remembered by serial and looked up again at each use. Two
 * shared flags hold back repainting while many items change, and walking closes windows through a
 * chained hook.
 */
#include "charwin/container_gump.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/sound_manager.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "platform/clock.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/targeting.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace {

// The window of the player's layer-29 container, set by the constructor and cleared by OnClose.
// Being a handle, it gives null once the window is gone.
GumpHandle g_layer29Window;

// A contents list longer than this is a broken one: the walk stops there.
constexpr size_t kMaxContents = 65536;

// The minimise button of art 60 (inclusive corners, as the button takes them).
constexpr int32_t kMinimizeLeft = 103, kMinimizeTop = 161, kMinimizeRight = 123, kMinimizeBottom = 180;

// Sound numbers of a window's opening and closing; a negative number means silence.
struct ArtSounds {
    int32_t open, close;
};
ArtSounds SoundsOf(int32_t art) {
    switch (art) {
        case 60:
        case 61:
            return {72, 88};
        case 62:
        case 72:
        case 77:
        case 81:
            return {47, 46};
        case 63:
        case 65:
            return {79, 88};
        case 66:
        case 67:
        case 68:
        case 73:
        case 74:
        case 75:
        case 76:
        case 78:
        case 79:
            return {45, 44};
        default:
            return {-1, -1};
    }
}
// Goes through the replaceable player function, and the negative number of an art without sounds
// stops here.
void PlaySound(int32_t sound) {
    if (sound >= 0) ContainerSoundPlayer()(sound);
}

// Wearables of layers 11 and 16 (hair and beard kinds) lying in a container are neither drawn
// nor hit.
bool IsHiddenInContainer(const CObj* item) {
    // The range is tested on the sum of graphic and offset before the tile table is asked: 0x3FFF
    // with an offset of 1 gives 0x4000, which is outside and so not hidden.
    const int32_t g = int32_t(item->graphic) + item->graphicOffset;
    if (g < 0 || g >= 0x4000) return false;
    const TileDataItem* t = TileData::Item(item->graphic, item->graphicOffset);
    if (!t || !(t->flags & TileFlags::Bit400000)) return false;
    return t->quality == 11 || t->quality == 16;
}

// The contents, head first (the head is drawn last, on top, and hit first).
std::vector<CItemObj*> ContentsOf(CContainerObj* c) {
    // Copies the linked list into a vector, since painting needs it backwards and the nextWorld
    // links run one way. Objects that are not dynamic are left out, and a null container gives an
    // empty list.
    std::vector<CItemObj*> items;
    if (!c) return items;
    for (CObj* o = c->contents; o; o = o->nextWorld) {
        if (items.size() >= kMaxContents) {
            MVReport::error("CContainerGump: the contents of 0x%08x run past %zu items; the rest is ignored.\n",
                            c->serial, kMaxContents);
            break;
        }
        if (o->IsDynamic()) items.push_back(static_cast<CItemObj*>(o));
    }
    return items;
}

// Can be negative for a graphic below the offset, so callers must test the result before using it
// as an art number.
int32_t GumpArtOfItem(const CObj* item) {
    return int32_t(item->graphic) + item->graphicOffset - CContainerGump::kGumpItemOffset;
}

// Size, drawing and hit test all take the art from here, so when censoring swaps the picture, the
// pixels hit are still the pixels shown.
int32_t ItemArtId(CObj* item) {
    if (g_settings.CensorFlesh && item->IsFlesh()) return int32_t(CContainerGump::kFleshArt);
    return item->GetArt();
}

bool PlayerIsGhostNow() { return pPlayerObject && pPlayerObject->IsGhost(); }

// The hue-table number SetSpanHue takes for an item's hue (entry hue - 1): the flag bits are no
// part of the number; 0 is no hue.
int64_t SpanHueOf(uint16_t hue) { return hue & 0x3FFF; }

// Null both for an index the window does not have and for a frame whose bitmap was never made.
Bitmap16* FrameOf(const CGump* g, size_t i) { return i < g->frames.size() ? g->frames[i].get() : nullptr; }

}  // namespace

namespace {
void PlayThroughSoundManager(int32_t sound) { SoundManager::Play(sound, 0, 0, 0, 0, 0); }
}  // namespace
// Hands out a reference, so assigning to the result replaces the player for all container windows.
ContainerSoundFn& ContainerSoundPlayer() {
    static ContainerSoundFn play = &PlayThroughSoundManager;
    return play;
}

// One interval shared by all animated container windows; Update replaces it each time one of them
// changes its picture.
int32_t& ContainerAnimationInterval() {
    static int32_t interval = 20;
    return interval;
}
// While this is set, RedrawArea and RedrawHoverChange return without painting, and the bitmaps
// keep their old pixels until a later redraw.
bool& ContainerRedrawSuppressed() {
    static bool flag = false;
    return flag;
}
// Holds back redraws of single items only. RedrawArea ignores it, so whoever adds the batch can
// paint the whole window in one go.
bool& ContainerBatchAdding() {
    static bool flag = false;
    return flag;
}

// ---- construction and closing -------------------------------------------------------------------

CContainerGump::CContainerGump(int32_t x_, int32_t y_, CGump* parent_, CObj* owner_, int32_t frameCount_,
                               int32_t width_, int32_t height_, int32_t art)
    : CGump(x_, y_, parent_, owner_, art == kMinimizableArt ? 2 : std::max(frameCount_, 1), width_, height_) {
    debugName = "container gump";
    gumpArt = art;
    headerHeight = art == kHeaderArt ? kHeaderHeight : 0;
    width = std::clamp(width_, 0, WindowArt::kMaxSide);
    // The sum is taken in 64 bits, because a height near the int32_t limit plus the header would
    // overflow before the clamp.
    height = int32_t(std::clamp<int64_t>(int64_t(height_) + headerHeight, 0, WindowArt::kMaxSide));
    // Tests the sizes passed in, not the stored ones: the header would otherwise turn a height of
    // zero into a small positive one.
    if (width_ <= 0 || height_ <= 0) width = height = 0;
    rowPitch = width;
    if (CContainerObj* c = ownerContainer()) {
        // One window links back to the container: a spellbook window that showed it goes.
        if (CGump* old = c->containerGump.get(); old && old != this && old->IsSpellbookGump()) CGumpManager::DeleteGump(old);
        c->containerGump = handle();
    }
    // A window without a size gets no bitmap; painting, drawing and hit tests all stop at the null
    // frame.
    if (width > 0 && height > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    if (art == kMinimizableArt) {
        const Size m = WindowArt::ArtSize(kMinimizedArt);
        // If the small picture is missing, frame 1 stays null and the window can never count as
        // shown minimised.
        if (!m.empty()) {
            RemakeBitmap(frames[1], uint16_t(m.width), uint16_t(m.height));
            DrawGumpToBuffer(SpanCopy, kMinimizedArt, {0, 0}, frames[1]->pixels.data(), m);
            minimisedWidth = m.width;
            minimisedHeight = m.height;
        }
        // With inclusive corners the button covers 103 to 123 and 161 to 180, which is 21 by 20
        // pixels.
        CButtonGump* b = CButtonGump::FromRect(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, 0,
                                               CButtonGump::kPush, 0, &CGump::Minimize, 0);
        if (b) {
            b->pixelHitTest = 0;
            CGumpManager::AddGump(b, this);
        }
    }
    // Paints the background and whatever the container already holds.
    RedrawArea(this, {0, 0, width, height});
    if (CContainerObj* c = ownerContainer()) {
        // Only a layer-29 container worn by the player itself is remembered;
        // CloseContainerWindowsOnWalk closes that window at any step.
        if (c->layer == kLayer29 && pPlayerObject && c->parent == pPlayerObject) g_layer29Window = handle();
    }
    PlaySound(SoundsOf(art).open);
}

CContainerGump::~CContainerGump() = default;

// Takes down what depends on the window: texts over it, the contents held on this side, the
// layer-29 container and the mouse capture.
void CContainerGump::OnClose() {
    // Texts anchored over this window go with it.
    std::vector<GumpHandle> barks;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsBarkGump() && g->BarkAnchor() == this) barks.push_back(g->handle());
    for (const GumpHandle& h : barks) CGumpManager::DeleteGump(h.get());

    // The owner is null here while the container itself is being released: its own release
    // empties it, and a layer-29 container is not released twice.
    CContainerObj* c = ownerContainer();
    // A corpse keeps its contents when its window closes. For other containers redraws are held
    // back, or each item removed could repaint a window that is about to go.
    if (c && !c->IsCorpse()) {
        ScopedContainerFlag quiet(ContainerRedrawSuppressed());
        c->DeleteContents();
    }
    if (g_layer29Window == handle()) {
        // The links in both directions are cut before the container is handed over for release, so
        // its release finds no window to come back to.
        g_layer29Window.reset();
        if (c) {
            c->containerGump.reset();
            CObjectManager::DeferRelease(c);
        }
    }
    PlaySound(SoundsOf(gumpArt).close);
    MouseManager::ReleaseCaptureOf(this);
}

// ---- the window link ----------------------------------------------------------------------------

CContainerObj* CContainerGump::ownerContainer() const {
    CObj* o = owner();
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

// Not a plain getter: the item may have been removed, moved or equipped since the hover began, and
// then the serial is cleared as well. Callers that test hoveredSerial afterwards rely on this.
CItemObj* CContainerGump::hoveredItem() {
    if (hoveredSerial == 0) return nullptr;
    CContainerObj* c = ownerContainer();
    CItemObj* item = c ? WorldObjects::FindDynamic(hoveredSerial) : nullptr;
    if (!item || item->parent != c || item->IsEquipped()) {
        hoveredSerial = 0;
        return nullptr;
    }
    return item;
}

// The flag alone is not enough; without a second frame the window is drawn, and must be treated,
// as normal.
bool CContainerGump::ShowsMinimised() const { return minimised && FrameOf(this, 1); }

// True for the other side's pane of a trade, from which nothing is lifted and into which nothing
// is dropped.
bool CContainerGump::IsForeignTradePane() const { return tradeWindow.get() && !ownTradePane; }

// ---- drawing ----------------------------------------------------------------------------------

namespace {
// The frame shown: art 80 while minimised, when the window has it (a restored minimised flag on
// a window without it shows the normal frame).
Bitmap16* ShownFrame(const CContainerGump* g) {
    if (g->minimised) {
        if (Bitmap16* m = FrameOf(g, 1)) return m;
    }
    return FrameOf(g, 0);
}
}  // namespace

void CContainerGump::Draw(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    Bitmap16* bmp = ShownFrame(this);
    if (!t.ready() || !bmp || bmp->pixels.empty()) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect screen{sx, sy, sx + int32_t(bmp->width), sy + int32_t(bmp->height)};
    // The copied area is what the window, the dirty rectangle and the screen have in common.
    const Rect r = screen.intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    const int32_t n = r.width();
    for (int32_t y0 = r.top; y0 < r.bottom; ++y0) {
        // Worked out in 64 bits; a row that would leave the frame buffer is skipped. With base 0,
        // pitch 800, row 10 and left 5 the index is 8005.
        const int64_t index = t.base + int64_t(y0) * t.pitch + r.left;
        if (index < 0 || index + n > t.count) continue;
        SpanCopy(t.frame + index, bmp->row(y0 - screen.top) + (r.left - screen.left), n);
    }
    MarkFrameAreaChanged(r);
}

// A pixel of 0 is transparent, so a press there is not taken by this window. The test uses the
// frame being shown, so a minimised window is hit only on its small picture.
bool CContainerGump::HitTest(int32_t px, int32_t py) {
    Bitmap16* bmp = ShownFrame(this);
    if (!bmp || px < 0 || py < 0 || px >= int32_t(bmp->width) || py >= int32_t(bmp->height)) return false;
    return bmp->row(py)[px] != 0;
}

// Gives the size of a single copy, and an empty size when there is no picture. The second copy of
// a pile is added by the callers.
Size CContainerGump::ItemPictureSize(CItemObj* item) const {
    if (!item) return {};
    if (DrawsGumpArtItems()) {
        const int32_t art = GumpArtOfItem(item);
        return art >= 0 ? WindowArt::ArtSize(art) : Size{};
    }
    const ArtItem art = GetArt(ItemArtId(item));
    return art ? SkipDrawHandler::size(art) : Size{};
}

// One art item of the window into target, with the hue and handler its state gives it; only
// when it reaches r (a hover redraws two small places of many items).
void CContainerGump::DrawArtItem(CContainerGump* window, CItemObj* item, const Surface16& target, const Rect& r) {
    const ArtItem art = GetArt(ItemArtId(item));
    if (!art) return;
    const Size s = SkipDrawHandler::size(art);
    // A pile is drawn twice, so the test against r must reach as far as the shifted copy.
    const int32_t reach = item->IsPile() ? kPileOffset : 0;
    const Point at{item->locX, item->locY};
    if (Rect::FromPointSize(at, {s.width + reach, s.height + reach}).intersect(r).empty()) return;
    const bool hovered = window->hoveredSerial != 0 && item->serial == window->hoveredSerial;
    // The hovered item takes the hover hue in place of its own. One is added because the span hue
    // counts from 1, with 0 meaning none.
    const int64_t hue = hovered ? int64_t(kHoverHue) + 1 : SpanHueOf(item->hue);
    const bool blood = g_settings.CensorBlood && item->IsBlood();
    // The order decides: censored blood is red even under the mouse, a hovered item is hued in
    // full even if its tile asks for partial hue, and an item without hue is copied as it is.
    SpanHandler handler = CopyPixels;
    if (blood)
        handler = SpanTintRed;
    else if (hue && !hovered && (item->GetTileFlags() & TileFlags::PartialHue))
        handler = SpanPartialHue;
    else if (hue)
        handler = SpanHue;
    SetSpanHue(hue);
    SkipDrawHandler::draw(handler, art, target, at);
    if (item->IsPile()) SkipDrawHandler::draw(handler, art, target, {at.x + kPileOffset, at.y + kPileOffset});
}

void CContainerGump::RedrawHoverChange(CContainerGump* window, CItemObj* item) {
    if (!window || !item || ContainerBatchAdding() || ContainerRedrawSuppressed()) return;
    Bitmap16* bmp = FrameOf(window, 0);
    CContainerObj* c = window->ownerContainer();
    // An item that has left this container has no place in the picture, so there is nothing to
    // repaint for it.
    if (!bmp || bmp->pixels.empty() || !c || item->parent != c) return;
    // A hover changes only the item's hue. An art item writes the same pixels whatever its hue,
    // so nothing beneath it shows any differently: it is drawn again over the frame as it stands,
    // then the items above it, within its own place. Gump-art items (whose unhued copy writes
    // its transparent pixels too) and windows with a header take the whole redraw.
    if (window->headerHeight || window->DrawsGumpArtItems() || IsHiddenInContainer(item))
        return RedrawItem(window, item);
    const ArtItem art = GetArt(ItemArtId(item));
    if (!art) return;
    const Size s = SkipDrawHandler::size(art);
    const int32_t reach = item->IsPile() ? kPileOffset : 0;
    const Rect frame{0, 0, int32_t(bmp->width), int32_t(bmp->height)};
    const Rect r = Rect::FromPointSize({item->locX, item->locY}, {s.width + reach, s.height + reach}).intersect(frame);
    if (r.empty()) return;
    ++window->redrawCount;
    const std::vector<CItemObj*> items = ContentsOf(c);
    // The item can be missing from the list when the walk stopped at its limit; the ordinary
    // redraw then does the work.
    const auto self = std::find(items.begin(), items.end(), item);
    if (self == items.end()) return RedrawItem(window, item);
    // The view is cut to the item's place, so the items drawn again above it cannot write outside.
    // For contents A, B, C with B hovered, B is drawn and then A, while C beneath is left alone.
    const Surface16 target = bmp->view().clipped(r);
    // The contents run from the top down: the item, then the ones above it back to the first.
    for (auto it = std::make_reverse_iterator(self + 1); it != items.rend(); ++it)
        if (!IsHiddenInContainer(*it)) DrawArtItem(window, *it, target, r);
    // The span hue is shared state, so it is put back to none for whoever draws next.
    SetSpanHue(0);
}

// Uses only the item's place and picture and does not check its parent. The place is cleared and
// painted anew from the container's current contents.
void CContainerGump::RedrawItem(CContainerGump* window, CItemObj* item) {
    if (!window || !item || ContainerBatchAdding()) return;
    Size s = window->ItemPictureSize(item);
    if (s.empty()) return;
    // A pile's second copy lies kPileOffset further right and down.
    if (!window->DrawsGumpArtItems() && item->IsPile()) s = {s.width + kPileOffset, s.height + kPileOffset};
    RedrawArea(window, Rect::FromPointSize({item->locX, item->locY}, s));
}

// The central painter: clears the area, draws the window art, then the items from the tail of the
// contents to the head. The order must stay opposite to that of GetItemAt, or clicks would reach
// an item lying under the visible one.
void CContainerGump::RedrawArea(CContainerGump* window, const Rect& area) {
    if (!window || ContainerRedrawSuppressed()) return;
    Bitmap16* bmp = FrameOf(window, 0);
    if (!bmp || bmp->pixels.empty()) return;
    const Size size{int32_t(bmp->width), int32_t(bmp->height)};
    const Rect frame{0, 0, size.width, size.height};
    // Right and bottom are exclusive throughout; a window with a header is redrawn whole.
    const Rect r = window->headerHeight ? frame : area.intersect(frame);
    if (r.empty()) return;
    ++window->redrawCount;
    // Zero is the transparent value, so parts that no art covers are neither seen as hit nor left
    // with old pixels.
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill(bmp->row(y) + r.left, bmp->row(y) + r.right, uint16_t(0));
    if (!WindowArt::ArtSize(window->gumpArt).empty())
        DrawGumpClipped(SpanCopy, window->gumpArt, r, {0, window->headerHeight}, bmp->pixels.data(), size);

    // A window whose container is gone still shows its background, but no items.
    CContainerObj* c = window->ownerContainer();
    if (!c) return;
    const std::vector<CItemObj*> items = ContentsOf(c);
    const bool gumpItems = window->DrawsGumpArtItems();
    const Surface16 target = bmp->view().clipped(r);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        CItemObj* item = *it;
        if (IsHiddenInContainer(item)) continue;
        const bool hovered = window->hoveredSerial != 0 && item->serial == window->hoveredSerial;
        const int64_t hue = hovered ? int64_t(kHoverHue) + 1 : SpanHueOf(item->hue);
        const Point at{item->locX, item->locY};
        if (gumpItems) {
            const int32_t art = GumpArtOfItem(item);
            // A graphic below the gump-art range has no picture here and is passed over, as in
            // GetItemAt.
            if (art < 0) continue;
            const Size s = WindowArt::ArtSize(art);
            if (s.empty() || Rect::FromPointSize(at, s).intersect(r).empty()) continue;
            SetSpanHue(hue);
            DrawGumpClipped(hue ? SpanHueSkipZero : SpanCopy, art, r, at, bmp->pixels.data(), size);
            continue;
        }
        DrawArtItem(window, item, target, r);
    }
    SetSpanHue(0);
}

// Takes a serial because the item that had the hover may no longer exist. Call it after
// hoveredSerial has changed, since painting chooses the hue by that field.
void CContainerGump::RedrawHovered(uint32_t serial) {
    if (serial == 0) return;
    CContainerObj* c = ownerContainer();
    CItemObj* item = c ? WorldObjects::FindDynamic(serial) : nullptr;
    if (item && item->parent == c) RedrawHoverChange(this, item);
}

// ---- hits ------------------------------------------------------------------------------------

CItemObj* CContainerGump::GetItemAt(int32_t px, int32_t py) {
    // Always tests the normal frame, even while the window is minimised, so callers must ask
    // ShowsMinimised first.
    Bitmap16* bmp = FrameOf(this, 0);
    if (!bmp || px < 0 || py < 0 || px >= int32_t(bmp->width) || py >= int32_t(bmp->height)) return nullptr;
    const bool gumpItems = DrawsGumpArtItems();
    for (CItemObj* item : ContentsOf(ownerContainer())) {
        if (IsHiddenInContainer(item)) continue;
        const Point local{px - item->locX, py - item->locY};
        if (gumpItems) {
            const int32_t art = GumpArtOfItem(item);
            if (art >= 0 && GetGumpPixel(art, local) != 0) return item;
            continue;
        }
        const ArtItem art = GetArt(ItemArtId(item));
        if (!art) continue;
        // Only a visible pixel counts, so a press on the empty corner of one item reaches the item
        // beneath it. For a pile the point is then moved back by the offset, which tests the
        // second copy with the same picture.
        if (SkipDrawHandler::pixelAt(art, local) != 0) return item;
        if (item->IsPile() && SkipDrawHandler::pixelAt(art, {local.x - kPileOffset, local.y - kPileOffset}) != 0)
            return item;
    }
    return nullptr;
}

CObj* CContainerGump::GetObjectAt(int32_t px, int32_t py) { return GetItemAt(px, py); }

// ---- the drop ---------------------------------------------------------------------------------

int32_t CContainerGump::DropHeldItem(int32_t px, int32_t py) {
    CGump* front = tradeWindow.get() ? tradeWindow.get() : this;
    // The window is raised first and the dragged picture after it, so the picture stays on top.
    CGump::BringToFront(front, 0);
    CGump* picture = HeldItem.dragWindow.get();
    if (picture) CGump::BringToFront(picture, 1);
    if (IsForeignTradePane()) return 0;
    if (HeldItem.serial == 0) return 0;
    const int32_t dragWidth = picture ? picture->width : 0, dragHeight = picture ? picture->height : 0;

    // A minimised window shows none of its items: what lies under the point there is hidden, and
    // the drop goes into the container itself.
    if (CItemObj* target = ShowsMinimised() ? nullptr : GetItemAt(px, py)) {
        if (target->IsContainer()) {
            // A container too small for the dragged picture refuses the drop outright; the item
            // does not land beside it in this window instead.
            const Rect area = GetGumpTextRect(GetContainerGumpArt(target->graphic));
            if (area.width() < dragWidth || area.height() < dragHeight) return 0;
            return PacketManager::sendDropItem(HeldItem.serial, 0xFFFF, 0xFFFF, 0, target->serial) ? 1 : 0;
        }
        // Stacking needs a nonzero amount and the stackable flag on both sides, and the same
        // graphic and hue. When one of these fails, the drop goes on to be placed in this
        // container.
        const bool stack = target->amount != 0 &&
                           (TileData::ItemFlags(target->graphic, target->graphicOffset) & TileFlags::Stackable) &&
                           HeldItem.amount != 0 && (HeldItem.tileFlags & TileFlags::Stackable) &&
                           target->graphic == HeldItem.graphic && target->hue == HeldItem.hue;
        if (stack)
            return PacketManager::sendDropItem(HeldItem.serial, uint16_t(target->locX), uint16_t(target->locY),
                                               uint8_t(target->z), target->serial)
                       ? 1
                       : 0;
    }
    CContainerObj* c = ownerContainer();
    if (!c) return 0;
    // Kept inside the item area of the window's art, the picture centred on the point.
    const Rect area = GetGumpTextRect(gumpArt >= 0 ? gumpArt : GetContainerGumpArt(c->graphic));
    // Centred on the point, then pushed inside. With a picture 40 wide, px 130 and a right edge of
    // 142, x starts at 110, ends at 150 and so moves to 102. The left and top limits come last, so
    // they win when the picture is larger than the area.
    int64_t x = int64_t(px) - dragWidth / 2, y = int64_t(py) - dragHeight / 2;
    if (x + dragWidth > area.right) x = int64_t(area.right) - dragWidth;
    if (y + dragHeight > area.bottom) y = int64_t(area.bottom) - dragHeight;
    x = std::max<int64_t>(x, area.left);
    y = std::max<int64_t>(y, area.top);
    return PacketManager::sendDropItem(HeldItem.serial, uint16_t(x), uint16_t(y), 0, c->serial) ? 1 : 0;
}

// ---- the mouse -------------------------------------------------------------------------------

void CContainerGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(tradeWindow.get() ? tradeWindow.get() : this, 0);
    buttonDown = 1;
    // clickState is 0 for no click, 1 after a first press and 2 after a second. The time is taken
    // at the first press only, and HandleMouseIdle measures the double click from it.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    downPoint = {px, py};
    const uint32_t before = hoveredSerial;
    // The item is looked up again at the press instead of trusting the last mouse move, since the
    // contents may have changed under a resting mouse.
    CItemObj* item = ShowsMinimised() ? nullptr : GetItemAt(px, py);
    hoveredSerial = item ? item->serial : 0;
    if (before != hoveredSerial) {
        RedrawHovered(before);
        if (item) RedrawHoverChange(this, item);
    }
}

// Reached by dragging far enough or by holding the button long enough. It ends the click, so the
// release that follows neither selects nor uses the item.
void CContainerGump::PressBecomesLift() {
    liftStarted = 1;
    clickState = 0;
    // Nothing can be lifted from the partner's pane. With the hover cleared and the button still
    // down, further dragging moves the trade window instead, and liftStarted makes the release
    // count as no click.
    if (IsForeignTradePane()) {
        hoveredSerial = 0;
        return;
    }
    CItemObj* item = hoveredItem();
    // The item is resolved once more by serial; a busy hand or a ghost player ends the press
    // without a lift.
    if (item && !HeldItemBusy() && !PlayerIsGhostNow()) CObjectManager::GetObject(item, 0);
    buttonDown = 0;
    liftStarted = 0;
    clickState = 0;
}

void CContainerGump::HandleMouseDrag(int32_t px, int32_t py) {
    // hoveredItem clears a stale serial, so a press on an item that has vanished falls through to
    // moving the window.
    if (hoveredItem() && buttonDown && clickState != 0) {
        // Both distances must stay below the limit for the press to remain a click; passing it
        // along one axis is enough to lift.
        if (std::abs(int64_t(px) - downPoint.x) < kLiftDistance && std::abs(int64_t(py) - downPoint.y) < kLiftDistance)
            return;
        PressBecomesLift();
        return;
    }
    if (!hoveredSerial && buttonDown) {
        CGump* moved = tradeWindow.get() ? tradeWindow.get() : this;
        // The coordinates are relative to the window, so once it has moved the pointer is back at
        // downPoint, which therefore needs no update.
        moved->Move(px - downPoint.x, py - downPoint.y);
    }
}

void CContainerGump::HandleMouseIdle() {
    if (clickState != 1) return;
    const uint32_t now = platform::GetClock().TickCount();
    // A single click is settled only after the double-click time has passed. The unsigned
    // difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is 32.
    if (now - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    // Still held after that time: the press becomes a lift without any movement, or nothing if it
    // was on the background.
    if (buttonDown) {
        if (hoveredItem()) PressBecomesLift();
        return;
    }
    CItemObj* item = hoveredItem();
    if (!item) return;
    const TargetReply reply = GetTargetReply();
    // While targeting, the item answers the target request; otherwise, or without a reply
    // function, the server is told of the click.
    if (IsTargeting() && reply)
        reply(item);
    else
        PacketManager::sendClickObject(item->serial);
}

// After a first press clickState stays 1 on purpose, so that HandleMouseIdle can still turn it
// into a single click. Only a second press is completed here: it restores a minimised window or
// uses the item, and does neither while targeting.
void CContainerGump::HandleLButtonUp(int32_t, int32_t) {
    buttonDown = 0;
    if (liftStarted) {
        liftStarted = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (!IsTargeting()) {
            if (ShowsMinimised()) {
                CGump::Restore(this);
            } else if (CItemObj* item = hoveredItem(); item && !PlayerIsGhostNow()) {
                CObjectManager::UseObject(item);
            }
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CContainerGump::HandleRButtonUp(int32_t px, int32_t py) {
    if (CGump* trade = tradeWindow.get()) {
        // The point is taken from pane to screen and then into the trade window, because the trade
        // window expects coordinates of its own.
        int32_t sx = px, sy = py;
        GumpToScreenCoords(this, sx, sy);
        ScreenToGumpCoords(trade, sx, sy);
        trade->HandleRButtonUp(sx, sy);
        return;
    }
    // The capture is given up while the window still exists; the deletion must be the last thing
    // done with it.
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CContainerGump::HandleMouseMove(int32_t px, int32_t py) {
    if (IsTargeting() && !ShowsMinimised())
        MouseManager::SetCursorKind(kTargetCursor);
    else
        ResetCursor(MouseManager::GetCursorKind());
    if (ShowsMinimised()) return;
    CItemObj* item = GetItemAt(px, py);
    const uint32_t serial = item ? item->serial : 0;
    // Most moves stay over the same item, and leaving here spares a repaint for each of them.
    if (serial == hoveredSerial) return;
    const uint32_t before = hoveredSerial;
    // The new serial is stored before the old item is repainted, or that item would be drawn in
    // the hover hue again.
    hoveredSerial = serial;
    RedrawHovered(before);
    if (item) RedrawHoverChange(this, item);
}

void CContainerGump::HandleMouseMoveAway() {
    const uint32_t before = hoveredSerial;
    // Cleared before the redraw, so that the item gets its own hue back.
    hoveredSerial = 0;
    RedrawHovered(before);
}

// ---- the art-9 animation ----------------------------------------------------------------------

void CContainerGump::Update() {
    // A minimised flag on a window without the minimised frame (a restored desktop record) is
    // dropped: nothing could draw the window minimised, nor restore it.
    if (minimised && !FrameOf(this, 1)) minimised = 0;
    if (gumpArt != kAnimatedArt) return;
    int32_t& interval = ContainerAnimationInterval();
    // At or past the shared interval: another window may have drawn a smaller one meanwhile.
    if (++animationCounter < interval) return;
    // Chosen anew at each change of picture, so the animation has no fixed beat: a random number
    // of 47 leaves 7, which makes the next interval 12 updates.
    interval = 5 + int32_t(platform::GetRandom().Next() % 20);
    animationCounter = 0;
    // Switches between 0 and 1, which picks one of two neighbouring arts.
    animationFrame ^= 1;
    Bitmap16* bmp = FrameOf(this, 0);
    if (!bmp || bmp->pixels.empty()) return;
    DrawGumpToBuffer(SpanCopy, kAnimationFirstArt + animationFrame, {kAnimationAt.x, kAnimationAt.y + headerHeight},
                     bmp->pixels.data(), {int32_t(bmp->width), int32_t(bmp->height)});
}

// ---- the layer-29 window and the walk -----------------------------------------------------------

CContainerGump* Layer29Window() {
    CGump* g = g_layer29Window.get();
    return g && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
}

void CloseLayer29Window() {
    if (CContainerGump* g = Layer29Window()) CGumpManager::DeleteGump(g);
}

// The layer-29 window closes at any step, near or far; other container windows close only when
// their container is out of reach. Windows without a container are left open.
void CloseContainerWindowsOnWalk() {
    CloseLayer29Window();
    std::vector<GumpHandle> far;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (!g->IsContainerGump()) continue;
        CContainerObj* c = static_cast<CContainerGump*>(g)->ownerContainer();
        if (c && !c->IsInReach()) far.push_back(g->handle());
    }
    // Closing one window can take others with it, for example by emptying a container, so each is
    // looked up by handle at its turn.
    for (const GumpHandle& h : far) CGumpManager::DeleteGump(h.get());
}

namespace {
// Puts container closing in front of the hooks installed before it and passes both calls on to
// them; next may be null.
class ContainerWalkHooks final : public WalkHooks {
  public:
    WalkHooks* next = nullptr;
    void PlaySound(int32_t sound) override {
        if (next) next->PlaySound(sound);
    }
    void CloseContainersOnWalk() override {
        CloseContainerWindowsOnWalk();
        if (next) next->CloseContainersOnWalk();
    }
};
// Lives as long as the program, so the pointer given to SetWalkHooks stays valid.
ContainerWalkHooks g_walkHooks;
}  // namespace

void InstallContainerWalkHooks() {
    WalkHooks* before = &WalkHooked();
    // Without this test a second call in a row would make next point at the object itself, and
    // each walk would recurse without end.
    if (before == &g_walkHooks) return;
    g_walkHooks.next = before;
    SetWalkHooks(&g_walkHooks);
}
