/*
 * Draws the stack of gumps over the scene and keeps them ticking. A drawing pass splits the screen
 * rectangle where the frame ring wraps, and for each piece lets the gumps save the pixels beneath
 * them, then draw, bottom to top. Saved pixels go to a buffer with the same ring indexes as the
 * frame, and a list of rectangles records what to put back once the frame has been presented. Hit
 * testing walks the same stack from the top down, with a modal gump taking precedence. The walks
 * that may delete gumps keep their next pointer in shared state, saved and restored around the
 * loop so that walks can nest.
 */
#include "gumps/gump_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/tool_tip_gump.h"
#include "platform/clock.h"
#include "scene/animated_mobiles.h"
#include "world/obj.h"

namespace CGumpManager {
namespace {
Singletons g_singles;
Point g_cascade{16, 16};
bool g_contextReady = false;

// The scene beneath the gumps, one screen of it, addressed like the frame ring.
std::vector<uint16_t> g_save;
std::vector<SaveUnderEntry> g_restore;
DrawTarget g_target;

// Tooltip state: the gump hovered, since when, and this pass's tooltip.
GumpHandle g_hovered;
uint32_t g_hoverStart = 0;
CGump* g_passTooltip = nullptr;

// The flag is read only when the pointer is non-null; a null gump is passed on with a flag of 0.
bool ValidGump(const CGump* gump) {
    return MemoryManager::validateRawPointer(gump, gump ? gump->valid : 0, __FILE__, __LINE__);
}

int64_t RingSize() { return int64_t(g_frame.size.width) * g_frame.size.height; }

// The save buffer follows the frame buffer's size (the frame may be re-made behind our back).
void FitSaveBuffer() {
    const int64_t n = g_frame.exists() ? RingSize() : 0;
    if (int64_t(g_save.size()) != n) g_save.assign(size_t(n), 0);
}

// Puts the scene back, newest entry first. If an area was saved twice before a present, the later
// copy may already contain gumps; the oldest copy is written last, so the bare scene wins.
void RestoreSaved() {
    // Entries are ring indexes into one particular frame size. When the buffers no longer match,
    // they are dropped rather than copied to the wrong place.
    if (!g_frame.exists() || g_save.size() != g_frame.surface.count()) {
        g_restore.clear();
        return;
    }
    uint16_t* frame = g_frame.surface.data();
    const int64_t n = RingSize(), pitch = g_frame.size.width;
    for (auto it = g_restore.rbegin(); it != g_restore.rend(); ++it) {
        const int32_t w = it->rect.width();
        for (int32_t y = it->rect.top; y < it->rect.bottom; ++y) {
            const int64_t i = it->frameBase + y * pitch + it->rect.left;
            // Mirrors the row test in AddSaveUnder: a row that was skipped when saving must be
            // skipped here too, or stale buffer contents would reach the frame.
            if (i < 0 || i + w > n) continue;
            std::memcpy(frame + i, g_save.data() + i, size_t(w) * sizeof(uint16_t));
        }
        MarkFrameAreaChanged(it->rect);
    }
    g_restore.clear();
}

// Does nothing until RecreateDrawContext has found a frame buffer. Animations and status gumps are
// brought up to date before the frame is shown.
void PresentStep() {
    if (g_contextReady) {
        AnimatedObjects::UpdateAnimations();
        for (CGump* g = TopGump(); g; g = g->nextSibling)
            if (g->IsStatusGump()) Hooks().RedrawStatusGump(g);
        PresentFrame();
    }
}

void DeletePassTooltip() {
    if (CGump* t = g_passTooltip) {
        // Cleared before the deletion, so PassTooltip does not hand out a gump that is being
        // destroyed.
        g_passTooltip = nullptr;
        DeleteGump(t);
    }
}

// The tooltip of this pass: made only while the mouse has rested on one gump long enough.
void MakePassTooltip() {
    if (!g_settings.UseToolTips) return;
    const Point mouse = Hooks().MouseHotSpot();
    const Size cursor = Hooks().CursorSize();
    CGump* g = GetGumpAt(mouse.x, mouse.y, nullptr, false);
    if (!g || std::strcmp(g->debugName ? g->debugName : "", "tutorial gump") == 0) return;
    // Handlers get points in their own coordinates.
    int32_t gx = mouse.x, gy = mouse.y;
    CGump::ScreenToGumpCoords(g, gx, gy);
    const int32_t n = g->GetTooltipNumber(gx, gy);
    const uint32_t now = platform::GetClock().TickCount();
    // Moving to another gump restarts the wait, and this pass shows no tooltip. The handle does
    // not keep the old gump alive.
    if (g_hovered.get() != g) {
        g_hovered = GumpHandle(g);
        g_hoverStart = now;
        return;
    }
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps. With a delay of
    // 500 and a start at 1000, tick 1500 still shows nothing and tick 1501 does. A negative delay
    // counts as 0.
    if (n == -1 || now - g_hoverStart <= uint32_t(std::max(g_settings.ToolTipPreDelay, 0))) return;
    const std::u16string* text = GetTooltipText(n);
    if (!text || text->empty()) return;
    DeletePassTooltip();
    auto* tip = new ToolTipGump(0, 0, *text);
    g_passTooltip = tip;
    const Size screen = g_frame.size;
    // In the left part of the screen the tip goes right of the cursor, beyond it to the left of
    // the mouse: at mouse x 400 a tip 120 wide starts at 280. A cursor 251 or more pixels wide
    // adds no offset.
    int32_t tx = mouse.x <= 320 ? (cursor.width < 251 ? mouse.x + cursor.width : mouse.x) : mouse.x - tip->width;
    int32_t ty = mouse.y > 240 ? mouse.y - tip->height : mouse.y;
    tip->x = tx;
    tip->y = ty;
    if (tx >= screen.width || ty >= screen.height) DeletePassTooltip();
}

// One pass over a piece of the screen that does not cross the ring's wrap point: screen pixel
// (x, y) is ring index base + y * width + x.
void DrawPiece(const Rect& rect, int64_t base, int present) {
    g_target.frame = g_frame.surface.data();
    g_target.save = g_save.data();
    g_target.base = base;
    g_target.count = RingSize();
    g_target.pitch = g_frame.size.width;
    g_target.screen = g_frame.size;

    MakePassTooltip();
    for (CGump* g = BottomGump(); g;) {
        // Read before the gump is touched, since g may be deleted in the body.
        CGump* above = g->prevSibling;
        if (!ValidGump(g)) {
            MVReport::error(
                "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. deleting gump and breaking out of pre-draw loop.\n");
            DeleteGump(g);
            MVReport::error("CGumpManager::DrawAllGumps: deleted pGump.\n");
            break;
        }
        // Every save comes before the first Draw of this piece. Were the two loops merged, an
        // upper gump would save pixels of the gump below it instead of the scene.
        g->SaveUnder(rect);
        g = above;
    }
    for (CGump* g = BottomGump(); g;) {
        CGump* above = g->prevSibling;
        if (!ValidGump(g)) {
            MVReport::error(
                "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. deleting gump and breaking out of draw loop.\n");
            DeleteGump(g);
            MVReport::error("CGumpManager::DrawAllGumps: deleted pGump.\n");
            break;
        }
        g->Draw(rect);
        g = above;
    }
    DeletePassTooltip();
    // Emptied so that no pointer into the frame or save buffer outlives the pass; either buffer
    // may be reallocated before the next one.
    g_target = DrawTarget{};
    // Pieces drawn with present 0 leave their entries in the list. The piece that presents
    // restores them together with its own.
    if (present) {
        PresentStep();
        RestoreSaved();
    }
}
}  // namespace

void startup() {
    MVReport::outputText("CGumpManager::startup(): begin.\n");
    // A starting size only; FitSaveBuffer changes it to the frame's real size before drawing.
    g_save.assign(size_t(640) * 480, 0);
    g_restore.clear();
    g_restore.reserve(1024);
    g_cascade = {16, 16};
    g_contextReady = false;
    g_singles = Singletons{};
    g_hovered.reset();
    g_passTooltip = nullptr;
    SetFocus(nullptr);
    ClearModal();
    SetMouseOnGump(nullptr);
    UpdateWalkNext() = nullptr;
    DeleteWalkNext() = nullptr;
}

void shutdown() {
    MVReport::outputText("CGumpManager::shutdown(): begin.\n");
    DeletePassTooltip();
    DeleteAllGumps();
    g_contextReady = false;
    g_restore.clear();
    g_save.clear();
    g_save.shrink_to_fit();
}

void RecreateDrawContext() {
    CreateFrameBuffer();
    FitSaveBuffer();
    // Old entries index the previous frame's ring and must not be replayed into the new one.
    g_restore.clear();
    g_contextReady = g_frame.exists();
}

bool DrawContextReady() { return g_contextReady; }

const DrawTarget& CurrentDrawTarget() { return g_target; }

// Called while a pass is running, before the area is drawn on. Returns true when an entry was
// recorded, false when there is no target, the rectangle is off screen or the list is full.
bool AddSaveUnder(const Rect& screenRect) {
    const DrawTarget& t = g_target;
    if (!t.ready() || !t.save) return false;
    const Rect r = screenRect.intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return false;
    if (g_restore.size() >= size_t(kRestoreListCapacity)) {
        // Drawn but not put back: the scene must repair it.
        Hooks().InvalidateArea(r);
        return false;
    }
    // The piece's base is stored with the rectangle, because pieces on either side of the wrap
    // have different bases and are restored together later.
    g_restore.push_back(SaveUnderEntry{t.base, r});
    const int32_t w = r.width();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const int64_t i = t.base + int64_t(y) * t.pitch + r.left;
        if (i < 0 || i + w > t.count) continue;
        std::memcpy(t.save + i, t.frame + i, size_t(w) * sizeof(uint16_t));
    }
    return true;
}

