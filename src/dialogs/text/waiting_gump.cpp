#include "dialogs/text/waiting_gump.h"

#include <algorithm>

#include "charwin/window_art.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"

namespace {
constexpr uint16_t kBackground = 0x0C63;
constexpr uint16_t kButtonColour[2] = {0x3000, 0x0180};  // cancel-style, OK-style
constexpr int32_t kFont = 1;
}  // namespace

CWaitingGump::CWaitingGump(int32_t x_, int32_t y_, const char* text_, CGump* notify_, int32_t flag_,
                           int32_t buttonKind_, int32_t logOutOnClose_, const char16_t* wideText_)
    : CGump(x_, y_, nullptr, nullptr, 1, 0, 0),
      text(text_ ? text_ : ""),
      wideText(wideText_ ? wideText_ : u""),
      notify(notify_),
      flag(flag_),
      buttonKind(buttonKind_),
      logOutOnClose(logOutOnClose_) {
    debugName = "waiting gump";
    const Size art = WindowArt::ArtSize(kArt);
    width = std::max(art.width, kMinWidth);
    height = std::max(art.height, kMinHeight);
    if (x == -1 && y == -1) {
        Rect area{0, 0, 640, 480};
        if (GetPresentationHost().isInGame()) area = Rect::FromPointSize(g_gameAreaOffset, GetGameViewSize());
        x = area.left + (area.width() - width) / 2;
        y = area.top + (area.height() - height) / 2;
    }
    normalX = x;
    normalY = y;
    WindowArt::MakeFrame(*this, -1);
    Render();
    previousFocus_ = GumpHandle(CGumpManager::GetFocus());
    CGumpManager::SetFocus(this);
}

Rect CWaitingGump::buttonRect() const {
    if (!hasButton) return {};
    return Rect::FromPointSize({(width - kButtonWidth) / 2, height - kButtonHeight - 10},
                               {kButtonWidth, kButtonHeight});
}

void CWaitingGump::HideButton() {
    if (!hasButton) return;
    hasButton = false;
    Render();
}

void CWaitingGump::Render() {
    Bitmap16* bmp = currentBitmap();
    if (!bmp) return;
    std::fill(bmp->pixels.begin(), bmp->pixels.end(), kBackground);
    const Surface16 s = bmp->view();
    if (!WindowArt::ArtSize(kArt).empty())
        DrawGumpToBuffer(SpanCopy, kArt, {0, 0}, bmp->pixels.data(), {width, height});
    if (!wideText.empty())
        FontManager::DrawUnicodeStringBufEllips({10, 20}, kFont, 0, wideText.c_str(),
                                                s.clipped({10, 0, width - 10, height}));
    else
        FontManager::DrawstringBuf({10, 20}, kFont, 0, text.c_str(), width - 20, s, 0, 0, true);
    const Rect b = buttonRect();
    for (int32_t yy = b.top; yy < b.bottom; ++yy)
        std::fill(bmp->row(yy) + b.left, bmp->row(yy) + b.right, kButtonColour[buttonKind == 1 ? 1 : 0]);
}

void CWaitingGump::HandleLButtonUp(int32_t px, int32_t py) {
    if (!buttonRect().contains({px, py})) return;
    if (CGump* n = notify.get()) n->visible = 1;
    CGumpManager::DeleteGump(this);
}

void CWaitingGump::OnClose() {
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
    // Only a box that still holds the focus (or whose focus was just taken from it) hands it on;
    // a box that lost the focus to another window leaves that window alone.
    CGump* focus = CGumpManager::GetFocus();
    if (focus != this && focus != nullptr) return;
    CGump* previous = previousFocus_.get();
    if (previous && previous != this)
        CGumpManager::SetFocus(previous);
    else
        CGumpManager::KillFocus();
}
