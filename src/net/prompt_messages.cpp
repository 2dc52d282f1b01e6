#include "net/prompt_messages.h"

#include "core/app/mv_report.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

PendingPrompt g_prompt;

namespace {
// Serial and id are the only fields the prompt keeps; a message too short for them is dropped.
bool ReadPrompt(MessageView message, const char* name, uint32_t* serial, uint32_t* id) {
    MessageReader r(message);
    *serial = r.getLong();
    *id = r.getLong();
    if (r.error()) {
        MVReport::error("PacketManager::%s: message of %u bytes too short, skipped.\n", name, unsigned(message.size));
        return false;
    }
    return true;
}
}  // namespace

namespace PacketManager {

void handleAsciiPrompt(MessageView message, CClientSock&) {
    uint32_t serial = 0, id = 0;
    if (!ReadPrompt(message, "handleAsciiPrompt", &serial, &id)) return;
    g_prompt.pending = true;
    g_prompt.serial = serial;
    g_prompt.id = id;
}

void handleUnicodePrompt(MessageView message, CClientSock&) {
    uint32_t serial = 0, id = 0;
    if (!ReadPrompt(message, "handleUnicodePrompt", &serial, &id)) return;
    g_prompt.pending = true;
    g_prompt.unicode = true;
    g_prompt.serial = serial;
    g_prompt.id = id;
}

void InstallPromptHandlers() {
    SetHandler(kAsciiPrompt, &handleAsciiPrompt);
    SetHandler(kUnicodePrompt, &handleUnicodePrompt);
}

}  // namespace PacketManager
