#include "dialogs/text/text_gump.h"

#include <algorithm>

#include "charwin/window_art.h"
#include "core/gfx/font_manager.h"
#include "dialogs/text/text_manager.h"

CTextGump::CTextGump(int32_t x_, int32_t y_) : CGump(x_, y_, nullptr, nullptr, 1, 0, 0) {
    debugName = "text gump";
    gumpArt = kArt;
    const Size s = WindowArt::ArtSize(kArt);
    width = s.width;
    height = s.height;
    textRight = std::max(textLeft, width - 30);
    WindowArt::MakeFrame(*this, kArt);
    ScrollToNewest();
    RedrawText(this, 1, 1);
}

void CTextGump::ScrollToNewest() {
    const size_t total = TextManager::journal().size();
    const int32_t lines = std::max(0, (height - 2 * textTop) / kLineHeight);
    firstEntry = total > size_t(lines) ? total - size_t(lines) : 0;
    pixelOffset = 0;
}

void CTextGump::RedrawText(CTextGump* window, int32_t, int32_t) {
    if (!window) return;
    WindowArt::RedrawArea(*window, window->gumpArt, {0, 0, window->width, window->height});
    Bitmap16* bmp = window->currentBitmap();
    if (!bmp) return;
    const Surface16 area =
        bmp->view().clipped({window->textLeft, window->textTop, window->textRight, window->height - window->textTop});
    const auto& journal = TextManager::journal();
    int32_t y = window->textTop - window->pixelOffset;
    for (size_t i = window->firstEntry; i < journal.size() && y < area.clip.bottom; ++i, y += kLineHeight)
        FontManager::DrawString({window->textLeft, y}, 1, 0, journal[i].text.c_str(), area);
}
