// PLACEHOLDER bodies: the tooltip and the resize outline are being built.
#include "gumps/tool_tip_gump.h"

ToolTipGump::ToolTipGump(int32_t x_, int32_t y_, const std::u16string&) { x = x_, y = y_; }
ToolTipGump::~ToolTipGump() {}
void ToolTipGump::HandleLButtonDown(int32_t, int32_t) {}
void ToolTipGump::HandleRButtonUp(int32_t, int32_t) {}
void ToolTipGump::HandleMouseMoveAway() {}
void ToolTipGump::OnClose() {}
bool ToolTipGump::CheckArtSizes() { return true; }

CResizeGump::CResizeGump(int32_t x_, int32_t y_, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, CGump*,
                         int32_t) {
    x = x_, y = y_;
}
CResizeGump::~CResizeGump() {}
void CResizeGump::SaveUnder(const Rect&) {}
void CResizeGump::Draw(const Rect&) {}
void CResizeGump::HandleLButtonUp(int32_t, int32_t) {}
void CResizeGump::HandleMouseDrag(int32_t, int32_t) {}
void CResizeGump::SetSize(int32_t, int32_t) {}
