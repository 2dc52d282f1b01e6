// The course map's messages: MapDisplay (0x90) that opens a map window, and MapPin (0x56) in both
// directions (the server edits the pins and the edit mode; the window sends the player's edits).
// Only the bytes live here; the course window (charwin/course_gump.h) acts on them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message_dispatch.h"

constexpr uint8_t kMapDisplay = 0x90, kMapPin = 0x56;
constexpr size_t kMapDisplayLength = 19, kMapPinLength = 11;

// Pin commands of 0x56.
namespace MapPinCommand {
constexpr uint8_t kAppend = 1, kInsert = 2, kMove = 3, kDelete = 4, kClear = 5, kToggleEdit = 6, kEditMode = 7,
                  kEditDenied = 8;
}

struct MapDisplayFields {
    uint32_t serial = 0;
    uint16_t art = 0;
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t width = 0, height = 0;
};
struct MapPinFields {
    uint32_t serial = 0;
    uint8_t command = 0;
    uint8_t pin = 0;  // the pin number, or the edit mode of command 7
    uint16_t x = 0, y = 0;  // picture coordinates
};

// False when the message is shorter than its fixed length.
bool DecodeMapDisplay(MessageView message, MapDisplayFields& out);
bool DecodeMapPin(MessageView message, MapPinFields& out);

namespace PacketManager {
// MapPin: the map's serial, the command, the pin number, x - 24 and y - 31 of window coordinates
// (16 bits each, so (0, 0) goes out as 0xFFE8, 0xFFE1). The length (11), or 0 when it does not fit.
size_t buildMapPin(uint8_t* buffer, size_t capacity, uint32_t serial, uint8_t command, uint8_t pin, int32_t x,
                   int32_t y);
}  // namespace PacketManager
