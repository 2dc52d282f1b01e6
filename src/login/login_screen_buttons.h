// The row of buttons every front-end screen carries: the web pages (account page greyed), quit,
// and on the account-login panel only the replay of the intro movie. Positions are absolute
// 640 x 480 screen positions (the screens stand at (0, 0)).
#pragma once
#include <cstdint>

class CGump;
class CButtonGump;

// In the order account page, home page, quit, sign-up page, support page, replay intro (the last
// only when parent->IsAcctLoginGump()).
void AddLoginScreenButtons(CGump* parent);

CButtonGump* AddAccountPageButton(CGump* parent);
CButtonGump* AddHomePageButton(CGump* parent);
CButtonGump* AddQuitButton(CGump* parent);
CButtonGump* AddSignUpPageButton(CGump* parent);
CButtonGump* AddSupportPageButton(CGump* parent);
CButtonGump* AddReplayIntroButton(CGump* parent);  // null unless parent is the account-login panel

class CInputControlGump;
// A text that only shows: a choice-kind field of the given size in a font and hue, without a
// tooltip, linked as a child of parent.
CInputControlGump* AddLoginLabel(CGump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t font,
                                 int32_t hue, const char* text);
