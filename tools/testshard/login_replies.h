// The server's messages of the login road, built as byte vectors ready for a Send step, and the
// test server's readers of the client's login messages. The builders write exactly the layouts the
// client reads (big-endian fields, zero-padded fixed texts); the readers check the id and the
// length and return nothing for a message that does not fit.
//
// Passwords: a reader never hands a password out as text. It keeps it in a SecretText that can
// only be compared, so that no log line of the server can print it by accident.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testshard/default_script.h"  // ServerListEntry, BuildServerList (0xA8)

namespace testshard {

constexpr uint8_t kMsgCreateCharacter = 0x00;
constexpr uint8_t kMsgDisconnect = 0x01;
constexpr uint8_t kMsgPlayerUpdate = 0x20;
constexpr uint8_t kMsgStatusRequest = 0x34;
constexpr uint8_t kMsgErrorMessage = 0x53;
constexpr uint8_t kMsgLoginComplete = 0x55;
constexpr uint8_t kMsgPlayCharacter = 0x5D;
constexpr uint8_t kMsgPing = 0x73;
constexpr uint8_t kMsgServerChange = 0x76;
constexpr uint8_t kMsgAccountLogin = 0x80;
constexpr uint8_t kMsgCharacterServerList = 0x81;
constexpr uint8_t kMsgLoginRefused = 0x82;
constexpr uint8_t kMsgDeleteCharacter = 0x83;
constexpr uint8_t kMsgDeleteRefused = 0x85;
constexpr uint8_t kMsgCharacterListUpdate = 0x86;
constexpr uint8_t kMsgRelay = 0x8C;
constexpr uint8_t kMsgGameLogin = 0x91;
constexpr uint8_t kMsgSelectServer = 0xA0;
constexpr uint8_t kMsgSystemInfo = 0xA4;
constexpr uint8_t kMsgTipRequest = 0xA7;
constexpr uint8_t kMsgServerList = 0xA8;
constexpr uint8_t kMsgCharacterList = 0xA9;
constexpr uint8_t kMsgGreetingCard = 0xBB;
constexpr uint8_t kMsgClientVersion = 0xBD;
constexpr uint8_t kMsgAssistVersion = 0xBE;

constexpr int kCharacterSlots = 5;
constexpr size_t kCharacterTextField = 30;  // names and passwords of 0x80, 0x91, 0x5D, 0x83, 0xA9
constexpr size_t kCityTextField = 31;
constexpr uint32_t kPlayPattern = 0xEDEDEDED;  // the constant at 1 of 0x5D and of 0x34

// A password read off the wire: it can be compared and tested for emptiness, never printed.
class SecretText {
  public:
    SecretText() = default;
    explicit SecretText(std::string value) : value_(std::move(value)) {}
    bool matches(std::string_view expected) const { return value_ == expected; }
    bool empty() const { return value_.empty(); }

