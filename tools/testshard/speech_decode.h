// The server's reading of the client's speech messages: typed speech 8-bit (0x03) and UTF-16
// (0xAD), and the answers to a text prompt, 8-bit (0x9A) and UTF-16 (0xC2, whose text comes in the
// client's own little-endian unit order). Tests check the fields; the log shows one line each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

struct SpeechMessage {
    uint8_t id = 0;
    uint8_t type = 0;  // speech type (0x03, 0xAD) or the prompt answer's type (0x9A, 0xC2)
    uint16_t hue = 0, font = 0;  // 0x03 and 0xAD
    uint32_t serial = 0, promptId = 0;  // 0x9A and 0xC2
    std::string language;  // 0xAD and 0xC2
    std::string text;  // 0x03 and 0x9A
    std::u16string units;  // 0xAD and 0xC2
    bool terminated = false;  // the text ended with its zero (0x03, 0xAD, 0x9A)
};

// False for another id or a message whose fields do not fit its length.
bool DecodeSpeechMessage(const std::vector<uint8_t>& bytes, SpeechMessage* out);
// One line for the log, e.g. `speech 0x03 type 9 hue 995 font 3 "hello"`; "" for another id.
std::string DescribeSpeechMessage(const std::vector<uint8_t>& bytes);

}  // namespace testshard
