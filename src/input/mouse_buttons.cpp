// The mouse manager's buttons: the capture across a press, the press and release entry points of
// the main window, the right button's gump, the per-tick hover, drag and idle walk, and the scene
// pick under a point. Declared in mouse_manager.h.
#include "core/app/memory_manager.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/mouse_manager_state.h"
#include "scene/draw_manager.h"
#include "world/draw_item.h"

namespace MouseManager {
namespace {

// Main thread.
bool g_lDown = false, g_rDown = false;
Point g_press;
GumpHandle g_capture;
// The gump that a press made the capture (none when the capture was already held): the button-up
// lets it go unless another gump took the capture meanwhile.
GumpHandle g_pressCaptureL, g_pressCaptureR;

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

}  // namespace

namespace detail {
void ResetButtons() {
    g_capture.reset();
    g_pressCaptureL.reset();
    g_pressCaptureR.reset();
    g_lDown = g_rDown = false;
    g_press = {};
}
}  // namespace detail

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

void GetTileAt(int x, int y, int& mapX, int& mapY) {
    mapX = mapY = -1;
    CDrawItem* item = DrawManager::getObjectAtScreenPoint(x - g_gameAreaOffset.x, y - g_gameAreaOffset.y, false);
    if (!item) return;
    mapX = item->locX;
    mapY = item->locY;
}
}  // namespace MouseManager
