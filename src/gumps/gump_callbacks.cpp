// PLACEHOLDER bodies: the shared callbacks are being built.
#include "gumps/gump_callbacks.h"

void BtnCloseGump(CGump*) {}
void BtnSendCommand(CGump*) {}
void BeginResizeSkillGump(CGump*) {}
void BeginResizeTextGump(CGump*) {}
void BeginResizeBBMsgGump(CGump*) {}
void BeginResizeGMChatGump(CGump*) {}
void BeginResizeHTMLGump(CGump*) {}
void BeginResizeChatGump(CGump*) {}
void BeginResizeChatPane(CGump*, int32_t, int32_t) {}