  private:
    std::string value_;
};

struct CharacterEntry {
    std::string name;  // empty: a free slot
    std::string password;
};

struct CityEntry {
    uint8_t index = 0;
    std::string name;
    std::string area;
};

// The servers of the older combined list 0x81: one id byte and 16 bytes of name.
struct OldServerEntry {
    uint8_t id = 0;
    std::string name;
};

struct EnterWorldFields {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    uint8_t direction = 0;
    uint8_t mapId = 0;
    uint16_t areaX = 0;
    uint16_t areaY = 0;
    uint16_t areaWidth = 0;
    uint16_t areaHeight = 0;
};

struct ServerChangeFields {
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    uint8_t mapId = 0;
    uint16_t areaX = 0;
    uint16_t areaY = 0;
    uint16_t areaWidth = 0;
    uint16_t areaHeight = 0;
};

struct PlayerUpdateFields {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t mapId = 0;
    uint8_t direction = 0;
    int8_t z = 0;
};

// ---- the server's messages ----
std::vector<uint8_t> BuildLoginRefused(uint8_t reason);  // 0x82
std::vector<uint8_t> BuildErrorMessage(uint8_t code);  // 0x53
std::vector<uint8_t> BuildRelay(uint32_t address, uint16_t port, uint32_t key);  // 0x8C
// 0xA9: the five slots (entries past the fifth are dropped, missing ones are free) and the cities.
std::vector<uint8_t> BuildCharacterList(const std::vector<CharacterEntry>& characters,
                                        const std::vector<CityEntry>& cities);
// 0x81: the characters, the servers (at most 255) and the cities, with the login key byte.
std::vector<uint8_t> BuildCharacterServerList(uint8_t loginKey, const std::vector<CharacterEntry>& characters,
                                              const std::vector<OldServerEntry>& servers,
                                              const std::vector<CityEntry>& cities);
std::vector<uint8_t> BuildCharacterListUpdate(const std::vector<CharacterEntry>& characters);  // 0x86
std::vector<uint8_t> BuildDeleteRefused(uint8_t reason);  // 0x85
std::vector<uint8_t> BuildEnterWorld(const EnterWorldFields& fields);  // 0x1B, 37 bytes
std::vector<uint8_t> BuildLoginComplete();  // 0x55
std::vector<uint8_t> BuildServerChange(const ServerChangeFields& fields);  // 0x76, 16 bytes
std::vector<uint8_t> BuildPlayerUpdate(const PlayerUpdateFields& fields);  // 0x20, 19 bytes
std::vector<uint8_t> BuildClientVersionRequest();  // 0xBD, length 3
std::vector<uint8_t> BuildAssistVersionRequest(uint32_t value);  // 0xBE, length 7
std::vector<uint8_t> BuildPingReply(uint8_t value);  // 0x73 echo

// ---- readers of the client's messages (nothing for a wrong id or a short message) ----
struct AccountLoginFields {  // 0x80
    std::string account;
    SecretText password;
    uint8_t key = 0;
};
struct GameLoginFields {  // 0x91
    uint32_t key = 0;
    std::string account;
    SecretText password;
};
struct PlayCharacterFields {  // 0x5D
    uint32_t pattern = 0;
    std::string name;
    std::string language;
    uint32_t slot = 0;
    uint32_t localAddress = 0;
};
struct DeleteCharacterFields {  // 0x83
    SecretText password;
    uint32_t slot = 0;
    uint32_t localAddress = 0;
};
struct StatusRequestFields {  // 0x34
    uint32_t pattern = 0;
    uint8_t type = 0;
    uint32_t serial = 0;
};
struct VersionFields {  // 0xBD (value 0) and 0xBE
    uint32_t value = 0;
    std::string version;
};

std::optional<AccountLoginFields> ReadAccountLogin(const std::vector<uint8_t>& message);
std::optional<uint16_t> ReadSelectServer(const std::vector<uint8_t>& message);
std::optional<GameLoginFields> ReadGameLogin(const std::vector<uint8_t>& message);
std::optional<PlayCharacterFields> ReadPlayCharacter(const std::vector<uint8_t>& message);
std::optional<DeleteCharacterFields> ReadDeleteCharacter(const std::vector<uint8_t>& message);
std::optional<StatusRequestFields> ReadStatusRequest(const std::vector<uint8_t>& message);
std::optional<VersionFields> ReadClientVersion(const std::vector<uint8_t>& message);
std::optional<VersionFields> ReadAssistVersion(const std::vector<uint8_t>& message);
// 0x01 with its 0xFFFFFFFF.
bool IsDisconnect(const std::vector<uint8_t>& message);

// The fields of a client login message in words for the message log ("account login \"demo\" key 5");
// empty for other ids. Passwords are never described.
std::string DescribeLoginMessage(const std::vector<uint8_t>& message);

// A text from the client made printable for a log line (controls become '?').
std::string Printable(std::string_view text);

}  // namespace testshard
