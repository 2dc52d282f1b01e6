// The test server's item world: what use, lift, drop and equip are answered with, byte by byte
// where the client reads them, and the typed commands of the hostile turns.
#include "testshard/item_model.h"

#include <gtest/gtest.h>

#include "core/files/byte_reader.h"
#include "forge/item_files.h"
#include "forge/shard_files.h"
#include "support/forged_install.h"
#include "testshard/shard_world.h"
#include "testshard/test_shard.h"
#include "testshard/world_request_decoder.h"

namespace {

using testshard::ItemModel;
using namespace testshard::ItemSerials;
using Messages = ItemModel::Messages;

constexpr uint32_t kPlayer = 0x00001234;
constexpr int32_t kX = 1036, kY = 983;

// An id byte and the serial, high byte first: the head of the four requests below. The server's
// delete message 0x1D has the same five bytes, so the expectations build it here too.
std::vector<uint8_t> Serial(uint8_t id, uint32_t s) {
    return {id, uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s)};
}
std::vector<uint8_t> Use(uint32_t s) { return Serial(0x06, s); }
// An amount of 0 takes the whole pile: lifting kBankPearls with 0 is answered with nothing, while
// a part lift brings a 0x25 for the rest.
std::vector<uint8_t> Lift(uint32_t s, uint16_t amount) {
    std::vector<uint8_t> m = Serial(0x07, s);
    m.push_back(uint8_t(amount >> 8));
    m.push_back(uint8_t(amount));
    return m;
}
// Fourteen bytes: the head, x, y, one byte of z and the target. z goes out as two's complement, so
// -3 is sent as 0xFD. A target of 0xFFFFFFFF is the ground.
std::vector<uint8_t> Drop(uint32_t s, uint16_t x, uint16_t y, int8_t z, uint32_t into) {
    std::vector<uint8_t> m = Serial(0x08, s);
    for (uint16_t v : {x, y}) m.insert(m.end(), {uint8_t(v >> 8), uint8_t(v)});
    m.push_back(uint8_t(z));
    m.insert(m.end(), {uint8_t(into >> 24), uint8_t(into >> 16), uint8_t(into >> 8), uint8_t(into)});
    return m;
}
std::vector<uint8_t> Equip(uint32_t s, uint8_t layer, uint32_t wearer) {
    std::vector<uint8_t> m = Serial(0x13, s);
    m.push_back(layer);
    m.insert(m.end(), {uint8_t(wearer >> 24), uint8_t(wearer >> 16), uint8_t(wearer >> 8), uint8_t(wearer)});
    return m;
}

// Reduces an answer to its id bytes in order. A message without bytes counts as 0, so it shows up
// as a mismatch and is not read past its end.
std::vector<uint8_t> Ids(const Messages& ms) {
    std::vector<uint8_t> ids;
    for (const auto& m : ms) ids.push_back(m.empty() ? 0 : m[0]);
    return ids;
}

struct Model {
    std::vector<std::string> log;
    // log must stay declared above model: members are built in order and destroyed in reverse, so
    // the callback finds a live log for as long as the model exists. The callback holds this, so a
    // copied Model would log into the one it was copied from.
    ItemModel model{kPlayer, kX, kY, [this](const std::string& l) { log.push_back(l); }};
    Messages send(const std::vector<uint8_t>& m) { return model.Receive(m.data(), m.size(), kX, kY); }
    // Types a command. Command tells by its result whether it knew the text and gives its answers
    // through out, which may stay empty.
    Messages say(const std::string& text) {
        Messages out;
        EXPECT_TRUE(model.Command(text, out)) << text;
        return out;
    }
};

TEST(ItemModelTest, UseOpensContainersAndThePaperdoll) {
    Model m;
    Messages out = m.send(Use(kBackpack));
    ASSERT_EQ(Ids(out), (std::vector<uint8_t>{0x24, 0x3C}));
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0x24, 0x40, 0x00, 0x02, 0x00, 0x00, 60}));
    // 0x3C: declared length, count, 19-byte records naming the backpack.
    ByteReader r(out[1].data(), out[1].size());
    r.skip(1);
    EXPECT_EQ(r.u16be(), out[1].size());
    const uint16_t count = r.u16be();
    EXPECT_EQ(count, m.model.ContentsOf(kBackpack).size());
    EXPECT_EQ(out[1].size(), 5u + 19u * count);
    // Steps over the first record's serial, graphic, one byte, amount, x and y, 13 bytes in all,
    // to the serial of the container that holds the item.
    r.skip(4 + 2 + 1 + 2 + 2 + 2);
    EXPECT_EQ(r.u32be(), kBackpack);

    struct Case {
        uint32_t serial;
        std::vector<uint8_t> ids;
        uint16_t art;
    } cases[] = {
        {kPlayer, {0x24}, 10},
        {kPlayer | 0x80000000u, {0x24}, 10},
        {kBag, {0x24, 0x3C}, 61},
        {kNearChest, {0x24, 0x3C}, 66},
        {kFarChest, {0x24, 0x3C}, 2330},
        {kGem, {}, 0},
        {0x4ABCDEF0, {}, 0},
    };
    // Containers give a gump and a content list, the player a gump alone, a gem or an unknown
    // serial nothing. The art is two bytes, high first: 2330 is 0x09 0x1A.
    for (const Case& c : cases) {
        out = m.send(Use(c.serial));
        EXPECT_EQ(Ids(out), c.ids) << std::hex << c.serial;
        // Rows without ids have an empty answer, so out[0] exists only behind this check.
        if (!c.ids.empty()) {
            EXPECT_EQ((out[0][5] << 8) | out[0][6], c.art) << std::hex << c.serial;
        }
    }
    // The paperdoll names the player without the high bit.
    out = m.send(Use(kPlayer | 0x80000000u));
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0x24, 0x00, 0x00, 0x12, 0x34, 0x00, 10}));
}

