// The skill groups file: the forge's golden bytes against the client's reader and writer, hostile
// files, and the location rule (the character's own file, the plain one, none) in a writable
// forged install.
#include "charwin/skill_groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/files/skill_names.h"
#include "forge/forge.h"
#include "forge/skill_window_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Returns an empty vector when the file cannot be opened, so a missing file fails in the checks
// that follow instead of here.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size is 4 bytes of count, 17 for each name and 200 of group numbers. Group 0 has no name in
// the file, so three groups store two names: 4 + 2 * 17 + 200 = 238.
TEST(SkillGroupFile, ThreeGroupsAre238BytesAndRoundTrip) {
    const std::vector<uint8_t> golden = forge::SkillGroupsBytes(forge::DemoSkillGroups());
    ASSERT_EQ(golden.size(), 238u);
    EXPECT_EQ(std::vector<uint8_t>(golden.begin(), golden.begin() + 4), (std::vector<uint8_t>{3, 0, 0, 0}));
    SkillGroupTable t;
    ASSERT_TRUE(ParseSkillGroups(golden.data(), golden.size(), t));
    EXPECT_EQ(t.count, 3);
    EXPECT_STREQ(t.Name(0), "Miscellaneous");
    EXPECT_STREQ(t.Name(1), "Crafts");
    EXPECT_STREQ(t.Name(2), "Combat");
    EXPECT_EQ(t.group[3], 1);
    EXPECT_EQ(t.group[40], 2);
    // Writing the parsed table must give back every byte, the unused rest of each name slot
    // included.
    EXPECT_EQ(FormatSkillGroups(t), golden);
    // Only group 0: 204 bytes.
    EXPECT_EQ(forge::SkillGroupsBytes(forge::SkillGroupsFile{}).size(), 204u);
}

TEST(SkillGroupFile, HostileFilesAreRefusedOrCutNeverReadPast) {
    // Builds a file with a chosen count and, independently of it, room for a chosen number of
    // names and extra bytes, so the two can disagree. The count is stored low byte first; the cast
    // makes -1 four bytes of 0xFF.
    auto withCount = [](int32_t count, size_t names, size_t extra) {
        std::vector<uint8_t> b(4 + names * 17 + extra, 0);
        for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t count;
    };
    // Count 2 means one stored name, in bytes 4 to 20, so the group numbers begin at byte 21.
    std::vector<uint8_t> longName = withCount(2, 1, 200);
    for (size_t i = 4; i < 21; ++i) longName[i] = 'A';  // no terminator in the slot
    longName[21] = 99;  // skill 0 in group 99: kept, listed nowhere
    // The 13-group file is long enough for its 12 names and all group numbers, so only its count
    // can refuse it. The one that ends inside a name has 26 bytes, while its second name would run
    // to byte 38. Files cut short after a valid count are refused but leave that count in the
    // table.
    const Case cases[] = {
        {"empty", {}, false, 1},
        {"count 0", withCount(0, 0, 200), false, 1},
        {"count 13", withCount(13, 12, 200), false, 1},
        {"count -1", withCount(-1, 0, 200), false, 1},
        {"ends inside a name", withCount(4, 1, 5), false, 4},
        {"ends inside the groups", withCount(2, 1, 20), false, 2},
        {"name of 17 bytes", longName, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkillGroupTable t;
        t.group[7] = 5;
        // An empty vector may give a null pointer here, so the size has to be checked before any
        // byte is read.
        EXPECT_EQ(ParseSkillGroups(c.bytes.data(), c.bytes.size(), t), c.ok);
        EXPECT_EQ(t.count, c.count);
        EXPECT_STREQ(t.Name(0), "Miscellaneous");
        // Every slot is checked, also those above the count, since a refused file may leave some
        // unread. A slot has 17 bytes and the last is kept for the terminator.
        for (int32_t g = 0; g < kMaxSkillGroups; ++g) EXPECT_LE(std::strlen(t.Name(g)), 16u);
    }
    SkillGroupTable t;
    ASSERT_TRUE(ParseSkillGroups(longName.data(), longName.size(), t));
    EXPECT_STREQ(t.Name(1), "AAAAAAAAAAAAAAAA");
    EXPECT_EQ(t.group[0], 99);
    // The raw number 99 stays in the table, but GroupOf answers -1 for a group that is not below
    // the count. Skill numbers outside the table, 50 and -1, get the same answer.
    EXPECT_EQ(t.GroupOf(0), -1);
    EXPECT_EQ(t.GroupOf(50), -1);
    EXPECT_EQ(t.GroupOf(-1), -1);
}

class SkillGroupFiles : public ::testing::Test {
  protected:
    // Account, server and character name make up the path that Own() spells out, so they have to
    // be set before a load or save.
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        dir_ = world_.install().dir();
        g_settings.AcctID = "acct";
        g_login.serverName = "Shard";
        g_settings.PlayerName = "Hero";
        g_skillGroups = SkillGroupTable{};
    }
    void TearDown() override {
        g_login.serverName.clear();
        g_skillGroups = SkillGroupTable{};
    }
    std::string Own() const { return dir_ + "/Desktop/acct/Shard/Hero/skillgrp.mul"; }
    std::string Plain() const { return dir_ + "/skillgrp.mul"; }

    mvtest::ForgedWorld world_{mvtest::ForgedInstall::Access::Writable};
    std::string dir_;
};

