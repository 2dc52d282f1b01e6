// The world object messages against a forged world with the player placed: what each message
// makes of the objects, what it leaves alone, and what a cut message does.
#include "world/object_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "forge/world_files.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/held_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/object_pools.h"
#include "world/world_sinks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixture sets the map centre and the player at (1000, 1000), so test coordinates such as 1001
// to 1007 lie near the player, while x 1100, a hundred tiles off, counts as out of range. The item
// serial carries the bit 0x40000000 and the three mobile serials do not; the 0x78 test relies on
// that, because an equipment entry without the bit must be skipped.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kMobile = 0x00000200;
constexpr uint32_t kOther = 0x00000300;
constexpr uint32_t kItem = 0x40000010;
constexpr uint16_t kBody = 400;

// A message written field by field, big-endian; Var() puts the length into bytes 1-2.
struct Msg {
    Bytes b;
    // A variable message reserves its two length bytes as zeros here, so fields always follow from
    // byte 3. Pass true for each id that is finished with Var(); without the reservation Var()
    // would overwrite the first two payload bytes.
    explicit Msg(uint8_t id, bool variable = false) {
        b.push_back(id);
        if (variable) b.resize(3);
    }
    // Narrowing to uint8_t keeps only the low byte, which lets u16 and u32 pass shifted values
    // without masking. For example, u16(0x1234) appends 0x12 and then 0x34.
    Msg& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    Msg& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Msg& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    // Works on a copy and counts the id and the length bytes themselves, so a builder can be
    // finished, extended and finished again with a correct length each time.
    Bytes Var() const {
        Bytes m = b;
        m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
        return m;
    }
};

// The result is 17 bytes with the notoriety last, so cutting it to 16 loses exactly that one
// field.
Bytes MobileMoving(uint32_t serial, int32_t x, int32_t y, uint8_t dir = 2, uint8_t flags = 0, uint8_t noto = 1) {
    return Msg(0x77).u32(serial).u16(kBody).u16(x).u16(y).u8(0).u8(dir).u16(0).u8(flags).u8(noto).b;
}
// 0x78 up to the equipment list; the caller adds entries and ends it.
Msg MobileIncoming(uint32_t serial, int32_t x, int32_t y, uint8_t flags = 0, uint16_t body = kBody, uint8_t noto = 3) {
    Msg m(0x78, true);
    m.u32(serial).u16(body).u16(x).u16(y).u8(0).u8(4).u16(0x21).u8(flags).u8(noto);
    return m;
}

// The size must lie between 1 and m.size(), since the id is read back from the copy. For a
// variable-length id the length field is rewritten to match what is left, so the message is
// consistent in itself and merely lacks fields. Below three bytes there is no whole length field
// to rewrite.
Bytes Cut(const Bytes& m, size_t size) {
    Bytes c(m.begin(), m.begin() + size);
    if (IsVariableLength(c[0]) && c.size() >= 3) c[1] = uint8_t(c.size() >> 8), c[2] = uint8_t(c.size());
    return c;
}

// The windows' side of the object messages: which mobiles' status windows were told to redraw.
struct FlagWatch : ObjectWindowHooks {
    // One entry per call, repeats included, so comparing the whole vector checks both how often a
    // redraw was asked for and for which mobile.
    std::vector<CMobile*> flagsChanged;
    void MobileFlagsChanged(CMobile* mobile) override { flagsChanged.push_back(mobile); }
};

class ObjectMessagesTest : public ::testing::Test {
  protected:
    // The centre is set before the player is placed on it. A failed ASSERT here skips the test
    // body, but googletest still runs TearDown, which therefore has to cope with a player that was
    // never created.
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(WorldSinks::Map());
        InstallObjectMessages();
        ClearDeathTableForTest();
        pPlayerObject = new CPlayerMobile(kPlayer, kBody, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    }
    // Most of what the tests touch is global and would leak into the next test. The hooks go first
    // because a FlagWatch is a local of the test body and is already destroyed by now, so nothing
    // below may call it.
    void TearDown() override {
        SetObjectWindowHooks(nullptr);
        HeldItem = HeldItemRecord{};
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        ClearDeathTableForTest();
        DrawManager::clearMap();
    }

