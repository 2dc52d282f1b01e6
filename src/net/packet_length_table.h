// The length of every message id, the same in both directions: a fixed total length, or variable
// (the message carries its total length big-endian in bytes 1-2). Ids above 0xC2 have no row.
#pragma once
#include <cstdint>

struct PacketLengthRow {
    uint32_t id;
    uint16_t length;  // kVariableLength for a variable id
    uint16_t zero;
};

constexpr uint16_t kVariableLength = 0x8000;
constexpr int kPacketLengthRows = 195;  // ids 0x00..0xC2
extern const PacketLengthRow PacketLengthTable[kPacketLengthRows];

// The table's length of id (kVariableLength for a variable id), or 0 when the id has no row.
inline uint16_t PacketLengthOf(uint8_t id) { return id < kPacketLengthRows ? PacketLengthTable[id].length : 0; }
inline bool IsVariableLength(uint8_t id) { return PacketLengthOf(id) == kVariableLength; }
