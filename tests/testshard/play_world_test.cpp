// The play world as a whole: every other world's pieces placed apart round the start, a typed
// help whose every command some part takes, and a day that turns to night and back.
#include "testshard/play_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "forge/shard_files.h"
#include "support/forged_install.h"
#include "testshard/commerce_model.h"
#include "testshard/shard_world.h"
#include "testshard/spell_model.h"

namespace {

using testshard::ShardWorld;
using Message = std::vector<uint8_t>;
using Messages = std::vector<Message>;

// The length goes in last because it counts the whole message: 8 header bytes, the text and its
// closing zero. For "help" that is 8 + 4 + 1 = 13, stored high byte first as 00 0D.
Message Speech(const std::string& text) {
    Message m{0x03, 0, 0, 0, 0x02, 0xB2, 0, 3};
    for (char c : text) m.push_back(uint8_t(c));
    m.push_back(0);
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

// Reads big-endian and checks no bounds, so callers test the message size first. The cast comes
// before the shift because a byte promotes to signed int, where a value of 0x80 or more would not
// fit after moving up 24 bits.
uint32_t U32(const Message& m, size_t at) {
    return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
}
uint16_t U16(const Message& m, size_t at) { return uint16_t(m[at] << 8 | m[at + 1]); }

// The cell of each item (0x1A) and mobile (0x78) that a list of messages puts on the ground.
std::map<uint32_t, std::pair<int, int>> Placed(const Messages& ms) {
    // Keyed by serial, not by cell, so two things on one cell remain two entries and the overlap
    // can be found later. A serial placed twice keeps its last cell.
    std::map<uint32_t, std::pair<int, int>> cells;
    for (const Message& m : ms) {
        if (m.size() >= 13 && m[0] == 0x1A) {
            const uint32_t serial = U32(m, 3);
            // The serial's top bit says that a two-byte amount follows the graphic, which moves x
            // from offset 9 to 11. The bit is masked off the key, and the flag bits above x and y
            // are masked off the cell, so that they compare as plain numbers.
            const size_t at = serial & 0x80000000u ? 11 : 9;  // past the amount when there is one
            cells[serial & 0x7FFFFFFFu] = {U16(m, at) & 0x7FFF, U16(m, at + 2) & 0x3FFF};
        } else if (m.size() >= 13 && m[0] == 0x78) {
            cells[U32(m, 3)] = {U16(m, 9), U16(m, 11)};
        }
    }
    return cells;
}

// The text starts after 44 header bytes. Requiring 45 keeps the start of the search inside the
// message, and the text ends at the first zero or at the message's end. Any other message gives an
// empty string, which callers treat as no speech.
std::string Text(const Message& m) {  // an ASCII speech line's text
    if (m.size() < 45 || m[0] != 0x1C) return "";
    return std::string(m.begin() + 44, std::find(m.begin() + 44, m.end(), uint8_t(0)));
}

class PlayWorldTest : public ::testing::Test {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without a
    // world. The messages of Enter are kept because two tests check what the player is shown on
    // arrival.
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        world_ = std::make_unique<ShardWorld>(install_.dir(), "play");
        entry_ = world_->Enter(0);
    }
    Messages Say(const std::string& text) {
        const Message m = Speech(text);
        return world_->Receive(m.data(), m.size(), 10);
    }
    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the world was given this install's directory.
    mvtest::ForgedInstall install_;
    std::unique_ptr<ShardWorld> world_;
    Messages entry_;
};

TEST_F(PlayWorldTest, EveryPieceStandsOnACellOfItsOwnAwayFromTheStart) {
    const auto cells = Placed(entry_);
    namespace cs = testshard::CommerceSerials;
    // A missing serial ends the test here, since cells.at() below would throw for it.
    const uint32_t pieces[] = {cs::kVendor,           cs::kPartner,           cs::kDyeTub,
                               testshard::PlayPlaces::kReadBook, testshard::PlayPlaces::kWriteBook,
                               testshard::PlayPlaces::kBoard, 0x2001 /* patroller */,
                               0x2002 /* the speaker */};
    for (uint32_t serial : pieces) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(cells.count(serial)) << "not on the ground at entry";
    }
    for (uint32_t serial : {cs::kVendor, cs::kDyeTub, testshard::PlayPlaces::kReadBook, testshard::PlayPlaces::kBoard}) {
        const auto [x, y] = cells.at(serial);
        // The distance is the larger of the two axis offsets, so the start is ringed by a square:
        // a piece at (+3, +3) is 3 away and fails, one at (+4, 0) passes.
        EXPECT_GE(std::max(std::abs(x - forge::kCourseStartX), std::abs(y - forge::kCourseStartY)), 4)
            << serial << " crowds the start";
    }
    for (uint32_t carried : {testshard::SpellSerials::kSpellbook, testshard::SpellSerials::kMap})
        EXPECT_FALSE(cells.count(carried)) << std::hex << carried << ": the backpack's, not on the ground";
    std::map<std::pair<int, int>, uint32_t> taken;
    for (const auto& [serial, cell] : cells) {
        if (serial == world_->playerSerial()) continue;
        // emplace leaves an existing entry alone, so on a clash the iterator still points to the
        // first holder and the failure can name both serials.
        const auto [it, fresh] = taken.emplace(cell, serial);
        EXPECT_TRUE(fresh) << std::hex << serial << " and " << it->second << " share " << std::dec << cell.first
                           << "," << cell.second;
    }
}