TEST(ItemModelTest, LiftsAreRefusedForEachReason) {
    struct Case {
        const char* script;  // a command before the lift, or ""
        uint32_t serial;
        uint8_t reason;
    } cases[] = {
        {"", kAnvil, 0},      {"", 0x4ABCDEF0, 0},   {"", kBackpack, 0},    {"", kFarRune, 1},
        {"", kLockedItem, 3}, {"refuse 2", kGem, 2}, {"refuse 7", kGem, 7},
    };
    for (const Case& c : cases) {
        // A new model for each row, since the row ends with the gem in hand and a typed refusal
        // changes what the model does.
        Model m;
        if (*c.script) m.say(c.script);
        EXPECT_EQ(m.send(Lift(c.serial, 0)), (Messages{{0x27, c.reason}})) << c.script << " " << std::hex << c.serial;
        EXPECT_EQ(m.model.held(), 0u);
        // The refused item stays where it was, and the next lift is decided afresh.
        if (c.serial != 0x4ABCDEF0) {
            EXPECT_NE(m.model.Find(c.serial), nullptr);
        }
        // After "refuse 2" the gem itself is lifted here, which shows that a typed refusal is used
        // up by one lift.
        EXPECT_TRUE(m.send(Lift(kGem, 0)).empty());
    }
    // Holding one item, a second lift is refused with 4.
    Model m;
    EXPECT_TRUE(m.send(Lift(kGem, 0)).empty());
    EXPECT_EQ(m.send(Lift(kScroll, 0)), (Messages{{0x27, 4}}));
    EXPECT_EQ(m.model.held(), kGem);
}

TEST(ItemModelTest, APartLiftLeavesTheRestUnderANewSerial) {
    Model m;
    // The backpack's pile is 25 pearls: 7 go into the hand and keep the old serial, 18 stay behind
    // and get the first new one. The client must be told only of the 18.
    Messages out = m.send(Lift(kPearls, 7));
    ASSERT_EQ(Ids(out), (std::vector<uint8_t>{0x25}));
    ByteReader r(out[0].data(), out[0].size());
    r.skip(1);
    EXPECT_EQ(r.u32be(), kFirstNew);
    EXPECT_EQ(r.u16be(), forge::kPearlGraphic);
    r.skip(1);
    EXPECT_EQ(r.u16be(), 18);
    EXPECT_EQ(r.u16be(), 50);
    EXPECT_EQ(r.u16be(), 70);
    EXPECT_EQ(r.u32be(), kBackpack);
    // The id byte and one record of 19 bytes, the same size as a record in 0x3C.
    EXPECT_EQ(out[0].size(), 20u);
    EXPECT_EQ(m.model.held(), kPearls);
    // A held item is in no place, so Find gives null for it until it is dropped, bounced or
    // otherwise put back.
    EXPECT_EQ(m.model.Find(kPearls), nullptr);
    // Dropped into the chest: 7 there under the old serial, 18 left in the backpack.
    out = m.send(Drop(kPearls, 0xFFFF, 0xFFFF, 0, kNearChest));
    EXPECT_EQ(Ids(out), (std::vector<uint8_t>{0x25, 0x29}));
    ASSERT_NE(m.model.Find(kPearls), nullptr);
    EXPECT_EQ(m.model.Find(kPearls)->amount, 7);
    EXPECT_EQ(m.model.Find(kPearls)->container, kNearChest);
    EXPECT_EQ(m.model.Find(kFirstNew)->amount, 18);
}