size_t RestorePending() { return g_restore.size(); }

void DrawAllGumps(const Rect& rect, int present) {
    FitSaveBuffer();
    if (!g_frame.exists()) {
        if (present) PresentStep();
        return;
    }
    const int64_t width = g_frame.size.width, n = RingSize();
    const Rect r = rect.intersect(Rect{0, 0, g_frame.size.width, g_frame.size.height});
    // Splitting at the wrap can yield an empty piece, and the last one carries the present flag.
    // It must still present and restore, or the earlier pieces would never be shown.
    if (r.empty()) {
        if (present) {
            PresentStep();
            RestoreSaved();
        }
        return;
    }
    const int64_t s = PictureRingStart(g_frame.ringStart, g_frame.size, g_gameAreaOffset);
    const int64_t wrap = n - s;  // the first screen index that lies at the ring's start again
    const int64_t first = r.top * width + r.left;
    const int64_t last = (r.bottom - 1) * width + (r.right - 1);
    // Both corners on the same side of the wrap means one base fits the whole rectangle. With n
    // 307200 and s 1000 the wrap is 306200; that index with base s - n lands on ring index 0.
    if ((first < wrap) == (last < wrap)) {
        DrawPiece(r, first < wrap ? s : s - n, present);
        return;
    }
    // The wrap as a screen row and column: at width 640, index 64100 is row 100, column 100. Row
    // 100 is therefore before the wrap left of column 100 and after it from there on.
    const int32_t wr = int32_t(wrap / width), wc = int32_t(wrap % width);
    // The wrap column cuts through the rectangle, so the left columns change sides one row lower
    // than the right ones. Four pieces result, none crossing the wrap; only the last may present.
    if (r.left < wc && wc < r.right) {
        DrawAllGumps(Rect{r.left, r.top, wc, wr + 1}, 0);
        DrawAllGumps(Rect{wc, r.top, r.right, wr}, 0);
        DrawAllGumps(Rect{wc, wr, r.right, r.bottom}, 0);
        DrawAllGumps(Rect{r.left, wr + 1, wc, r.bottom}, present);
    } else {
        // Row wr lies wholly on one side within this rectangle: after the wrap when the columns
        // start at or beyond wc, otherwise before it, so the cut moves down a row.
        const int32_t split = wc <= r.left ? wr : wr + 1;
        DrawAllGumps(Rect{r.left, r.top, r.right, split}, 0);
        DrawAllGumps(Rect{r.left, split, r.right, r.bottom}, present);
    }
}

