// The target requests and replies: the reply bytes for each kind of pick, the last target they
// leave, the target bar opened once per mobile, the cancel, and the requests' bad input.
#include "world/target_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "support/test_env.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Ends ownership through Release() rather than delete, so an Owned pointer gives up a tile, object
// or mobile the same way.
struct Releaser {
    void operator()(CDrawItem* d) const { d->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// Returns the pointer it was given, so a test can create, place and wrap an item in one
// expression. Coordinates are narrowed to 16 bits, so a fixture must stay within that range.
template <class T>
T* At(T* item, int32_t x, int32_t y, int32_t z) {
    item->locX = int16_t(x), item->locY = int16_t(y), item->z = int16_t(z);
    return item;
}

// Keeps the serials in call order, repeats included, so a test can check both how often a bar was
// opened and in which sequence.
class BarRecorder : public TargetingHooks {
  public:
    void ShowTarget(uint32_t serial) override { shown.push_back(serial); }
    std::vector<uint32_t> shown;
};

// 0x6C from the server: type, cursor id, flag, then the unused rest.
Bytes TargetRequestMessage(uint8_t type, uint32_t cursor, uint8_t flag) {
    // The cursor id goes out high byte first: 0x01020304 becomes 1, 2, 3, 4 in bytes 2 to 5, and
    // the flag lands in byte 6.
    Bytes m = {0x6C, type, uint8_t(cursor >> 24), uint8_t(cursor >> 16), uint8_t(cursor >> 8), uint8_t(cursor), flag};
    m.resize(19, 0);
    return m;
}

// Builds 26 bytes: type 1 and the cursor id, zeros up to byte 18, then the multi id and the 16-bit
// values 1, 2 and 3, high byte first.
Bytes MultiTargetMessage(uint32_t cursor, uint16_t multi) {
    Bytes m = {0x99, 1, uint8_t(cursor >> 24), uint8_t(cursor >> 16), uint8_t(cursor >> 8), uint8_t(cursor)};
    m.resize(18, 0);
    m.insert(m.end(), {uint8_t(multi >> 8), uint8_t(multi), 0, 1, 0, 2, 0, 3});
    return m;
}

void Put16(Bytes& m, uint16_t v) {
    m.push_back(uint8_t(v >> 8));
    m.push_back(uint8_t(v));
}

// 0xB4 with the three offsets (4, 5, 6), the announced count and the given entries (five values
// each, the last possibly partial); the length field counts what is really there.
Bytes ObjectListMessage(uint16_t count, const std::vector<std::vector<uint16_t>>& entries) {
    // Bytes 1 and 2 hold the place of the length, and the last four bytes are the cursor id, 9.
    Bytes m = {0xB4, 0, 0, 1, 0, 0, 0, 9};
    Put16(m, 4), Put16(m, 5), Put16(m, 6), Put16(m, count);
    for (const auto& e : entries)
        for (uint16_t v : e) Put16(m, v);
    // Must come last, once everything is appended: the 16 header bytes plus two whole entries of
    // 10 give 36.
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

class TargetMessagesTest : public ::testing::Test {
  protected:
    // The hooks and the target state are global, so they are set up and reset before the socket
    // that collects the replies is created.
    void SetUp() override {
        InstallTargetMessages();
        SetTargetingHooks(&bars_);
        Reset();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
    }
    // The hooks are taken out here because bars_ is destroyed with the fixture, and a registered
    // pointer to it must not outlive it. The preview is cleared as well, being a shared instance
    // that the next test would see.
    void TearDown() override {
        Reset();
        g_clientSock.reset();
        SetTargetingHooks(nullptr);
        CMultiPreview::instance()->Clear();
    }
    // Brings the global target state back to its defaults. Tests with several cases also call it
    // between them, so that one case cannot pass on what another left behind.
    static void Reset() {
        SetTargetReply(nullptr);
        LeaveTargetMode();
        CurrentTargetRequest() = {};
        LastTargetState() = {};
    }

    void Dispatch(const Bytes& m) { PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock); }
    // Picks as the game view does: the installed reply with the item under the mouse.
    void Pick(CDrawItem* picked) {
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep an empty
        // reply from being called.
        ASSERT_TRUE(IsTargeting());
        ASSERT_NE(GetTargetReply(), nullptr);
        GetTargetReply()(picked);
    }
    // Copies the pending bytes out before clearing them, so each call returns just what was queued
    // since the one before.
    static Bytes Sent() {
        const auto p = g_clientSock->pendingSend();
        Bytes out(p.begin(), p.end());
        g_clientSock->clearPendingForTest();
        return out;
    }

    BarRecorder bars_;
};

// Compares field by field, so a position or graphic left over from an earlier target counts as a
// difference.
bool SameLastTarget(const LastTarget& a, const LastTarget& b) {
    return a.kind == b.kind && a.serial == b.serial && a.x == b.x && a.y == b.y && a.z == b.z && a.graphic == b.graphic;
}

TEST_F(TargetMessagesTest, EachPickAnswersWithItsBytesAndRecordsTheLastTarget) {
    Owned<CLandTile> land(At(new CLandTile, 1000, 1001, 5));
    Owned<CObj> stat(At(new CObj, 10, 20, -5));
    stat->graphic = 0x0ABC;
    Owned<CPlayerMobile> player(At(new CPlayerMobile(0x00000100, 400, 0), 997, 999, 7));
    // The four coordinate bytes all differ, so swapped bytes or swapped axes would show in the
    // reply.
    Owned<CItemObj> item(At(new CItemObj, 0x0102, 0x0304, 3));
    item->serial = 0x40000010;
    item->graphic = 0x0EED;

    // Put in place before each pick, so a case that must record nothing can be told from one that
    // wrote an empty target.
    const LastTarget earlier{LastTarget::kObject, 0x00000222, 0, 0, 0, 0};
    struct Case {
        const char* what;
        CDrawItem* picked;
        Bytes reply;  // empty: nothing sent, target mode stays on
        LastTarget last;
    };
    // Replies hold the serial in bytes 7 to 10, then x, y, z and graphic as 16-bit values, high
    // byte first: x 1000 is 03 E8 and z -5 is FF FB. Byte 1 follows the pick and not the request:
    // each request has type 1, yet the item and the player answer with 0. Ground targets are
    // recorded with position and serial 0xFFFFFFFF, objects by serial alone.
    const Case cases[] = {
        {"land",
         land.get(),
         {0x6C, 1, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0x03, 0xE8, 0x03, 0xE9, 0, 5, 0, 0},
         {LastTarget::kLand, 0xFFFFFFFF, 1000, 1001, 5, 0}},
        {"static",
         stat.get(),
         {0x6C, 1, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0, 10, 0, 20, 0xFF, 0xFB, 0x0A, 0xBC},
         {LastTarget::kStatic, 0xFFFFFFFF, 10, 20, -5, 0x0ABC}},
        {"item",
         item.get(),
         {0x6C, 0, 1, 2, 3, 4, 2, 0x40, 0, 0, 0x10, 1, 2, 3, 4, 0, 3, 0x0E, 0xED},
         {LastTarget::kObject, 0x40000010, 0, 0, 0, 0}},
        // The player may be targeted but never becomes the last target.
        {"player",
         player.get(),
         {0x6C, 0, 1, 2, 3, 4, 2, 0, 0, 1, 0, 0x03, 0xE5, 0x03, 0xE7, 0, 7, 0x01, 0x90},
         earlier},
        {"nothing", nullptr, {}, earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LastTargetState() = earlier;
        Dispatch(TargetRequestMessage(1, 0x01020304, 2));
        Pick(c.picked);
        EXPECT_EQ(Sent(), c.reply);
        EXPECT_TRUE(SameLastTarget(LastTargetState(), c.last));
        // A pick of nothing must leave the player choosing; each real pick ends target mode.
        EXPECT_EQ(IsTargeting(), c.reply.empty());
        if (!c.reply.empty()) {
            // The request came with flag 2, so 0 here means that the reply cleared it after
            // echoing it.
            EXPECT_EQ(CurrentTargetRequest().flag, 0);
            EXPECT_EQ(GetTargetReply(), nullptr);
        }
        // Needed after the empty pick above all, which leaves target mode on and the reply
        // installed.
        Reset();
    }
    EXPECT_TRUE(bars_.shown.empty());  // no mobile among them but the player
}

// Picks a, a, b, a and expects bars for a, b, a. Only a mobile picked again directly after itself
// opens no second bar; once b comes between, a gets one again.
TEST_F(TargetMessagesTest, AMobilePickedTwiceOpensItsBarOnce) {
    Owned<CMobile> a(At(new CMobile(0x00000200, 400, 0), 1, 2, 0));
    Owned<CMobile> b(At(new CMobile(0x00000300, 400, 0), 1, 3, 0));
    const CDrawItem* picks[] = {a.get(), a.get(), b.get(), a.get()};
    for (const CDrawItem* p : picks) {
        Dispatch(TargetRequestMessage(0, 7, 0));
        Pick(const_cast<CDrawItem*>(p));
        const Bytes sent = Sent();
        // Stops on a reply of the wrong size before byte 10 is read from it.
        ASSERT_EQ(sent.size(), 19u);
        EXPECT_EQ(sent[10], uint8_t(static_cast<const CMobile*>(p)->serial));
    }
    EXPECT_EQ(bars_.shown, (std::vector<uint32_t>{0x200, 0x300, 0x200}));
    EXPECT_EQ(LastTargetState().serial, 0x200u);
}

// The cancel echoes the cursor id and flag of the open request, but with type 0, serial 0 and
// 0xFFFF for both x and y. Afterwards the state is the same as after a normal reply.
TEST_F(TargetMessagesTest, CancelSendsNoCellAndEndsTargetMode) {
    Dispatch(TargetRequestMessage(1, 0x0A0B0C0D, 1));
    ASSERT_TRUE(IsTargeting());
    PacketManager::sendTargetCancel();
    EXPECT_EQ(Sent(), (Bytes{0x6C, 0, 0x0A, 0x0B, 0x0C, 0x0D, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(GetTargetReply(), nullptr);
    EXPECT_EQ(CurrentTargetRequest().flag, 0);
}

// 0x99 takes the new cursor id and type but keeps the flag of the request before it.
TEST_F(TargetMessagesTest, MultiTargetKeepsTheEarlierFlag) {
    Owned<CLandTile> land(At(new CLandTile, 3, 4, 0));
    Dispatch(TargetRequestMessage(0, 0x11111111, 2));
    Dispatch(MultiTargetMessage(0x22222222, 0x0010));
    EXPECT_EQ(CurrentTargetRequest().type, 1);
    Pick(land.get());
    // The cursor id 0x22222222 is from the 0x99 and the flag 2 from the 0x6C before it; land at 3,
    // 4 fills the position.
    EXPECT_EQ(Sent(), (Bytes{0x6C, 1, 0x22, 0x22, 0x22, 0x22, 2, 0, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 0}));
    // The reply cleared the flag: the next 0x99 alone echoes 0.
    Dispatch(MultiTargetMessage(0x33333333, 0x0010));
    Pick(land.get());
    EXPECT_EQ(Sent()[6], 0);
}

TEST_F(TargetMessagesTest, ObjectListTakesOnlyTheWholeEntriesPresent) {
    // Values are graphic, hue, x, y, z. Less the offsets 4, 5, 6, the first entry lands at 6, 6,
    // 6, and the second one's x is -1 - 4 = -5.
    const std::vector<uint16_t> first = {0x0100, 0x0021, 10, 11, 12}, second = {0x0200, 0, 0xFFFF, 1, 2};
    struct Case {
        const char* what;
        uint16_t count;
        std::vector<std::vector<uint16_t>> entries;
        size_t taken;
    };
    // The number taken is the smaller of the announced count and the whole entries present. The
    // partial case has 3 of 5 values in its second entry, so only the first is kept.
    const Case cases[] = {
        {"as announced", 2, {first, second}, 2},
        {"count past the end", 3, {first, second}, 2},
        {"a partial last entry", 2, {first, {0x0200, 0, 1}}, 1},
        {"count below the entries", 1, {first, second}, 1},
        {"none announced", 0, {first}, 0},
        {"none present", 0xFFFF, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        CMultiPreview::instance()->Clear();
        Dispatch(ObjectListMessage(c.count, c.entries));
        // Target mode starts even when the list yields no entries.
        EXPECT_TRUE(IsTargeting());
        EXPECT_EQ(CurrentTargetRequest().cursorId, 9u);
        const std::vector<PreviewEntry>& e = CMultiPreview::instance()->Entries();
        // Has to stop the test on a mismatch, since the checks below index into the entries.
        ASSERT_EQ(e.size(), c.taken);
        EXPECT_EQ(CMultiPreview::instance()->Name(), "objlist");
        if (c.taken > 0) {
            // Offsets are the entry's minus the message's (4, 5, 6).
            EXPECT_EQ(e[0].graphic, 0x0100);
            EXPECT_EQ(e[0].hue, 0x0021);
            EXPECT_EQ(e[0].x, 6);
            EXPECT_EQ(e[0].y, 6);
            EXPECT_EQ(e[0].z, 6);
        }
        if (c.taken > 1) {
            EXPECT_EQ(e[1].x, -5);  // signed: 0xFFFF is -1
        }
    }
}

// A request cut inside a field it needs is logged and changes nothing.
TEST_F(TargetMessagesTest, CutRequestsAreSkipped) {
    Bytes cutObjectList = ObjectListMessage(1, {});
    // One byte short of the 16-byte header, so the cut falls inside the count.
    cutObjectList.resize(15);
    Bytes cutMulti = MultiTargetMessage(5, 1);
    // One byte short of the whole 26, so the cut falls inside the last value.
    cutMulti.resize(25);
    // The six-byte 0x6C carries a complete cursor id, 9, and still must not store it: the check
    // for cursor id 0 below fails if fields are written before the whole request has been read.
    const Bytes cases[] = {
        {0x6C, 1, 0, 0, 0}, {0x6C, 1, 0, 0, 0, 9},  // the flag is missing
        cutMulti,           cutObjectList,         {0xB4, 0},
    };
    for (const Bytes& m : cases) {
        // Labels a case by message id and size: the five-byte 0x6C shows as 108 * 100 + 5 = 10805.
        SCOPED_TRACE(int(m[0]) * 100 + int(m.size()));
        Reset();
        // A value other than the default, so a handler that cleared the flag before giving up
        // would be noticed.
        CurrentTargetRequest().flag = 2;
        const std::string log = mvtest::LogDuring([&] { Dispatch(m); });
        EXPECT_NE(log.find("too short"), std::string::npos) << log;
        EXPECT_FALSE(IsTargeting());
        EXPECT_EQ(GetTargetReply(), nullptr);
        EXPECT_EQ(CurrentTargetRequest().flag, 2);
        EXPECT_EQ(CurrentTargetRequest().cursorId, 0u);
    }
}

}  // namespace
