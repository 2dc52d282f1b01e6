/*
 * Shows a mobile's status either as a large sheet or as a small bar, and lets bars stick together
 * in groups. Redraw paints both forms from the status record into two frames; Draw and HitTest
 * then use the frame that the minimised flag selects. While a bar is dragged, GetSnapSide looks
 * for a bar to dock to, and the button's release makes the join through JoinGroup. Grouped bars
 * share one StatusGroup and keep mutual neighbour links, which LeaveGroup undoes. A separate list
 * of the windows of other mobiles bounds their number.
 */
#include "charwin/status_gump.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/mv_report.h"
#include "core/app/name_rules.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "platform/clock.h"
#include "scene/mobile_pose.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/target_messages.h"
#include "world/targeting.h"
#include "world/world_requests.h"

namespace {
constexpr int32_t kTargetCursor = 19;
// In pixels on either axis: a move of 4 still belongs to a click, a move of 5 starts a drag.
constexpr int32_t kDragDistance = 4;

// The windows of mobiles other than the player, oldest first.
std::vector<GumpHandle>& Foreign() {
    static std::vector<GumpHandle> list;
    return list;
}

// Drops the handles whose window is gone, so that they do not count against the limit on foreign
// windows.
void PruneForeign() {
    auto& f = Foreign();
    f.erase(std::remove_if(f.begin(), f.end(), [](const GumpHandle& h) { return !h.get(); }), f.end());
}

int32_t OppositeSide(int side) {
    switch (side) {
        case CStatusGump::kLeft: return CStatusGump::kRight;
        case CStatusGump::kRight: return CStatusGump::kLeft;
        case CStatusGump::kTop: return CStatusGump::kBottom;
        default: return CStatusGump::kTop;
    }
}

CMobile* MobileOf(CObj* o) { return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr; }

Size SmallSize(int32_t art) { return WindowArt::ArtSize(art); }
}  // namespace

// ---- the group ----------------------------------------------------------------------------------

CStatusGump* CStatusGump::Cast(const GumpHandle& h) {
    // Gives null both for a handle whose window is gone and for one that names another kind of
    // window, so callers need a single test.
    CGump* g = h.get();
    return g && g->IsStatusGump() ? static_cast<CStatusGump*>(g) : nullptr;
}

std::vector<CStatusGump*> StatusGroup::live() const {
    // Pointers are collected in member order into a new vector, so a caller can go on through it
    // while windows leave the group.
    std::vector<CStatusGump*> out;
    for (const GumpHandle& h : members)
        if (CStatusGump* s = CStatusGump::Cast(h)) out.push_back(s);
    return out;
}

CStatusGump* StatusGroup::head() const {
    for (const GumpHandle& h : members)
        if (CStatusGump* s = CStatusGump::Cast(h)) return s;
    return nullptr;
}

namespace {
template <class Better>
CStatusGump* Extreme(const StatusGroup& g, Better better) {
    // The comparisons passed in are strict, so of bars with equal coordinates the earliest member
    // wins. A group without live members gives null.
    CStatusGump* best = nullptr;
    for (CStatusGump* m : g.live())
        if (!best || better(m, best)) best = m;
    return best;
}
}  // namespace

CStatusGump* StatusGroup::leftMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->x < b->x; });
}
CStatusGump* StatusGroup::rightMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->x > b->x; });
}
CStatusGump* StatusGroup::topMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->y < b->y; });
}
CStatusGump* StatusGroup::bottomMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->y > b->y; });
}

// ---- construction -------------------------------------------------------------------------------

bool CStatusGump::IsPlayerWindow() const {
    CObj* o = owner();
    return o && o->IsPlayer();
}

int32_t CStatusGump::SmallArt() const { return IsPlayerWindow() ? kPlayerBarArt : kOtherBarArt; }

