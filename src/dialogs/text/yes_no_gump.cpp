#include "dialogs/text/yes_no_gump.h"

#include <algorithm>

#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"

namespace {
constexpr uint16_t kFallbackBackground = 0x1CE7;
}  // namespace

CYesNoGump::CYesNoGump(const char* t, ButtonCallback yes, ButtonCallback no, CGump* o)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0), text(t ? t : ""), owner(o) {
    debugName = "yes no gump";
    gumpArt = -1;  // hit by its frame, which holds the art
    Size s = GetGumpSize(kArt);
    if (s.empty() || s.width > 0xFFFF || s.height > 0xFFFF) s = {kFallbackWidth, kFallbackHeight};
    width = rowPitch = s.width;
    height = s.height;
    // Centred on the current client area (640 x 480 until the frame buffer exists).
    const Size screen = g_frame.size.empty() ? Size{640, 480} : g_frame.size;
    x = normalX = minimisedX = (screen.width - width) / 2;
    y = normalY = minimisedY = (screen.height - height) / 2;
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    Render();

    // Up art N, down N + 1, hover N + 2, as the dialog arts are numbered.
    yes_ = new CButtonGump(kYesAt.x, kYesAt.y, 0, CButtonGump::kPush, 0, yes, kYesArt, kYesArt + 1, 0);
    yes_->hoverArt = kYesArt + 2;
    no_ = new CButtonGump(kNoAt.x, kNoAt.y, 0, CButtonGump::kPush, 0, no, kNoArt, kNoArt + 1, 0);
    no_->hoverArt = kNoArt + 2;
    CGumpManager::AddGump(no_, this);
    CGumpManager::AddGump(yes_, this);
    CGumpManager::SetModal(this);
}

CYesNoGump::~CYesNoGump() = default;

void CYesNoGump::Render() {
    Bitmap16* bmp = currentBitmap();
    if (!bmp) return;
    const Surface16 s = bmp->view();
    if (GetGumpSize(kArt).empty())
        FillPixels(bmp->pixels.data(), bmp->pixels.size(), kFallbackBackground);
    else
        DrawGump(CopyPixels, kArt, s, {0, 0});
    // The question stands above the buttons; a text too long for that band is cut by the clip.
    const int32_t bottom = std::min(kYesAt.y, kNoAt.y);
    FontManager::DrawstringBuf({kTextMargin, kTextTop}, kFont, 0, text.c_str(), width - 2 * kTextMargin,
                               s.clipped({0, 0, width, bottom}), 0, 0, true);
}

void CYesNoGump::OnClose() {
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
}