TEST(ItemModelTest, DropsAndEquipsByTarget) {
    // Each row lifts one item, types its script and sends one request. An accepted request first
    // shows the new state (0x1A on the ground, 0x25 in a container, 0x2E worn) and ends with 0x29;
    // a refusal is a lone 0x27. The matching stack first deletes the dropped pile by 0x1D, then
    // shows the grown one. "unanswered" leaves out the closing 0x29.
    struct Case {
        const char* name;
        const char* script;
        uint32_t lifted;
        std::vector<uint8_t> request;
        std::vector<uint8_t> ids;
    } cases[] = {
        {"ground near", "", kGem, Drop(kGem, kX + 1, kY, 0, 0xFFFFFFFF), {0x1A, 0x29}},
        {"ground far", "", kGem, Drop(kGem, kX + 4, kY, 0, 0xFFFFFFFF), {0x27}},
        {"chest anywhere", "", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kNearChest), {0x25, 0x29}},
        {"bag at a point", "", kGem, Drop(kGem, 30, 40, 0, kBag), {0x25, 0x29}},
        {"the player", "", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kPlayer), {0x25, 0x29}},
        {"another mobile", "", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kNeighbour), {0x27}},
        {"far container", "", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kFarChest), {0x27}},
        {"a matching stack", "", kBankPearls, Drop(kBankPearls, 0, 0, 0, kGroundStack), {0x1D, 0x1A, 0x29}},
        {"not held", "", kGem, Drop(kScroll, 1, 1, 0, kBackpack), {0x27}},
        {"bounced", "bounce", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kBackpack), {0x27}},
        {"unanswered", "unanswered", kGem, Drop(kGem, 0xFFFF, 0xFFFF, 0, kBackpack), {0x25}},
        {"free layer", "", kLantern, Equip(kLantern, 1, kPlayer), {0x2E, 0x29}},
        {"taken layer", "", kHelm, Equip(kHelm, 2, kPlayer), {0x27}},
        {"layer 30", "", kHelm, Equip(kHelm, 30, kPlayer), {0x27}},
        {"another wearer", "", kHelm, Equip(kHelm, 6, kNeighbour), {0x27}},
    };
    for (const Case& c : cases) {
        Model m;
        // (The bank box is worn: its pearls are in reach.)
        ASSERT_TRUE(m.send(Lift(c.lifted, 0)).empty()) << c.name;
        if (*c.script) m.say(c.script);
        const Messages out = m.send(c.request);
        EXPECT_EQ(Ids(out), c.ids) << c.name;
        const bool refused = !c.ids.empty() && c.ids[0] == 0x27;
        // In the "not held" row the request names the scroll while the gem is in hand, so the gem
        // is not expected back in its place there.
        if (refused && std::string(c.name) != "not held") {
            // Back where it was and nothing held.
            EXPECT_EQ(m.model.held(), 0u) << c.name;
            ASSERT_NE(m.model.Find(c.lifted), nullptr) << c.name;
        }
    }
    // The stack's sum and the worn item's bytes.
    Model m;
    m.send(Lift(kBankPearls, 0));
    Messages out = m.send(Drop(kBankPearls, 0, 0, 0, kGroundStack));
    EXPECT_EQ(out[0], Serial(0x1D, kBankPearls));
    EXPECT_EQ(m.model.Find(kGroundStack)->amount, 22);
    // The hand is free again only because the pearls were dropped first; otherwise this lift would
    // be refused with 4.
    m.send(Lift(kLantern, 0));
    out = m.send(Equip(kLantern, 1, kPlayer));
    // Fifteen bytes: the lantern's serial, its graphic, a zero, layer 1, the wearer's serial and
    // two more zeros.
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0x2E, 0x40, 0x00, 0x02, 0x15, uint8_t(forge::kLanternGraphic >> 8),
                                            uint8_t(forge::kLanternGraphic), 0, 1, 0x00, 0x00, 0x12, 0x34, 0, 0}));
}