// Each command the help lists, typed with numbers for its capitals, is taken by some part.
TEST_F(PlayWorldTest, HelpListsCommandsThatSomePartTakes) {
    // The typed word itself may come back as speech, so a line that is just "help" is dropped. The
    // minimum below keeps a nearly empty help from passing because the loop had nothing to try.
    std::vector<std::string> lines;
    for (const Message& m : Say("help"))
        if (!Text(m).empty() && Text(m) != "help") lines.push_back(Text(m));
    ASSERT_GE(lines.size(), 10u) << "a help line per part";
    const std::map<std::string, std::string> numbers = {{"N", "10"}, {"D", "2"}, {"X", "1040"}, {"Y", "990"},
                                                        {"T", "1"},  {"H", "12"}, {"M", "0"}, {"S", "0"}};
    int tried = 0;
    for (const std::string& line : lines) {
        // A help line has the form "title: command, command"; the commands start two characters
        // after the colon and are split at commas.
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        if (line.rfind("help", 0) == 0 || line.rfind("chat", 0) == 0) continue;  // chat's go to its window
        std::stringstream list(line.substr(colon + 2));
        std::string entry;
        while (std::getline(list, entry, ',')) {
            entry.erase(0, entry.find_first_not_of(' '));
            // This entry describes what to say and is no command, so a line that fits the
            // description is typed instead.
            if (entry == "any line with hello") entry = "hello";
            std::vector<std::string> commands{entry};
            // One entry can hold several kinds: "hostile a|b" is tried as "hostile a" and "hostile
            // b". The 8 skipped characters are the word and its space.
            if (entry.rfind("hostile ", 0) == 0) {
                commands.clear();
                std::stringstream kinds(entry.substr(8));
                for (std::string kind; std::getline(kinds, kind, '|');) commands.push_back("hostile " + kind);
            }
            for (std::string command : commands) {
                std::stringstream words(command);
                command.clear();
                for (std::string word; words >> word;)
                    command += (command.empty() ? "" : " ") + (numbers.count(word) ? numbers.at(word) : word);
                SCOPED_TRACE(command);
                // Only log entries added by this command are searched, so a refusal is charged to
                // the command that caused it. All commands run in one world, each on the state
                // left by those before it.
                const size_t before = world_->Log().size();
                Say(command);
                ++tried;
                for (size_t i = before; i < world_->Log().size(); ++i)
                    EXPECT_EQ(world_->Log()[i].find("no command"), std::string::npos) << world_->Log()[i];
            }
        }
    }
    // Guards the parsing above: if the help's format changed and few commands were cut out, the
    // loop would pass without having tested much.
    EXPECT_GT(tried, 60);
}

TEST_F(PlayWorldTest, TheDayTurnsToNightAndBack) {
    auto has = [](const Messages& ms, uint8_t id) {
        return std::any_of(ms.begin(), ms.end(), [&](const Message& m) { return !m.empty() && m[0] == id; });
    };
    for (uint8_t id : {0x6D /* music */, 0xA6 /* a tip */, 0x4F /* light */, 0x65 /* weather */, 0x54 /* sound */})
        EXPECT_TRUE(has(entry_, id)) << "at entry: 0x" << std::hex << int(id);
    constexpr uint32_t phase = testshard::PlaySurroundings::kPhaseMs;
    // One millisecond short of the phase must bring no light change; the loop then ticks at exact
    // multiples, with times that only grow, as n * phase.
    EXPECT_FALSE(has(world_->Tick(phase - 1), 0x4F)) << "the first phase lasts";
    std::vector<int> light;
    bool rain = false, snow = false;
    for (uint32_t n = 1; n <= 6; ++n)
        for (const Message& m : world_->Tick(n * phase)) {
            if (m[0] == 0x4F && m.size() == 2) light.push_back(m[1]);
            rain = rain || (m[0] == 0x65 && m.size() > 1 && m[1] == 1);
            snow = snow || (m[0] == 0x65 && m.size() > 1 && m[1] == 2);
        }
    // Must be fatal, because the lines below dereference the largest element and the last one. Six
    // phases make the whole day, so the sixth level is back at 0, the brightest.
    ASSERT_EQ(light.size(), 6u) << "a light level a phase";
    EXPECT_GE(*std::max_element(light.begin(), light.end()), 20) << "a night";
    EXPECT_EQ(light.back(), 0) << "noon again after a whole day";
    EXPECT_TRUE(rain);
    EXPECT_TRUE(snow);
}

}  // namespace