    // Runs the handler synchronously and returns what was logged meanwhile. Tests look for "cut"
    // or "no player" in it, and an empty string means the message was taken or ignored silently.
    std::string Dispatch(const Bytes& m) {
        return mvtest::LogDuring([&] { PacketManager::DispatchMessage({m.data(), m.size()}, sock_); });
    }
    // The ids sent since the last call.
    Bytes SentIds() {
        Bytes ids;
        const auto pending = sock_.pendingSend();
        // The pending bytes hold whole messages back to back, so each step jumps by the table
        // length of the message whose id it stands on. Clearing afterwards makes the next call
        // report only newer messages.
        for (size_t at = 0; at < pending.size(); at += PacketLengthOf(pending[at])) ids.push_back(pending[at]);
        sock_.clearPendingForTest();
        return ids;
    }
    static CObj* Find(uint32_t serial) { return CObjectManager::FindObject(serial); }
    // Null means either that the serial is unknown or that it belongs to something other than a
    // mobile; use Find() where the difference matters.
    static CMobile* MobileOf(uint32_t serial) {
        CObj* o = Find(serial);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    static CItemObj* ItemOf(uint32_t serial) {
        CObj* o = Find(serial);
        return o && o->IsDynamic() && !o->IsMobile() ? static_cast<CItemObj*>(o) : nullptr;
    }
    // Goes straight to the object manager instead of dispatching a 0x1A, so the setup of other
    // tests does not depend on that handler.
    static void PlaceItem(uint32_t serial, int32_t x, int32_t y, uint16_t graphic = forge::kFloorGraphic) {
        CObjectManager::HandleMove(serial, graphic, 0, 1, x, y, 0, 0, 0, 0);
    }

    // Members are built in this order and destroyed in reverse, so the stepped clock is in place
    // for the whole life of the world and the socket.
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    CClientSock sock_;
};

// ---- 0x1A ------------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, WorldItemOptionalPartsAndCuts) {
    // The fields after made have defaults so that rows for refused messages can stop at false; the
    // loop does not read them for such rows.
    struct Case {
        const char* what;
        Bytes message;
        bool made;
        uint16_t graphic = 0, amount = 0;
        int8_t offset = 0;
        int32_t x = 0, y = 0, z = 0;
        uint8_t direction = 0;
        uint16_t hue = 0;
        uint8_t flags = 0;
    };
    // The same item with every optional part at the value its absence stands for, and without any.
    const Bytes all = Msg(0x1A, true)
                          .u32(kItem | 0x80000000)
                          .u16(forge::kFloorGraphic | 0x8000)
                          .u8(0)
                          .u16(1)
                          .u16(1001 | 0x8000)
                          .u16(1002 | 0xC000)
                          .u8(0)
                          .u8(5)
                          .u16(0)
                          .u8(0)
                          .Var();
    const Bytes none = Msg(0x1A, true).u32(kItem).u16(forge::kFloorGraphic).u16(1001).u16(1002).u8(5).Var();
    // Each optional part is announced by a high bit in an earlier field: 0x80000000 in the serial
    // for the amount, 0x8000 in the graphic for the offset byte, 0x8000 in x for the direction,
    // and 0x8000 and 0x4000 in y for the hue and the flags. The expected values must come out with
    // those bits removed. The z byte 0xF6 is 246 unsigned and 246 - 256 = -10 signed.
    const Bytes values = Msg(0x1A, true)
                             .u32(kItem | 0x80000000)
                             .u16(forge::kFloorGraphic | 0x8000)
                             .u8(2)
                             .u16(7)
                             .u16(1001 | 0x8000)
                             .u16(1002 | 0xC000)
                             .u8(3)
                             .u8(0xF6)  // z -10
                             .u16(0x21)
                             .u8(0x20)
                             .Var();
    const Bytes hueOnly =
        Msg(0x1A, true).u32(kItem).u16(forge::kFloorGraphic).u16(1001).u16(1002 | 0x8000).u8(5).u16(0x21).Var();
    // The cut sizes follow from the layouts. In values the amount fills bytes 10-11, so 11 bytes
    // leave half of it, and the flags are byte 20, so 20 bytes end just before them. In none z is
    // byte 13, the last one. In hueOnly the hue fills bytes 14-15, so 15 bytes leave half of it.
    const Case cases[] = {
        {"all parts at their defaults", all, true, forge::kFloorGraphic, 1, 0, 1001, 1002, 5, 0, 0, 0},
        {"no optional part", none, true, forge::kFloorGraphic, 1, 0, 1001, 1002, 5, 0, 0, 0},
        {"every part with a value", values, true, forge::kFloorGraphic, 7, 2, 1001, 1002, -10, 3, 0x21, 0x20},
        {"hue without flags", hueOnly, true, forge::kFloorGraphic, 1, 0, 1001, 1002, 5, 0, 0x21, 0},
        {"the player's serial", Msg(0x1A, true).u32(kPlayer).u16(1).u16(1001).u16(1002).u8(5).Var(), false},
        {"cut in the amount", Cut(values, 11), false},
        {"cut before z", Cut(none, 13), false},
        {"cut in the flagged hue", Cut(hueOnly, 15), false},
        {"cut in the flags", Cut(values, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Byte 3 is the top byte of the serial: 0x00 for the player, and 0x40 or 0xC0 for the
        // item, depending on the amount bit.
        const uint32_t serial = c.message[3] == 0 ? kPlayer : kItem;
        const std::string log = Dispatch(c.message);
        if (!c.made) {
            EXPECT_EQ(ItemOf(kItem), nullptr);
            EXPECT_EQ(pPlayerObject->locX, kCentre);
            EXPECT_EQ(pPlayerObject->graphic, kBody);
            // Both kinds of refusal leave the world alone but differ in the log: the player's
            // serial is ignored without a "cut" line, while each truncated message must produce
            // one.
            EXPECT_EQ(serial == kPlayer, log.find("cut") == std::string::npos) << log;
            continue;
        }
        CItemObj* item = ItemOf(kItem);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(log.find("cut"), std::string::npos) << log;
        EXPECT_EQ(item->graphic, c.graphic);
        EXPECT_EQ(item->amount, c.amount);
        EXPECT_EQ(item->graphicOffset, c.offset);
        EXPECT_EQ(item->locX, c.x);
        EXPECT_EQ(item->locY, c.y);
        EXPECT_EQ(item->z, c.z);
        EXPECT_EQ(item->direction, c.direction);
        EXPECT_EQ(item->hue, c.hue);
        EXPECT_EQ(item->serverFlags, c.flags);
        // Takes the item out again so that each case starts without it. Otherwise the refused
        // cases would find the item of an earlier one, and a made case would only update it.
        CObjectManager::DeferRelease(item);
    }
}

// ---- the player's serial in the four object messages --------------------------------------------

TEST_F(ObjectMessagesTest, ThePlayerSerialChangesOnlyTheFlagsOf0x77And0x78) {
    FlagWatch windows;
    SetObjectWindowHooks(&windows);
    struct Case {
        const char* what;
        Bytes message;
        uint8_t flags;  // the player's flags afterwards
        int redraws;  // whole redraws of the player's status windows
    };
    // The rows build on each other, because the player's flags persist from one to the next. The
    // first 0x40 is a change from 0 and asks for one redraw, its repeat asks for none, and 0x44 is
    // a change again. Reordering rows changes the expected counts.
    const Case cases[] = {
        {"0x1A", Msg(0x1A, true).u32(kPlayer).u16(2).u16(1005).u16(1005 | 0x4000).u8(9).u8(0x40).Var(), 0, 0},
        {"0x1D", Msg(0x1D).u32(kPlayer).b, 0, 0},
        {"0x77 new flags", MobileMoving(kPlayer, 1005, 1005, 4, 0x40), 0x40, 1},
        {"0x77 the same flags", MobileMoving(kPlayer, 1006, 1006, 5, 0x40), 0x40, 0},
        {"0x78 new flags", MobileIncoming(kPlayer, 1007, 1007, 0x44).u32(0).Var(), 0x44, 1},
        {"0x78 the same flags", MobileIncoming(kPlayer, 1007, 1007, 0x44).u32(0).Var(), 0x44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.flagsChanged.clear();
        Dispatch(c.message);
        ASSERT_EQ(pPlayerObject, Find(kPlayer));
        EXPECT_EQ(pPlayerObject->locX, kCentre);
        EXPECT_EQ(pPlayerObject->locY, kCentre);
        EXPECT_EQ(pPlayerObject->z, 0);
        EXPECT_EQ(pPlayerObject->graphic, kBody);
        EXPECT_EQ(pPlayerObject->hue, 0);
        EXPECT_EQ(pPlayerObject->stepCount, 0);
        EXPECT_TRUE(pPlayerObject->inList);
        EXPECT_EQ(pPlayerObject->serverFlags, c.flags);
        // The expected vector is the player repeated redraws times, so 0 gives an empty vector and
        // 1 a single entry.
        EXPECT_EQ(windows.flagsChanged, std::vector<CMobile*>(c.redraws, pPlayerObject));
    }
}

// The fixture's player is only hidden behind a null global and must be put back at the end, or
// TearDown would not delete it. The loop uses EXPECT rather than ASSERT so that a failure still
// reaches that line.
TEST_F(ObjectMessagesTest, NothingIsPlacedBeforeThePlayerExists) {
    CPlayerMobile* player = pPlayerObject;
    pPlayerObject = nullptr;
    const Bytes messages[] = {
        Msg(0x1A, true).u32(kItem).u16(1).u16(1001).u16(1001).u8(0).Var(),
        MobileIncoming(kMobile, 1001, 1001).u32(0x40000011).u16(1).u8(3).u32(0).Var(),
        MobileMoving(kPlayer, 1001, 1001),
    };
    for (const Bytes& m : messages) {
        SCOPED_TRACE(int(m[0]));
        EXPECT_NE(Dispatch(m).find("no player"), std::string::npos);
        for (uint32_t serial : {kItem, kMobile, 0x40000011u}) EXPECT_EQ(WorldObjects::FindDynamic(serial), nullptr);
    }
    pPlayerObject = player;
}

// ---- 0x77 ------------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, MobileMovingMovesOnlyAKnownMobile) {
    EXPECT_EQ(Dispatch(MobileMoving(kMobile, 1001, 1001)), "");
    EXPECT_EQ(Find(kMobile), nullptr);  // a mobile first comes with 0x78

    Dispatch(MobileIncoming(kMobile, 1001, 1001).u32(0).Var());
    ASSERT_NE(MobileOf(kMobile), nullptr);
    // A running step with stray direction bits: the facing is one of the eight.
    Dispatch(MobileMoving(kMobile, 1002, 1001, 0x80 | 0x40 | 2, 0, 6));
    CMobile* m = MobileOf(kMobile);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->notoriety, 6);
    ASSERT_EQ(m->stepCount, 1);
    EXPECT_EQ(m->stepQueue[0].x, 1002);
    EXPECT_EQ(m->stepQueue[0].direction, 0x82);

    // Out of range: the move releases it, and the handler does not touch it afterwards.
    Dispatch(MobileMoving(kMobile, 1100, 1001));
    EXPECT_EQ(Find(kMobile), nullptr);

    const std::string log = Dispatch(Cut(MobileMoving(kMobile, 1, 1), 16));
    EXPECT_NE(log.find("cut"), std::string::npos) << log;
}

// ---- 0x78 ------------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, MobileIncomingDressesTheMobileFromEveryWhere) {
    constexpr uint32_t kNew = 0x40000020, kCase = 0x40000021, kGround = 0x40000022, kInBag = 0x40000023;
    constexpr uint32_t kBag = 0x40000024, kHued = 0x40000025;
    PlaceItem(kGround, 1003, 1003);
    PlaceItem(kBag, 1002, 1002, forge::kContainerGraphic);
    // Created with the bag as its parent, so that dressing the mobile has to unlink it from a
    // container; kGround covers the same for an item lying on the map, and kNew, kCase and kHued
    // for serials not seen before.
    CObjectManager::CreateObject(kInBag, forge::kFloorGraphic, 0, 1, 10, 10, kBag, 0);
    ASSERT_NE(ItemOf(kInBag), nullptr);
    ASSERT_EQ(ItemOf(kInBag)->parent, ItemOf(kBag));
    Dispatch(MobileIncoming(kOther, 1004, 1004).u32(0).Var());
    ASSERT_NE(MobileOf(kOther), nullptr);

