#include "gumps/gump.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_mouse.h"
#include "net/message_dispatch.h"

namespace {
bool ValidGump(const CGump* gump) {
    return MemoryManager::validateRawPointer(gump, gump ? gump->valid : 0, __FILE__, __LINE__);
}

// The manager's core state (the rest of the manager is in gump_manager.cpp).
CGump* g_head = nullptr;  // top-most top-level gump
CGump* g_tail = nullptr;  // bottom-most
CGump* g_focus = nullptr;  // cleared by the closing focus gump, so a raw pointer is safe
GumpHandle g_modal;
// The modal windows a newer one covers, oldest first: each gets the slot back when the one above
// it closes.
std::vector<GumpHandle> g_modalBeneath;
constexpr size_t kModalDepth = 64;
GumpHandle g_mouseOn;
bool g_gumpsQuiet = false;
CGump* g_updateNext = nullptr;
CGump* g_deleteNext = nullptr;
// Closed gumps wait here until the end of the dispatch or tick.
std::vector<std::unique_ptr<CGump>>& ClosedQueue() {
    static std::vector<std::unique_ptr<CGump>> queue;
    return queue;
}
GumpManagerHooks g_defaultHooks;
GumpManagerHooks* g_managerHooks = &g_defaultHooks;
NoMouse g_noMouse;
GumpMouse* g_mouse = &g_noMouse;

bool IsLinked(const CGump* gump) { return gump->parent || gump->prevSibling || gump->nextSibling || g_head == gump; }
}  // namespace

// ---- construction and closing ----

// Every gump takes its handle id from the registry of world/gump_handle.h, which counts ids up and
// never reuses one, so a handle to a closed gump can never find a newer one.
CGump::CGump() { handleId_ = GumpHandles::Register(this); }

CGump::CGump(int32_t x_, int32_t y_, CGump*, CObj* owner_, int32_t frameCount_, int32_t width_, int32_t height_)
    : frameCount(std::max(frameCount_, 0)),
      rowPitch(int32_t((int64_t(width_) + 7) & ~int64_t(7))),
      width(width_),
      height(height_),
      x(x_),
      y(y_),
      normalX(x_),
      normalY(y_),
      minimisedX(x_),
      minimisedY(y_) {
    frames.resize(size_t(frameCount));
    gumpArt = IsPlayerObject(owner_) ? 0 : -1;
    setOwner(owner_);
    handleId_ = GumpHandles::Register(this);
}

CGump::~CGump() {
    // A gump freed without Close (an owner's member, a test's) still leaves every list; its
    // derived part is gone, so OnClose cannot run.
    if (!unlinked_) Unlink();
    GumpHandles::Unlink(handleId_);
    GumpHandles::Forget(this);
    valid = 0;
}

void CGump::Close() {
    if (unlinked_) return;
    Unlink();
    ClosedQueue().emplace_back(this);
}

void CGump::Unlink() {
    unlinked_ = true;
    if (minimisedSlotX != 0 || minimisedSlotY != 0) {
        FreeMinimizedSlot(minimisedSlotX, minimisedSlotY);
        minimisedSlotX = minimisedSlotY = 0;
    }
    if (g_updateNext == this) g_updateNext = nextSibling;
    if (g_deleteNext == this) g_deleteNext = nextSibling;
    // The capture, the mouse-over gump, the modal gump and every other reference to a gump are
    // handles: they go null below. The focus is the one raw pointer.
    if (g_focus == this) CGumpManager::KillFocus();
    OnClose();
    // Each closing child leaves this list, so the head is always the next one to close, whatever
    // a child's OnClose closes besides.
    bool wasQuiet = g_gumpsQuiet;
    g_gumpsQuiet = true;
    while (firstChild) firstChild->Close();
    g_gumpsQuiet = wasQuiet;

    if (prevSibling) {
        prevSibling->nextSibling = nextSibling;
    } else if (parent) {
        if (parent->firstChild == this) parent->firstChild = nextSibling;
    } else if (g_head == this) {
        g_head = nextSibling;
    }
    if (nextSibling) {
        nextSibling->prevSibling = prevSibling;
    } else if (parent) {
        if (parent->lastChild == this) parent->lastChild = prevSibling;
    } else if (g_tail == this) {
        g_tail = prevSibling;
    }
    nextSibling = prevSibling = parent = nullptr;
    GumpHandles::Unlink(handleId_);
}

