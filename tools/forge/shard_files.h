// The forged shard: the description file the test server serves the login road from (accounts,
// servers, characters, cities, the entry point), written in a small text format of our own, and
// the per-character configuration copy of the demo character.
//
// The format, one record a line ("#" starts a comment line):
//   account name=demo;password=...;state=0
//   server id=254;name=Wayfarer;load=20;zone=1;address=127.0.0.1;kind=playable
//   character slot=0;name=Brannoc;password=;refuse=-1
//   city index=0;name=Aldmere;area=The Bridge
//   entry serial=...;body=400;x=1000;y=1000;z=0;direction=2;map=0;area=0,0,6144,4096
// Fields are "key=value" split at ";" (so values hold no ";"); unknown keys are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace forge {

constexpr const char* kShardDescriptionFile = "shard.txt";
// The demo account and its test password: the server's, documented in the README; the client
// never holds it.
constexpr const char* kDemoAccount = "demo";
constexpr const char* kDemoPassword = "forged-test-pass";

// Account states: what the login server answers an account login with.
constexpr int kAccountGood = 0;  // a wrong password gets reason 0

enum class ShardServerKind { Playable, Full, Dead };

struct ShardAccount {
    std::string name;
    std::string password;
    int state = kAccountGood;  // 0 good, else the refusal reason sent (1, 2, 3, 254, other)
};

struct ShardServer {
    uint16_t id = 0;
    std::string name;  // empty: an unnamed server
    uint8_t load = 0;
    int8_t zone = 0;
    uint32_t address = 0x7F000001;  // the list's address (where the round trip is measured)
    ShardServerKind kind = ShardServerKind::Playable;
};

struct ShardCharacter {
    int slot = 0;  // 0 to 4
    std::string name;
    std::string password;  // the list password (empty: none)
    int refuseDelete = -1;  // -1: deleting it succeeds; else the refusal reason
};

struct ShardCity {
    uint8_t index = 0;
    std::string name;
    std::string area;
};

struct ShardEntry {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0, y = 0;
    int16_t z = 0;
    uint8_t direction = 0;
    uint8_t map = 0;
    uint16_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
};

struct ShardDescription {
    std::vector<ShardAccount> accounts;
    std::vector<ShardServer> servers;
    std::vector<ShardCharacter> characters;
    std::vector<ShardCity> cities;
    ShardEntry entry;
};

// The forged shard: the demo account and one account per refusal; servers playable, at zone 50,
// two at one distance, id 0x00FE, unnamed, full and dead; three characters (one with a list
// password, one whose deletion is refused); two cities; the entry on the forged test spot.
ShardDescription ForgedShard();
// The server the demo character's per-character configuration belongs to (the first listed).
const ShardServer& DemoServer(const ShardDescription& shard);

// The shard's world on the walking course (world_files.h): items lying on the ground (none of
// them in the way of a step) and three dressed mobiles: a patroller walking a loop, one standing
// and one that dies. The world's scripts start the player at kCourseStartX, kCourseStartY.
struct ShardWornItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0;
};
struct ShardWorldItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    int16_t x = 0, y = 0, z = 0;
    uint16_t hue = 0;
};
enum class ShardMobileRole { Patroller, Standing, Dying };
struct ShardWorldMobile {
    uint32_t serial = 0;
    ShardMobileRole role = ShardMobileRole::Standing;
    uint16_t body = 0;
    int16_t x = 0, y = 0, z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t notoriety = 1;
    std::vector<ShardWornItem> worn;
};
std::vector<ShardWorldItem> ForgedWorldItems();
std::vector<ShardWorldMobile> ForgedWorldMobiles();
// The patroller's loop: the cells it steps onto in turn (each one step from the one before).
std::vector<std::pair<int16_t, int16_t>> PatrolLoop();
constexpr int16_t kCourseStartX = 1036, kCourseStartY = 983;
constexpr uint32_t kCorpseSerial = 0x40000100;

std::string FormatShardDescription(const ShardDescription& shard);

// Writes the description and the demo character's per-character mv.cfg
// ("GamePlayWindowSize=800x600") under the folder the client reads it from.
bool WriteShardFiles(const std::string& dir, std::string* error);

}  // namespace forge
