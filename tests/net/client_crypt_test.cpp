// The send cipher's key index and feedback rows, against Blowfish CFB64 computed here from the
// key tables directly.
#include "net/client_crypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/net_keys.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

// Enciphers everything in one call. CFB64 carries its position from byte to byte, so the result
// must match a cipher fed in pieces.
std::vector<uint8_t> Reference(int key, bool firstTable, const std::vector<uint8_t>& plain) {
    BF_KEY schedule;
    BF_set_key(&schedule, 6, DefaultNetKeys().blowfishKeys[key]);
    unsigned char iv[8];
    // The library updates the feedback block in place, so it works on a copy and the key table
    // stays intact.
    std::memcpy(iv, firstTable ? DefaultNetKeys().iv1[key] : DefaultNetKeys().iv2[key], 8);
    int num = 0;
    std::vector<uint8_t> out(plain.size());
    BF_cfb64_encrypt(plain.data(), out.data(), long(plain.size()), &schedule, iv, &num, BF_ENCRYPT);
    return out;
}

}  // namespace

TEST(ClientCrypt, KeyIndexAndTableFollowInit) {
    std::vector<uint8_t> plain(37);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 + 1);
    struct Case {
        // The index wraps at 25, so 26 gives key 1 and 49 gives 24. A non-zero direction selects
        // iv1, zero selects iv2.
        int direction, index, key;
    } cases[] = {{1, 1, 1}, {0, 4, 4}, {1, 24, 24}, {1, 25, 0}, {0, 26, 1}, {0, 49, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CClientCrypt crypt;
        crypt.Init(c.direction, c.index);
        EXPECT_EQ(crypt.keyIndex(), c.key);
        // In pieces, going on from the stored feedback block and position.
        std::vector<uint8_t> out(plain.size());
        // Five bytes stop inside an 8-byte block, so the next call must resume at position 5.
        crypt.Encrypt(plain.data(), out.data(), 5);
        crypt.Encrypt(plain.data() + 5, out.data() + 5, plain.size() - 5);
        EXPECT_EQ(out, Reference(c.key, c.direction != 0, plain));
    }
}

// Each step adds 3 modulo 11: 10 goes to 2, and 8 to 0.
TEST(ClientCrypt, KeyIndicesRunThroughTheFirstElevenKeys) {
    std::vector<int> seen = {1};
    for (int i = 0; i < 11; ++i) seen.push_back(NextCipherKeyIndex(seen.back()));
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 1}));
}