CObj* CGump::owner() const { return owner_.get(); }
void CGump::setOwner(CObj* object) { owner_ = ObjHandle(object); }

Bitmap16* CGump::currentBitmap() const {
    return currentFrame >= 0 && size_t(currentFrame) < frames.size() ? frames[size_t(currentFrame)].get() : nullptr;
}

int32_t CGump::GetTooltipNumber(int32_t, int32_t) { return tooltipNumber == -123 ? gumpArt : tooltipNumber; }

// ---- coordinates ----

void CGump::GumpToScreenCoords(const CGump* gump, int32_t& x, int32_t& y) {
    if (!gump) return;
    bool offset = false;
    for (const CGump* g = gump; g; g = g->parent) {
        if (!ValidGump(g)) {
            MVReport::error(
                "CGump::GumpToScreenCoords: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. breaking out of loop.\n");
            break;
        }
        x += g->x;
        y += g->y;
        offset = offset || const_cast<CGump*>(g)->UsesGameAreaOffset();
    }
    if (offset) {
        x += g_gameAreaOffset.x;
        y += g_gameAreaOffset.y;
    }
}

void CGump::ScreenToGumpCoords(const CGump* gump, int32_t& x, int32_t& y) {
    if (!gump) return;
    bool offset = false;
    for (const CGump* g = gump; g; g = g->parent) {
        if (!ValidGump(g)) {
            MVReport::error(
                "CGump::ScreenToGumpCoords: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. breaking out of loop.\n");
            break;
        }
        x -= g->x;
        y -= g->y;
        offset = offset || const_cast<CGump*>(g)->UsesGameAreaOffset();
    }
    if (offset) {
        x -= g_gameAreaOffset.x;
        y -= g_gameAreaOffset.y;
    }
}

// ---- drawing and hit testing ----

namespace {
// The gump's rectangle on the screen (its normal size; a minimised window draws its own frame).
Rect ScreenRectOf(const CGump* gump) {
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(gump, sx, sy);
    return Rect{sx, sy, sx + gump->width, sy + gump->height};
}

// The bounding rectangle of what a visible subtree draws: a child may lie outside its parent.
Rect SubtreeScreenRect(const CGump* gump) {
    Rect r = ScreenRectOf(gump);
    if (r.empty()) r = Rect{};
    for (const CGump* c = gump->firstChild; c; c = c->nextSibling) {
        if (!c->visible) continue;
        Rect cr = SubtreeScreenRect(c);
        if (cr.empty()) continue;
        if (r.empty()) {
            r = cr;
        } else {
            r = Rect{std::min(r.left, cr.left), std::min(r.top, cr.top), std::max(r.right, cr.right),
                     std::max(r.bottom, cr.bottom)};
        }
    }
    return r;
}
}  // namespace

void CGump::SaveUnder(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    Rect r = SubtreeScreenRect(this).intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    if (CGumpManager::AddSaveUnder(r)) savedUnder = 1;
}

