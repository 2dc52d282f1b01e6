// PLACEHOLDER bodies
#include "dialogs/text/input_gump.h"

CInputGump::CInputGump(const char* text, uint16_t hue, uint16_t font, bool u) : unicode(u) {
    (void)text, (void)hue, (void)font;
}
CInputGump::~CInputGump() = default;
void CInputGump::Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font) {
    (void)gump, (void)text, (void)hue, (void)font;
}
void CInputGump::RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t font) {
    (void)gump, (void)text, (void)hue, (void)font;
}
