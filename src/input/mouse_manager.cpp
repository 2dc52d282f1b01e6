#include "input/mouse_manager.h"

#include "core/app/app.h"
#include "core/app/memory_manager.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager_state.h"
#include "net/client_sock.h"
#include "platform/double_click.h"
#include "scene/draw_manager.h"
#include "world/draw_item.h"
#include "world/mobile.h"

namespace MouseManager {
namespace detail {
CursorState& State() {
    static CursorState s;
    return s;
}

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
bool g_lDown = false, g_rDown = false;
Point g_press;
GumpHandle g_capture;
// The gump that a press made the capture (none when the capture was already held): the button-up
// lets it go unless another gump took the capture meanwhile.
GumpHandle g_pressCaptureL, g_pressCaptureR;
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

Point MousePosition() {
    Point p;
    GetPosition(p.x, p.y);
    return p;
}

bool ValidGump(const CGump* g) {
    return g && !g->IsClosed() && MemoryManager::validateRawPointer(g, g->valid, __FILE__, __LINE__);
}

Point ToGump(const CGump* g, Point screen) {
    CGump::ScreenToGumpCoords(g, screen.x, screen.y);
    return screen;
}

// A gump inside the popup-help window's subtree.
bool InPopupHelp(const CGump* g) {
    const CGump* help = CGumpManager::Singles().helpText.get();
    if (!help) return false;
    for (const CGump* p = g ? g->parent : nullptr; p; p = p->parent)
        if (p == help) return true;
    return false;
}

// Strictly inside the gump's screen rectangle (left < x < left + width...).
bool StrictlyInside(const CGump* g, Point p) {
    int32_t left = 0, top = 0;
    CGump::GumpToScreenCoords(g, left, top);
    return p.x > left && p.x < left + g->width && p.y > top && p.y < top + g->height;
}

// The capture as a live, valid gump; an invalid one is reported with the caller's text and dropped.
CGump* CheckedCapture(const char* where) {
    CGump* c = g_capture.get();
    if (!c) return nullptr;
    if (ValidGump(c)) return c;
    MVReport::error(
        "%s: either pointer 'pCapture' is not valid, or the data it points to is not valid. setting 'pCapture = "
        "0'.\n",
        where);
    g_capture.reset();
    return nullptr;
}

// After a button-up: the capture this press set goes, unless another gump took it meanwhile.
void ReleasePressCapture(GumpHandle& pressed) {
    if (pressed && g_capture == pressed) g_capture.reset();
    pressed.reset();
}

// The common press: the capture (or the gump found) gets the press in its coordinates.
template <typename Find, typename Call>
void Press(int x, int y, GumpHandle& pressed, const char* where, Find find, Call call) {
    detail::StorePosition(x, y);
    g_press = {x, y};
    pressed.reset();
    if (!g_capture.get()) {
        CGump* hit = find();
        if (!hit) return;
        g_capture = GumpHandle(hit);
        pressed = g_capture;
    }
    CGump* c = CheckedCapture(where);
    if (!c) {
        pressed.reset();
        return;
    }
    call(c, ToGump(c, {x, y}));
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
    g_capture.reset();
    g_pressCaptureL.reset();
    g_pressCaptureR.reset();
    g_lDown = g_rDown = false;
    g_press = {};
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
        for (int k = 18; k < kRequestableKinds; ++k) set(k, 24652 + k, 24652 + k);
    }
    s.requestedKind.exchange(kCursorArrow);
    s.changed.exchange(true);
    detail::FreeCursorImages();
    PublishViewState();
}

void shutdown() {
    MVReport::outputText("MouseManager::shutdown: begin.\n");
    detail::FreeCursorImages();
    g_capture.reset();
}

CursorEntry GetCursorEntry(int kind) {
    if (kind < 0 || kind >= kCursorKinds) return {};
    detail::CursorState& s = State();
    std::lock_guard<std::mutex> p(s.positionLock);
    return s.table[kind];
}

// ---- buttons ----

void OnLButtonDown(int x, int y) {
    g_lDown = true;
    Press(
        x, y, g_pressCaptureL, "MouseManager::OnLButtonDown",
        [&] { return CGumpManager::GetGumpAt(x, y, nullptr, true); },
        [](CGump* c, Point p) { c->HandleLButtonDown(p.x, p.y); });
}

void OnLButtonUp(int x, int y) {
    detail::StorePosition(x, y);
    g_lDown = false;
    CGump* c = CheckedCapture("MouseManager::OnLButtonUp");
    if (!c) {
        g_pressCaptureL.reset();
        return;
    }
    if (InPopupHelp(c)) {
        c->HandleLButtonUp(x, y);
        g_capture.reset();
        g_pressCaptureL.reset();
        return;
    }
    const Point p = ToGump(c, {x, y});
    c->HandleLButtonUp(p.x, p.y);
    ReleasePressCapture(g_pressCaptureL);
}

void OnRButtonDown(int x, int y) {
    g_rDown = true;
    Press(
        x, y, g_pressCaptureR, "MouseManager::OnRButtonDown", [&] { return GetGumpAtForRButton(x, y); },
        [](CGump* c, Point p) { c->HandleRButtonDown(p.x, p.y); });
}

void OnRButtonUp(int x, int y) {
    detail::StorePosition(x, y);
    g_rDown = false;
    if (CGump* raw = g_capture.get(); raw && InPopupHelp(raw)) {
        g_capture.reset();
    } else if (CGump* c = CheckedCapture("MouseManager::OnRButtonUp")) {
        const Point p = ToGump(c, {x, y});
        c->HandleRButtonUp(p.x, p.y);
        ReleasePressCapture(g_pressCaptureR);
    }
    g_pressCaptureR.reset();
    // A right click inside the popup help closes it.
    if (CGump* help = CGumpManager::Singles().helpText.get(); help && StrictlyInside(help, {x, y}))
        CGumpManager::DeleteGump(help);
}

CGump* GetGumpAtForRButton(int x, int y) {
    if (CGump* modal = CGumpManager::GetModal()) {
        const Point p = ToGump(modal, {x, y});
        return modal->HitTest(p.x, p.y) ? modal->GetGumpAt(p.x, p.y, nullptr) : nullptr;
    }
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (!g->visible || g->IsBarkGump()) continue;
        const Point p = ToGump(g, {x, y});
        if (g->HitTest(p.x, p.y)) return g->GetGumpAt(p.x, p.y, nullptr);
    }
    return nullptr;
}