void CGumpManager::DrawBitmapToScreen(const Bitmap16& bitmap, Point at, Size shown, const Rect& dirty,
                                      SpanHandler copy) {
    const DrawTarget& t = CurrentDrawTarget();
    if (!t.ready() || bitmap.pixels.empty()) return;
    // The bitmap's own row length is its stride; a bitmap smaller than asked draws what it holds.
    const Rect have{at.x, at.y, at.x + std::min<int32_t>(shown.width, bitmap.width),
                    at.y + std::min<int32_t>(shown.height, bitmap.height)};
    const Rect r = have.intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    const int32_t n = r.width();
    for (int32_t sy = r.top; sy < r.bottom; ++sy) {
        const int64_t index = t.base + int64_t(sy) * t.pitch + r.left;
        if (index < 0 || index + n > t.count) continue;  // outside this piece's ring span
        copy(t.frame + index, bitmap.row(sy - at.y) + (r.left - at.x), n);
    }
    MarkFrameAreaChanged(r);
}

void CGump::Draw(const Rect& dirty) {
    if (!visible) return;
    const Rect screen = ScreenRectOf(this);
    if (Bitmap16* bmp = currentBitmap())
        CGumpManager::DrawBitmapToScreen(*bmp, Point{screen.left, screen.top}, Size{width, height}, dirty,
                                         IsTransparent() ? SpanCopy : CopyPixels);
    for (CGump* c = lastChild; c; c = c->prevSibling) c->Draw(dirty);
}

bool CGump::HitTest(int32_t px, int32_t py) {
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    if (gumpArt < 0) {
        Bitmap16* bmp = currentBitmap();
        if (!bmp || bmp->pixels.empty()) return false;
        if (!IsTransparent()) return true;
        if (px >= bmp->width || py >= bmp->height) return false;
        return bmp->row(py)[px] != 0;
    }
    Size art = GetGumpSize(gumpArt);
    if (px >= art.width || py >= art.height) return false;
    return GetGumpPixel(gumpArt, Point{px, py}) != 0;
}

CGump* CGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
    if (!HitTest(px, py)) return nullptr;
    int32_t sx = px, sy = py;
    GumpToScreenCoords(this, sx, sy);
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (!ValidGump(c)) {
            MVReport::error(
                "CGump::GetGumpAt: either pointer 'pGump' is not valid, or the data it points to is not valid. "
                "returning FALSE.\n");
            return nullptr;
        }
        if (!c->visible || c == excluded) continue;
        if (c->IsButtonGump() && c->GetButtonValue() != minimised) continue;
        if (c->page != 0 && c->page != page) continue;
        int32_t cx = sx, cy = sy;
        ScreenToGumpCoords(c, cx, cy);
        if (c->HitTest(cx, cy)) return c->GetGumpAt(cx, cy, nullptr);
    }
    return this;
}

// ---- moving and raising ----

void CGump::Move(int32_t dx, int32_t dy, int topCall, Point* accumulator, int clamp) {
    if (!topCall) return;
    const int32_t oldX = x, oldY = y;
    int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
    if (clamp) {
        const int64_t sw = g_frame.size.width, sh = g_frame.size.height;
        const int64_t w = minimised ? minimisedWidth : width;
        const int64_t h = minimised ? minimisedHeight : height;
        StatusGroupEdges edges;
        if (GetStatusGroupEdges(edges) && edges.leftMost && edges.rightMost && edges.topMost && edges.bottomMost) {
            // The group moves by one delta; keep its outer members on the screen. A member's
            // position is the one before the move (this gump's is oldX, oldY).
            auto px = [&](const CGump* m) { return int64_t(m == this ? oldX : m->x); };
            auto py = [&](const CGump* m) { return int64_t(m == this ? oldY : m->y); };
            int64_t ddx = nx - oldX, ddy = ny - oldY;
            ddx = std::min(ddx, sw - 51 - px(edges.rightMost));
            ddx = std::max(ddx, 50 - w - px(edges.leftMost));
            ddy = std::min(ddy, sh - 51 - py(edges.bottomMost));
            ddy = std::max(ddy, 50 - h - py(edges.topMost));
            nx = oldX + ddx;
            ny = oldY + ddy;
        } else {
            const int64_t kw = std::min<int64_t>(50, w), kh = std::min<int64_t>(50, h);
            nx = std::max(std::min(nx, sw - kw), kw - w);
            ny = std::max(std::min(ny, sh - kh), kh - h);
        }
    }
    x = int32_t(std::clamp<int64_t>(nx, INT32_MIN, INT32_MAX));
    y = int32_t(std::clamp<int64_t>(ny, INT32_MIN, INT32_MAX));
    const int32_t movedX = x - oldX, movedY = y - oldY;
    if (accumulator) {
        accumulator->x += movedX;
        accumulator->y += movedY;
    }
    if (movedX == 0 && movedY == 0) return;
    for (CGump* g = g_head; g; g = g->nextSibling) {
        if (g != this && g->IsBarkGump() && g->BarkAnchor() == this) {
            g->x += movedX;
            g->y += movedY;
        }
    }
}