    // The entries to be skipped come after the good ones, and the hued entry stands before them.
    // Its graphic has 0x8000 set, so two hue bytes follow; a reader that missed them would take
    // every later entry two bytes out of step.
    const Bytes m = MobileIncoming(kMobile, 1001, 1001)
                        .u32(kNew)
                        .u16(forge::kFloorGraphic)
                        .u8(3)
                        .u32(kCase)
                        .u16(forge::kContainerGraphic)
                        .u8(21)
                        .u32(kGround)
                        .u16(forge::kFloorGraphic)
                        .u8(4)
                        .u32(kInBag)
                        .u16(forge::kFloorGraphic)
                        .u8(5)
                        .u32(kHued)
                        .u16(forge::kFloorGraphic | 0x8000)
                        .u8(6)
                        .u16(0x8021)
                        // skipped: no item bit, the mobile itself, the player, a known mobile, a bad layer
                        .u32(0x00000400)
                        .u16(1)
                        .u8(7)
                        .u32(kMobile)
                        .u16(1)
                        .u8(8)
                        .u32(kPlayer)
                        .u16(1)
                        .u8(9)
                        .u32(kOther)
                        .u16(1)
                        .u8(10)
                        .u32(0x40000026)
                        .u16(1)
                        .u8(30)
                        .u32(0)
                        .Var();
    Dispatch(m);
    CMobile* mob = MobileOf(kMobile);
    ASSERT_NE(mob, nullptr);
    EXPECT_TRUE(mob->inList);
    EXPECT_EQ(mob->notoriety, 3);
    EXPECT_EQ(mob->direction, 4);
    struct Worn {
        uint32_t serial;
        int32_t layer;
        bool container;
        uint16_t hue;
    } const worn[] = {{kNew, 3, false, 0},
                      {kCase, 21, true, 0},
                      {kGround, 4, false, 0},
                      {kInBag, 5, false, 0},
                      {kHued, 6, false, NormalizeHue(0x8021)}};
    // Ownership is checked from both ends, the mobile's layer slot and the item's parent and
    // layer, since a link made on one side only would leave the two disagreeing.
    for (const Worn& w : worn) {
        SCOPED_TRACE(w.serial);
        CItemObj* item = ItemOf(w.serial);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(mob->Layer(w.layer), item);
        EXPECT_EQ(item->parent, mob);
        EXPECT_EQ(item->layer, w.layer);
        EXPECT_EQ(item->IsContainer(), w.container);
        EXPECT_EQ(item->hue, w.hue);
        EXPECT_TRUE(item->IsEquipped());
    }
    // The bag's item left the bag; the ground item left its cell.
    CContainerObj* bag = static_cast<CContainerObj*>(ItemOf(kBag));
    EXPECT_EQ(bag->contents, nullptr);
    // Walks the list of objects lying in the world; a worn item still linked there would be both
    // on the ground and on the mobile.
    for (CObj* o = Lists().worldHead; o; o = o->nextWorld) EXPECT_NE(o, ItemOf(kGround));
    for (int32_t layer : {7, 8, 9, 10}) EXPECT_EQ(mob->Layer(layer), nullptr) << layer;
    EXPECT_EQ(Find(0x00000400), nullptr);
    EXPECT_NE(MobileOf(kOther), nullptr);
    EXPECT_EQ(MobileOf(kOther)->parent, nullptr);
    EXPECT_EQ(pPlayerObject->parent, nullptr);
}

