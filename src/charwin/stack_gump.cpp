#include "charwin/stack_gump.h"

#include "controls/thumb_gump.h"

CStackGump::CStackGump(int32_t x_, int32_t y_, CObj* item) : CGump(x_, y_, nullptr, item, 1, kWidth, kHeight) {
    debugName = "stack gump";
}
CStackGump::~CStackGump() = default;
void CStackGump::OnClose() {}
void CStackGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }
bool CStackGump::HitTest(int32_t x_, int32_t y_) { return x_ >= 0 && y_ >= 0 && x_ < width && y_ < height; }
void CStackGump::HandleLButtonDown(int32_t, int32_t) {}
void CStackGump::HandleLButtonUp(int32_t, int32_t) {}
void CStackGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }
void CStackGump::HandleMouseDrag(int32_t, int32_t) {}
void CStackGump::OnThumbMoved(int32_t, int32_t, CThumbGump*) {}
void CStackGump::OnKey(uint32_t) {}
void CStackGump::BeginMove() {}
void CStackGump::Redraw(CStackGump*, int32_t) {}
CThumbGump* CStackGump::Slider() const {
    CGump* g = slider.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}