bool IsLButtonDown() { return g_lDown; }
bool IsRButtonDown() { return g_rDown; }
Point LastPressPosition() { return g_press; }

void Update() {
    PublishViewState();
    const Point mouse = MousePosition();
    // 1. The popup help closes once the mouse has left it (unless it sticks or is being used).
    if (CGump* help = CGumpManager::Singles().helpText.get()) {
        if (!ValidGump(help)) {
            MVReport::error(
                "MouseManager::UpdateHelpHovering: either pointer 'CGumpManager::helpTextGump' is not valid, or the "
                "data it points to is not valid. the program may crash!\n");
        } else if (!StrictlyInside(help, mouse) && !g_settings.PopupHelpSticky && !InPopupHelp(g_capture.get())) {
            CGumpManager::DeleteGump(help);
            CGumpManager::Singles().helpText.reset();
        }
    }
    // 2. The capture drags, moved or not.
    if (CGump* c = CheckedCapture("MouseManager::Update")) {
        const Point p = ToGump(c, mouse);
        c->HandleMouseDrag(p.x, p.y);
    }
    // 3. The gump under the mouse, texts over heads included.
    GumpHandle under(CGumpManager::GetGumpAt(mouse.x, mouse.y, nullptr, false));
    // 4. The gump the mouse left hears it once.
    if (CGump* was = CGumpManager::MouseOnGump(); was && !(GumpHandle(was) == under)) {
        if (ValidGump(was))
            was->HandleMouseMoveAway();
        else
            MVReport::error(
                "MouseManager::Update: either pointer 'CGumpManager::mouseonGump' is not valid, or the data it "
                "points to is not valid. setting 'CGumpManager::mouseonGump = 0'.\n");
    }
    // A gump closed by the leaving one's answer is gone from the handle.
    CGump* g = under.get();
    CGumpManager::SetMouseOnGump(g);
    // 5. The hovered gump: move, then idle.
    if (g) {
        const Point p = ToGump(g, mouse);
        g->HandleMouseMove(p.x, p.y);
        if ((g = under.get())) g->HandleMouseIdle();
    }
    // 6. The capture idles too.
    if (CGump* c = CheckedCapture("MouseManager::Update")) c->HandleMouseIdle();
}

