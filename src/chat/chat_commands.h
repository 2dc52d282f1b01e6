// What the chat sends of its own accord on the game connection: the typed chat command (0xB3 to
// the server). The chat name goes as ChatOpen (net/window_builders.h).
#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t kChatCommand = 0xB3;

// The chat command the input line sends (0xB3 to the server), in the user's language; nothing
// without a game connection object. The argument is cut at 1023 units.
void SendChatCommand(char16_t letter, const std::u16string& argument);
// The bytes of that message (tests, the fuzz target).
std::basic_string<uint8_t> BuildChatCommand(const char* language, char16_t letter, const std::u16string& argument);
