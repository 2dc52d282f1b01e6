/*
 * Turns a command letter and its argument into one packet and hands it to the game socket.
 * Building is kept apart from sending, so the bytes can be had without a connection.
 */
#include "chat/chat_commands.h"

#include <algorithm>

#include "chat/chat_strings.h"
#include "core/text/language_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

std::basic_string<uint8_t> BuildChatCommand(const char* language, char16_t letter, const std::u16string& argument) {
    using namespace PacketManager;
    const size_t units = std::min(argument.size(), kChatLineUnits);
    // Header 3, language 4, letter 2, two per unit and a closing zero of 2: the argument "abc"
    // takes 17 bytes.
    std::basic_string<uint8_t> bytes(3 + 4 + 2 + 2 * units + 2, 0);
    MessageBuffer m(bytes.data(), bytes.size());
    beginMessage(m, kChatCommand);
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
