/*
 * Describes one fixed test shard in memory, prints it as line-based text and writes it to disk
 * with a configuration file for the demo character. The description is rebuilt from constants on
 * each call, so separate callers get the same names, serials and positions. The first server and
 * the first character decide which folder the configuration goes to, which makes their place in
 * the lists significant. The items, mobiles and patrol route of the world are plain tables,
 * returned to callers and not written here.
 */
#include "forge/shard_files.h"

#include <cstdio>
#include <filesystem>

#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/files/safe_path.h"
#include "forge/anim_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "forge/world_files.h"

namespace forge {

namespace {

constexpr uint32_t kFirstListedAddress = 0x7F000002;  // 127.0.0.2
constexpr uint32_t kForgedPlayerSerial = 0x00001234;
constexpr uint8_t kEntryDirection = 2;
constexpr uint16_t kWorldWidth = 6144, kWorldHeight = 4096;

// Playable leaves the switch and shares the final return, which also gives a value outside the
// enum a valid word.
const char* KindName(ShardServerKind kind) {
    switch (kind) {
        case ShardServerKind::Full:
            return "full";
        case ShardServerKind::Dead:
            return "dead";
        case ShardServerKind::Playable:
            break;
    }
    return "playable";
}

// Prints the most significant byte first, so kFirstListedAddress + 7 becomes 127.0.0.9. The
// longest result has 15 characters and fits the buffer with its terminator.
std::string Dotted(uint32_t a) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(a >> 24), unsigned((a >> 16) & 0xFF),
                  unsigned((a >> 8) & 0xFF), unsigned(a & 0xFF));
    return text;
}

}  // namespace

ShardDescription ForgedShard() {
    ShardDescription s;
    // The accounts share one password, so with the right password it is the state alone that tells
    // them apart.
    s.accounts = {
        {kDemoAccount, kDemoPassword, kAccountGood},
        {"inuse", kDemoPassword, 1},
        {"blocked", kDemoPassword, 2},
        {"invalid", kDemoPassword, 3},
        {"hidden", kDemoPassword, 254},
        {"troubled", kDemoPassword, 9},
    };
    // Zone 0 is one hour from zone 1 and from zone -1 alike for a client at zone 0; Harrow and
    // Lindmoor share zone 2 (one distance); Corvane East's zone 50 is never sorted forward.
    // Each listed address is its own (127.0.0.2 onwards), where a round-trip responder can answer.
    s.servers = {
        {1, "Aldmere", 10, 0, kFirstListedAddress, ShardServerKind::Playable},
        {2, "Corvane East", 30, 50, kFirstListedAddress + 1, ShardServerKind::Playable},
        {3, "Harrow", 40, 2, kFirstListedAddress + 2, ShardServerKind::Playable},
        {4, "Lindmoor", 50, 2, kFirstListedAddress + 3, ShardServerKind::Playable},
        {0x00FE, "Wayfarer", 20, 1, kFirstListedAddress + 4, ShardServerKind::Playable},
        {6, "", 0, 0, kFirstListedAddress + 5, ShardServerKind::Playable},
        {7, "Crowded", 100, -1, kFirstListedAddress + 6, ShardServerKind::Full},
        {8, "Fallen", 0, -2, kFirstListedAddress + 7, ShardServerKind::Dead},
    };
    // Slot 2 is left empty on purpose of the numbering: slots are stored explicitly and need not
    // match the position in this list. Brannoc must stay first, because WriteShardFiles takes
    // front() for the configuration path.
    s.characters = {
        {0, "Brannoc", "", -1},
        {1, "Ysolde", "rowan", -1},
        {3, "Maren", "", 3},
    };
    s.cities = {
        {0, "Aldmere", "The Bridge"},
        {1, "Harrow", "The Old Mill"},
    };
    // A reference, so the assignments below fill the description that is returned. The area's
    // corner is not set and keeps its default of 0, 0.
    ShardEntry& e = s.entry;
    e.serial = kForgedPlayerSerial;
    e.body = kForgedMaleBody;
    // In the open just north-west of the test spot: the raised land of the spot itself stands in
    // front of a figure on its own cell, so a player placed there would not be seen.
    constexpr uint32_t kEntryX = kTestSpotX - 3, kEntryY = kTestSpotY - 1;
    e.x = static_cast<uint16_t>(kEntryX);
    e.y = static_cast<uint16_t>(kEntryY);
    // The height is read from the forged terrain at the same cell, so moving the entry point keeps
    // the figure on the ground.
    e.z = ForgedCellAt(kEntryX, kEntryY).z;
    e.direction = kEntryDirection;
    e.map = 0;
    e.areaWidth = kWorldWidth;
    e.areaHeight = kWorldHeight;
    return s;
}

// The result points into the caller's description: it is valid only while that object lives and
// its server list is unchanged. The list must not be empty.
const ShardServer& DemoServer(const ShardDescription& shard) { return shard.servers.front(); }