void SetCapture(CGump* gump) {
    if (gump && !ValidGump(gump)) {
        MVReport::error(
            "MouseManager::SetCapture: either pointer 'pCapture' is not valid, or the data it points to is not "
            "valid. setting 'pCapture = 0'.\n");
        gump = nullptr;
    }
    g_capture = GumpHandle(gump);
}
CGump* GetCapture() { return g_capture.get(); }
void ReleaseCapture() { g_capture.reset(); }
void ReleaseCaptureOf(CGump* gump) {
    if (gump && g_capture.get() == gump) g_capture.reset();
}

// ---- cursor kinds ----

void SetCursorKind(int kind) {
    detail::CursorState& s = State();
    if (!CApp::state().inWorld) kind = kCursorPointer;
    if (kind == kCursorWait && g_waitCount == 0) g_waitCount = 1;
    if (g_waitCount > 0) kind = kCursorWait;
    if (kind != s.requestedKind.load()) {
        s.requestedKind.exchange(kind);
        s.changed.exchange(true);
    }
}
int GetCursorKind() { return State().requestedKind.load(); }
bool IsCursorChanged() { return State().changed.load(); }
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
    const Point mouse = MousePosition();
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
    if (v.peace) k += kPeaceKindOffset;
    if (k < 0 || k >= kCursorKinds || k == s.shownKind) return;
    s.changed.exchange(true);
    std::lock_guard<std::mutex> il(s.imageLock);
    const CursorEntry& e = s.table[k];
    s.imageSize = {e.width, e.height};
    s.shownKind = k;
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
    detail::StorePosition(x, y);
    UpdateCursorShape();
    // A new kind has its own hot spot: the image is placed for it at once, not one call later.
    if (ShownKind() != before) detail::StorePosition(x, y);
}

int GetDirectionFromCenter(int anywhere) { return DirectionIn(LiveViewState(), MousePosition(), anywhere != 0); }

bool IsNearCenter() {
    const Point c = Centre(LiveViewState()), m = MousePosition();
    return InsideNearEllipse(m.x - c.x, m.y - c.y);
}

void GetTileAt(int x, int y, int& mapX, int& mapY) {
    mapX = mapY = -1;
    CDrawItem* item = DrawManager::getObjectAtScreenPoint(x - g_gameAreaOffset.x, y - g_gameAreaOffset.y, false);
    if (!item) return;
    mapX = item->locX;
    mapY = item->locY;
}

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

// The gump's default cursor requests live here: the gump layer sits below the mouse manager.
void CGump::HandleMouseMove(int32_t, int32_t) { MouseManager::SetCursorKind(MouseManager::kCursorPointer); }
void CGump::HandleMouseMoveAway() { MouseManager::SetCursorKind(MouseManager::kCursorArrow); }
Point GumpManagerHooks::MouseHotSpot() {
    Point p;
    MouseManager::GetPosition(p.x, p.y);
    return p;
}
Size GumpManagerHooks::CursorSize() {
    Size s;
    MouseManager::GetCursorSize(s.width, s.height);
    return s;
}
