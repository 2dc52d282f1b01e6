/*
 * Builds system info records and map pin messages with PacketManager and checks them, along with
 * the decoding of general info messages. The record tests start from one fixed profile, change one
 * thing at a time, and ask whether the two built records still count as equal. The pin and general
 * info tests compare exact bytes and decoded fields, including buffers and messages that are too
 * short.
 */
#include "net/general_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/app/hardware_profile.h"
#include "net/map_messages.h"
#include "net/packet_manager.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The builder returns the length it wrote, and the buffer shrinks to that, so the size check in
// the test below sees the builder's real output.
Bytes Record(const HardwareProfile& p) {
    Bytes b(256);
    b.resize(PacketManager::buildSystemInfo(b.data(), b.size(), p));
    return b;
}

HardwareProfile Machine() {
    HardwareProfile p;
    p.processorType = 6;
    p.processorClock = 700;
    p.processors = 2;
    std::strcpy(p.videoCard1, "Card");
    p.totalRAMInMB = 512;
    p.largestPartitionInMB = 9000;
    p.timeZoneBias = -60;
    return p;
}

TEST(SystemInfoEqual, ComparesTheRecordsByMeaning) {
    const HardwareProfile base = Machine();
    ASSERT_EQ(Record(base).size(), kSystemInfoLength);
    // Each case makes one change to a copy of the base profile. For the clock, 700 is 0x02BC and
    // 650 is 0x028A: the high byte stays 2, so the records still match.
    const struct {
        const char* what;
        void (*change)(HardwareProfile&);
        bool equal;
    } cases[] = {
        {"the same", [](HardwareProfile&) {}, true},
        {"the clock's low byte alone", [](HardwareProfile& p) { p.processorClock = 650; }, true},
        {"the processor count is not compared", [](HardwareProfile& p) { p.processors = 8; }, true},
        {"another processor type", [](HardwareProfile& p) { p.processorType = 5; }, false},
        {"more memory", [](HardwareProfile& p) { p.totalRAMInMB = 1024; }, false},
        {"another largest disk", [](HardwareProfile& p) { p.largestPartitionInMB = 1; }, false},
        {"another time zone", [](HardwareProfile& p) { p.timeZoneBias = 0; }, false},
        {"another video card", [](HardwareProfile& p) { std::strcpy(p.videoCard1, "Other"); }, false},
        {"a modem", [](HardwareProfile& p) { std::strcpy(p.modemModel, "M"); }, false},
    };
    const Bytes a = Record(base);
    for (const auto& c : cases) {
        HardwareProfile p = base;
        c.change(p);
        EXPECT_EQ(SystemInfoEqual(a.data(), Record(p).data()), c.equal) << c.what;
    }
    EXPECT_FALSE(SystemInfoEqual(a.data(), nullptr));
    // The clock's high bytes (as a record from the file may hold them): within a quarter of the
    // smaller one, truncated.
    const struct {
        // With 100 and 125 the allowance is 100 / 4 = 25 and the gap is 25, so they match; 126 is
        // one too far. With 100 and 75 the allowance is 75 / 4 = 18, less than the gap of 25. A
        // zero clock allows no gap.
        uint8_t a, b;
        bool equal;
    } clocks[] = {{100, 125, true}, {100, 126, false}, {125, 100, true}, {100, 75, false}, {0, 0, true}, {0, 1, false}};
    for (const auto& c : clocks) {
        Bytes x = a, y = a;
        x[2] = c.a;
        y[2] = c.b;
        EXPECT_EQ(SystemInfoEqual(x.data(), y.data()), c.equal) << int(c.a) << " " << int(c.b);
    }
}

TEST(MapPinBuilder, PicturesCoordinatesGoOutAsWindowMinusTheCorner) {
    Bytes b(16);
    // Window position 0, 0 goes out as -24 and -31, that is 0xFFE8 and 0xFFE1, so 124 and 131
    // below both become 100.
    b.resize(PacketManager::buildMapPin(b.data(), b.size(), 0x40000301, MapPinCommand::kClear, 0, 0, 0));
    EXPECT_EQ(b, (Bytes{0x56, 0x40, 0, 3, 1, 5, 0, 0xFF, 0xE8, 0xFF, 0xE1}));
    // The first build cut the vector to 11 bytes; this restores the full room for the next.
    b.resize(16);
    b.resize(PacketManager::buildMapPin(b.data(), b.size(), 7, MapPinCommand::kMove, 3, 124, 131));
    EXPECT_EQ(b, (Bytes{0x56, 0, 0, 0, 7, 3, 3, 0, 100, 0, 100}));
    // The message takes 11 bytes, so 10 is one too few and the builder returns 0.
    EXPECT_EQ(PacketManager::buildMapPin(b.data(), 10, 7, 1, 0, 0, 0), 0u);  // too small a buffer
}

TEST(GeneralInfoDecode, SubCommandsNeedTheirFields) {
    const struct {
        Bytes m;
        bool ok;
        uint16_t sub;
    } cases[] = {
        {{0xBF, 0, 4}, false, 0},
        {{0xBF, 0, 5, 0, 1}, false, 1},
        {{0xBF, 0, 9, 0, 2, 0, 0, 0, 9}, true, 2},
        {{0xBF, 0, 8, 0, 2, 0, 0, 9}, false, 2},
        {{0xBF, 0, 5, 0x12, 0x34}, true, 0x1234},  // unknown: decoded, nothing to act on
    };
    for (const auto& c : cases) {
        GeneralInfoFields f;
        EXPECT_EQ(DecodeGeneralInfo({c.m.data(), c.m.size()}, f), c.ok) << c.m.size();
        // The sub-command is compared only after a successful decode.
        if (c.ok) {
            EXPECT_EQ(f.sub, c.sub);
        }
    }
    // Five header bytes and five keys of four bytes make the 25 in the length field.
    Bytes keys = {0xBF, 0, 25, 0, 1};
    for (uint8_t k = 1; k <= 5; ++k) keys.insert(keys.end(), {0, 0, 0, k});
    GeneralInfoFields f;
    ASSERT_TRUE(DecodeGeneralInfo({keys.data(), keys.size()}, f));
    EXPECT_EQ(f.keys[4], 5u);
}

}  // namespace