// Writes accounts, servers, characters, cities and then the entry, one record a line. Values are
// copied as they are, without escaping, so a name must not contain a line break either.
std::string FormatShardDescription(const ShardDescription& s) {
    std::string t = "# The test shard: accounts, servers, characters, cities and the entry point.\n";
    // One buffer serves all records. Each must stay below 512 characters including its newline,
    // since snprintf cuts what does not fit.
    char line[512];
    for (const ShardAccount& a : s.accounts) {
        std::snprintf(line, sizeof line, "account name=%s;password=%s;state=%d\n", a.name.c_str(), a.password.c_str(),
                      a.state);
        t += line;
    }
    for (const ShardServer& v : s.servers) {
        // Wayfarer, for example, gives id=254, load=20, zone=1 and address=127.0.0.6. An unnamed
        // server still gets its key, as "name=;".
        std::snprintf(line, sizeof line, "server id=%u;name=%s;load=%u;zone=%d;address=%s;kind=%s\n", unsigned(v.id),
                      v.name.c_str(), unsigned(v.load), int(v.zone), Dotted(v.address).c_str(), KindName(v.kind));
        t += line;
    }
    for (const ShardCharacter& c : s.characters) {
        std::snprintf(line, sizeof line, "character slot=%d;name=%s;password=%s;refuse=%d\n", c.slot, c.name.c_str(),
                      c.password.c_str(), c.refuseDelete);
        t += line;
    }
    for (const ShardCity& c : s.cities) {
        std::snprintf(line, sizeof line, "city index=%u;name=%s;area=%s\n", unsigned(c.index), c.name.c_str(),
                      c.area.c_str());
        t += line;
    }
    const ShardEntry& e = s.entry;
    std::snprintf(line, sizeof line, "entry serial=%u;body=%u;x=%u;y=%u;z=%d;direction=%u;map=%u;area=%u,%u,%u,%u\n",
                  unsigned(e.serial), unsigned(e.body), unsigned(e.x), unsigned(e.y), int(e.z), unsigned(e.direction),
                  unsigned(e.map), unsigned(e.areaX), unsigned(e.areaY), unsigned(e.areaWidth), unsigned(e.areaHeight));
    t += line;
    return t;
}

bool WriteShardFiles(const std::string& dir, std::string* error) {
    const ShardDescription shard = ForgedShard();
    // It holds the accounts' test passwords: readable by its owner only.
    const std::string path = Join(dir, kShardDescriptionFile);
    // The file has to exist before its permissions can be set, so the write comes first.
    if (!WriteText(path, FormatShardDescription(shard), error)) return false;
    std::error_code ec;
    // With replace, the mode becomes exactly owner read and write, whatever it was at creation.
    // Passing ec makes a failure come back as a value instead of an exception.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    if (ec) {
        if (error) *error = "cannot restrict " + path;
        return false;
    }
    // The copy the client makes active once a server and a character are chosen.
    std::string system;
    // The account, server and character names together select the folder. They come from the same
    // description as shard.txt, so the two files agree after a rename.
    if (!MakeCharacterPath(kDemoAccount, DemoServer(shard).name, shard.characters.front().name, MainConfigFileName(),
                           system)) {
        if (error) *error = "the demo character's folder is not a safe path";
        return false;
    }
    return WriteText(Join(dir, FileManager::NativeName(system)), "GamePlayWindowSize=800x600\n", error);
}

// Each row holds serial, graphic, amount, x, y, z and hue. Serials must stay distinct from
// kCorpseSerial and from those of the worn items below.
std::vector<ShardWorldItem> ForgedWorldItems() {
    return {
        {0x40000001, kLightGraphic, 1, 1039, 985, 0, 0},
        {0x40000002, kStackableGraphic, 5, 1032, 983, 0, 0},
        {0x40000003, kContainerGraphic, 1, 1039, 982, 0, 0x21},
    };
}

std::vector<ShardWorldMobile> ForgedWorldMobiles() {
    // Derives two worn items from one seed: 0x2010 gives the shirt 0x40002010 and the hair
    // 0x40002011. Seeds must therefore differ by at least 2 between mobiles; here they are 0x10
    // apart.
    auto dressed = [](uint32_t serial, uint16_t shirtHue) {
        return std::vector<ShardWornItem>{{serial + 0x40000000, kShirtGraphic, 5, shirtHue},
                                          {serial + 0x40000001, kHairGraphic, 11, 0x44}};
    };
    // After the body come x, y, z, direction, hue and notoriety. The patroller's cell has to
    // remain the one at which PatrolLoop closes, or its first step would no longer be to a
    // neighbouring cell.
    return {
        {0x00002001, ShardMobileRole::Patroller, kForgedMaleBody, 1033, 977, 0, 2, 0, 1, dressed(0x2010, 0x21)},
        {0x00002002, ShardMobileRole::Standing, kForgedFemaleBody, 1038, 983, 0, 6, 0, 1, dressed(0x2020, 0)},
        {0x00002003, ShardMobileRole::Dying, kForgedMaleBody, 1033, 984, 0, 2, 0, 6, dressed(0x2030, 0x3B)},
    };
}

// Ten steps from (1033, 977): four east, one south, four west and one north. The last returns to
// the starting cell, so the list can be repeated without a jump.
std::vector<std::pair<int16_t, int16_t>> PatrolLoop() {
    std::vector<std::pair<int16_t, int16_t>> loop;
    for (int16_t x = 1034; x <= 1037; ++x) loop.push_back({x, 977});
    // Starting again at x 1037 makes the first entry of this row the step south; beginning at 1036
    // would turn it into a diagonal.
    for (int16_t x = 1037; x >= 1033; --x) loop.push_back({x, 978});
    loop.push_back({1033, 977});
    return loop;
}

}  // namespace forge