TEST_F(ObjectMessagesTest, MobileIncomingEquipmentListEndsAtTheMessageEndOrACutEntry) {
    struct Case {
        const char* what;
        Bytes message;
        std::vector<int32_t> layers;  // layers worn afterwards
        bool logged;
    };
    // One complete entry on layer 3 and no terminator. Each case starts from Msg(head), a copy,
    // because the field methods append to the object they are called on.
    const Msg head = MobileIncoming(kMobile, 1001, 1001).u32(0x40000030).u16(1).u8(3);
    // A cut entry is dropped with a log line, but the mobile and the entries before it stay.
    // Reaching the end of the message between entries is a normal end and logs nothing. The last
    // row keeps 18 of the 19 fixed bytes, so no mobile may be made at all.
    const Case cases[] = {
        {"no terminator", Msg(head).Var(), {3}, false},
        {"entry cut in its graphic", Msg(head).u32(0x40000031).u8(0).Var(), {3}, true},
        {"entry cut in its hue", Msg(head).u32(0x40000031).u16(0x8001).u8(4).u8(0).Var(), {3}, true},
        {"cut inside the fixed part", Cut(Msg(head).Var(), 18), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        EXPECT_EQ(log.empty(), !c.logged) << log;
        CMobile* mob = MobileOf(kMobile);
        if (c.layers.empty()) {
            EXPECT_EQ(mob, nullptr);
            continue;
        }
        ASSERT_NE(mob, nullptr);
        // Checks each slot for being filled exactly when it is listed, so an item put on a wrong
        // layer fails as well as a missing one.
        for (int32_t layer = 0; layer < CMobile::kLayers; ++layer)
            EXPECT_EQ(mob->Layer(layer) != nullptr,
                      std::find(c.layers.begin(), c.layers.end(), layer) != c.layers.end())
                << layer;
        EXPECT_TRUE(mob->inList);
        // The next case must meet an unknown mobile; the last one expects none to exist.
        CObjectManager::DeferRelease(mob);
    }
}

TEST_F(ObjectMessagesTest, NameRequestsGoOnlyForNewShownMobiles) {
    Dispatch(MobileIncoming(kOther, 1004, 1004).u32(0).Var());
    // Throws away the name request that kOther's first appearance may have queued, so the cases
    // count only their own.
    SentIds();
    struct Case {
        const char* what;
        Bytes message;
        bool setting;
        bool asked;
    };
    const Case cases[] = {
        {"new", MobileIncoming(kMobile, 1001, 1001).u32(0).Var(), true, true},
        {"known", MobileIncoming(kOther, 1004, 1005).u32(0).Var(), true, false},
        {"new, hidden", MobileIncoming(kMobile, 1001, 1001, 0x80).u32(0).Var(), true, false},
        {"new, body 0", MobileIncoming(kMobile, 1001, 1001, 0, 0).u32(0).Var(), true, false},
        {"the player", MobileIncoming(kPlayer, 1001, 1001).u32(0).Var(), true, false},
        {"new, names off", MobileIncoming(kMobile, 1001, 1001).u32(0).Var(), false, false},
        {"new, out of range", MobileIncoming(kMobile, 1100, 1001).u32(0).Var(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_settings.ShowIncomingNames = c.setting;
        Dispatch(c.message);
        const auto pending = sock_.pendingSend();
        if (c.asked) {
            ASSERT_EQ(pending.size(), 5u);
            // The request is the id 0x09 followed by the serial big-endian: 0x00000200 becomes 00
            // 00 02 00.
            EXPECT_EQ(Bytes(pending.begin(), pending.end()), (Bytes{0x09, 0, 0, 0x02, 0}));
        }
        // SentIds() also empties the socket, so this call has to come after the bytes were
        // compared and has to run in every case.
        EXPECT_EQ(SentIds().empty(), !c.asked);
        // Makes kMobile new again for the next row. kOther is left in place, which is what makes
        // the "known" row a known mobile.
        if (CObj* m = Find(kMobile)) CObjectManager::DeferRelease(m);
    }
    g_settings.ShowIncomingNames = true;
}

// ---- 0x1D ------------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, DeleteObjectSparesThePlayerAndTheDying) {
    constexpr uint32_t kHeld = 0x40000040, kCorpse = 0x40000041, kLifted = 0x40000042;
    PlaceItem(kItem, 1001, 1001);
    Dispatch(MobileIncoming(kMobile, 1002, 1002).u32(0).Var());
    // Layer 0 of the player is the held slot. The item put there deliberately has another serial
    // than the waiting lift below, so the test shows that the slot, not the recorded serial,
    // decides whether a deletion ends the lift.
    CItemObj* held = NewDynamicObj(kHeld, forge::kFloorGraphic, 0);
    ASSERT_TRUE(held->Equip(pPlayerObject, 0));
    // A lift waits for its answer; only the deletion of the item in the held slot ends it here.
    HeldItem.serial = kLifted;
    HeldItem.held = 1;

    Dispatch(Msg(0x1D).u32(0x40000999).b);  // unknown
    Dispatch(Msg(0x1D).u32(kPlayer).b);
    EXPECT_EQ(Find(kPlayer), pPlayerObject);

    Dispatch(Msg(0x1D).u32(kItem).b);
    EXPECT_EQ(Find(kItem), nullptr);
    EXPECT_EQ(HeldItem.serial, kLifted);

    Dispatch(Msg(0x1D).u32(kHeld).b);
    EXPECT_EQ(HeldItem.serial, 0u);
    EXPECT_FALSE(HeldItemBusy());
    EXPECT_EQ(Find(kHeld), nullptr);
    EXPECT_EQ(pPlayerObject->Layer(0), nullptr);

    // Dying: the mobile answers only to its marked serial now, and a delete under either stays.
    Dispatch(Msg(0xAF).u32(kMobile).u32(kCorpse).u32(0).b);
    CMobile* dying = MobileOf(kMobile | 0x80000000);
    ASSERT_NE(dying, nullptr);
    Dispatch(Msg(0x1D).u32(kMobile).b);
    Dispatch(Msg(0x1D).u32(kMobile | 0x80000000).b);
    EXPECT_EQ(MobileOf(kMobile | 0x80000000), dying);

    // Three bytes of the five a 0x1D needs, so the serial is incomplete.
    const std::string log = Dispatch(Bytes{0x1D, 0x40, 0});
    EXPECT_NE(log.find("cut"), std::string::npos) << log;
}

// ---- 0x89 ------------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, CorpseEquipmentStopsAfterFortyEntries) {
    constexpr uint32_t kCorpse = 0x40000050;
    PlaceItem(kCorpse, 1001, 1001, forge::kCorpseGraphic);
    CObj* o = Find(kCorpse);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->IsCorpse());
    auto* corpse = static_cast<CCorpse*>(o);

    // 40 entries without a zero layer: layers 1..26, then 1..14 again; a 41st would set layer 15.
    Msg forty(0x89, true);
    forty.u32(kCorpse);
    // Where a layer comes twice the later entry wins: i = 0 and i = 26 both give layer 1, which
    // ends with 0x40001000 + 26. Layer 15 is set only by i = 14, so it keeps that serial unless
    // the 41st entry is wrongly read.
    for (uint32_t i = 0; i < 40; ++i) forty.u8(i % 26 + 1).u32(0x40001000 + i);
    forty.u8(15).u32(0x40009999);
    Dispatch(forty.Var());
    EXPECT_EQ(corpse->LayerSerial(1), 0x40001000u + 26);
    EXPECT_EQ(corpse->LayerSerial(14), 0x40001000u + 39);
    EXPECT_EQ(corpse->LayerSerial(15), 0x40001000u + 14);
    EXPECT_EQ(corpse->LayerSerial(26), 0x40001000u + 25);

    struct Case {
        const char* what;
        Bytes message;
        int32_t layer;
        uint32_t stored;
    };
    // The cases run on the table left by the forty entries, and a stored value of 0x40001000 + n
    // means the layer was not touched: layer 2 was last set by i = 27 and layer 4 by i = 29. Layer
    // 27 lies outside the table, but its entry is still consumed in full, so the following one for
    // layer 3 is read correctly and stores 8.
    const Case cases[] = {
        {"zero layer ends", Msg(0x89, true).u32(kCorpse).u8(0).u8(2).u32(7).Var(), 2, 0x40001000 + 27},
        {"cut entry ends", Msg(0x89, true).u32(kCorpse).u8(2).u16(7).Var(), 2, 0x40001000 + 27},
        {"outside the table skipped", Msg(0x89, true).u32(kCorpse).u8(27).u32(7).u8(3).u32(8).Var(), 3, 8},
        {"not a corpse", Msg(0x89, true).u32(kItem).u8(4).u32(9).Var(), 4, 0x40001000 + 29},
        {"unknown serial", Msg(0x89, true).u32(0x40000777).u8(4).u32(9).Var(), 4, 0x40001000 + 29},
    };
    // The item has to exist before the loop, or the "not a corpse" row would only repeat the
    // unknown serial.
    PlaceItem(kItem, 1002, 1002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch(c.message);
        EXPECT_EQ(corpse->LayerSerial(c.layer), c.stored);
    }
}

