// The builders of client messages that windows send (the chat's ChatOpen): written with the
// message writer of PacketManager and under its rules (the caller's buffer, the length or 0).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kChatOpen = 0xB5;
constexpr size_t kChatNameUnits = 30;

// ChatOpen: a 0 byte, the name (zero-terminated UTF-16, null = empty) as 30 big-endian units cut
// or zero-padded, then a 0 unit. Returns the length, or 0 when the buffer is too small.
size_t BuildChatOpen(uint8_t* buffer, size_t capacity, const char16_t* name);
