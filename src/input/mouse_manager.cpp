/*
 * Keeps the cursor's position and chooses its shape from the requested kind, the mouse's direction
 * from the game-view centre and war mode. A mouse position enters through MoveTo and is stored as
 * the image's top-left; UpdateCursorShape then picks the kind, art and size that the drawing code
 * takes with TakeSnapshot. The shape choice reads the atomics that PublishViewState fills, while
 * the main-thread queries read the live view. startup sets only the art ranges: until LoadCursors
 * marks an entry loaded, its hot spot is not applied.
 */
#include "input/mouse_manager.h"

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "input/mouse_manager_state.h"
#include "net/client_sock.h"
#include "platform/double_click.h"
#include "world/mobile.h"

namespace MouseManager {
namespace detail {
// Built on the first call, so g_staticTable can reach it during static initialisation.
CursorState& State() {
    static CursorState s;
    return s;
}

// Subtracts the shown kind's hot spot and GetPosition adds it back, so the two agree only while
// shownKind and its table entry stay the same.
void StorePosition(int x, int y) {
    CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    std::lock_guard<std::mutex> k(s.kindLock);
    Point pos{x, y};
    const int shown = s.shownKind;
    if (shown >= 0 && shown < kCursorKinds && s.table[shown].loaded)
        pos = {x - s.table[shown].hotX, y - s.table[shown].hotY};
    s.cursorPos = pos;
}

// Kind, art and size come from one choice, since UpdateCursorShape changes them under these same
// three locks.
CursorSnapshot TakeSnapshot() {
    CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    std::lock_guard<std::mutex> k(s.kindLock);
    std::lock_guard<std::mutex> i(s.imageLock);
    CursorSnapshot snap;
    snap.pos = s.cursorPos;
    snap.kind = s.shownKind;
    snap.art = s.imageArt;
    snap.size = s.imageSize;
    return snap;
}
}  // namespace detail

namespace {
using detail::State;

// Main thread.
int32_t g_waitCount = 0;

// The view state the cursor shape is chosen from.
struct ViewState {
    bool peace = true;
    Point offset;
    Size view;
};

ViewState LiveViewState() {
    ViewState v;
    v.peace = !(pPlayerObject && pPlayerObject->warMode);
    v.offset = g_gameAreaOffset;
    v.view = GetGameViewSize();
    return v;
}

// Each pair is stored as one 64-bit value, so an x is never joined with a y from another publish.
ViewState PublishedViewState() {
    const detail::CursorState& s = State();
    ViewState v;
    v.peace = s.peace.load();
    const uint64_t o = s.offset.load(), w = s.view.load();
    v.offset = {detail::PairHigh(o), detail::PairLow(o)};
    v.view = {detail::PairHigh(w), detail::PairLow(w)};
    return v;
}

Point Centre(const ViewState& v) { return {v.offset.x + v.view.width / 2, v.offset.y + v.view.height / 2}; }

int DirectionIn(const ViewState& v, Point mouse, bool anywhere) {
    if (!anywhere && !Rect::FromPointSize(v.offset, v.view).contains(mouse)) return -1;
    const Point c = Centre(v);
    return DirectionSector(mouse.x - c.x, mouse.y - c.y);
}

Point ViewMousePosition() {
    Point p;
    GetPosition(p.x, p.y);
    return p;
}

struct StaticTable {
    StaticTable() { InitCursorTable(); }
} g_staticTable;

}  // namespace

void InitCursorTable() {
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    for (CursorEntry& e : s.table) e = CursorEntry{};
}

void startup() {
    MVReport::outputText("MouseManager::startup: begin.\n");
    detail::CursorState& s = State();
    g_waitCount = 0;
    s.enabled = false;
    detail::ResetButtons();
    {
        std::lock_guard<std::mutex> p(s.positionLock);
        std::lock_guard<std::mutex> k(s.kindLock);
        std::lock_guard<std::mutex> i(s.imageLock);
        s.shownKind = -1;
        s.cursorPos = {};
        s.imageArt = -1;
        s.imageSize = {};
        // The art ranges: the arrows, then 16-22 one art each but the pointer's two; the peace
        // set is the same 23 kinds 23 arts further on.
        auto set = [&](int kind, int32_t first, int32_t last) {
            CursorEntry& e = s.table[kind];
            e = CursorEntry{};
            e.firstArt = first;
            e.lastArt = last;
            CursorEntry& peace = s.table[kind + kPeaceKindOffset];
            peace = CursorEntry{};
            peace.firstArt = first + kPeaceKindOffset;
            peace.lastArt = last + kPeaceKindOffset;
        };
        for (int k = 0; k < 8; ++k) {
            set(k, kFirstCursorArt + k, kFirstCursorArt + k);
            set(k + kNearArrowOffset, kFirstCursorArt + k, kFirstCursorArt + k);
        }
        set(16, 24667, 24667);
        set(17, 24668, 24669);
        // Kind 17 took two arts, so the numbers run one ahead from here: kind 18 gets 24670, right
        // after 24669.
        for (int k = 18; k < kRequestableKinds; ++k) set(k, 24652 + k, 24652 + k);
    }
    s.requestedKind.exchange(kCursorArrow);
    s.changed.exchange(true);
    // Runs after the block above has released its locks: this call takes the display lock, which
    // comes before them in the lock order.
    detail::FreeCursorImages();
    PublishViewState();
}

void shutdown() {
    MVReport::outputText("MouseManager::shutdown: begin.\n");
    detail::FreeCursorImages();
    detail::ResetButtons();
}

CursorEntry GetCursorEntry(int kind) {
    if (kind < 0 || kind >= kCursorKinds) return {};
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    return s.table[kind];
}

// ---- cursor kinds ----

void SetCursorKind(int kind) {
    detail::CursorState& s = State();
    // Outside the world a wait request becomes the pointer here, before it can start the count; a
    // count already running still wins below.
    if (!CApp::state().inWorld) kind = kCursorPointer;
    // A plain request for the wait cursor counts as one BeginWait, so it holds until an EndWait.
    if (kind == kCursorWait && g_waitCount == 0) g_waitCount = 1;
    if (g_waitCount > 0) kind = kCursorWait;
    if (kind != s.requestedKind.load()) {
        s.requestedKind.exchange(kind);
        s.changed.exchange(true);
    }
}
int GetCursorKind() { return State().requestedKind.load(); }
bool IsCursorChanged() { return State().changed.load(); }
// Only the count changes here; SetCursorKind applies it at its next call.
void BeginWait() { ++g_waitCount; }
void EndWait() {
    if (g_waitCount > 0) --g_waitCount;
}
int32_t WaitCount() { return g_waitCount; }

int ShownKind() {
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> k(s.kindLock);
    return s.shownKind;
}

void UpdateCursorShape() {
    detail::CursorState& s = State();
    const ViewState v = PublishedViewState();
    // Read before the locks below: GetPosition takes the position and kind locks itself, and one
    // thread must not lock a std::mutex twice.
    const Point mouse = ViewMousePosition();
    const int d = DirectionIn(v, mouse, false);
    const Point c = Centre(v);
    std::lock_guard<std::mutex> p(s.positionLock);  // the table's entry is read below
    std::lock_guard<std::mutex> kl(s.kindLock);
    int k = s.requestedKind.load();
    if (k == kCursorArrow) {
        if (d < 0)
            k = kCursorPointer;
        else
            k = InsideNearEllipse(mouse.x - c.x, mouse.y - c.y) ? d + kNearArrowOffset : d;
    }
    // The war set lies first in the table: direction 2 is kind 2 in war and 25 in peace.
    if (v.peace) k += kPeaceKindOffset;
    if (k < 0 || k >= kCursorKinds || k == s.shownKind) return;
    s.changed.exchange(true);
    std::lock_guard<std::mutex> il(s.imageLock);
    const CursorEntry& e = s.table[k];
    s.imageSize = {e.width, e.height};
    s.shownKind = k;
    // The picture is the entry's first art: kind 17 shows 24668, while 24669 only adds to the hot
    // spot and size in LoadCursors.
    s.imageArt = e.firstArt;
}

// ---- position ----

void GetClientMousePosition(int& x, int& y) {
    const Point p = GetLastMousePosition();
    x = p.x;
    y = p.y;
}

void GetPosition(int& x, int& y) {
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    std::lock_guard<std::mutex> k(s.kindLock);
    Point pos = s.cursorPos;
    const int shown = s.shownKind;
    if (shown >= 0 && shown < kCursorKinds && s.table[shown].loaded)
        pos = {pos.x + s.table[shown].hotX, pos.y + s.table[shown].hotY};
    x = pos.x;
    y = pos.y;
}

void GetCursorSize(int& width, int& height) {
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> i(s.imageLock);
    width = s.imageSize.width;
    height = s.imageSize.height;
}

void MoveTo(int x, int y) {
    const int before = ShownKind();
    // With x = 100 and a hot spot of 5, 95 is stored; if the new kind's hot spot is 9, GetPosition
    // would then report 104 until the second store puts 91.
    detail::StorePosition(x, y);
    UpdateCursorShape();
    // A new kind has its own hot spot: the image is placed for it at once, not one call later.
    if (ShownKind() != before) detail::StorePosition(x, y);
}

int GetDirectionFromCenter(int anywhere) { return DirectionIn(LiveViewState(), ViewMousePosition(), anywhere != 0); }

bool IsNearCenter() {
    const Point c = Centre(LiveViewState()), m = ViewMousePosition();
    return InsideNearEllipse(m.x - c.x, m.y - c.y);
}

// Sectors run clockwise from 0 (up), split at slopes 2 and 1/2: (10, -15) is not above -20, but
// -30 < -10 gives 1. The centre itself gives 0. The 64-bit copies keep the doubling from
// overflowing.
int DirectionSector(int32_t dx32, int32_t dy32) {
    const int64_t dx = dx32, dy = dy32;
    if (dx > 0) {
        if (dy < -2 * dx) return 0;
        if (2 * dy < -dx) return 1;
        if (2 * dy < dx) return 2;
        if (dy >= 2 * dx) return 4;
        return 3;
    }
    if (dy > -2 * dx) return 4;
    if (2 * dy > -dx) return 5;
    if (2 * dy > dx) return 6;
    if (dy <= 2 * dx) return 0;
    return 7;
}

bool InsideNearEllipse(int32_t dx, int32_t dy) {
    // Far outside either axis is outside; the squares below then stay far inside 64 bits.
    if (dx < -1024 || dx > 1024 || dy < -1024 || dy > 1024) return false;
    // The weights make the ellipse wider than high, 4 to 3; within the bounds above the sum is at
    // most 25 * 1024 * 1024.
    return 9 * int64_t(dx) * dx + 16 * int64_t(dy) * dy <= kNearCentreLimit;
}

uint32_t DoubleClickTime() { return platform::GetDoubleClickTime(); }

void PublishViewState() {
    detail::CursorState& s = State();
    const ViewState v = LiveViewState();
    s.peace.store(v.peace);
    s.offset.store(detail::PackPair(v.offset.x, v.offset.y));
    s.view.store(detail::PackPair(v.view.width, v.view.height));
    s.quiet.store(g_quiet);
    s.mouseThread.store(g_settings.MouseThread);
}
}  // namespace MouseManager