// ---- 0xAF, 0x4E --------------------------------------------------------------------------------

TEST_F(ObjectMessagesTest, DeathAnimationAndPersonalLight) {
    constexpr uint32_t kCorpse = 0x40000060;
    Dispatch(MobileIncoming(kMobile, 1001, 1001).u32(0).Var());
    PlaceItem(kItem, 1002, 1002);

    Dispatch(Msg(0xAF).u32(kPlayer).u32(kCorpse).u32(0).b);  // the player's death is another message
    EXPECT_EQ(pPlayerObject->serial, kPlayer);
    // An item's serial starts no death. The table is checked after both refused messages, so it
    // covers the player's as well.
    Dispatch(Msg(0xAF).u32(kItem).u32(kCorpse).u32(0).b);
    EXPECT_TRUE(DeathTable().empty());
    // The message is 13 bytes, so 12 cut into its last field. The mobile must still answer to its
    // unmarked serial afterwards.
    EXPECT_NE(Dispatch(Cut(Msg(0xAF).u32(kMobile).u32(kCorpse).u32(0).b, 12)).find("cut"), std::string::npos);
    EXPECT_NE(MobileOf(kMobile), nullptr);

    Dispatch(Msg(0xAF).u32(kMobile).u32(kCorpse).u32(0).b);
    EXPECT_EQ(Find(kMobile), nullptr);
    ASSERT_EQ(DeathTable().size(), 1u);
    EXPECT_EQ(DeathTable()[0].corpseSerial, kCorpse);
    // The death entry stores the marked serial, the one the mobile can be found under while its
    // animation plays.
    EXPECT_EQ(DeathTable()[0].mobileSerial, kMobile | 0x80000000);
    EXPECT_TRUE(MobileOf(kMobile | 0x80000000)->anim.playing);

    Dispatch(Msg(0x4E).u32(kPlayer).u8(12).b);
    EXPECT_EQ(pPlayerObject->personalLight, 12);
    Dispatch(Msg(0x4E).u32(0x40000777).u8(3).b);  // unknown: nothing
    // Without its level byte the message is refused, and the light of 12 set above must survive.
    EXPECT_NE(Dispatch(Msg(0x4E).u32(kPlayer).b).find("cut"), std::string::npos);
    EXPECT_EQ(pPlayerObject->personalLight, 12);
}

}  // namespace

