#include "chat/chat_messages.h"

#include <algorithm>

#include "chat/chat_strings.h"
#include "core/app/mv_report.h"
#include "core/text/language_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {

void BlankChatControls(std::u16string& text) {
    for (char16_t& u : text)
        if (u < 32 || u == 127 || (u >= 0x80 && u <= 0x9F)) u = u' ';
}

void LogChatMessage(const ChatMessageRecord& m) {
    MVReport::outputText("Chat: message %u (%s) \"%s\" \"%s\"\n", unsigned(m.number), m.language,
                         ChatTextForLog(m.first).c_str(), ChatTextForLog(m.second).c_str());
}

}  // namespace

std::u16string ReadChatUnits(const uint8_t* data, size_t size, size_t& offset, bool* cut) {
    std::u16string out;
    if (cut) *cut = false;
    while (offset + 2 <= size) {
        const char16_t u = char16_t((data[offset] << 8) | data[offset + 1]);
        offset += 2;
        if (u == 0) return out;
        if (out.size() == kChatLineUnits) {
            if (cut) *cut = true;
            continue;  // skip the rest up to the zero
        }
        out.push_back(u);
    }
    offset = std::max(offset, size);  // an odd last byte is not a unit
    return out;
}

bool ReadChatMessage(MessageView message, ChatMessageRecord& out) {
    out = ChatMessageRecord{};
    if (!message.data || message.size < kChatMinMessageSize) {
        MVReport::warning("HandleChatMessage: message of %zu bytes is too short; dropped.\n", message.size);
        return false;
    }
    const uint8_t* d = message.data;
    out.number = uint16_t((d[3] << 8) | d[4]);
    for (int i = 0; i < 3; ++i) out.language[i] = char(d[5 + i]);
    out.language[3] = 0;
    size_t at = 9;
    bool cutFirst = false, cutSecond = false;
    out.first = ReadChatUnits(d, message.size, at, &cutFirst);
    out.second = ReadChatUnits(d, message.size, at, &cutSecond);
    if (cutFirst || cutSecond)
        MVReport::warning("HandleChatMessage: an argument of message %u is longer than %zu units; cut.\n",
                          unsigned(out.number), kChatLineUnits);
    BlankChatControls(out.first);
    BlankChatControls(out.second);
    return true;
}

bool ReadChatText(MessageView message, ChatTextRecord& out) {
    out = ChatTextRecord{};
    if (!message.data || message.size < kChatMinMessageSize) {
        MVReport::warning("HandleChatText: message of %zu bytes is too short; dropped.\n", message.size);
        return false;
    }
    const uint8_t* d = message.data;
    out.kind = uint16_t((d[7] << 8) | d[8]);
    size_t at = 9;
    bool cut = false;
    out.text = ReadChatUnits(d, message.size, at, &cut);
    if (cut) MVReport::warning("HandleChatText: text longer than %zu units; cut.\n", kChatLineUnits);
    BlankChatControls(out.text);
    return true;
}

std::basic_string<uint8_t> BuildChatCommand(const char* language, char16_t letter, const std::u16string& argument) {
    using namespace PacketManager;
    const size_t units = std::min(argument.size(), kChatLineUnits);
    std::basic_string<uint8_t> bytes(3 + 4 + 2 + 2 * units + 2, 0);
    MessageBuffer m(bytes.data(), bytes.size());
    beginMessage(m, kChatText);
    uint8_t code[4] = {};
    for (size_t i = 0; language && i < 3 && language[i]; ++i) code[i] = uint8_t(language[i]);
    putBytes(m, code, 4);
    putShort(m, letter);
    for (size_t i = 0; i < units; ++i) putShort(m, argument[i]);
    putShort(m, 0);
    bytes.resize(messageLength(m));
    return bytes;
}

void SendChatCommand(char16_t letter, const std::u16string& argument) {
    if (!g_clientSock) return;
    const std::basic_string<uint8_t> m =
        BuildChatCommand(LanguageManager::getUserLanguageCodeString(), letter, argument);
    if (!m.empty()) g_clientSock->sendPacket(m.data(), m.size());
}

std::string ChatTextForLog(const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        if (u < 0x20 || u == 0x7f) {
            out.push_back(' ');
        } else if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            // Lone surrogates are written as they are: the log is for reading, not parsing.
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

void InstallChatHandlers() {
    PacketManager::SetHandler(kChatMessage, HandleChatMessage);
    PacketManager::SetHandler(kChatText, HandleChatText);
    PacketManager::SetHandler(kChatOpen, HandleChatOpen);
}

void HandleChatMessage(MessageView message, CClientSock&) {
    ChatMessageRecord m;
    if (!ReadChatMessage(message, m)) return;
    LogChatMessage(m);
}

void HandleChatText(MessageView message, CClientSock&) {
    ChatTextRecord t;
    if (!ReadChatText(message, t)) return;
    MVReport::outputText("Chat: text of kind %u \"%s\"\n", unsigned(t.kind), ChatTextForLog(t.text).c_str());
}

void HandleChatOpen(MessageView message, CClientSock&) {
    // The content of the server's ChatOpen has no use here.
    MVReport::outputText("Chat: open notice (%zu bytes)\n", message.size);
}
