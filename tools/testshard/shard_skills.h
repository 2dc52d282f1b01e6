// The test server's side of the skills, profile and sign windows: the player's skill list when
// the client asks for it (0x34 type 5 → 0x3A type 0), a used skill's rise (0x12 type 0x24 → 0x3A
// 0xFF), lock changes (0x3A) and profile texts (0xB8) logged as they come (never echoed), and the
// typed commands
//   "skills other"   another's list (0x3A type 1)          "skill one"     one skill (0x3A 0xFF)
//   "profile"        the player's own profile (0xB8)       "profile other" another's
//   "profile long"   a profile of 1,500 units a text       "sign"          a sign (0x8B)
// Single-threaded; the world that joins it gives it its turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

class ShardSkills {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    explicit ShardSkills(uint32_t player) : player_(player) {}

    // True when the message is one of these (out and log then hold the answers and lines).
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    // True when the typed text is one of the commands above.
    bool Command(const std::string& text, std::vector<Message>& out, Log& log);

    static Message FullList(uint8_t type, uint32_t entries);
    static Message OneSkill(uint16_t skill, uint16_t value, uint16_t real, uint8_t lock);
    static Message Profile(uint32_t serial, const std::string& title, const std::u16string& first,
                           const std::u16string& second);
    static Message Sign(uint32_t serial, uint16_t art, const std::string& first, const std::string& second);
    static constexpr uint32_t kOtherMobile = 0x00000222;
    static constexpr uint16_t kSignArt = 2500;

    uint32_t locksReceived() const { return locks_; }
    uint32_t profilesReceived() const { return profiles_; }

  private:
    uint32_t player_;
    uint16_t used_[50] = {};
    uint32_t locks_ = 0, profiles_ = 0;
};

}  // namespace testshard
