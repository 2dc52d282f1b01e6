/*
 * Renders one line of text into the gump's own bitmap, from 8-bit or UTF-16 input. Each redraw
 * goes through Prepare, which fits position and frame to the current game view and blanks the
 * pixels; the text is then measured, cut at its front until it fits, and drawn centred in the row.
 * Nothing of the text is stored, so the caller passes the whole line again for every change.
 */
#include "dialogs/text/input_gump.h"

#include <algorithm>
#include <cstring>

#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/text_manager.h"

namespace {

// The unicode fonts draw one colour: the hue's colour 1; without a hue, white.
uint16_t UnicodeColourOf(uint16_t hue) {
    const HueManager::HueEntry* h = HueManager::Hue(hue);
    return h ? h->colours[1] : uint16_t(0x7FFF);
}

}  // namespace

CInputGump::CInputGump(const char* text, uint16_t hue, uint16_t font, bool u) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "input gump";
    unicode = u;
    if (u) {
        // An 8-bit text handed to the unicode line is widened byte by byte.
        std::u16string wide;
        // Going through uint8_t keeps bytes above 127 from being sign-extended: 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        for (const char* p = text; p && *p; ++p) wide.push_back(char16_t(uint8_t(*p)));
        RedrawUnicode(this, wide.c_str(), hue, font);
    } else {
        Redraw(this, text, hue, font);
    }
}

CInputGump::CInputGump(const char16_t* text, uint16_t hue, uint16_t font) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "input gump";
    unicode = true;
    RedrawUnicode(this, text, hue, font);
}

CInputGump::~CInputGump() = default;

Bitmap16* CInputGump::Prepare() {
    const Size view = GetGameViewSize();
    // The bitmap takes 16-bit sizes, so the width is limited before the cast.
    const int32_t w = std::clamp(view.width, 0, 0xFFFF);
    x = normalX = 0;
    y = normalY = std::max(0, view.height - kHeight);
    if (!frames[0] || frames[0]->width != w || frames[0]->height != kHeight) {
        width = rowPitch = w;
        height = kHeight;
        // A view of width 0 leaves no frame; Prepare then returns null and both redraws stop
        // there.
        frames[0] = w > 0 ? std::make_unique<Bitmap16>(uint16_t(w), uint16_t(kHeight)) : nullptr;
    }
    Bitmap16* bmp = frames[0].get();
    if (bmp) std::fill(bmp->pixels.begin(), bmp->pixels.end(), uint16_t(0));
    return bmp;
}

void CInputGump::Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font) {
    if (!gump) return;
    Bitmap16* bmp = gump->Prepare();
    // Null text may return here because Prepare has already blanked the line.
    if (!bmp || !text) return;
    const int32_t room = bmp->width - 2 * kMarginX;
    // Drop leading characters until the rest fits, so the end of a long line stays in view.
    const char* from = text;
    // The full width is measured once and each dropped character's width subtracted: in a 640
    // pixel view the room is 636, so a 650 pixel text loses characters until at most 636 remain.
    int32_t w = FontManager::GetStringWidth(font, int32_t(std::strlen(text)), text);
    while (*from && w > room) w -= FontManager::GetCharWidth(font, uint8_t(*from++));
    const auto line = FontManager::CalcInfo(font, "Aq");
    const int32_t lineHeight = line ? line->size.height : 0;
    const int32_t top = std::max(0, (kHeight - lineHeight) / 2);
    FontManager::DrawString({kMarginX, top + (line ? line->baseLine : 0)}, font, hue, from, bmp->view());
}

void CInputGump::RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t font) {
    if (!gump) return;
    Bitmap16* bmp = gump->Prepare();
    if (!bmp || !text) return;
    // The unicode font is shared state, not an argument of the measuring and drawing calls, so it
    // is set before the first of them and put back at the end.
    const int32_t oldFont = UnicodeGetFont();
    UnicodeSetFont(font);
    const int32_t room = bmp->width - 2 * kMarginX;
    const char16_t* from = text;
    int32_t w = UnicodeCalcInfo(text).width;
    while (*from && w > room) w -= UnicodeHasGlyph(*from) ? UnicodeGetCharWidth(*from) : 0, ++from;
    const int32_t top = std::max(0, (kHeight - kUnicodeLineHeight) / 2);
    UnicodeRenderText(bmp->view(), from, {kMarginX, top}, UnicodeColourOf(hue));
    UnicodeSetFont(oldFont);
}
