/*
 * Builds the window that asks before a character is deleted. The constructor draws the frame and
 * the question into one bitmap and then adds two push buttons as children. The confirming button
 * and OnOK both end in BtnDeleteCharConfirm, the other button in BtnCloseGump.
 */
#include "login/delete_char_gump.h"

#include <cstdio>

#include "controls/button_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_compose.h"
#include "gumps/window_art.h"
#include "login/login_actions.h"

namespace {
constexpr int32_t kTextFont = 2, kTextHue = 902;
}  // namespace

CDeleteCharGump::CDeleteCharGump(const char* name, const char*) {
    debugName = "DeleteChar gump";
    gumpArt = kArt;
    const Size corner = WindowArt::ArtSize(kArt);
    width = rowPitch = 2 * corner.width + 268;
    height = 2 * corner.height + 124;
    const Size view = GetGameViewSize();
    x = normalX = minimisedX = view.width / 2 - width / 2;
    y = normalY = minimisedY = view.height / 2 - height / 2;
    frameCount = 1;
    frames.resize(1);
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    Bitmap16& frame = *frames[0];
    DrawGumpFrame(kArt, frame, false);
    char question[64];
    // The buffer holds 63 characters and the fixed text takes 20, so a name longer than 43 is cut,
    // not overrun.
    std::snprintf(question, sizeof question, "Permanently delete %s?", name ? name : "");
    FontManager::DrawstringBuf({60, 50}, kTextFont, kTextHue, question, width - 120, frame.view(), 0, 0, true);

    const Size b = WindowArt::ArtSize(kButtonArt);
    // The row is four button widths, centred: the buttons take the first and the fourth, which
    // leaves two widths between them.
    const int32_t left = (width - 4 * b.width) / 2, top = height - 2 * b.height;
    okButton = new CButtonGump(left, top, 0, CButtonGump::kPush, 0, &BtnDeleteCharConfirm, 1153, 1155, 0);
    okButton->hoverArt = 1154;
    CGumpManager::AddGump(okButton, this);
    cancelButton = new CButtonGump(left + 3 * b.width, top, 0, CButtonGump::kPush, 0, &BtnCloseGump, 1150, 1152, 0);
    cancelButton->hoverArt = 1151;
    CGumpManager::AddGump(cancelButton, this);
}

CDeleteCharGump::~CDeleteCharGump() = default;

void CDeleteCharGump::OnOK() { BtnDeleteCharConfirm(this); }