CStatusGump::CStatusGump(CObj* owner_, int32_t small_) : CGump(0, 0, nullptr, owner_, 2, 0, 0) {
    // 1. The foreign windows are bounded: the oldest goes.
    const bool foreign = !(owner_ && owner_->IsPlayer());
    if (foreign) {
        PruneForeign();
        // The handle leaves the list before its window is deleted. The loop therefore advances
        // even over a dead handle, and the closing window finds nothing of itself left to remove.
        // A window without an owner counts as foreign too.
        while (Foreign().size() >= kMaxForeign) {
            CGump* oldest = Foreign().front().get();
            Foreign().erase(Foreign().begin());
            if (oldest) CGumpManager::DeleteGump(oldest);
        }
        Foreign().push_back(handle());
    }
    // 2. Empty record; the mobile's window links.
    debugName = "status gump";
    gumpArt = kLargeArt;
    if (CMobile* m = MobileOf(owner_)) {
        // A link whose window is gone counts as free, so window1 is used again before window2 is
        // taken.
        if (!m->window1.get())
            m->window1 = handle();
        else
            m->window2 = handle();
    }
    // 3. Sizes, then the place from the mouse, kept on the screen in the form shown.
    const Size large = WindowArt::ArtSize(kLargeArt);
    const Size bar = SmallSize(SmallArt());
    width = std::min((large.width + 7) / 8 * 8, WindowArt::kMaxSide);
    height = large.height;
    rowPitch = width;
    minimisedWidth = bar.width;
    minimisedHeight = bar.height;
    minimised = small_ ? 1 : 0;
    const Point hot = CGumpManager::Hooks().MouseHotSpot();
    // The place is worked out from the bar's size even for the large form, which puts the mouse at
    // the middle of the bar. The limits below use the size really shown: on a screen 800 wide, a
    // bar 200 wide at x 650 ends at 850 and is set back to 800 - 200 - 1 = 599.
    x = std::max(0, hot.x - bar.width / 2);
    y = std::max(0, hot.y - bar.height / 2);
    const Size screen = g_frame.size;
    const Size shown = minimised ? bar : Size{width, height};
    if (x + shown.width >= screen.width - 1) x = screen.width - shown.width - 1;
    if (y + shown.height >= screen.height - 1) y = screen.height - shown.height - 1;
    if (minimised) {
        normalX = x;
        normalY = y;
    }
    // 4. Frames, the picture, the minimise rectangle of the large form.
    frameCount = 2;
    // Frame 0 is the large form and frame 1 the bar, so the minimised flag serves as the index.
    // With missing art a frame stays null, which Redraw and HitTest check for. Redraw returns at
    // once with fewer than two frames, so the resize has to come before it.
    frames.resize(2);
    if (width > 0 && height > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    if (bar.width > 0 && bar.height > 0) RemakeBitmap(frames[1], uint16_t(bar.width), uint16_t(bar.height));
    currentFrame = minimised;
    Redraw(this, 1, 1, 1, 1);
    CButtonGump* minimise = CButtonGump::FromRect(240, 112, 263, 136, 0, CButtonGump::kPush, 0, &CGump::Minimize, 0);
    minimise->pixelHitTest = 0;  // a rectangle without art
    CGumpManager::AddGump(minimise, this);
}

// OnClose may already have run by now. A second run changes nothing: the handle is no longer
// listed, the group is left, and the mobile's links are cleared only where they name this window.
CStatusGump::~CStatusGump() {
    OnClose();
}

void CStatusGump::OnClose() {
    auto& f = Foreign();
    const GumpHandle me = handle();
    f.erase(std::remove(f.begin(), f.end(), me), f.end());
    LeaveGroup();
    if (CMobile* m = MobileOf(owner())) {
        if (m->window1 == me) m->window1.reset();
        if (m->window2 == me) m->window2.reset();
    }
}

std::vector<CStatusGump*> CStatusGump::ForeignWindows() {
    std::vector<CStatusGump*> out;
    for (const GumpHandle& h : Foreign())
        if (CStatusGump* s = Cast(h)) out.push_back(s);
    return out;
}

CInputControlGump* CStatusGump::RenameField() const {
    CGump* g = renameField.get();
    return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr;
}

// ---- drawing ------------------------------------------------------------------------------------

void CStatusGump::DrawBar(int32_t bx, int32_t by, int32_t w, int32_t h, uint32_t current, uint32_t maximum,
                          Bitmap16& target, int32_t barArt) {
    // A maximum of 0, or a current value above the maximum, fills the whole bar.
    const double ratio = (current > maximum || maximum == 0) ? 1.0 : double(current) / double(maximum);
    const Size size{target.width, target.height};
    DrawGumpToBuffer(SpanCopy, kEmptyBarArt, {bx, by}, target.pixels.data(), size);
    // The fraction is cut off: 30 of 120 on a bar 100 wide gives 25 columns, bx to bx + 24, as the
    // clip's right edge is inclusive. With 0 columns the right edge falls left of bx and the empty
    // bar art is all that shows.
    const int32_t columns = int32_t(double(w) * ratio);
    const Rect clip{bx, by, bx + columns - 1, by + h - 1};
    if (clip.empty()) return;
    DrawGumpClipped(SpanCopy, barArt, clip, {bx, by}, target.pixels.data(), size);
}

void CStatusGump::Redraw(CStatusGump* w, int32_t, int32_t, int32_t, int32_t) {
    // The four flags are not used; each call paints both forms anew, so switching between them
    // needs no repaint.
    if (!w || w->frames.size() < 2) return;
    ++w->fullRedraws;
    CObj* o = w->owner();
    CMobile* mobile = o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    const bool player = w->IsPlayerWindow();
    const auto a = FontManager::CalcInfo(kFont, "Aq");
    const int32_t base = a ? a->baseLine : 0;

    // 1. The large form.
    Bitmap16* large = w->frames[0].get();
    if (large) {
        FillPixels(large->pixels.data(), large->pixels.size(), uint16_t(0));
        DrawGumpToBuffer(SpanCopy, kLargeArt, {0, 0}, large->pixels.data(), {large->width, large->height});
    }
    // 2. The small bar: the player's in war or peace, another's in its notoriety hue.
    Bitmap16* bar = w->frames[1].get();
    if (bar) {
        // Clearing to 0 matters beyond the picture: HitTest takes a pixel of 0 as outside the
        // window, so leftovers would stay clickable.
        FillPixels(bar->pixels.data(), bar->pixels.size(), uint16_t(0));
        const Size bs{bar->width, bar->height};
        if (player) {
            DrawGumpToBuffer(SpanCopy, mobile && mobile->warMode ? kWarBarArt : kPlayerBarArt, {0, 0},
                             bar->pixels.data(), bs);
        } else {
            const uint16_t hue = mobile ? MobilePose::GetNotorietyHue(mobile) : 0;
            const int32_t notoriety = mobile ? mobile->GetNotoriety() : 0;
            if (notoriety == 3 || notoriety == 4 || hue == 0) {
                DrawGumpToBuffer(SpanCopy, kOtherBarArt, {0, 0}, bar->pixels.data(), bs);
            } else {
                // The hue is set before the draw because the span handler gets no hue of its own
                // in the call. Notoriety 3 and 4, and a hue of 0, show the art in its own colours.
                SetSpanHue(hue);
                DrawGumpToBuffer(SpanHueSkipZero, kOtherBarArt, {0, 0}, bar->pixels.data(), bs);
            }
        }
    }
    // 3. Nothing known yet.
    const StatusRecord& r = w->record;
    const bool named = r.name[0] != 0;
    CInputControlGump* field = w->RenameField();
    // An empty name means that no status is known, unless a rename field is open: BeginRename
    // empties the name itself, and the bars and figures must still be painted then.
    if (!named && !field) return;
    // 4. Bars.
    if (bar) {
        if (player) {
            const uint8_t flags = mobile ? mobile->serverFlags : 0;
            // Bit 0x04 is tested first, so with both bits set (0x0C) the poisoned art wins over
            // the blessed one.
            const int32_t hitsArt = (flags & 0x04) ? kPoisonedBarArt : (flags & 0x08) ? kBlessedBarArt : kBarArt;
            DrawBar(34, 12, kBarWidth, kBarHeight, r.hits, r.maxHits, *bar, hitsArt);
            DrawBar(34, 25, kBarWidth, kBarHeight, r.mana, r.maxMana, *bar, kBarArt);
            DrawBar(34, 38, kBarWidth, kBarHeight, r.stamina, r.maxStamina, *bar, kBarArt);
        } else {
            DrawBar(34, 38, kBarWidth, kBarHeight, r.hits, r.maxHits, *bar, kBarArt);
        }
    }
    // 5. Texts of the large form.
    if (large) {
        Surface16 s = large->view();
        // The longest text is two 32-bit numbers and a slash, 10 + 1 + 10 characters and the end
        // mark, 22 in all.
        char text[32];
        auto put = [&](int32_t tx, int32_t ty, const char* t) { FontManager::DrawString({tx, ty + base}, kFont, kTextHue, t, s); };
        {
            // The clip is narrowed on a copy of the surface, so a long name is cut at column 260
            // while the figures that follow keep the full clip.
            Surface16 clipped = s;
            clipped.clip.right = std::min(clipped.clip.right, 260);
            FontManager::DrawString({86, 43 + base}, kFont, kTextHue, r.name.data(), clipped);
        }
        std::snprintf(text, sizeof text, "%u", unsigned(r.strength));
        put(86, 62, text);
        std::snprintf(text, sizeof text, "%u", unsigned(r.dexterity));
        put(86, 74, text);
        std::snprintf(text, sizeof text, "%u", unsigned(r.intelligence));
        put(86, 86, text);
        put(86, 98, r.sex ? "F" : "M");
        std::snprintf(text, sizeof text, "%u/%u", unsigned(r.hits), unsigned(r.maxHits));
        put(173, 62, text);
        std::snprintf(text, sizeof text, "%u/%u", unsigned(r.mana), unsigned(r.maxMana));
        put(173, 74, text);
        std::snprintf(text, sizeof text, "%u/%u", unsigned(r.stamina), unsigned(r.maxStamina));
        put(173, 86, text);
        std::snprintf(text, sizeof text, "%u", unsigned(r.gold));
        put(173, 98, text);
        std::snprintf(text, sizeof text, "%u", unsigned(r.armor));
        put(86, 110, text);
        std::snprintf(text, sizeof text, "%u", unsigned(r.weight));
        put(173, 110, text);
    }
    // 6. Another's name on its bar.
    if (!player && !field && bar) {
        Surface16 s = bar->view();
        s.clip.right = std::min(s.clip.right, 138);
        FontManager::DrawString({16, base + 14}, kFont, kTextHue, r.name.data(), s);
    }
}

void CStatusGump::Draw(const Rect& dirty) {
    if (!visible) return;
    // The frame number is set anew on each draw, since the minimised flag may have changed since
    // the last one, and it has to be right before the bitmap is fetched.
    currentFrame = minimised ? 1 : 0;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (Bitmap16* bmp = currentBitmap()) {
        const Size shown = minimised ? Size{minimisedWidth, minimisedHeight} : Size{width, height};
        CGumpManager::DrawBitmapToScreen(*bmp, Point{sx, sy}, shown, dirty, SpanCopy);
    }
    // The buttons belong to the large form; every other child (the name field) to the bar.
    for (CGump* c = lastChild; c; c = c->prevSibling) {
        c->visible = c->IsButtonGump() ? (minimised ? 0 : 1) : (minimised ? 1 : 0);
        c->Draw(dirty);
    }
}

bool CStatusGump::HitTest(int32_t px, int32_t py) {
    Bitmap16* bmp = frames.size() > size_t(minimised ? 1 : 0) ? frames[size_t(minimised ? 1 : 0)].get() : nullptr;
    // The bounds are those of the frame shown, not of the window's width and height, which belong
    // to the large form.
    if (!bmp || px < 0 || py < 0 || px >= bmp->width || py >= bmp->height) return false;
    return bmp->row(py)[px] != 0;
}

// ---- renaming -----------------------------------------------------------------------------------

void CStatusGump::BeginRename(CStatusGump* w) {
    // A second call while the field is open must not start over: the record's name is already
    // empty and would wipe what was typed.
    if (!w || w->RenameField()) return;
    const Size bar = SmallSize(w->SmallArt());
    auto* field = new CInputControlGump(13, 12, 0, std::max(1, bar.width - 32), 16, InputControl::kText,
                                        kRenameMaxChars, kFont, kRenameHue, 1, 0, 0);
    field->alphanumericOnly = 1;
    field->SetText(w->record.name.data());
    CGumpManager::AddGump(field, w);
    field->Redraw();
    w->renameField = field->handle();
    // The name is cleared last, after the field has read it. From here on the open field is what
    // tells Redraw that the status is known.
    w->record.name.fill(0);
}

void CStatusGump::OnOK() {
    CInputControlGump* field = RenameField();
    CMobile* o = MobileOf(owner());
    if (!field || !o) return;
    const char* text = field->text();
    // A refused name leaves the field open and focused, so that it can be corrected. An accepted
    // one is sent before the focus is dropped.
    if (IsInvalidCharacterName(text)) {
        CGumpManager::ShowMessage(kUnacceptableName, nullptr, 0, 0, nullptr);
        return;
    }
    PacketManager::sendRenameMobile(o->serial, text);
    CGumpManager::KillFocus();
}

// ---- snapping -----------------------------------------------------------------------------------

uint8_t CStatusGump::GetSnapSide(CStatusGump* self, CStatusGump* other) {
    if (!self || !other || self == other) return 0;
    const int64_t dx = int64_t(self->x) - other->x, dy = int64_t(self->y) - other->y;
    const int64_t w = self->minimisedWidth, h = self->minimisedHeight;
    // Two bars snap while they overlap, judged by this bar's size. With bars of 150 by 50, the
    // other at (100, 100) and this one at (220, 110), dx is 120 and dy is 10: both are in range
    // and the larger distance picks the right side.
    if (!(std::llabs(dx) < w && std::llabs(dy) < h)) return 0;
    if (std::llabs(dy) < std::llabs(dx)) {
        // If the chosen side already has a neighbour the answer is 0; no other side is tried.
        if (dx < 0) return other->Neighbour(kLeft) ? 0 : kSideLeft;
        return other->Neighbour(kRight) ? 0 : kSideRight;
    }
    // Equal distances end up here, so a bar lying exactly on the other one goes below it.
    if (dy < 0) return other->Neighbour(kTop) ? 0 : kSideAbove;
    return other->Neighbour(kBottom) ? 0 : kSideBelow;
}

// Sets one direction only. A link is a pair, so the caller has to set or clear the other bar's
// side as well.
void CStatusGump::SetNeighbour(int side, CStatusGump* bar) {
    neighbours_[size_t(side)] = bar ? bar->handle() : GumpHandle();
}

void CStatusGump::JoinGroup(CStatusGump* c, uint8_t side) {
    if (!c || c == this || !side) return;
    if (group_ && group_ == c->group_) return;
    // A bar belongs to one group at most, so the old links and membership go before new ones are
    // made.
    LeaveGroup();
    // The two become neighbours on that side.
    int mine = kLeft;  // this bar's side that faces C
    // The side says where this bar stands as seen from C; a bar on C's right faces it with its own
    // left side.
    switch (side) {
        case kSideRight: mine = kLeft; break;
        case kSideLeft: mine = kRight; break;
        case kSideBelow: mine = kTop; break;
        default: mine = kBottom; break;
    }
    c->SetNeighbour(OppositeSide(mine), this);
    SetNeighbour(mine, c);
    // The bars diagonal to the new one.
    auto link = [&](int mySide, CStatusGump* bar) {
        // A diagonal link is made only where both sides are still free, so it cannot displace a
        // neighbour and leave a one-way link behind.
        if (!bar || bar == this || Neighbour(mySide)) return;
        if (bar->Neighbour(OppositeSide(mySide))) return;
        SetNeighbour(mySide, bar);
        bar->SetNeighbour(OppositeSide(mySide), this);
    };
    const int across = OppositeSide(mine);  // from C toward this bar
    if (side == kSideRight || side == kSideLeft) {
        // For a bar joining on C's right, across is the right side: the bar above C is asked for
        // its right neighbour, which is the one directly above the newcomer.
        if (CStatusGump* t = c->Neighbour(kTop)) link(kTop, t->Neighbour(across));
        if (CStatusGump* b = c->Neighbour(kBottom)) link(kBottom, b->Neighbour(across));
    } else {
        if (CStatusGump* l = c->Neighbour(kLeft)) link(kLeft, l->Neighbour(across));
        if (CStatusGump* r = c->Neighbour(kRight)) link(kRight, r->Neighbour(across));
    }
    // Membership.
    if (!c->group_) {
        // The group comes into being with the first join, and C, entered first, becomes its head.
        c->group_ = std::make_shared<StatusGroup>();
        c->group_->members.push_back(c->handle());
    }
    group_ = c->group_;
    group_->members.push_back(handle());
    // A diagonal link may only join bars of one group.
    for (int s = 0; s < 4; ++s)
        if (CStatusGump* n = Neighbour(s); n && n->group_ != group_) {
            // Both directions are cut. The test compares group pointers, so it has to follow the
            // assignment of group_; made earlier, it would cut the new link to C as well.
            n->SetNeighbour(OppositeSide(s), nullptr);
            SetNeighbour(s, nullptr);
        }
}

void CStatusGump::LeaveGroup() {
    // Every neighbour loses its link to this bar; this bar's own links go.
    for (int s = 0; s < 4; ++s) {
        // The neighbour's link is cleared only if it points back here, so a link it has to another
        // bar survives.
        if (CStatusGump* n = Neighbour(s); n && n->Neighbour(OppositeSide(s)) == this) n->SetNeighbour(OppositeSide(s), nullptr);
        neighbours_[size_t(s)].reset();
    }
    if (!group_) return;
    // Moving the pointer out marks this bar as ungrouped at once, while the local copy keeps the
    // group alive until the members are sorted out.
    std::shared_ptr<StatusGroup> g = std::move(group_);
    auto& m = g->members;
    const GumpHandle me = handle();
    m.erase(std::remove(m.begin(), m.end(), me), m.end());
    m.erase(std::remove_if(m.begin(), m.end(), [](const GumpHandle& h) { return !Cast(h); }), m.end());
    // A single bar is no group: its links and its pointer are cleared, and the group is freed when
    // the local copy goes. From a row of three the middle bar may leave, and the outer two stay
    // one group without being neighbours.
    if (m.size() == 1) {
        CStatusGump* last = Cast(m.front());
        m.clear();
        if (last) {
            for (int s = 0; s < 4; ++s) last->neighbours_[size_t(s)].reset();
            last->group_.reset();
        }
    }
}

bool CStatusGump::GetStatusGroupEdges(StatusGroupEdges& edges) {
    // Edges have a meaning from two live bars on; below that the caller's structure is left
    // untouched.
    if (!group_ || group_->live().size() < 2) return false;
    edges.leftMost = group_->leftMost();
    edges.rightMost = group_->rightMost();
    edges.topMost = group_->topMost();
    edges.bottomMost = group_->bottomMost();
    return true;
}

StatusGroup* StatusGroupOf(CGump* gump) {
    if (!gump || !gump->IsStatusGump()) return nullptr;
    return static_cast<CStatusGump*>(gump)->group();
}

// ---- the mouse ----------------------------------------------------------------------------------

void CStatusGump::HandleLButtonDown(int32_t px, int32_t py) {
    buttonDown = 1;
    pressPoint = {px, py};
    // Sending the target may end in this window being closed, so the handle is tested before a
    // member is touched again.
    const GumpHandle me = handle();
    if (IsTargeting()) {
        if (CObj* o = owner()) PacketManager::sendTargetObject(o);
        if (!me.get()) return;
    }
    if (group_) {
        for (CStatusGump* m : group_->live()) CGump::BringToFront(m, 0);
    } else {
        CGump::BringToFront(this, 0);
    }
    // State 1 means that one press waits for a second, and state 2 that the second has come. The
    // time is taken at the first press alone, and HandleMouseIdle drops the wait when it runs out.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

void CStatusGump::HandleMouseDrag(int32_t px, int32_t py) {
    // A bar pulled off the game view comes with the capture and its grab point: it follows the
    // mouse as if pressed there.
    if (!buttonDown && (grabX || grabY) && MouseManager::GetCapture() == this) {
        buttonDown = 1;
        dragStarted = 1;
        // With no click pending, the drag distance below is not asked for and the bar follows at
        // once. Clearing the grab point makes this takeover happen once.
        clickState = 0;
        pressPoint = {grabX, grabY};
        grabX = grabY = 0;
    }
    if (!buttonDown) return;
    if (clickState != 0) {
        if (std::abs(int64_t(px) - pressPoint.x) <= kDragDistance && std::abs(int64_t(py) - pressPoint.y) <= kDragDistance)
            return;
        dragStarted = 1;
        clickState = 0;
    }
    // The press point is in the window's own coordinates, so the difference is how far the window
    // must go to bring that point back under the mouse.
    const int32_t dx = px - pressPoint.x, dy = py - pressPoint.y;
    if (group_ && group_->live().size() >= 2) {
        const int32_t ox = x, oy = y;
        Move(dx, dy);
        // The others follow by the distance this bar really went, not by the mouse's, so the group
        // keeps its shape whatever Move made of the request.
        const int32_t mx = x - ox, my = y - oy;
        if (mx || my)
            for (CStatusGump* m : group_->live())
                if (m != this) m->Move(mx, my, 1, nullptr, 0);
        return;
    }
    Move(dx, dy);
    // Docking is for a lone bar: a group of two or more has returned above, and the large form
    // stops here.
    if (!minimised) return;
    // The candidate is looked for afresh on each drag step, so a bar that was pulled away again is
    // not joined on release.
    snapCandidate.reset();
    snapSide = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g == this || !g->IsStatusGump() || !g->minimised) continue;
        auto* other = static_cast<CStatusGump*>(g);
        const uint8_t side = GetSnapSide(this, other);
        if (!side) continue;
        switch (side) {
            // The bar is set flush against the other at once, as a preview of the join. With the
            // other at x 100 and 150 wide, a bar on its right goes to x 250 and takes over its y.
            case kSideRight: x = other->x + other->minimisedWidth; y = other->y; break;
            case kSideLeft: x = other->x - minimisedWidth; y = other->y; break;
            case kSideBelow: x = other->x; y = other->y + other->minimisedHeight; break;
            default: x = other->x; y = other->y - minimisedHeight; break;
        }
        snapCandidate = other->handle();
        snapSide = side;
        break;
    }
}