void CGump::BringToFront(CGump* gump, int keepFocus) {
    if (!gump || gump->IsClosed()) return;
    if (gump->IsCharCreationGump() || gump->IsFrontLocked()) return;
    if (!keepFocus && g_focus && g_focus->parent != gump) CGumpManager::KillFocus();
    if (gump->prevSibling) {
        CGump* p = gump->parent;
        CGump*& first = p ? p->firstChild : g_head;
        CGump*& last = p ? p->lastChild : g_tail;
        gump->prevSibling->nextSibling = gump->nextSibling;
        if (gump->nextSibling) {
            gump->nextSibling->prevSibling = gump->prevSibling;
        } else {
            last = gump->prevSibling;
        }
        gump->prevSibling = nullptr;
        gump->nextSibling = first;
        first->prevSibling = gump;
        first = gump;
    }
    if (!gump->IsBarkGump()) {
        // Bottom-most first, so the anchored texts keep their order above the window. They take
        // no focus, so raising them keeps it: the window's own call decided about the focus.
        for (CGump* g = g_tail; g && g != gump;) {
            CGump* above = g->prevSibling;
            if (g->IsBarkGump() && g->BarkAnchor() == gump) BringToFront(g, 1);
            g = above;
        }
    }
    if (gump->IsShopGump()) {
        if (CGump* bill = gump->PartnerGump()) BringToFront(bill, 1);
    }
}

// ---- hooks ----

FocusKind GumpManagerHooks::FocusKindOf(CGump* gump) {
    if (!gump) return FocusKind::None;
    if (gump->IsInputControlGump() || gump->IsUnicodeInputControlGump()) return FocusKind::InputLine;
    return FocusKind::OtherControl;
}

void GumpManagerHooks::InvalidateArea(const Rect&) { GetPresentationHost().invalidateView(); }
Point GumpManagerHooks::MouseHotSpot() { return CGumpManager::Mouse().Position(); }
Size GumpManagerHooks::CursorSize() { return CGumpManager::Mouse().CursorSize(); }

// ---- the default cursor requests ----

void CGump::HandleMouseMove(int32_t, int32_t) { CGumpManager::Mouse().SetCursorKind(CursorKind::kPointer); }
void CGump::HandleMouseMoveAway() { CGumpManager::Mouse().SetCursorKind(CursorKind::kArrow); }

// ---- the manager's core ----

