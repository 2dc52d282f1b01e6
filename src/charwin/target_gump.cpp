/*
 * Keeps a small hits bar floating under a mobile. Show closes the earlier bar of the kind and
 * creates the new one, whose constructor asks the server for the mobile's status; SetHits later
 * stores the numbers in the bars of that serial. Update finds the mobile again by serial, repaints
 * the bar and moves it, or deletes it when the mobile is gone. The bars share one list of handles
 * and one slot per kind, and OnClose takes a bar out of both.
 */
#include "charwin/target_gump.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "scene/mobile_pose.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/targeting.h"
#include "world/world_requests.h"

namespace {
// Every bar, oldest first; and the current bar of each kind.
std::vector<GumpHandle>& List() {
    static std::vector<GumpHandle> list;
    return list;
}
GumpHandle g_targetBar, g_combatantBar;

CTargetGump* Cast(const GumpHandle& h) {
    CGump* g = h.get();
    return g && g->IsTargetGump() ? static_cast<CTargetGump*>(g) : nullptr;
}

CMobile* MobileOf(CObj* o) { return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr; }
}  // namespace

// A null mobile leaves serial 0 and sends no request. The defaults of 1 hit out of 1 draw a full
// bar until real numbers arrive.
CTargetGump::CTargetGump(CMobile* m) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    serial = m ? m->serial : 0;
    mobile = ObjHandle(m);
    debugName = "target gump";
    const Size s = WindowArt::ArtSize(kFrameArt);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, -1);
    Redraw(this);
    kind = kKindNone;
    List().push_back(handle());
    if (m) PacketManager::sendStatusRequest(4, serial);
}

CTargetGump::~CTargetGump() { OnClose(); }

// Slots are compared with this bar's own handle, so closing a replaced bar cannot clear a slot its
// successor already holds. The destructor calls this too, so a second run must do no harm.
void CTargetGump::OnClose() {
    auto& l = List();
    const GumpHandle me = handle();
    l.erase(std::remove(l.begin(), l.end(), me), l.end());
    if (g_targetBar == me) g_targetBar.reset();
    if (g_combatantBar == me) g_combatantBar.reset();
}

void CTargetGump::Redraw(CTargetGump* bar) {
    if (!bar) return;
    Bitmap16* frame = bar->currentBitmap();
    if (!frame) return;
    const Size size{frame->width, frame->height};
    // Wipes the previous drawing first, because a shorter bar would not cover what a longer one
    // left behind.
    FillPixels(frame->pixels.data(), frame->pixels.size(), uint16_t(0));
    CMobile* m = MobileOf(bar->mobile.get());
    SetSpanHue(m ? MobilePose::GetNotorietyHue(m) : 0);
    DrawGumpToBuffer(SpanHueSkipZero, kFrameArt, {0, 0}, frame->pixels.data(), size);
    if (!m) return;
    const double ratio =
        (bar->hits > bar->maxHits || bar->maxHits <= 0) ? 1.0 : double(std::max(bar->hits, 0)) / double(bar->maxHits);
    SetSpanHue((m->serverFlags & 0x04) ? kPoisonedBarHue : kBarHue);
    // With 50 of 100 hits the ratio is 0.5, so 34 columns give 17 and the right edge is 16; a full
    // bar gives 33. At 0 hits the edge is -1, the clip is empty and only the frame shows.
    const Rect clip{0, 0, int32_t(kBarColumns * ratio) - 1, frame->height};
    if (!clip.empty()) DrawGumpClipped(SpanHueSkipZero, kBarArt, clip, {0, 0}, frame->pixels.data(), size);
}

void CTargetGump::Draw(const Rect& dirty) {
    if (!visible) return;
    Bitmap16* frame = currentBitmap();
    if (!frame) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    CGumpManager::DrawBitmapToScreen(*frame, {sx, sy}, {width, height}, dirty, SpanBlendSkipZero);
}

void CTargetGump::HandleLButtonDown(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CTargetGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CTargetGump::HandleRButtonDown(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CTargetGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

void CTargetGump::Update() {
    CMobile* m = MobileOf(CObjectManager::FindObject(serial));
    if (!m) {
        // The bar may not be used after this call, hence the immediate return.
        CGumpManager::DeleteGump(this);
        return;
    }
    mobile = ObjHandle(m);
    Redraw(this);
    const Point anchor = m->GetScreenAnchor();
    const Point corner = DrawManager::ViewCorner();
    // Centres the bar on the anchor in 64 bits, so that the sums cannot overflow before they are
    // clamped.
    int64_t nx = int64_t(g_gameAreaOffset.x) + anchor.x - width / 2 - corner.x;
    int64_t ny = int64_t(g_gameAreaOffset.y) + anchor.y - corner.y + 10;
    if (GameViewGump()) {
        const Size area = GetGameViewSize();
        nx = std::clamp<int64_t>(nx, g_gameAreaOffset.x, int64_t(g_gameAreaOffset.x) + area.width);
        ny = std::clamp<int64_t>(ny, g_gameAreaOffset.y, int64_t(g_gameAreaOffset.y) + area.height);
    }
    // Half the int32 range on either side keeps the difference passed to Move within int32 when
    // the old position obeys the same limits.
    nx = std::clamp<int64_t>(nx, INT32_MIN / 2, INT32_MAX / 2);
    ny = std::clamp<int64_t>(ny, INT32_MIN / 2, INT32_MAX / 2);
    Move(int32_t(nx - x), int32_t(ny - y));
}

// A null mobile returns before anything is closed, so the current bar stays.
CTargetGump* CTargetGump::Show(CMobile* m, int32_t k) {
    if (!m) return nullptr;
    GumpHandle& slot = k == kKindTarget ? g_targetBar : g_combatantBar;
    // Bars() returns a separate vector, so deleting a bar here does not disturb the loop even
    // though OnClose edits the list.
    for (CTargetGump* b : Bars())
        if (b->kind == k) {
            CGumpManager::DeleteGump(b);
            break;
        }
    auto* bar = new CTargetGump(m);
    CGumpManager::AddGump(bar);
    bar->kind = k;
    slot = bar->handle();
    return bar;
}

CTargetGump* CTargetGump::ShowTarget(CMobile* m) {
    CTargetGump* bar = Show(m, kKindTarget);
    if (bar) {
        LastTarget& last = LastTargetState();
        last.kind = LastTarget::kObject;
        last.serial = m->serial;
    }
    return bar;
}

CTargetGump* CTargetGump::ShowCombatant(CMobile* m) { return Show(m, kKindCombatant); }

std::vector<CTargetGump*> CTargetGump::Bars() {
    std::vector<CTargetGump*> out;
    for (const GumpHandle& h : List())
        if (CTargetGump* b = Cast(h)) out.push_back(b);
    return out;
}

CTargetGump* CTargetGump::BarOfKind(int32_t k) { return Cast(k == kKindTarget ? g_targetBar : g_combatantBar); }

void CTargetGump::SetHits(uint32_t s, uint16_t maxHits_, uint16_t hits_) {
    for (CTargetGump* b : Bars())
        if (b->serial == s) {
            b->maxHits = maxHits_;
            b->hits = hits_;
            Redraw(b);
        }
}
