/*
 * Fills the static region table from forged bytes and from an installed regions.mul, and holds
 * both results to the same expectations. The first value of the data, 64205 to 64207, selects how
 * much of each record is read, so one row per layout states what the later record of index 2 must
 * contain. The table outlives a test, so the byte tests clear it before each load, while the
 * startup test relies on startup clearing it. FileManager has to be started before
 * RegionManager::startup and shut down after the checks.
 */
#include "world/region_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/file_manager.h"
#include "forge/world_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

struct Expected {
    uint16_t layout;
    const char* text;  // of the later record of index 2
    uint16_t words[3];
    uint8_t flag;
    uint16_t last;
};

void ExpectForgedRegions(const Expected& e) {
    SCOPED_TRACE(e.layout);
    EXPECT_EQ(RegionManager::RegionCount(), 4) << "0 to 3; index 2 twice; 9000 not stored";
    const RegionRecord* r = RegionManager::Region(2);
    // A failed ASSERT returns from this helper only; the caller's loop goes on with its next
    // round.
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "second two") << "the later record of an index wins";
    // For index 2 the values run from 21 (v = 0) to 26 (v = 5), in every layout.
    for (uint16_t v = 0; v < 6; ++v) EXPECT_EQ(r->values[v], 2 * 10 + v + 1);
    EXPECT_STREQ(r->text, e.text);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->words[i], e.words[i]) << i;
    EXPECT_EQ(r->flag, e.flag);
    EXPECT_EQ(r->last, e.last);
    ASSERT_NE(RegionManager::Region(3), nullptr);
    EXPECT_STREQ(RegionManager::Region(3)->name, "Stonegate") << "records after a skipped one are read";
    EXPECT_EQ(RegionManager::Region(9000), nullptr);
    EXPECT_EQ(RegionManager::Region(-1), nullptr);
    EXPECT_EQ(RegionManager::Region(4), nullptr);
}

// Numbers that a layout lacks are expected as zero: 64206 has two words and the flag, 64207 adds
// the third word and the last value. The startup test takes row 2 by position, so the order
// matters.
const Expected kLayouts[] = {
    {64205, "", {0, 0, 0}, 0, 0},
    {64206, "meadow", {102, 202, 0}, 3, 0},
    {64207, "meadow", {102, 202, 302}, 3, 402},
};

TEST(RegionManagerTest, ThreeLayoutsByTheFirstValue) {
    for (const Expected& e : kLayouts) {
        RegionManager::Clear();
        std::vector<uint8_t> bytes = forge::RegionsBytes(e.layout, true);
        std::string log;
        // The result counts records read, not stored: four distinct indices, the repeated 2 and
        // the skipped 9000 make 6.
        log = mvtest::LogDuring([&] { EXPECT_EQ(RegionManager::LoadBytes(bytes.data(), bytes.size()), 6); });
        EXPECT_NE(log.find("index 9000 outside the table"), std::string::npos) << log;
        ExpectForgedRegions(e);

        // Reading stops at the first incomplete record.
        RegionManager::Clear();
        // One missing byte spoils only the final record, which is the later one of index 2. Five
        // records remain, and the earlier name of that index stays in place.
        bytes.resize(bytes.size() - 1);
        EXPECT_EQ(RegionManager::LoadBytes(bytes.data(), bytes.size()), 5);
        EXPECT_STREQ(RegionManager::Region(2)->name, "first two");
    }
    RegionManager::Clear();
    EXPECT_EQ(RegionManager::LoadBytes(nullptr, 0), 0);
    EXPECT_EQ(RegionManager::RegionCount(), 0);
}

TEST(RegionManagerTest, StartupReadsTheInstalledFileOrWarns) {
    // The demo install holds no hostile record (its start warns of nothing); a test fixture asks
    // for the one of index 9000.
    for (bool hostile : {false, true}) {
        forge::Options options;
        options.hostileRecords = hostile;
        mvtest::ForgedInstall install(options);
        ASSERT_TRUE(install.ok());
        FileManager::startup();
        std::string log = mvtest::LogDuring([] { RegionManager::startup(); });
        EXPECT_NE(log.find("RegionManager::readRegionsIntoMemory: ???.\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("outside the table") != std::string::npos, hostile) << log;
        ExpectForgedRegions(kLayouts[2]);
        FileManager::shutdown();
    }
    // The table still holds four regions from the loop above, so a count of 0 can only come from
    // startup clearing it.
    mvtest::ForgedInstall empty(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
    FileManager::startup();
    std::string log = mvtest::LogDuring([] { RegionManager::startup(); });
    EXPECT_NE(log.find("RegionManager::readRegionsIntoMemory: cannot open file 'regions.mul'.\n"), std::string::npos)
        << log;
    EXPECT_EQ(RegionManager::RegionCount(), 0) << "the table is cleared first";
    FileManager::shutdown();
}

}  // namespace