CGump* PassTooltip() { return g_passTooltip; }

// Forgets the tooltip without deleting it, so that DeletePassTooltip does not delete the same gump
// again. Other gumps are ignored.
void ClearPassTooltip(CGump* tooltip) {
    if (tooltip && tooltip == g_passTooltip) g_passTooltip = nullptr;
}

CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded, bool mobileBarksOnly) {
    // A modal gump shuts out the rest: a point outside it gives null, even with another gump
    // there.
    if (CGump* modal = GetModal()) {
        int32_t mx = x, my = y;
        CGump::ScreenToGumpCoords(modal, mx, my);
        return modal->HitTest(mx, my) ? modal->GetGumpAt(mx, my, excluded) : nullptr;
    }
    for (CGump* g = TopGump(); g; g = g->nextSibling) {
        if (!ValidGump(g)) {
            MVReport::error(
                "CGumpManager::GetGumpAt: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. returning NULL.\n");
            return nullptr;
        }
        if (g == excluded || !g->visible) continue;
        int32_t gx = x, gy = y;
        CGump::ScreenToGumpCoords(g, gx, gy);
        if (!g->HitTest(gx, gy)) continue;
        // A filtered text does not block the search; the gump beneath it gets its chance.
        if (g->IsBarkGump() && mobileBarksOnly && !BarkOwnerIsMobileOrCorpse(g)) continue;
        return g->GetGumpAt(gx, gy, excluded);
    }
    return nullptr;
}

