// The button callbacks that many windows share: close the window, pass a button's value to the
// window's OnCommand, and start the resize outline of a resizable window from its grip.
#pragma once
#include <cstdint>

class CGump;

void BtnCloseGump(CGump* parent);
void BtnSendCommand(CGump* parent);
void BeginResizeSkillGump(CGump* parent);
void BeginResizeTextGump(CGump* parent);
void BeginResizeBBMsgGump(CGump* parent);
void BeginResizeGMChatGump(CGump* parent);
void BeginResizeHTMLGump(CGump* parent);
void BeginResizeChatGump(CGump* parent);
// The chat pane's outline starts at the pane size the chat window reports.
void BeginResizeChatPane(CGump* parent, int32_t paneWidth, int32_t paneHeight);
// The stack amount window's OK (and Enter): closes the window and lifts the chosen amount of its
// item when both are there and the amount is not 0.
void BtnStackOK(CGump* parent);