TEST(ItemModelTest, HostileTurns) {
    // One model runs through all the turns, so their order counts: the chest must be gone before
    // the bounce, and the hand empty before each lift.
    Model m;
    // The chest deleted while one of its items is held: the drop still lands; a bounce puts the
    // item into the backpack, since its place is gone.
    ASSERT_TRUE(m.send(Lift(kChestGem, 0)).empty());
    EXPECT_EQ(m.say("delete chest"), (Messages{Serial(0x1D, kNearChest)}));
    // One delete message for the chest is enough, yet the model has dropped its contents too. The
    // chest gem outlives it because it is in the hand.
    EXPECT_EQ(m.model.Find(kLockedItem), nullptr);
    m.say("bounce");
    EXPECT_EQ(Ids(m.send(Drop(kChestGem, 0xFFFF, 0xFFFF, 0, kBackpack))), (std::vector<uint8_t>{0x27}));
    EXPECT_EQ(m.model.Find(kChestGem)->container, kBackpack);
    // The held item deleted: nothing is held, and its drop is refused.
    ASSERT_TRUE(m.send(Lift(kGem, 0)).empty());
    EXPECT_EQ(m.say("delete held"), (Messages{Serial(0x1D, kGem)}));
    EXPECT_EQ(m.model.held(), 0u);
    EXPECT_EQ(Ids(m.send(Drop(kGem, 0xFFFF, 0xFFFF, 0, kBackpack))), (std::vector<uint8_t>{0x27}));
    // A lone 0x29; a refill; a thousand records in one message.
    EXPECT_EQ(m.say("accept"), (Messages{{0x29}}));
    EXPECT_EQ(Ids(m.say("refill")), (std::vector<uint8_t>{0x3C}));
    const Messages bulk = m.say("thousand");
    ASSERT_EQ(bulk.size(), 1u);
    EXPECT_EQ(bulk[0].size(), 5u + 19u * 1001u);  // the bank's own pearls and the thousand
    // The length field has 16 bits: 5 + 19 * 1001 is 19024, sent as 0x4A 0x50.
    EXPECT_EQ((bulk[0][1] << 8) | bulk[0][2], int(bulk[0].size()));
    EXPECT_EQ(Ids(m.say("bank")), (std::vector<uint8_t>{0x24, 0x3C}));
    Messages none;
    // An unknown text is turned down by the result alone.
    EXPECT_FALSE(m.model.Command("teleport", none));
    // Cut requests are logged and skipped.
    const std::vector<uint8_t> cut = {0x08, 0x40, 0x00};
    EXPECT_TRUE(m.model.Receive(cut.data(), cut.size(), kX, kY).empty());
    EXPECT_NE(m.log.back().find("cut at 3 bytes"), std::string::npos);
}

TEST(ItemModelTest, TheItemsWorldDressesThePlayerAndAnswersThroughTheShard) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    testshard::ShardWorld world(install.dir(), "items");
    const Messages entered = world.Enter(0);
    // The player placed (0x20), then dressed with the backpack (0x78), the ground items, the neighbour.
    std::vector<uint8_t> ids = Ids(entered);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], 0x20);
    bool dressed = false;
    // Finds the 0x78 that carries the player's serial in bytes 3 to 6. The size is checked before
    // those bytes are read, and more than 40 bytes are asked for, so a message with the bare
    // figure does not count as dressed.
    for (const auto& msg : entered)
        if (msg[0] == 0x78 && msg.size() > 7 &&
            ((msg[3] << 24) | (msg[4] << 16) | (msg[5] << 8) | msg[6]) == int(world.playerSerial()))
            dressed = msg.size() > 19 + 3 * 7;
    EXPECT_TRUE(dressed);
    const std::vector<uint8_t> use = Use(kBackpack);
    EXPECT_EQ(Ids(world.Receive(use.data(), use.size(), 10)), (std::vector<uint8_t>{0x24, 0x3C}));
    // A typed command reaches the item world.
    std::vector<uint8_t> talk{0x03, 0, 0, 0, 0x02, 0xB2, 0, 3};
    for (char c : std::string("accept")) talk.push_back(uint8_t(c));
    talk.push_back(0);
    // The length is filled in last, when the text and its closing zero are there: 8 + 6 + 1 = 15
    // for "accept". The low byte is enough for so short a message.
    talk[2] = uint8_t(talk.size());
    EXPECT_EQ(world.Receive(talk.data(), talk.size(), 20), (Messages{{0x29}}));
    bool logged = false;
    for (const std::string& line : world.Log())
        logged |= line.find("items: use 0x40000200: opened") != std::string::npos;
    EXPECT_TRUE(logged);
    // Other scripts carry no item world.
    testshard::ShardWorld walk(install.dir(), "at-once");
    walk.Enter(0);
    EXPECT_TRUE(walk.Receive(use.data(), use.size(), 10).empty());
}

TEST(ItemModelTest, TheLogReadsDropsAndEquips) {
    testshard::ShardMessage drop;
    // The negative z checks that the byte is read back with its sign: 0xFD must be logged as -3,
    // not 253.
    drop.bytes = Drop(kGem, 0xFFFF, 0xFFFF, -3, kNearChest);
    EXPECT_EQ(testshard::DescribeWorldRequest(drop), "drop 0x40000212 at 65535,65535,-3 into 0x40000220");
    testshard::ShardMessage equip;
    equip.bytes = Equip(kLantern, 1, kPlayer);
    EXPECT_EQ(testshard::DescribeWorldRequest(equip), "equip 0x40000215 layer 1 on 0x00001234");
    // Nine of the ten bytes are left, and a request cut short gets an empty description.
    equip.bytes.pop_back();
    EXPECT_EQ(testshard::DescribeWorldRequest(equip), "");
}

}  // namespace