void CStatusGump::HandleMouseIdle() {
    if (clickState != 1) return;
    if (platform::GetClock().TickCount() - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    // A button still held when the double-click time is over turns the press into a drag, so its
    // release does not count as a click.
    if (buttonDown) dragStarted = 1;
}

void CStatusGump::HandleLButtonUp(int32_t, int32_t) {
    // The join waits for the release; both windows must still be bars by then.
    if (CStatusGump* c = Cast(snapCandidate); c && c->minimised && minimised)
        JoinGroup(c, snapSide);
    snapCandidate.reset();
    snapSide = 0;
    MouseManager::ReleaseCaptureOf(this);
    buttonDown = 0;
    // A drag wipes the pending click. After a plain first click state 1 is kept, so that the next
    // press can complete a double click.
    if (dragStarted) {
        dragStarted = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        DoubleClick();
    }
}

void CStatusGump::DoubleClick() {
    if (minimised) {
        // The player's own bar opens into the large form. Another's bar passes the double click on
        // to its mobile while there is a game view, and stays a bar.
        if (IsPlayerWindow()) {
            CGump::Restore(this);
        } else if (GameViewGump()) {
            if (CObj* o = owner()) DoubleClickObject(o);
            return;
        }
    }
    // The flag is read again here because Restore may have changed it: a window in the large form
    // does not stay in a group.
    if (!minimised && group_) LeaveGroup();
}

void CStatusGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    if (group_) {
        // Closing one bar closes its whole group. The list is copied because the members leave the
        // group as they close, and since this window is among them, nothing of it is used after
        // the loop.
        std::vector<CStatusGump*> members = group_->live();
        for (CStatusGump* m : members) CGumpManager::DeleteGump(m);
        return;
    }
    CGumpManager::DeleteGump(this);
}

void CStatusGump::HandleMouseMove(int32_t, int32_t) {
    if (IsTargeting())
        MouseManager::SetCursorKind(kTargetCursor);
    else
        ResetCursor(MouseManager::GetCursorKind());
}

// ---- lookups ------------------------------------------------------------------------------------

std::vector<CStatusGump*> StatusWindowsOf(CObj* mobile) {
    // Windows are matched by owner and come in the order of the walk from TopGump; a null mobile
    // gives an empty list, so windows without an owner are not found by it.
    std::vector<CStatusGump*> out;
    if (!mobile) return out;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsStatusGump() && g->owner() == mobile) out.push_back(static_cast<CStatusGump*>(g));
    return out;
}
