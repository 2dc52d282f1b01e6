// Message builders and the dispatch of server messages. Builders write into a buffer of the
// caller and return the message's length (0 when it does not fit).
#pragma once
#include <cstddef>
#include <cstdint>

namespace PacketManager {
constexpr uint8_t kPing = 0x73;
constexpr uint8_t kAsciiSpeechRequest = 0x03;

void startup();
size_t buildPing(uint8_t* buffer, size_t capacity, uint8_t value);
// text of textLength bytes (without terminator); type 2 (emote) takes the emote hue and font.
size_t buildAsciiSpeechRequest(uint8_t* buffer, size_t capacity, const char* text, size_t textLength, uint8_t type);
}  // namespace PacketManager