namespace CGumpManager {
void SetHooks(GumpManagerHooks* hooks) { g_managerHooks = hooks ? hooks : &g_defaultHooks; }
GumpManagerHooks& Hooks() { return *g_managerHooks; }
void SetMouse(GumpMouse* mouse) { g_mouse = mouse ? mouse : &g_noMouse; }
GumpMouse& Mouse() { return *g_mouse; }

void AddGump(CGump* gump, CGump* parent) {
    if (!gump) return;
    if (gump->IsClosed() || (parent && (parent->IsClosed() || parent == gump))) {
        MVReport::error("CGumpManager::AddGump: a closed gump cannot be linked.\n");
        return;
    }
    if (IsLinked(gump)) {
        MVReport::error("CGumpManager::AddGump: the gump is linked already.\n");
        return;
    }
    CGump*& first = parent ? parent->firstChild : g_head;
    CGump*& last = parent ? parent->lastChild : g_tail;
    gump->parent = parent;
    gump->prevSibling = nullptr;
    gump->nextSibling = first;
    if (first) first->prevSibling = gump;
    first = gump;
    if (!last) last = gump;
}

void DeleteGump(CGump* gump) {
    if (gump) gump->Close();
}

void FlushClosedGumps() {
    // A freed gump's destructor may close others (an owner's pop-ups): free until none is left.
    while (!ClosedQueue().empty()) {
        std::vector<std::unique_ptr<CGump>> batch;
        batch.swap(ClosedQueue());
        batch.clear();
    }
}

size_t ClosedPending() { return ClosedQueue().size(); }
void FreeClosedAfterEachMessage(bool on) { PacketManager::SetMessageDoneHook(on ? &FlushClosedGumps : nullptr); }
CGump* TopGump() { return g_head; }
CGump* BottomGump() { return g_tail; }
CGump*& UpdateWalkNext() { return g_updateNext; }
CGump*& DeleteWalkNext() { return g_deleteNext; }

namespace {
bool g_deletingAll = false;
}

void DeleteAllGumps() {
    const bool was = g_deletingAll;
    g_deletingAll = true;
    while (g_head) g_head->Close();
    g_deletingAll = was;
    FlushClosedGumps();
}

bool TearingDown() { return g_deletingAll || g_gumpsQuiet; }

CGump* GetFocus() { return g_focus; }

void SetFocus(CGump* gump) {
    if (gump && gump->IsClosed()) gump = nullptr;  // a closed gump is freed soon: never hold it
    if (gump == g_focus) return;
    KillFocus();
    g_focus = gump;
    g_managerHooks->RedrawSpeechLine();
}

void KillFocus() {
    CGump* lost = g_focus;
    if (!lost) return;
    g_focus = nullptr;
    if (g_gumpsQuiet) return;
    g_managerHooks->FocusLost(lost);
    if (GetPresentationHost().isInGame()) g_managerHooks->RedrawSpeechLine();
}

FocusKind FocusKindOfFocus() { return g_managerHooks->FocusKindOf(g_focus); }
CGump* GetModal() { return g_modal.get(); }
void SetModal(CGump* gump) {
    if (gump) {
        CGump* current = g_modal.get();
        std::erase_if(g_modalBeneath, [&](const GumpHandle& h) { return !h.get() || h.get() == gump; });
        if (current && current != gump) {
            if (g_modalBeneath.size() >= kModalDepth) g_modalBeneath.erase(g_modalBeneath.begin());
            g_modalBeneath.push_back(g_modal);
        }
        g_modal = GumpHandle(gump);
        return;
    }
    // The modal window hands the slot back to the newest one beneath it that is still open.
    g_modal = GumpHandle();
    while (!g_modalBeneath.empty()) {
        const GumpHandle h = g_modalBeneath.back();
        g_modalBeneath.pop_back();
        if (h.get()) {
            g_modal = h;
            break;
        }
    }
}
void ClearModal() {
    g_modal = GumpHandle();
    g_modalBeneath.clear();
}
CGump* MouseOnGump() { return g_mouseOn.get(); }
void SetMouseOnGump(CGump* gump) { g_mouseOn = GumpHandle(gump); }
bool Quiet() { return g_gumpsQuiet; }
void SetQuiet(bool on) { g_gumpsQuiet = on; }
}  // namespace CGumpManager

uint32_t CGump::ChildrenMsUntilTickWork(uint32_t now) {
    uint32_t nearest = kNoTickWork;
    for (CGump* c = firstChild; c && nearest > 0; c = c->nextSibling) nearest = std::min(nearest, c->MsUntilTickWork(now));
    return nearest;
}
