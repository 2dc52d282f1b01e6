#include "net/packet_manager.h"

#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/byte_reader.h"

namespace PacketManager {

void startup() { MVReport::outputText("PacketManager::startup: begin.\n"); }

size_t buildPing(uint8_t* buffer, size_t capacity, uint8_t value) {
    ByteWriter w(buffer, capacity);
    w.u8(kPing);
    w.u8(value);
    return w.error() ? 0 : w.size();
}

size_t buildAsciiSpeechRequest(uint8_t* buffer, size_t capacity, const char* text, size_t textLength, uint8_t type) {
    size_t total = 8 + textLength + 1;
    if (total > 0xffff) return 0;
    ByteWriter w(buffer, capacity);
    w.u8(kAsciiSpeechRequest);
    w.u16be(static_cast<uint16_t>(total));
    w.u8(type);
    bool emote = type == 2;
    w.u16be(emote ? g_playerSpeech.emoteHue : g_playerSpeech.speechHue);
    w.u16be(emote ? g_playerSpeech.emoteFont : g_playerSpeech.speechFont);
    w.bytes(text, textLength);
    w.u8(0);
    return w.error() ? 0 : w.size();
}

}  // namespace PacketManager
