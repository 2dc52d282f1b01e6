// The shard description: what the forge writes reads back the same, and a bad line costs only
// itself.
#include "testshard/shard_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_env.h"

namespace {

using testshard::ParseShardDescription;

// Hands the parser a pointer and a length, so the text needs no terminator. The result is the
// number of lines the parser skipped: 0 for a text it takes whole, 1 for each bad line the tests
// below put in.
int Parse(const std::string& text, forge::ShardDescription& out) {
    return ParseShardDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

TEST(ShardDescription, TheForgedShardReadsBackAsWritten) {
    const forge::ShardDescription shard = forge::ForgedShard();
    forge::ShardDescription read;
    EXPECT_EQ(Parse(forge::FormatShardDescription(shard), read), 0);
    // A fatal check, as are the size checks below: the loops index the parsed list with the forged
    // list's positions, so a shorter result must end the test before it is read out of range.
    ASSERT_EQ(read.accounts.size(), shard.accounts.size());
    for (size_t i = 0; i < shard.accounts.size(); ++i) {
        EXPECT_EQ(read.accounts[i].name, shard.accounts[i].name);
        EXPECT_EQ(read.accounts[i].password, shard.accounts[i].password);
        EXPECT_EQ(read.accounts[i].state, shard.accounts[i].state);
    }
    ASSERT_EQ(read.servers.size(), shard.servers.size());
    for (size_t i = 0; i < shard.servers.size(); ++i) {
        // Both sides are bound by reference, a to what was parsed and b to what was forged, and
        // the fields are compared one by one so that a failure names the field that was lost.
        const forge::ShardServer &a = read.servers[i], &b = shard.servers[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.load, b.load);
        EXPECT_EQ(a.zone, b.zone);
        EXPECT_EQ(a.address, b.address);
        EXPECT_EQ(a.kind, b.kind);
    }
    ASSERT_EQ(read.characters.size(), shard.characters.size());
    for (size_t i = 0; i < shard.characters.size(); ++i) {
        EXPECT_EQ(read.characters[i].slot, shard.characters[i].slot);
        EXPECT_EQ(read.characters[i].name, shard.characters[i].name);
        EXPECT_EQ(read.characters[i].password, shard.characters[i].password);
        EXPECT_EQ(read.characters[i].refuseDelete, shard.characters[i].refuseDelete);
    }
    ASSERT_EQ(read.cities.size(), shard.cities.size());
    // One city stands for the list here, and its index needs at least two cities in the forged
    // shard. The size check above covers the parsed side.
    EXPECT_EQ(read.cities[1].area, shard.cities[1].area);
    EXPECT_EQ(read.entry.serial, shard.entry.serial);
    EXPECT_EQ(read.entry.x, shard.entry.x);
    EXPECT_EQ(read.entry.areaWidth, shard.entry.areaWidth);
    EXPECT_EQ(read.entry.areaHeight, shard.entry.areaHeight);
}

TEST(ShardDescription, ABadLineIsSkippedAndTheRestKept) {
    // Each entry breaks one rule just past its limit where there is one: 65536 is one more than 16
    // bits hold, 128 one more than a signed byte, and slot 5 follows the last slot, 4.
    const char* const bad[] = {
        "server id=65536;name=Big",  // id past 16 bits
        "server id=5;zone=128",  // zone past a signed byte
        "server id=5;address=127.0.0.256",  // address part past 255
        "server id=5;kind=sleepy",  // no such kind
        "server id=5x",  // trailing text in a number
        "character slot=5;name=Six",  // past the five slots
        "character slot=0;name=Again",  // slot 0 is taken by the good line
        "account name=;password=x;state=0",  // no name
        "account name=demo;password=x;state=0",  // a second demo
        "entry serial=1;body=1;x=1;y=1;z=0;area=1,2",  // area without four parts
        "weather rain=yes",  // no such record
        "server id",  // no value
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        forge::ShardDescription out;
        // The bad line stands between good ones on purpose. The account and the slot 0 character
        // come first, so that the two duplicates have something to collide with; the server comes
        // last, so that it is kept only if parsing goes on after the bad line.
        const std::string text = std::string("account name=demo;password=p;state=0\n") +
                                 "character slot=0;name=First;password=\n" + line + "\n" +
                                 "server id=1;name=Kept;zone=-3\n";
        int skipped = 0;
        mvtest::LogDuring([&] { skipped = Parse(text, out); });
        // Exactly one: 0 would mean the bad line was taken, and 2 that a good neighbour was lost
        // with it.
        EXPECT_EQ(skipped, 1);
        ASSERT_EQ(out.servers.size(), 1u);
        EXPECT_EQ(out.servers[0].name, "Kept");
        // A negative zone inside the signed byte's range, the counterpart of the refused 128.
        EXPECT_EQ(out.servers[0].zone, -3);
        // Still one account after the second demo and after the nameless one: the first holder of
        // a name stays.
        EXPECT_EQ(out.accounts.size(), 1u);
        ASSERT_EQ(out.characters.size(), 1u);
        EXPECT_EQ(out.characters[0].name, "First");
    }
}

TEST(ShardDescription, LongTextsAreCutAndTheLogHoldsNoPassword) {
    forge::ShardDescription out;
    // Longer than the limit on a text. The server line is cut and kept, not skipped, so the single
    // skipped line expected below is the account, whose state is no number.
    const std::string name(200, 'n');
    std::string log = mvtest::LogDuring(
        [&] { EXPECT_EQ(Parse("server id=1;name=" + name + "\naccount name=a;password=sekrit;state=x\n", out), 1); });
    ASSERT_EQ(out.servers.size(), 1u);
    EXPECT_EQ(out.servers[0].name.size(), testshard::kMaxDescriptionText);
    // The password sits on the very line that is refused, where a log message quoting the whole
    // line would give it away.
    EXPECT_EQ(log.find("sekrit"), std::string::npos) << log;
}

TEST(ShardDescription, TheForgedFileIsTheOwnersOnly) {
    // Under the test's own work folder: the normal and the sanitizer builds' tests run at once.
    const std::filesystem::path dir = mvtest::MakeTempDir("shard-description");
    std::string error;
    ASSERT_TRUE(forge::WriteShardFiles(dir.string(), &error)) << error;
    const auto perms = std::filesystem::status(dir / forge::kShardDescriptionFile).permissions();
    // Masking with perms::all leaves out the set-id and sticky bits. Equality then asks for read
    // and write by the owner and for no bit at all for the group and others.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    forge::ShardDescription read;
    // Goes through the loader that takes a path, where the tests above parse text in memory.
    EXPECT_TRUE(testshard::LoadShardDescription((dir / forge::kShardDescriptionFile).string(), read));
    EXPECT_EQ(read.servers.size(), forge::ForgedShard().servers.size());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Desktop" / "demo" / "Aldmere" / "Brannoc" / "mv.cfg"));
    std::filesystem::remove_all(dir);
}

}  // namespace
