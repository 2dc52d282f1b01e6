// The test server's reading of the creation request: a sound request passes every check, and
// each broken field fails its own check only.
#include "testshard/shard_create.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "net/packet_manager.h"

namespace {

using testshard::CheckCreateCharacter;
using testshard::CreationContext;
using testshard::ReadCreateCharacter;

// The baseline sits on the limits that the cases below step over: stats 35 + 20 + 10 = 65 with the
// lowest at 10, skill values 50 + 30 + 20 = 100 with the highest at 50, and skin hue 1002, where
// 1001 fails. The server id 0x01FE matches the context's 0xFE in its low byte.
PacketManager::CharacterCreation Sound() {
    PacketManager::CharacterCreation c;
    c.name = "Tamsin Vale";
    c.sex = 1;
    c.strength = 35, c.dexterity = 20, c.intelligence = 10;
    c.skills[0] = 0, c.skills[1] = 25, c.skills[2] = 48;
    c.skillValues[0] = 50, c.skillValues[1] = 30, c.skillValues[2] = 20;
    c.skinHue = 1002, c.hairHue = 1149, c.facialHairHue = 1102, c.shirtHue = 2, c.pantsHue = 1002;
    c.hairStyle = 0x203B;
    c.serverId = 0x01FE;
    c.startingCity = 32;
    c.slot = 2;
    return c;
}

// Sends the request through the client's own builder and reads it back from the bytes, so the
// builder and the reader must agree on the layout. The names of the failed checks come back in the
// order in which the checks ran.
std::vector<std::string> Failed(const PacketManager::CharacterCreation& c, const char* language = "enu",
                                uint32_t address = 0x7F000001) {
    std::array<uint8_t, 128> m{};
    const size_t n = PacketManager::buildCreateCharacter(m.data(), m.size(), c, language, address);
    const auto f = ReadCreateCharacter(std::vector<uint8_t>(m.begin(), m.begin() + long(n)));
    // No check has this name, so a request that cannot be read fails every case, the sound one
    // included.
    if (!f) return {"unreadable"};
    CreationContext context;
    // Slot 2 is left free for the sound request, while 3 is taken for the case that asks for it.
    context.usedSlots = {0, 1, 3};
    for (const auto& city : testshard::CreationCities(false)) context.cityIndexes.push_back(city.index);
    context.serverIndex = 0xFE;
    context.localAddress = 0x7F000001;
    std::vector<std::string> failed;
    for (const auto& v : CheckCreateCharacter(*f, context))
        if (!v.ok) failed.push_back(v.field);
    return failed;
}

TEST(ShardCreate, EachBrokenFieldFailsItsOwnCheck) {
    using C = PacketManager::CharacterCreation;
    // Each change breaks one rule and keeps the others. "stats short" has 36 + 20 + 9 = 65, so
    // only the minimum is broken, and "value over 50" has 51 + 30 + 19 = 100, so only the limit
    // for a single value is.
    const struct {
        const char* what;
        std::function<void(C&)> change;
        std::vector<std::string> failed;
    } cases[] = {
        {"sound", [](C&) {}, {}},
        {"one letter", [](C& c) { c.name = "T"; }, {"name"}},
        {"a digit", [](C& c) { c.name = "Tam5in"; }, {"name"}},
        {"stats short", [](C& c) { c.intelligence = 9, c.strength = 36; }, {"stats"}},
        {"stats sum", [](C& c) { c.strength = 40; }, {"stats"}},
        {"skill twice", [](C& c) { c.skills[1] = 0; }, {"skills"}},
        {"skill 49", [](C& c) { c.skills[2] = 49; }, {"skills"}},
        {"value over 50", [](C& c) { c.skillValues[0] = 51, c.skillValues[2] = 19; }, {"skills"}},
        {"skin outside", [](C& c) { c.skinHue = 1001; }, {"hues"}},
        {"hue index without + 1", [](C& c) { c.shirtHue = 1; }, {"hues"}},
        {"female beard", [](C& c) { c.facialHairStyle = 0x2040; }, {}},  // the builder writes 0 for a female
        {"male beard", [](C& c) { c.sex = 0, c.facialHairStyle = 0x2040; }, {}},
        {"unknown item", [](C& c) { c.hairStyle = 0x1234; }, {"items"}},
        {"taken slot", [](C& c) { c.slot = 3; }, {"slot"}},
        {"slot 5", [](C& c) { c.slot = 5; }, {"slot"}},
        {"unlisted city", [](C& c) { c.startingCity = 0; }, {"city"}},
        {"other server", [](C& c) { c.serverId = 0x00FD; }, {"server"}},
    };
    for (const auto& k : cases) {
        // Built anew for each case, so no change carries over to the next.
        C c = Sound();
        k.change(c);
        EXPECT_EQ(Failed(c), k.failed) << k.what;
    }
    // Language and address are arguments of the builder and no fields of the creation record, so
    // they are varied here instead of in the table.
    EXPECT_EQ(Failed(Sound(), "deu"), std::vector<std::string>{"language"});
    EXPECT_EQ(Failed(Sound(), "enu", 0x0A000001), std::vector<std::string>{"address"});
}

// The number after "create-error-" must be present and in range: 5 is read, an empty one and 300
// are refused. "creature" shares only its first five letters with "create" and is refused too.
TEST(ShardCreate, ScriptNames) {
    EXPECT_TRUE(testshard::ParseCreationScript("create"));
    EXPECT_TRUE(testshard::ParseCreationScript("create-two-cities")->twoCities);
    EXPECT_EQ(testshard::ParseCreationScript("create-error-5")->code, 5);
    EXPECT_EQ(testshard::ParseCreationScript("create-silent")->answer, testshard::CreationAnswer::Silent);
    EXPECT_FALSE(testshard::ParseCreationScript("create-error-"));
    EXPECT_FALSE(testshard::ParseCreationScript("create-error-300"));
    EXPECT_FALSE(testshard::ParseCreationScript("creature"));
}

}  // namespace