TEST_F(SkillGroupFiles, TheCharactersOwnFileComesFirstThenThePlainOne) {
    // The forged install holds the plain three groups.
    LoadSkillGroups();
    EXPECT_EQ(g_skillGroups.count, 3);
    EXPECT_EQ(g_skillNames.count, 9);  // the placeholders until the skills data is read again
    EXPECT_EQ(g_skillNames.name[0], "Magic Defense");

    forge::SkillGroupsFile own;
    // Only the names after group 0 are listed, so one name makes a count of 2. That tells this
    // file from the plain one, which is still there with 3.
    own.names = {"Mine"};
    std::string error;
    ASSERT_TRUE(forge::WriteSkillGroupsFile(Own(), own, &error)) << error;
    LoadSkillGroups();
    EXPECT_EQ(g_skillGroups.count, 2);
    EXPECT_STREQ(g_skillGroups.Name(1), "Mine");

    // A server name without a character name: only the plain file.
    g_settings.PlayerName.clear();
    LoadSkillGroups();
    EXPECT_EQ(g_skillGroups.count, 3);

    // A save goes to the character's folder when it exists.
    g_settings.PlayerName = "Hero";
    // The table now holds the plain file's three groups, so this save replaces the character's
    // two-group file with them. The folder exists because the own file was written above.
    g_skillGroups.SetName(1, "Renamed");
    ASSERT_TRUE(SaveSkillGroups());
    SkillGroupTable back;
    const auto bytes = ReadBytes(Own());
    ASSERT_TRUE(ParseSkillGroups(bytes.data(), bytes.size(), back));
    EXPECT_STREQ(back.Name(1), "Renamed");
    EXPECT_EQ(ReadBytes(Plain()).size(), 238u);  // untouched
}

// A load without a file drops the count to 1 but leaves each skill's stored group alone. Skill 4
// keeps its 3, which GroupOf reports as -1 while there is no group 3.
TEST_F(SkillGroupFiles, NoFileKeepsOnlyGroupZeroAndTheSkillsGroups) {
    fs::remove(Plain());
    g_skillGroups.count = 5;
    g_skillGroups.group[4] = 3;
    LoadSkillGroups();
    EXPECT_EQ(g_skillGroups.count, 1);
    EXPECT_STREQ(g_skillGroups.Name(0), "Miscellaneous");
    EXPECT_EQ(g_skillGroups.group[4], 3);
    EXPECT_EQ(g_skillGroups.GroupOf(4), -1);
}

TEST_F(SkillGroupFiles, AFailedSaveIsLoggedAndKeepsTheOldFile) {
    // No character folder, and the plain name is a folder: nothing can be written.
    fs::remove(Plain());
    fs::create_directories(Plain());
    // The inner folder keeps the outer one from being empty, so it cannot simply be removed or
    // replaced by a file.
    fs::create_directories(Plain() + "/keep");
    g_skillGroups.count = 2;
    // Starts as true so that only the result of the save can make it false.
    bool saved = true;
    const std::string log = mvtest::LogDuring([&] { saved = SaveSkillGroups(); });
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find("'skillgrp.mul'"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(Plain() + "/keep"));
}

}  // namespace