// ---- every message cut at every length ------------------------------------------------------------

TEST_F(ObjectMessagesTest, EveryPrefixOfEveryMessageIsSafe) {
    constexpr uint32_t kCorpse = 0x40000070;
    PlaceItem(kCorpse, 1001, 1001, forge::kCorpseGraphic);
    // The order matters, since each message is finally sent whole: the full 0x78 introduces
    // kMobile, which 0x77 then moves and 0xAF kills, so their prefixes run against a mobile that
    // exists. The corpse is placed beforehand for 0x89.
    const Bytes messages[] = {
        Msg(0x1A, true)
            .u32(kItem | 0x80000000)
            .u16(1 | 0x8000)
            .u8(1)
            .u16(3)
            .u16(1002 | 0x8000)
            .u16(1002 | 0xC000)
            .u8(2)
            .u8(0)
            .u16(5)
            .u8(0x20)
            .Var(),
        MobileIncoming(kMobile, 1001, 1001).u32(0x40000071).u16(0x8001).u8(3).u16(0x22).u32(0).Var(),
        MobileMoving(kMobile, 1002, 1001),
        Msg(0x89, true).u32(kCorpse).u8(3).u32(0x40000071).u8(0).Var(),
        Msg(0xAF).u32(kMobile).u32(0x40000072).u32(1).b,
        Msg(0x4E).u32(kPlayer).u8(4).b,
        Msg(0x1D).u32(kItem).b,
    };
    for (const Bytes& m : messages) {
        // Starts at 1 because Cut() needs the id. The last round sends the complete message, whose
        // effects stay in the world for the messages after it.
        for (size_t size = 1; size <= m.size(); ++size) {
            // Packs id and size into one number for the failure output: 0x77 is 119, so 119016 is
            // that message cut to 16 bytes.
            SCOPED_TRACE(int(m[0]) * 1000 + int(size));
            const Bytes cut = Cut(m, size);
            const std::string log = Dispatch(cut);
            ASSERT_EQ(Find(kPlayer), pPlayerObject);
            // Short of the fields every entry needs, the message is refused with a line in the log.
            if (!IsVariableLength(m[0]) && size < m.size()) {
                EXPECT_NE(log.find("cut"), std::string::npos) << log;
            }
        }
    }
}
