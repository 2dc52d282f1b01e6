#include "charwin/stack_gump.h"

#include <algorithm>
#include <string>

#include "charwin/window_art.h"
#include "core/gfx/font_manager.h"
#include "world/obj.h"

namespace {
constexpr uint16_t kBackground = 0x2108;  // a dark grey, so the window is seen and hit
constexpr uint16_t kCaret = 0x7FFF;
}  // namespace

CStackGump::CStackGump(int32_t x_, int32_t y_, CObj* item) : CGump(x_, y_, nullptr, item, 1, kWidth, kHeight) {
    debugName = "stack gump";
    amount = item ? item->amount : 0;
    WindowArt::MakeFrame(*this, -1);
    Redraw(this, 0);
}

void CStackGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }

void CStackGump::Redraw(CStackGump* window, int32_t) {
    if (!window) return;
    Bitmap16* bmp = window->currentBitmap();
    if (!bmp) return;
    std::fill(bmp->pixels.begin(), bmp->pixels.end(), kBackground);
    const std::string text = std::to_string(window->amount);
    const Surface16 s = bmp->view();
    FontManager::DrawString({10, 30}, 1, 0, text.c_str(), s);
    if (CGumpManager::GetFocus() == window) {
        const int32_t cx =
            std::min(10 + FontManager::GetStringWidth(1, int32_t(text.size()), text.c_str()), kWidth - 1);
        for (int32_t y = 28; y < 44; ++y) s.at({cx, y}) = kCaret;
    }
}
