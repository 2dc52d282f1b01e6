#include "gumps/gump.h"

// Placeholder bodies until the gump framework lands.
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
