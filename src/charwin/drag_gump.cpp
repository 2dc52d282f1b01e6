#include "charwin/drag_gump.h"

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"

CDragGump::CDragGump() : CGump(0, 0, nullptr, nullptr, 1, 0, 0) { debugName = "drag gump"; }
CDragGump::CDragGump(int32_t art) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "generic drag gump";
    gumpArt = art;
}
CDragGump::~CDragGump() = default;
void CDragGump::OnClose() {}
void CDragGump::HandleLButtonUp(int32_t, int32_t) {}
void CDragGump::HandleRButtonDown(int32_t, int32_t) {}
void CDragGump::HandleRButtonUp(int32_t, int32_t) {}
void CDragGump::HandleMouseMove(int32_t, int32_t) {}
void CDragGump::HandleMouseDrag(int32_t, int32_t) {}
void CDragGump::HandleMouseIdle() {}
CPaperdollGump* CDragGump::HighlightedPaperdoll() const {
    CGump* g = highlightedPaperdoll.get();
    return g && g->IsPaperdollGump() ? static_cast<CPaperdollGump*>(g) : nullptr;
}

bool DropHeldItemOnContainer(CContainerGump*, int32_t, int32_t) { return false; }

namespace DragGump {
CDragGump* BeginItemDrag() { return nullptr; }
bool GroundDropZ(CObj*, int32_t& z) { return z = 0, true; }
}  // namespace DragGump
