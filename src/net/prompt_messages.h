// The server's text prompts: AsciiPrompt 0x9A and UnicodePrompt 0xC2 make a prompt pending, which
// the next line typed on the speech line (or Escape) answers. The pending prompt is protocol
// state: the handlers here set it, the speech line reads it and clears it when it answers.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

struct PendingPrompt {
    bool pending = false;
    bool unicode = false;  // answered with 0xC2, else with 0x9A
    uint32_t serial = 0;
    uint32_t id = 0;
};
extern PendingPrompt g_prompt;

namespace PacketManager {
// 0x9A: serial, prompt id, type (not used), text (not shown); it replaces a pending prompt of
// either kind, so it is answered as 0x9A.
void handleAsciiPrompt(MessageView message, CClientSock& connection);
// 0xC2: as 0x9A with a language before the text; the unicode flag is set.
void handleUnicodePrompt(MessageView message, CClientSock& connection);
// Installs both handlers; called once at start-up.
void InstallPromptHandlers();
}  // namespace PacketManager
