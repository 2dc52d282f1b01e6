/*
 * Builds and runs the window that shows a mobile's body and worn items, and turns mouse input on
 * it into looks, uses, lifts and window moves. Changes to the mobile only set needsRedraw; Update,
 * Draw or HitTest then has Redraw rebuild frame 0, while frame 1 holds the minimised title bar. A
 * press records pressedLayer and clickState, and the later drag, idle and release handlers read
 * these to choose between drag, single click and double click. The button callbacks at the end get
 * the doll as their parent and reach the mobile through its owner. Hit testing relies on pixel
 * value 0 meaning transparent.
 */
#include "charwin/paperdoll_gump.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "charwin/character_desktop.h"
#include "charwin/status_gump.h"
#include "controls/button_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/desktop.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "controls/input_control_gump.h"
#include "input/input_window.h"
#include "input/mouse_manager.h"
#include "input/screen_messages.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/feature_flags.h"
#include "net/window_builders.h"
#include "platform/clock.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/targeting.h"
#include "world/tile_data.h"
#include "world/war_mode.h"
#include "world/world_requests.h"

namespace {
constexpr int32_t kTargetCursor = 19;
// The distance must be exceeded on one axis: after a press at x 100, x 104 is still a click and x
// 105 starts the drag.
constexpr int32_t kDragDistance = 4;
constexpr uint32_t kPartialHueFlag = 0x40000;
constexpr uint32_t kItemSerialBit = 0x40000000;

// Layers from bottom to top. The entries run from 1 to 25, so a mobile's layer array must reach
// index 25; layer 0 is not drawn.
constexpr int32_t kDefaultOrder[25] = {20, 5, 4, 3, 24, 19, 13, 17, 8, 9, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
// Differs from the default order in the place of layer 19 alone: it moves from before layer 13 to
// after layer 15, and so is painted over layers 13, 17, 8, 9, 14 and 15.
constexpr int32_t kAlternativeOrder[25] = {20, 5,  4,  3,  24, 13, 17, 8, 9, 14, 15, 19, 7,
                                           23, 22, 12, 10, 11, 16, 18, 6, 1, 2,  21, 25};

PaperdollHooks g_defaultHooks;
// Never null, so callers use it without a check; SetPaperdollHooks puts the defaults back for
// null.
PaperdollHooks* g_hooks = &g_defaultHooks;
int32_t NoUnreadMail() { return 0; }
UnreadMailCount g_unread = &NoUnreadMail;

// Returns 0 both for an empty layer and for an item without tile data, so callers can pass a
// layer's content unchecked.
int32_t PaperdollNumber(const CItemObj* item) {
    if (!item) return 0;
    const TileDataItem* t = TileData::Item(item->graphic, item->graphicOffset);
    return t ? t->animId : 0;
}

uint32_t TileFlagsOf(uint16_t graphic, int8_t offset) { return TileData::ItemFlags(graphic, offset); }

bool IsHumanBody(int32_t body) { return (body >= 400 && body <= 403) || body == 987; }

// The hidden layers: what lies under a layer-24 or layer-22 item.
bool IsHidden(CMobile* m, int32_t layer) {
    CItemObj* l24 = m->layers[24];
    CItemObj* l22 = m->layers[22];
    if ((layer == 3 || layer == 4) && l24) return true;
    // Layer 11 disappears under one particular layer-22 graphic, while layers 13 and 19 disappear
    // under any layer-22 item.
    if (layer == 11 && l22 && l22->graphic == 8270) return true;
    if ((layer == 13 || layer == 19) && l22) return true;
    return false;
}

// Hues count from 1 and span hues from 0, and the mask drops the top two bits: 1 and 0x8001 both
// give 0. A hue of 0 would wrap to 0x3fff, so callers test for 0 first and draw with an unhued
// handler. The span hue is shared state and must be set right before the draw that uses it.
void SetHue(uint16_t hue) { SetSpanHue(int64_t((hue - 1) & 0x3fff)); }

void DrawArt(SpanHandler handler, int32_t art, Bitmap16& frame) {
    DrawGumpToBuffer(handler, art, {CPaperdollGump::kPictureX, CPaperdollGump::kPictureY}, frame.pixels.data(),
                     {frame.width, frame.height});
}

// Tests the art's whole rectangle, not its pixels. The corner (80, 4) must match where Redraw
// draws the mailbag, and the size follows the art last chosen there.
bool InMailbag(const CPaperdollGump* doll, int32_t px, int32_t py) {
    const Size s = GetGumpSize(doll->mailbagArt);
    return px >= 80 && py >= 4 && px <= 80 + s.width && py <= 4 + s.height;
}

bool MessengerOn(const CPaperdollGump* doll) { return doll->own && g_settings.EnableMessenger; }

CMobile* PlayerGhost() { return pPlayerObject && pPlayerObject->IsGhost() ? pPlayerObject : nullptr; }

// The doll's art buttons share x 185 and differ in height and arts. Pass keep for a button whose
// look changes later, since the handle is how it is found again.
void AddButton(CPaperdollGump* doll, int32_t y, int32_t up, int32_t down, int32_t hover, ButtonCallback callback,
               GumpHandle* keep = nullptr) {
    auto* b = new CButtonGump(185, y, 0, CButtonGump::kPush, 0, callback, up, down, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, doll);
    if (keep) *keep = b->handle();
}
}  // namespace

// The pointer is stored, not owned, so the hooks object must outlive its use here or be replaced
// first.
void SetPaperdollHooks(PaperdollHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
PaperdollHooks& PaperdollHooksInstalled() { return *g_hooks; }
void SetUnreadMailCount(UnreadMailCount count) { g_unread = count ? count : &NoUnreadMail; }

// ---- construction -------------------------------------------------------------------------------

CPaperdollGump::CPaperdollGump(int32_t x_, int32_t y_, CGump* parent_, CObj* owner_, int32_t, int32_t, int32_t,
                               const char* title_, int32_t warMode_)
    : CGump(x_, y_, parent_, owner_, 2, 0, 0), title(title_ ? title_ : ""), warMode(warMode_) {
    // The cut counts bytes, not characters.
    if (title.size() > 59) title.resize(59);
    debugName = "paperdoll gump";
    gumpArt = kOwnArt;  // the doll's art; kArt (10) only names the window type
    // Set before the first redraw so that InMailbag has an art to measure; Redraw later picks the
    // art by the unread count.
    if (g_settings.EnableMessenger) mailbagArt = kNoMailArt;
    // A restored desktop's paperdoll row goes to the first paperdoll made while it waits.
    PlacementRow row;
    if (CGumpManager::TakePlacementRow(DSK_PAPERDOLL, row)) {
        x = row.x;
        y = row.y;
        minimised = row.minimised;
    }
    // Decided once, at construction. It selects the background and buttons and allows lifting and
    // the mailbag.
    own = owner_ && owner_->IsPlayer() ? 1 : 0;
    if (owner_ && owner_->IsMobile()) static_cast<CMobile*>(owner_)->paperdoll = handle();
    // The size comes from the own doll's art for every doll, even though Redraw paints another art
    // as the background of other mobiles' dolls.
    const Size doll = WindowArt::ArtSize(kOwnArt);
    const Size bar = WindowArt::ArtSize(kTitleBarArt);
    width = doll.width;
    height = doll.height;
    rowPitch = width;
    minimisedWidth = bar.width;
    minimisedHeight = bar.height;
    frameCount = 2;
    frames.resize(2);
    // Without art the frame stays null; Redraw and HitTest both check for that.
    if (width > 0 && height > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    // The title bar is drawn once here, as Redraw touches frame 0 alone.
    if (bar.width > 0 && bar.height > 0) {
        RemakeBitmap(frames[1], uint16_t(bar.width), uint16_t(bar.height));
        DrawGumpToBuffer(SpanCopy, kTitleBarArt, {0, 0}, frames[1]->pixels.data(), bar);
    }
    needsRedraw = true;
    // The buttons: the status button on every doll, the others only on the own one.
    AddButton(this, 233, 2027, 2028, 2029, &BtnPaperdollStatus);
    if (!own) return;
    const int32_t* war = warMode ? kWarArts : kPeaceArts;
    AddButton(this, 205, war[0], war[1], war[2], &BtnPaperdollWarMode, &warButton);
    AddButton(this, 124, 2012, 2013, 2014, &BtnPaperdollJournal);
    AddButton(this, 151, 2015, 2016, 2017, &BtnPaperdollSkills);
    AddButton(this, 179, 2018, 2019, 2020, &BtnPaperdollChat, &chatButton);
    // Must come after the chat button is added, because ShowChatFeature finds it through the
    // handle filled there and does nothing when that is empty.
    if (GetFeatureFlags() == 0) ShowChatFeature(this);
    AddButton(this, 71, 2006, 2007, 2008, &BtnPaperdollOptions);
    AddButton(this, 98, 2009, 2010, 2011, &BtnPaperdollLogOut);
    AddButton(this, 44, 2031, 2032, 2033, &BtnPaperdollHelp);
    CButtonGump* minimise = CButtonGump::FromRect(223, 258, 245, 280, 0, CButtonGump::kPush, 0, &CGump::Minimize, 0);
    minimise->pixelHitTest = 0;  // a rectangle without art
    CGumpManager::AddGump(minimise, this);
}

CPaperdollGump::~CPaperdollGump() { OnClose(); }

void CPaperdollGump::OnClose() {
    // The barks anchored to the doll ("Mailbag") go with it.
    for (CGump* g = CGumpManager::TopGump(); g;) {
        // Read before the deletion, since g may no longer be usable after it.
        CGump* next = g->nextSibling;
        if (g != this && g->IsBarkGump() && g->BarkAnchor() == this) CGumpManager::DeleteGump(g);
        g = next;
    }
}

// Sets a flag and draws nothing, so several changes before the next draw cost one rebuild.
void CPaperdollGump::Invalidate(CPaperdollGump* window) {
    if (window) window->needsRedraw = true;
}

namespace {
void InvalidateIn(CGump* first, CObj* mobile, int depth) {
    // Bounds the recursion; siblings are walked by the loop and do not add to the depth.
    if (depth > 64) return;
    for (CGump* g = first; g; g = g->nextSibling) {
        if (g->IsPaperdollGump() && g->owner() == mobile) CPaperdollGump::Invalidate(static_cast<CPaperdollGump*>(g));
        InvalidateIn(g->firstChild, mobile, depth + 1);
    }
}
}  // namespace

void CPaperdollGump::InvalidateAllOf(CMobile* mobile) {
    // The null check matters: a doll whose owner is gone has a null owner and would otherwise
    // match a null mobile.
    if (mobile) InvalidateIn(CGumpManager::TopGump(), mobile, 0);
}

void CPaperdollGump::ShowChatFeature(CPaperdollGump* window) {
    CGump* g = window ? window->chatButton.get() : nullptr;
    if (!g || !g->IsButtonGump()) return;
    auto* chat = static_cast<CButtonGump*>(g);
    const int32_t disabled = GetFeatureFlags() == 0 ? 1 : 0;
    // Skips rendering the face again when the state has not changed, so this can be called after
    // every feature message.
    if (chat->disabled == disabled) return;
    chat->disabled = disabled;
    chat->RenderFace();
}

namespace {
void ShowChatFeatureIn(CGump* first, int depth) {
    if (depth > 64) return;
    for (CGump* g = first; g; g = g->nextSibling) {
        if (g->IsPaperdollGump()) CPaperdollGump::ShowChatFeature(static_cast<CPaperdollGump*>(g));
        ShowChatFeatureIn(g->firstChild, depth + 1);
    }
}
}  // namespace

void CPaperdollGump::ShowChatFeatureOnEveryDoll() { ShowChatFeatureIn(CGumpManager::TopGump(), 0); }

// Looks the owner up anew on each call and can return null at any time in the window's life, so
// callers must check the result.
CMobile* CPaperdollGump::Mobile() const {
    CObj* o = owner();
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

CButtonGump* CPaperdollGump::WarButton() const {
    CGump* g = warButton.get();
    return g && g->IsButtonGump() ? static_cast<CButtonGump*>(g) : nullptr;
}

void CPaperdollGump::ShowWarMode(CPaperdollGump* window, int32_t war) {
    if (!window) return;
    // Stored even on a doll without the button, which then returns below.
    window->warMode = war ? 1 : 0;
    CButtonGump* b = window->WarButton();
    if (!b) return;
    // The order up, down, hover is the same as the constructor uses.
    const int32_t* arts = war ? kWarArts : kPeaceArts;
    b->gumpArt = arts[0];
    b->downArt = arts[1];
    b->hoverArt = arts[2];
    b->RenderFace();
}

// ---- drawing ------------------------------------------------------------------------------------

const int32_t* CPaperdollGump::LayerOrder(CMobile* m) {
    if (!m) return kDefaultOrder;
    if (PaperdollNumber(m->layers[13]) == 538 || PaperdollNumber(m->layers[19]) == 528) return kAlternativeOrder;
    return kDefaultOrder;
}

void CPaperdollGump::Redraw(CPaperdollGump* w) {
    if (!w || w->frames.empty() || !w->frames[0]) return;
    MVReport::outputText("ReDraw Paperdoll Gump\n");
    // Cleared before drawing, so that an Invalidate during the redraw is not lost.
    w->needsRedraw = false;
    ++w->redrawCount;
    Bitmap16& frame = *w->frames[0];
    // Pixels left at 0 count as outside the doll in HitTest, so the old picture must be wiped or
    // its shape would still catch the mouse.
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    const Size size{frame.width, frame.height};
    // 1. Background.
    DrawGumpToBuffer(SpanCopy, w->own ? kOwnArt : kOtherArt, {0, 0}, frame.pixels.data(), size);
    // 2. Title.
    {
        Surface16 s = frame.view();
        // Keeps the title out of the bottom 22 rows; the max keeps the rectangle valid for a
        // picture lower than that.
        s.clip = Rect{0, 0, size.width, std::max(0, size.height - 22)};
        FontManager::DrawstringBuf({39, w->own ? 264 : 263}, kTitleFont, kTitleHue, w->title.c_str(), kTitleWidth, s, 0,
                                   kTitleLineStep, false);
    }
    // 3. Without an owner nothing more.
    CMobile* m = w->Mobile();
    if (!m) return;
    // 4. Mailbag.
    if (MessengerOn(w)) {
        // The count is read only during a redraw, so a change in it shows once the doll is
        // invalidated.
        w->mailbagArt = g_unread() != 0 ? kMailArt : kNoMailArt;
        DrawGumpToBuffer(SpanCopy, w->mailbagArt, {80, 4}, frame.pixels.data(), size);
    }
    // 5. Body.
    const int32_t body = m->graphic;
    const bool human = IsHumanBody(body);
    // Stays -1 for a body outside 400 to 403 and 987; such a mobile gets no body picture and, in
    // the layer loop, nothing but layer 21.
    int32_t bodyArt = -1;
    if (body == 400 || body == 402 || body == 987) bodyArt = kMaleBodyArt;
    if (body == 401 || body == 403) bodyArt = kFemaleBodyArt;
    if (bodyArt >= 0) {
        if (body == 987) {
            // Set directly, without the step from 1-based hues: 1001 here is what SetHue would
            // give for hue 1002. The mobile's own hue goes on the second art, drawn over this
            // body.
            SetSpanHue(1001);
            DrawArt(SpanPartialHueSkipZero, bodyArt, frame);
            if (m->hue) {
                SetHue(m->hue);
                DrawArt(SpanPartialHueSkipZero, kBody987Art, frame);
            } else {
                DrawArt(SpanCopy, kBody987Art, frame);
            }
        } else if (m->hue == 0) {
            DrawArt(SpanCopy, bodyArt, frame);
        } else {
            SetHue(m->hue);
            DrawArt(SpanPartialHueSkipZero, bodyArt, frame);
        }
    }
    // 6. Layers.
    const bool female = body == 401 || body == 403;
    const int32_t* order = LayerOrder(m);
    for (int32_t i = 0; i < 25; ++i) {
        const int32_t layer = order[i];
        // The worn art is fitted to the human bodies, so other bodies show layer 21 alone.
        if (!human && layer != 21) continue;
        CItemObj* item = m->layers[layer];
        const bool hidden = item && IsHidden(m, layer);
        if (item && !hidden) {
            const int32_t n = PaperdollNumber(item);
            int32_t art = n + kPaperdollArtBase;
            // Number 538 gives art 50538, and on a female body 60538 if that art exists; otherwise
            // the common one stays.
            if (female && !GetGumpSize(n + kFemaleArtBase).empty()) art = n + kFemaleArtBase;
            if (item->hue == 0) {
                DrawArt(SpanCopy, art, frame);
            } else {
                SetHue(item->hue);
                // The tile flag decides whether the hue is applied through the partial handler or
                // to the whole picture.
                const bool partial = TileFlagsOf(item->graphic, item->graphicOffset) & kPartialHueFlag;
                DrawArt(partial ? SpanPartialHueSkipZero : SpanHueSkipZero, art, frame);
            }
            continue;
        }
        // Reached for an empty or hidden layer. The held item is previewed on the layer in
        // pressedLayer, which StartDrag leaves set after a lift; a mailbag press is excluded.
        if (layer != w->pressedLayer || w->mailbagPressed || !HeldItem.serial) continue;
        // The carried item's preview.
        const TileDataItem* t = TileData::Item(HeldItem.graphic, HeldItem.graphicOffset);
        const int32_t art = (t ? t->animId : 0) + kPaperdollArtBase;
        if (HeldItem.hue == 0) {
            DrawArt(SpanBlendSkipZero, art, frame);
        } else {
            SetHue(HeldItem.hue);
            const bool partial = TileFlagsOf(HeldItem.graphic, HeldItem.graphicOffset) & kPartialHueFlag;
            DrawArt(partial ? SpanPartialHueBlendSkipZero : SpanHueBlendSkipZero, art, frame);
        }
    }
    // 7. The mobile's place in the view.
    m->DirtyScreenRect();
}

void CPaperdollGump::Update() {
    if (needsRedraw) Redraw(this);
}

void CPaperdollGump::Draw(const Rect& dirty) {
    if (!visible) return;
    // Catches an Invalidate that came after the last Update, so a stale picture is not shown.
    if (needsRedraw) Redraw(this);
    // Must be set before currentBitmap is asked, which picks the frame by it.
    currentFrame = minimised ? 1 : 0;
    Bitmap16* bmp = currentBitmap();
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (bmp) {
        const Size shown = minimised ? Size{minimisedWidth, minimisedHeight} : Size{width, height};
        CGumpManager::DrawBitmapToScreen(*bmp, {sx, sy}, shown, dirty, SpanCopy);
    }
    if (minimised) return;
    const Rect mine{sx, sy, sx + width, sy + height};
    // The buttons get the overlap of the dirty area and the doll, both in screen coordinates, so
    // they cannot paint outside the window.
    const Rect clipped{std::max(dirty.left, mine.left), std::max(dirty.top, mine.top), std::min(dirty.right, mine.right),
                       std::min(dirty.bottom, mine.bottom)};
    if (clipped.empty()) return;
    // Runs from the last child to the first, so the first child ends up on top.
    for (CGump* c = lastChild; c; c = c->prevSibling) c->Draw(clipped);
}

bool CPaperdollGump::HitTest(int32_t px, int32_t py) {
    // The frame count is checked before the index is used, and the frame itself may be null.
    Bitmap16* bmp = frames.size() > size_t(minimised ? 1 : 0) ? frames[size_t(minimised ? 1 : 0)].get() : nullptr;
    if (!bmp || px < 0 || py < 0 || px >= bmp->width || py >= bmp->height) return false;
    // The test reads the picture's pixels, so a pending redraw is done first; otherwise a click
    // would be judged against the old shape.
    if (!minimised && needsRedraw) Redraw(this);
    return bmp->row(py)[px] != 0;
}

int32_t CPaperdollGump::GetLayerAt(CPaperdollGump* window, int32_t px, int32_t py, bool includeLayer21) {
    CMobile* mobile = window ? window->Mobile() : nullptr;
    // The worn pictures start at (8, 19), so points left of or above that cannot hit one.
    if (!mobile || window->minimised || px <= kPictureX - 1 || py <= kPictureY - 1) return -1;
    // Runs backwards through the table, so what is painted last is tried first: layers 25, 21, 2,
    // 1 and so on.
    for (int32_t i = 24; i >= 0; --i) {
        const int32_t layer = kAlternativeOrder[i];
        CItemObj* item = mobile->layers[layer];
        // Presses leave layer 21 out and clicks include it, so it can be looked at and used, but
        // dragging on it moves the window.
        if (!item || layer == 11 || layer == 16 || (layer == 21 && !includeLayer21)) continue;
        const int32_t n = PaperdollNumber(item);
        if (n == 0 || n >= 0xFFF6) continue;
        // With number 538 a doll point (50, 60) tests art 50538 at (42, 41). A transparent pixel
        // lets the search go on to the layers below.
        if (GetGumpPixel(n + kPaperdollArtBase, {px - kPictureX, py - kPictureY}) != 0) return layer;
    }
    return -1;
}

// ---- the mouse ----------------------------------------------------------------------------------

void CPaperdollGump::HandleLButtonDown(int32_t px, int32_t py) {
    buttonDown = 1;
    pressPoint = {px, py};
    CGump::BringToFront(this, 0);
    // clickState is 0 when idle, 1 after a first press and 2 after a second one. State 1 survives
    // the release, so a press before HandleMouseIdle clears it counts as the second.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    pressedLayer = GetLayerAt(this, px, py, false);
    mailbagPressed = 0;
    // A worn item over the mailbag wins, since the mailbag is tried only when no layer was hit.
    if (pressedLayer == -1 && MessengerOn(this) && !minimised && InMailbag(this, px, py)) {
        pressedLayer = kMailbagLayer;
        mailbagPressed = 1;
    }
}

void CPaperdollGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!buttonDown) return;
    // Widened to 64 bits so that the subtraction cannot overflow.
    if (clickState != 0 && (std::abs(int64_t(px) - pressPoint.x) > kDragDistance ||
                            std::abs(int64_t(py) - pressPoint.y) > kDragDistance)) {
        dragStarted = 1;
        clickState = 0;
        StartDrag();
        // The doll may be gone after StartDrag, which asks for the item to be lifted, so no member
        // may be touched from here.
        return;
    }
    // A press on no layer moves the window by the offset from the press point, including offsets
    // too small to count as a drag.
    if (pressedLayer == -1) Move(px - pressPoint.x, py - pressPoint.y);
}

void CPaperdollGump::HandleMouseIdle() {
    if (clickState != 1) return;
    // A single click is held back until the double-click time has passed, because until then a
    // second press could still follow.
    if (platform::GetClock().TickCount() - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    // A button held still for that long starts a drag without any movement; a released one gives
    // the single click at the press point.
    if (buttonDown) {
        dragStarted = 1;
        StartDrag();
    } else {
        SingleClick(pressPoint.x, pressPoint.y);
    }
}

void CPaperdollGump::HandleLButtonUp(int32_t px, int32_t py) {
    // DoubleClick can lead to the doll's deletion, so a handle is kept to find out before members
    // are written again.
    const GumpHandle me = handle();
    buttonDown = 0;
    if (dragStarted) {
        dragStarted = 0;
        // A release after a drag is not a click. State 1 is deliberately not handled here and
        // waits for HandleMouseIdle.
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        DoubleClick(px, py);
    }
    if (!me.get()) return;
    pressedLayer = -1;
    mailbagPressed = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CPaperdollGump::HandleRButtonUp(int32_t, int32_t) {
    // The capture is given up before the deletion, so the mouse manager is not left pointing at a
    // closed window.
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CPaperdollGump::HandleMouseMove(int32_t, int32_t) {
    if (IsTargeting())
        MouseManager::SetCursorKind(kTargetCursor);
    else
        ResetCursor(MouseManager::GetCursorKind());
}

void CPaperdollGump::SingleClick(int32_t px, int32_t py) {
    CMobile* m = Mobile();
    const int32_t layer = GetLayerAt(this, px, py, true);
    if (m && layer >= 0) {
        CItemObj* item = m->layers[layer];
        if (!item) return;
        const TargetReply reply = GetTargetReply();
        // While targeting, the worn item becomes the target; without a reply to call, the click is
        // sent as an ordinary look.
        if (IsTargeting() && reply)
            reply(item);
        else
            PacketManager::sendClickObject(item->serial);
        return;
    }
    // The bark is anchored to the doll, and OnClose finds it by that anchor to remove it.
    if (m && MessengerOn(this) && !minimised && InMailbag(this, px, py)) m->AddBark(kMailbagText, kBarkHue, kBarkFont, this, false);
}

void CPaperdollGump::DoubleClick(int32_t px, int32_t py) {
    // Ignored while targeting, so that picking a target twice does not also use the item.
    if (IsTargeting()) return;
    if (minimised) {
        CGump::Restore(this);
        return;
    }
    CMobile* m = Mobile();
    const int32_t layer = GetLayerAt(this, px, py, true);
    if (m && layer >= 0) {
        CItemObj* item = m->layers[layer];
        // The bit marks an item's serial: 0x40000123 passes, 0x00000123 does not.
        if (!item || !(item->serial & kItemSerialBit)) return;
        // Asks about the player, who does the using, and not about the doll's mobile. A ghost may
        // use graphic 51 alone; for anything else the player gets the bark.
        if (CMobile* ghost = PlayerGhost(); ghost && item->graphic != 51) {
            ghost->AddBark(kDeadText, kBarkHue, kBarkFont, nullptr, false);
            return;
        }
        CObjectManager::UseObject(item);
        return;
    }
    if (MessengerOn(this) && InMailbag(this, px, py)) CGumpManager::OpenMessengerMailbox();
}

// ---- the buttons --------------------------------------------------------------------------------

namespace {
CMobile* DollOwner(CGump* parent) {
    CObj* o = parent ? parent->owner() : nullptr;
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}
}  // namespace

void BtnPaperdollWarMode(CGump* parent) {
    CMobile* o = DollOwner(parent);
    // The button's arts are not changed here; that is left to ShowWarMode.
    if (o && o->IsPlayer()) RequestWarMode(-1);
}

void BtnPaperdollStatus(CGump* parent) {
    CMobile* o = DollOwner(parent);
    if (!o) return;
    CGump* found = nullptr;
    // Searches top-level windows only and matches the owner, so each mobile has its own status
    // window.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsStatusGump() && g->owner() == o) {
            found = g;
            break;
        }
    if (found) {
        // Restored from its minimised form for the player alone; another mobile's window is raised
        // as it is.
        if (found->minimised && o->IsPlayer()) CGump::Restore(found);
        CGump::BringToFront(found, 0);
    } else {
        CGumpManager::AddGump(new CStatusGump(o, o->IsPlayer() ? 0 : 1));
    }
    // Sent for a raised window as well as a new one.
    PacketManager::sendStatusRequest(4, o->serial);
}

void BtnPaperdollJournal(CGump*) { CGumpManager::OpenGump(nullptr, 7, nullptr, false); }

void BtnPaperdollSkills(CGump*) {
    // Opens no window itself. Without a player no request is sent, but the flag below is still
    // set.
    if (pPlayerObject) PacketManager::sendStatusRequest(5, pPlayerObject->serial);
    SetSkillGumpRequested(true);
}

// The chat window is raised when it exists; else, while connected, asked of the server (the chat
// name empty at first).
void BtnPaperdollChat(CGump*) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsChatGump()) {
            CGump::BringToFront(g, 0);
            return;
        }
    uint8_t message[128];
    const size_t n = BuildChatOpen(message, sizeof message, nullptr);
    // A length of 0 means the message was not built, and nothing is sent then.
    if (n && g_clientSock && g_clientSock->isConnected()) g_clientSock->sendPacket(message, n);
}

void BtnPaperdollOptions(CGump*) { CGumpManager::OpenGump(nullptr, 5000, nullptr, false); }

void BtnPaperdollLogOut(CGump*) {
    // Saved before the question is asked, so the layout is kept even if the player then stays.
    CGumpManager::SaveDesktop();
    g_hooks->AskLogOut();
}

void BtnPaperdollHelp(CGump*) { SendHelpRequest(); }
