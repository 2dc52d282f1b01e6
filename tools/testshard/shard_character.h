// The test server's character part: the status, paperdoll and war-mode answers and the typed
// commands that send the combat and status messages. Single-threaded; every message goes to the
// log in words.
//
//   0x34 type 4              0x11 of the serial: the player's extended, another's short with the
//                            rename flag set
//   0x06 of the player       0x88: the player's paperdoll with its title (also with bit 31 set)
//   0x72                     0x72 back with the same bytes (the war mode granted)
//   0x75                     0x11 of the mobile under its new name (logged)
// Typed commands: "hits" (the standing mobile and the player at half hits), "mana", "stamina",
// "attributes" (0x2D of the player), "swing" (0x2F at the standing mobile), "combatant" (0xAA of
// it), "death" (0x2C 0), "names" (0x11 of every mobile), "features" (0xB9 with the chat bit),
// "burst" (1,000 0xA1 of the standing mobile).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

class ShardCharacter {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    // The player, its name and the other mobiles of the world (the first is the standing one).
    ShardCharacter(uint32_t player, std::string playerName, std::vector<uint32_t> mobiles);

    // The player's worn character items (0x2E each), sent on entering.
    std::vector<Message> Enter() const;
    // True when the message is the part's (then out and log hold answers and lines).
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    // True when the typed text is one of the commands above.
    bool Command(const std::string& text, std::vector<Message>& out, Log& log);

    static constexpr const char* kTitle = "the Wanderer of the Test Shard";
    static constexpr uint16_t kMaxHits = 50;

  private:
    Message status(uint32_t serial, bool extended, bool rename) const;
    std::string nameOf(uint32_t serial) const;

    uint32_t player_;
    std::string playerName_;
    std::vector<uint32_t> mobiles_;
    std::vector<std::pair<uint32_t, std::string>> renamed_;
};

}  // namespace testshard
