// The test server's floods: "flood KIND N" sends N messages of one kind at once, as a hostile
// server would, to see what the client makes of them (its memory, its answer after, its end on a
// signal in the middle). KIND is the message id in hex:
//   0x7C  the same item menu (pictures)          0xAB  the same text query
//   0xA6  the same tip                           0xB0  the same layout window (one serial and id)
//   0x88  a new mobile (0x78) with its paperdoll, each mobile deleted (0x1D) 100 mobiles later
//   0xA5  the same web page                      0x90  the same map of a map item (0x25 first)
//   0x9E  the same sell list of a vendor (0x78 first)
//   0x6F  the same trade with a partner (0x78 and both containers 0x25 first)
// After the flood a system line "flood done" (0x1C) marks its end. N is at most kMaxFlood.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

struct FloodPlace {
    uint32_t player = 0, backpack = 0;
    int32_t x = 0, y = 0;
};

constexpr uint32_t kMaxFlood = 100000;
constexpr const char* kFloodDone = "flood done";

// True when the text is a flood command (then out holds its messages and what says what was sent,
// or why nothing was). written is the line for the moment the connection has taken every byte of
// them (empty when nothing was sent): the time a client's answer "after the flood" counts from.
bool FloodCommand(const std::string& text, const FloodPlace& place, std::vector<std::vector<uint8_t>>& out,
                  std::string& what, std::string& written);

}  // namespace testshard
