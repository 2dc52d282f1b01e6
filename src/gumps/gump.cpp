#include "gumps/gump.h"

// PLACEHOLDER bodies: the gump base class is being built.
CGump::CGump() {}
CGump::CGump(int32_t x_, int32_t y_, CGump*, CObj*, int32_t frameCount_, int32_t width_, int32_t height_)
    : frameCount(frameCount_), rowPitch((width_ + 7) & ~7), width(width_), height(height_), x(x_), y(y_) {
    frames.resize(size_t(frameCount_ > 0 ? frameCount_ : 0));
}
CGump::~CGump() { valid = 0; }
CGump* CGump::GetGumpAt(int32_t, int32_t, CGump*) { return this; }
void CGump::SaveUnder(const Rect&) {}
void CGump::Draw(const Rect&) {}
bool CGump::HitTest(int32_t, int32_t) { return false; }
void CGump::HandleMouseMove(int32_t, int32_t) {}
void CGump::HandleMouseMoveAway() {}
int32_t CGump::GetTooltipNumber(int32_t, int32_t) { return tooltipNumber == -123 ? gumpArt : tooltipNumber; }

GumpHandle::GumpHandle(const CGump* gump) : id_(gump ? gump->handleId() : 0) {}
CGump* GumpHandle::get() const { return nullptr; }
void CGump::Close() {}
void CGump::Unlink() {}
void CGump::GumpToScreenCoords(const CGump*, int32_t&, int32_t&) {}
void CGump::ScreenToGumpCoords(const CGump*, int32_t&, int32_t&) {}
void CGump::Move(int32_t, int32_t, int, Point*, int) {}
void CGump::BringToFront(CGump*, int) {}
CObj* CGump::owner() const { return owner_.get(); }
void CGump::setOwner(CObj* object) { owner_ = ObjHandle(object); }
Bitmap16* CGump::currentBitmap() const {
    return currentFrame >= 0 && size_t(currentFrame) < frames.size() ? frames[size_t(currentFrame)].get() : nullptr;
}

FocusKind GumpManagerHooks::FocusKindOf(CGump* gump) {
    if (!gump) return FocusKind::None;
    if (gump->IsInputControlGump() || gump->IsUnicodeInputControlGump()) return FocusKind::InputLine;
    return FocusKind::OtherControl;
}

namespace CGumpManager {
namespace {
CGump* g_focus = nullptr;
CGump* g_walkNext = nullptr;
CGump* g_deleteNext = nullptr;
GumpManagerHooks g_defaultHooks;
GumpManagerHooks* g_hooks = &g_defaultHooks;
}  // namespace
void SetHooks(GumpManagerHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
GumpManagerHooks& Hooks() { return *g_hooks; }
void AddGump(CGump*, CGump*) {}
void DeleteGump(CGump*) {}
void FlushClosedGumps() {}
size_t ClosedPending() { return 0; }
CGump* TopGump() { return nullptr; }
CGump* BottomGump() { return nullptr; }
CGump*& UpdateWalkNext() { return g_walkNext; }
CGump*& DeleteWalkNext() { return g_deleteNext; }
void DeleteAllGumps() {}
CGump* GetFocus() { return g_focus; }
void SetFocus(CGump* gump) { g_focus = gump; }
void KillFocus() { g_focus = nullptr; }
FocusKind FocusKindOfFocus() { return g_hooks->FocusKindOf(g_focus); }
CGump* GetModal() { return nullptr; }
void SetModal(CGump*) {}
CGump* MouseOnGump() { return nullptr; }
void SetMouseOnGump(CGump*) {}
bool Quiet() { return false; }
void SetQuiet(bool) {}
}  // namespace CGumpManager
