// The key file: each name overrides its default, a bad value is logged by name only and keeps
// the default, and the forged file gives back exactly the defaults.
#include "net/net_keys.h"

#include <gtest/gtest.h>

#include <cstring>

#include "forge/key_files.h"
#include "support/test_env.h"

// The good lines come first and the bad ones follow. Since the log must name each bad entry down
// to the last, parsing has to carry on past a line it rejects.
TEST(NetKeys, NamesOverrideTheirDefaultsAndBadValuesKeepThem) {
    const NetKeys& d = DefaultNetKeys();
    std::string log;
    NetKeys k;
    log = mvtest::LogDuring([&] {
        k = ParseNetKeys(
            "XorS1=0x1234\r\n"
            "XorK3=0xDEADBEEF\n"
            "BlowfishKey24=0x0102030405A6\n"
            "Iv2_7=00112233445566778899aabbccddeeff\n"
            "XorS2=7A7B\n"  // no 0x
            "XorS3=0x7A7B7\n"  // too wide for 16 bits
            "XorK1=0xFFFFFFFFF\n"  // too wide for 32 bits
            "BlowfishKey0=0102030405\n"  // 5 bytes
            "Iv1_3=00112233445566778899aabbccddeeZZ\n"
            "Iv1_25=00112233445566778899aabbccddeeff\n"  // no row 25
            "Iv2_1=\n",
            "keys.cfg");
    });
    // XorS and XorK names count from 1, so XorS1 lands in xorS[0] and XorK3 in xorK[2].
    // BlowfishKey24 and Iv2_7 use their number as the index unchanged.
    EXPECT_EQ(k.xorS[0], 0x1234);
    EXPECT_EQ(k.xorK[2], 0xDEADBEEFu);
    const uint8_t bf[6] = {1, 2, 3, 4, 5, 0xA6};
    EXPECT_EQ(std::memcmp(k.blowfishKeys[24], bf, 6), 0);
    EXPECT_EQ(k.iv2[7][0], 0x00);
    EXPECT_EQ(k.iv2[7][15], 0xFF);
    EXPECT_EQ(k.xorS[1], d.xorS[1]);
    EXPECT_EQ(k.xorS[2], d.xorS[2]);
    EXPECT_EQ(k.xorS[3], d.xorS[3]);
    EXPECT_EQ(k.xorK[0], d.xorK[0]);
    EXPECT_EQ(std::memcmp(k.blowfishKeys[0], d.blowfishKeys[0], 6), 0);
    // Comparing the whole table covers both the malformed row 3 and the out-of-range row 25, which
    // must not land in another row.
    EXPECT_EQ(std::memcmp(k.iv1, d.iv1, sizeof d.iv1), 0);
    EXPECT_EQ(std::memcmp(k.iv2[1], d.iv2[1], 16), 0);
    for (const char* name : {"XorS2", "XorS3", "XorK1", "BlowfishKey0", "Iv1_3", "Iv1_25", "Iv2_1"})
        EXPECT_NE(log.find(name), std::string::npos) << name;
    // These are whole values or tail pieces of them, so even a partial echo of a rejected value
    // fails.
    for (const char* value : {"7A7B", "FFFFFFFFF", "0102030405", "ZZ", "aabbccddeeff"})
        EXPECT_EQ(log.find(value), std::string::npos) << "a value reached the log: " << value;
}

TEST(NetKeys, TheForgedFileLoadsAsTheDefaultsAndAMissingFileKeepsThem) {
    const std::string dir = mvtest::MakeTempDir("keys");
    std::string error;
    ASSERT_TRUE(forge::WriteKeyFile(dir, &error)) << error;
    const NetKeys& loaded = LoadNetKeys(dir + "/" + kNetKeysFileName);
    EXPECT_EQ(std::memcmp(&loaded, &DefaultNetKeys(), sizeof(NetKeys)), 0);

    mvtest::WriteFile(dir + "/other.cfg", "XorK2=0x00000001\n");
    EXPECT_EQ(LoadNetKeys(dir + "/other.cfg").xorK[1], 1u);
    EXPECT_EQ(CurrentNetKeys().xorK[1], 1u);
    // The load before left xorK[1] at 1, so this one passes only if a missing file puts the
    // defaults back instead of leaving the current keys alone.
    LoadNetKeys(dir + "/none.cfg");
    EXPECT_EQ(std::memcmp(&CurrentNetKeys(), &DefaultNetKeys(), sizeof(NetKeys)), 0);
}
