// The test server's items: what the player wears and carries (a backpack with a stack of 25,
// coins, hued items, a bag of two, wearables, a scroll; a bank box), two chests (one 2 tiles
// away with a locked item, one 5 away), a stack, a table and an anvil on the ground and a mobile
// beside the player. It answers use (0x06), lift (0x07), drop (0x08) and equip (0x13) the way a
// server decides them, and typed commands play the hostile turns: each refusal reason, a
// bounced drop, the chest or the held item deleted while held, a refill under an open stack
// window, 1,000 records at once, a lone 0x29, drops that go unanswered.
//
// It runs without sockets, like the world that owns it: a whole client message in, whole
// messages out. Every request and every reply goes to the log given at construction.
// Single-threaded.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testshard {

// Serials of the item world.
namespace ItemSerials {
constexpr uint32_t kBackpack = 0x40000200, kBankBox = 0x40000201, kStaff = 0x40000202;
constexpr uint32_t kPearls = 0x40000210, kCoins = 0x40000211, kGem = 0x40000212, kCloak = 0x40000213;
constexpr uint32_t kBag = 0x40000214, kLantern = 0x40000215, kPonytail = 0x40000216, kScroll = 0x40000217;
constexpr uint32_t kBagFirst = 0x40000218, kBagSecond = 0x40000219;
constexpr uint32_t kHelm = 0x4000021A;
constexpr uint32_t kNearChest = 0x40000220, kLockedItem = 0x40000221, kChestGem = 0x40000222;
constexpr uint32_t kFarChest = 0x40000228, kFarRune = 0x40000229;
constexpr uint32_t kGroundStack = 0x40000230, kTable = 0x40000231, kAnvil = 0x40000232;
constexpr uint32_t kBankPearls = 0x40000240;
constexpr uint32_t kNeighbour = 0x00002100;  // the mobile beside the player
constexpr uint32_t kFirstNew = 0x40001000;  // serials the server makes (the rest of a part lift)
constexpr uint32_t kBulkFirst = 0x40010000;  // the 1,000 records
}  // namespace ItemSerials

// One item as the server has it: on the ground (container and wearer 0), in a container, or worn.
struct ShardItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    int16_t x = 0, y = 0;
    int8_t z = 0;
    uint16_t hue = 0;
    uint32_t container = 0;
    uint32_t wearer = 0;
    uint8_t layer = 0;
    bool locked = false;  // refused with reason 3
    bool movable = true;  // refused with reason 0
};

class ItemModel {
  public:
    using Message = std::vector<uint8_t>;
    using Messages = std::vector<Message>;
    using Note = std::function<void(const std::string&)>;

    // The player's serial and cell; note receives every log line.
    ItemModel(uint32_t player, int32_t playerX, int32_t playerY, Note note);

    // After the player is placed: the player dressed (0x78 with its worn items), the ground items
    // (0x1A) and the neighbour (0x78).
    Messages Enter(int32_t playerX, int32_t playerY, int8_t playerZ, uint16_t body, uint8_t direction);
    // The ids it answers.
    static bool Handles(uint8_t id);
    // A whole client message; the player's current cell for the reach tests.
    Messages Receive(const uint8_t* data, size_t size, int32_t playerX, int32_t playerY);
    // Typed commands: "refuse N" (the next lift), "bounce" (the next drop or equip), "delete
    // chest", "delete held", "refill", "thousand", "accept" (a lone 0x29), "unanswered" (drops
    // and equips get no 0x29 from then on), "bank" (the bank box opened). False: not an item
    // command.
    bool Command(const std::string& text, Messages& out);

    // An item another part of the world gives the player (the spellbook, the map).
    void Carry(const ShardItem& item) { add(item); }

    // For tests.
    const ShardItem* Find(uint32_t serial) const;
    uint32_t held() const { return held_.serial; }
    const ShardItem* heldItem() const { return held_.serial ? &held_ : nullptr; }
    std::vector<const ShardItem*> ContentsOf(uint32_t container) const;

    // The gump art the server opens a container graphic with (0: not a container).
    static uint16_t ContainerArt(uint16_t graphic);

  private:
    void note(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void add(const ShardItem& item);
    ShardItem* find(uint32_t serial);
    // The cell an item lies in: its own on the ground, its outermost container's, the wearer's.
    bool cellOf(const ShardItem& item, int32_t& x, int32_t& y) const;
    bool inReach(const ShardItem& item) const;
    Message openContainer(uint32_t serial, uint16_t art) const;
    Message contents(uint32_t container) const;
    Message containerItem(const ShardItem& item) const;
    Message worldItem(const ShardItem& item) const;
    Message equipItem(const ShardItem& item) const;
    Message liftReject(uint8_t reason);
    Message dressed(uint32_t mobile, uint16_t body, int32_t x, int32_t y, int8_t z, uint8_t direction) const;
    void use(uint32_t serial, Messages& out);
    void lift(uint32_t serial, uint16_t amount, Messages& out);
    void drop(uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t container, Messages& out);
    void equip(uint32_t serial, uint8_t layer, uint32_t wearer, Messages& out);
    void accept(Messages& out);
    void bounce(const char* why, Messages& out);
    void remove(uint32_t serial, Messages& out);

    uint32_t player_;
    int32_t px_, py_;
    uint16_t body_ = 400;
    Note note_;
    std::vector<ShardItem> items_;
    ShardItem held_{};  // serial 0: nothing held
    int refuseNext_ = -1;
    bool bounceNext_ = false;
    bool unanswered_ = false;
    uint32_t nextSerial_ = ItemSerials::kFirstNew;
};

}  // namespace testshard
