#include "net/prompt_messages.h"

#include "core/app/mv_report.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

PendingPrompt g_prompt;

namespace {
// The fixed fields before the text (whole message): serial, id, type, and for 0xC2 the language.
constexpr size_t kAsciiPromptFixed = 15, kUnicodePromptFixed = 19;

// Serial and id are the only fields the prompt keeps; a message shorter than its fixed fields is
// dropped.
bool ReadPrompt(MessageView message, size_t fixed, const char* name, uint32_t* serial, uint32_t* id) {
    MessageReader r(message);
    *serial = r.getLong();
    *id = r.getLong();
    if (r.error() || message.size < fixed) {
        MVReport::error("PacketManager::%s: message of %u bytes too short, skipped.\n", name, unsigned(message.size));
        return false;
    }
    return true;
}
}  // namespace

namespace PacketManager {

void handleAsciiPrompt(MessageView message, CClientSock&) {
    uint32_t serial = 0, id = 0;
    if (!ReadPrompt(message, kAsciiPromptFixed, "handleAsciiPrompt", &serial, &id)) return;
    // A prompt replaces the pending one with its own kind: after an unanswered 0xC2 this one is
    // still answered as 0x9A.
    g_prompt.pending = true;
    g_prompt.unicode = false;
    g_prompt.serial = serial;
    g_prompt.id = id;
}

void handleUnicodePrompt(MessageView message, CClientSock&) {
    uint32_t serial = 0, id = 0;
    if (!ReadPrompt(message, kUnicodePromptFixed, "handleUnicodePrompt", &serial, &id)) return;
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
