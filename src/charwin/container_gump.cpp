#include "charwin/container_gump.h"

#include <vector>

#include "charwin/window_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "world/obj.h"

namespace {
GumpHandle g_layer29Window;
}  // namespace

int32_t& ContainerAnimationInterval() {
    static int32_t interval = 20;
    return interval;
}
bool& ContainerRedrawSuppressed() {
    static bool flag = false;
    return flag;
}
bool& ContainerBatchAdding() {
    static bool flag = false;
    return flag;
}

CContainerGump::CContainerGump(int32_t x_, int32_t y_, CGump* parent_, CObj* owner_, int32_t frameCount_,
                               int32_t width_, int32_t height_, int32_t art)
    : CGump(x_, y_, parent_, owner_, frameCount_ > 0 ? frameCount_ : 1, width_, height_) {
    debugName = "container gump";
    gumpArt = art;
    WindowArt::MakeFrame(*this, art);
    if (CContainerObj* c = ownerContainer()) {
        c->containerGump = handle();
        RedrawArea(this, {0, 0, width, height});
    }
}

CContainerGump::~CContainerGump() = default;

void CContainerGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }
bool CContainerGump::HitTest(int32_t x_, int32_t y_) { return CGump::HitTest(x_, y_); }
void CContainerGump::HandleLButtonDown(int32_t, int32_t) {}
void CContainerGump::HandleLButtonUp(int32_t, int32_t) {}
void CContainerGump::HandleRButtonUp(int32_t, int32_t) {}
void CContainerGump::HandleMouseMove(int32_t x_, int32_t y_) { CGump::HandleMouseMove(x_, y_); }
void CContainerGump::HandleMouseMoveAway() { CGump::HandleMouseMoveAway(); }
void CContainerGump::HandleMouseDrag(int32_t, int32_t) {}
void CContainerGump::HandleMouseIdle() {}
CObj* CContainerGump::GetObjectAt(int32_t x_, int32_t y_) { return GetItemAt(x_, y_); }
void CContainerGump::Update() {}
void CContainerGump::OnClose() {}
CItemObj* CContainerGump::GetItemAt(int32_t, int32_t) { return nullptr; }
int32_t CContainerGump::DropHeldItem(int32_t, int32_t) { return 0; }
CItemObj* CContainerGump::hoveredItem() { return nullptr; }
Size CContainerGump::ItemPictureSize(CItemObj*) const { return {}; }
void CContainerGump::PressBecomesLift() {}
void CContainerGump::RedrawHovered(uint32_t) {}
bool CContainerGump::IsForeignTradePane() const { return false; }

CContainerObj* CContainerGump::ownerContainer() const {
    CObj* o = owner();
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

void CContainerGump::RedrawItem(CContainerGump* window, CItemObj* item) {
    if (!window || !item) return;
    const Size s = SkipDrawHandler::size(GetArt(item->GetArt()));
    RedrawArea(window, Rect::FromPointSize({item->locX, item->locY}, s));
}

void CContainerGump::RedrawArea(CContainerGump* window, const Rect& area) {
    if (!window) return;
    const Rect r = WindowArt::RedrawArea(*window, window->gumpArt, area);
    Bitmap16* bmp = window->currentBitmap();
    CContainerObj* c = window->ownerContainer();
    if (r.empty() || !bmp || !c) return;
    const Surface16 target = bmp->view().clipped(r);
    std::vector<CObj*> items;
    for (CObj* o = c->contents; o && items.size() < 100000; o = o->nextWorld) items.push_back(o);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const ArtItem art = GetArt((*it)->GetArt());
        if (art) SkipDrawHandler::draw(SpanCopy, art, target, {(*it)->locX, (*it)->locY});
    }
}

CContainerGump* Layer29Window() {
    CGump* g = g_layer29Window.get();
    return g && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
}
void CloseLayer29Window() {}
void CloseContainerWindowsOnWalk() {}
void InstallContainerWalkHooks() {}