void Update() {
    const uint32_t now = platform::GetClock().TickCount();
    // Texts over heads that outlived their time; closing one may close others.
    CGump*& next = DeleteWalkNext();
    // Kept so that an enclosing walk using the same shared pointer continues where it was.
    CGump* const outer = next;
    for (CGump* g = TopGump(); g; g = next) {
        if (!ValidGump(g)) {
            MVReport::error(
                "CGumpManager::UpdateBarks: either pointer 'pGump' is not valid, or the data it points to is not "
                "valid. breaking out of loop.\n");
            break;
        }
        next = g->nextSibling;
        if (g->IsBarkGump() && g->BarkExpired(now)) DeleteGump(g);
    }
    next = outer;

    if (CGump* radar = g_singles.radar.get()) Hooks().RadarTick(radar);

    CGump*& walk = UpdateWalkNext();
    CGump* const outerWalk = walk;
    for (CGump* g = TopGump(); g; g = walk) {
        if (!ValidGump(g)) {
            MVReport::error(
                "CGumpManager::Update: either pointer 'pGump' is not valid, or the data it points to is not valid. "
                "breaking out of loop.\n");
            break;
        }
        // Set before Update, and read again afterwards through the reference, so the walk does not
        // depend on g still existing.
        walk = g->nextSibling;
        g->Update();
    }
    walk = outerWalk;
}

uint32_t MsUntilTickWork(uint32_t now) {
    // The start value is also the answer when no gump waits. The search stops early at 0, as
    // nothing can be nearer.
    uint32_t nearest = CGump::kNoTickWork;
    for (CGump* g = TopGump(); g && nearest > 0; g = g->nextSibling)
        if (ValidGump(g)) nearest = std::min(nearest, g->MsUntilTickWork(now));
    return nearest;
}

void StackBarks() {
    CGump*& next = DeleteWalkNext();
    CGump* const outer = next;
    for (CGump* g = TopGump(); g; g = next) {
        next = g->nextSibling;
        if (!g->IsBarkGump()) continue;
        CObj* speaker = g->BarkSpeaker();
        if (!speaker) {
            g->FollowSpeaker();
            continue;
        }
        // A speaker's texts are handled once, when the walk meets the first in its list; the
        // others are passed over.
        if (speaker->barks.empty() || speaker->barks.front().get() != g) continue;
        // A copy, so a change to the speaker's list while its texts move cannot upset the loop.
        // Handles of texts closed meanwhile come back null.
        const std::vector<GumpHandle> list = speaker->barks;
        for (const GumpHandle& h : list)
            if (CGump* b = h.get()) b->FollowSpeaker();
        g->RestackSpeaker();
    }
    next = outer;
}

Singletons& Singles() { return g_singles; }
Point& CascadePosition() { return g_cascade; }
}  // namespace CGumpManager

// Rectangles are half-open, so touching edges do not count: 0 to 10 and 10 to 20 give false.
bool RectsIntersect(const Rect& a, const Rect& b) {
    return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}

// Disjoint input gives an inverted rectangle, for example left 20 and right 10 from 0 to 10 and 20
// to 30. Callers must test for that before using its size.
Rect ClipScreenRect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void CopyRows16(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source, int32_t destinationStride,
                int32_t sourceStride) {
    if (!destination || !source || rows <= 0 || count <= 0) return;
    // Row offsets are computed in ptrdiff_t, so a large row times stride does not overflow 32
    // bits.
    for (int32_t r = 0; r < rows; ++r)
        SpanCopy(destination + ptrdiff_t(r) * destinationStride, source + ptrdiff_t(r) * sourceStride, count);
}
