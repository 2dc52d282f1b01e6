/*
 * Keeps the items around one player in a flat list and answers the client's use, lift, drop and
 * equip requests with server messages. An item is worn, inside a container or on the ground, and
 * its wearer and container fields decide which. A lift moves the item out of the list into held_,
 * and a drop, equip or bounce puts it back, so a held item is never found by a search. Receive()
 * decodes a request and passes it on, while Command() arms special answers or changes the items
 * directly. Answers are appended to the output in the order they are to be sent.
 */
#include "testshard/item_model.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/files/byte_reader.h"
#include "forge/item_files.h"

namespace testshard {

namespace {

constexpr uint8_t kUse = 0x06, kLift = 0x07, kDrop = 0x08, kEquip = 0x13;
constexpr uint8_t kWorldItem = 0x1A, kDeleteObject = 0x1D, kOpenContainer = 0x24, kContainerItem = 0x25;
constexpr uint8_t kLiftReject = 0x27, kDropAccept = 0x29, kEquipItem = 0x2E, kContainerContents = 0x3C;
constexpr uint8_t kMobileIncoming = 0x78;
// Full lengths with the id byte: a drop is 1 + 4 serial + 2 x + 2 y + 1 z + 4 container = 14.
// Receive() checks them before it reads any field.
constexpr size_t kUseBytes = 5, kLiftBytes = 7, kDropBytes = 14, kEquipBytes = 10;
constexpr uint32_t kPaperdollBit = 0x80000000u;
constexpr uint16_t kPaperdollArt = 10;
constexpr int32_t kReach = 2;  // tiles from the player within which lifts and drops are allowed
// A drop on the ground may land one tile beyond kReach, and the item can then be lifted only after
// the player steps closer.
constexpr int32_t kGroundReach = 3;
constexpr uint8_t kSilentReason = 5;  // a refusal without a text
constexpr int kBulkRecords = 1000;
constexpr uint16_t kNeighbourBody = 400;

using namespace ItemSerials;

// Starts a message of variable length with two zero bytes where the size belongs. Whatever begins
// here must end in Finish(), or it goes out with length 0.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}

std::vector<uint8_t> Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}

std::vector<uint8_t> SerialMessage(uint8_t id, uint32_t serial) {
    ByteWriter w;
    w.u8(id);
    w.u32be(serial);
    return w.take();
}

// The larger of the two axis differences, so diagonals cost nothing extra: from (0, 0) to (2, 1)
// is 2 tiles.
int32_t Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::max(std::abs(ax - bx), std::abs(ay - by));
}

}  // namespace

// The gump for a container graphic. The 0 for other graphics also serves use() and drop() as the
// test for "not a container", so a new kind of container must be listed here before it opens or
// takes drops.
uint16_t ItemModel::ContainerArt(uint16_t graphic) {
    switch (graphic) {
        case forge::kBackpackGraphic:
            return 60;
        case forge::kBagGraphic:
            return 61;
        case forge::kChestGraphic:
            return 66;
        case forge::kBankBoxGraphic:
            return 9;
        case forge::kRuneBoxGraphic:
            return 2330;
        default:
            return 0;
    }
}

// Lays out the starting items. The three helpers stand for the three places an item can be, and
// each fills only the fields of its own place, since a leftover wearer or container would change
// how the item is found. Nothing checks that a named container exists.
ItemModel::ItemModel(uint32_t player, int32_t playerX, int32_t playerY, Note note)
    : player_(player), px_(playerX), py_(playerY), note_(std::move(note)) {
    using namespace forge;
    auto worn = [&](uint32_t serial, uint16_t graphic, uint8_t layer) {
        ShardItem i;
        i.serial = serial, i.graphic = graphic, i.wearer = player_, i.layer = layer;
        add(i);
    };
    auto in = [&](uint32_t serial, uint16_t graphic, uint32_t container, int16_t x, int16_t y, uint16_t amount = 1,
                  uint16_t hue = 0) {
        ShardItem i;
        i.serial = serial, i.graphic = graphic, i.container = container, i.x = x, i.y = y, i.amount = amount;
        i.hue = hue;
        add(i);
    };
    // The offset from the player is resolved once, so these items keep their tiles when the player
    // moves or Enter() gets another position.
    auto ground = [&](uint32_t serial, uint16_t graphic, int32_t dx, int32_t dy, uint16_t amount = 1) {
        ShardItem i;
        i.serial = serial, i.graphic = graphic, i.amount = amount;
        i.x = static_cast<int16_t>(playerX + dx), i.y = static_cast<int16_t>(playerY + dy);
        add(i);
    };
    worn(kBackpack, kBackpackGraphic, kBackpackLayer);
    worn(kBankBox, kBankBoxGraphic, kBankBoxLayer);
    worn(kStaff, kStaffGraphic, kStaffLayer);
    in(kPearls, kPearlGraphic, kBackpack, 50, 70, 25);
    in(kCoins, kCoinGraphic, kBackpack, 90, 72, 6);
    in(kGem, kGemGraphic, kBackpack, 124, 74, 1, 38);
    in(kCloak, kCloakGraphic, kBackpack, 150, 68, 1, 0x90);
    in(kBag, kBagGraphic, kBackpack, 56, 110);
    in(kLantern, kLanternGraphic, kBackpack, 100, 112);
    in(kHelm, kHelmGraphic, kBackpack, 126, 116);
    in(kPonytail, kPonytailGraphic, kBackpack, 164, 118);
    in(kScroll, kScrollGraphic, kBackpack, 150, 136);
    in(kBagFirst, kGemGraphic, kBag, 40, 50, 1, 0x8005);
    in(kBagSecond, kScrollGraphic, kBag, 76, 64);
    in(kBankPearls, kPearlGraphic, kBankBox, 40, 100, 10);
    // Two tiles from the starting position is exactly kReach, so the chest's contents can be
    // lifted from there.
    ground(kNearChest, kChestGraphic, -2, 0);
    in(kLockedItem, kGemGraphic, kNearChest, 40, 120, 1, 3001);
    // The flag makes lift() answer reason 3. The pointer from find() is used at once and not kept,
    // because later changes to the list may invalidate it.
    find(kLockedItem)->locked = true;
    in(kChestGem, kGemGraphic, kNearChest, 90, 130, 1, 3000);
    // Five tiles away is beyond kReach: use() still opens this box, as it does not check the
    // distance, but lifting from it is refused with reason 1.
    ground(kFarChest, kRuneBoxGraphic, 0, 5);
    in(kFarRune, kRuneFirst, kFarChest, 30, 40);
    in(kFarRune + 1, uint16_t(kRuneFirst + 5), kFarChest, 70, 40);
    ground(kGroundStack, kPearlGraphic, 1, 1, 12);
    ground(kTable, kTableGraphic, 1, -1);
    ground(kAnvil, kAnvilGraphic, -1, -1);
    find(kAnvil)->movable = false;
}

// Text beyond the 320-byte buffer is cut off, and without a callback the note is dropped.
void ItemModel::note(const char* fmt, ...) {
    char text[320];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (note_) note_(std::string("items: ") + text);
}

void ItemModel::add(const ShardItem& item) { items_.push_back(item); }

// Returns null for an unknown serial, and also for the held item, which is outside the list until
// it is put down.
ShardItem* ItemModel::find(uint32_t serial) {
    for (ShardItem& i : items_)
        if (i.serial == serial) return &i;
    return nullptr;
}

const ShardItem* ItemModel::Find(uint32_t serial) const {
    for (const ShardItem& i : items_)
        if (i.serial == serial) return &i;
    return nullptr;
}

// Direct contents only, in list order; a bag's own contents are not included. Container 0 must
// give nothing, because worn and ground items carry 0 there and would otherwise all match.
std::vector<const ShardItem*> ItemModel::ContentsOf(uint32_t container) const {
    std::vector<const ShardItem*> out;
    for (const ShardItem& i : items_)
        if (i.container == container && container) out.push_back(&i);
    return out;
}

// Finds the tile an item counts as being on by climbing through its containers. The first gem in
// the bag leads to the bag, then to the backpack, whose wearer is the player, so the result is the
// player's tile. It fails when a container on the way is not in the list or the wearer is neither
// the player nor the neighbour.
bool ItemModel::cellOf(const ShardItem& item, int32_t& x, int32_t& y) const {
    const ShardItem* at = &item;
    // The limit ends the climb even if containers were to hold each other in a ring.
    for (int depth = 0; depth < 32; ++depth) {
        if (at->wearer) {
            if (at->wearer == player_) {
                x = px_, y = py_;
                return true;
            }
            if (at->wearer == kNeighbour) {
                // The same offset from the player at which Enter() shows the neighbour.
                x = px_ - 1, y = py_ + 1;
                return true;
            }
            return false;
        }
        if (!at->container) {
            x = at->x, y = at->y;
            return true;
        }
        at = Find(at->container);
        if (!at) return false;
    }
    return false;
}

// An item whose tile cannot be found counts as out of reach.
bool ItemModel::inReach(const ShardItem& item) const {
    int32_t x = 0, y = 0;
    return cellOf(item, x, y) && Distance(x, y, px_, py_) <= kReach;
}

ItemModel::Message ItemModel::openContainer(uint32_t serial, uint16_t art) const {
    ByteWriter w;
    w.u8(kOpenContainer);
    w.u32be(serial);
    w.u16be(art);
    return w.take();
}

// Each record takes 19 bytes after a head of 5, so the nine items the backpack starts with make
// 176 bytes. The 16-bit length limits one message to 3448 records.
ItemModel::Message ItemModel::contents(uint32_t container) const {
    ByteWriter w = Variable(kContainerContents);
    const std::vector<const ShardItem*> list = ContentsOf(container);
    w.u16be(static_cast<uint16_t>(list.size()));
    for (const ShardItem* i : list) {
        w.u32be(i->serial);
        w.u16be(i->graphic);
        w.u8(0);
        w.u16be(i->amount);
        w.u16be(static_cast<uint16_t>(i->x));
        w.u16be(static_cast<uint16_t>(i->y));
        w.u32be(i->container);
        w.u16be(i->hue);
    }
    return Finish(w);
}

// The same 19-byte record as in contents(), behind the id alone: the size is fixed at 20, so no
// length field is sent.
ItemModel::Message ItemModel::containerItem(const ShardItem& i) const {
    ByteWriter w;
    w.u8(kContainerItem);
    w.u32be(i.serial);
    w.u16be(i.graphic);
    w.u8(0);
    w.u16be(i.amount);
    w.u16be(static_cast<uint16_t>(i.x));
    w.u16be(static_cast<uint16_t>(i.y));
    w.u32be(i.container);
    w.u16be(i.hue);
    return w.take();
}

// Amount and hue are optional, and a high bit announces each: the one in the serial for the
// amount, the one in y for the hue. The stack of 12 sends its serial with 0x80000000 set and then
// the 12; a single table sends neither. A flag and its field must be written under the same
// condition, or the reader takes the following fields from the wrong place.
ItemModel::Message ItemModel::worldItem(const ShardItem& i) const {
    ByteWriter w = Variable(kWorldItem);
    const bool amount = i.amount != 1;
    w.u32be(i.serial | (amount ? 0x80000000u : 0));
    w.u16be(i.graphic);
    if (amount) w.u16be(i.amount);
    w.u16be(static_cast<uint16_t>(i.x));
    w.u16be(static_cast<uint16_t>(i.y | (i.hue ? 0x8000 : 0)));
    w.u8(static_cast<uint8_t>(i.z));
    if (i.hue) w.u16be(i.hue);
    return Finish(w);
}

ItemModel::Message ItemModel::equipItem(const ShardItem& i) const {
    ByteWriter w;
    w.u8(kEquipItem);
    w.u32be(i.serial);
    w.u16be(i.graphic);
    w.u8(0);
    w.u8(i.layer);
    w.u32be(i.wearer);
    w.u16be(i.hue);
    return w.take();
}

ItemModel::Message ItemModel::liftReject(uint8_t reason) { return {kLiftReject, reason}; }

// Describes a mobile with what it wears, gathered from the list at the moment of sending, so an
// item taken off and held is absent.
ItemModel::Message ItemModel::dressed(uint32_t mobile, uint16_t body, int32_t x, int32_t y, int8_t z,
                                      uint8_t direction) const {
    ByteWriter w = Variable(kMobileIncoming);
    w.u32be(mobile);
    w.u16be(body);
    w.u16be(static_cast<uint16_t>(x));
    w.u16be(static_cast<uint16_t>(y));
    w.u8(static_cast<uint8_t>(z));
    w.u8(direction);
    w.u16be(0);  // hue
    w.u8(0);  // flags
    w.u8(1);  // notoriety
    for (const ShardItem& i : items_) {
        if (i.wearer != mobile) continue;
        w.u32be(i.serial);
        // The top bit of the graphic tells the reader that a hue follows this entry's layer.
        w.u16be(static_cast<uint16_t>(i.graphic | (i.hue ? 0x8000 : 0)));
        w.u8(i.layer);
        if (i.hue) w.u16be(i.hue);
    }
    // A zero serial ends the list of worn items; it is sent even when nothing is worn.
    w.u32be(0);
    return Finish(w);
}

// Sets the position for later reach checks and sends the player first, then the ground items, then
// the neighbour. It does not restore the starting layout: a second call shows the items where they
// are by then.
ItemModel::Messages ItemModel::Enter(int32_t playerX, int32_t playerY, int8_t playerZ, uint16_t body,
                                     uint8_t direction) {
    px_ = playerX, py_ = playerY, body_ = body;
    Messages out;
    out.push_back(dressed(player_, body, playerX, playerY, playerZ, direction));
    note("the player 0x%08X dressed: 0x78 with backpack 0x%08X (layer 21), bank box 0x%08X (layer 29), staff (layer 2)",
         unsigned(player_), unsigned(kBackpack), unsigned(kBankBox));
    for (const ShardItem& i : items_)
        if (!i.container && !i.wearer) {
            out.push_back(worldItem(i));
            note("ground item 0x%08X graphic %u amount %u at %d,%d: 0x1A", unsigned(i.serial), unsigned(i.graphic),
                 unsigned(i.amount), i.x, i.y);
        }
    out.push_back(dressed(kNeighbour, kNeighbourBody, playerX - 1, playerY + 1, playerZ, 0));
    note("the neighbour 0x%08X at %d,%d: 0x78", unsigned(kNeighbour), playerX - 1, playerY + 1);
    return out;
}

// Must name the same ids as the cases in Receive().
bool ItemModel::Handles(uint8_t id) { return id == kUse || id == kLift || id == kDrop || id == kEquip; }

// The position is taken anew with each request, so reach is judged from where the player stands
// now. A known request that is too short leaves the switch by break, is noted at the end and
// changes nothing; an unknown id returns no answer and no note.
ItemModel::Messages ItemModel::Receive(const uint8_t* data, size_t size, int32_t playerX, int32_t playerY) {
    Messages out;
    if (!data || size == 0) return out;
    px_ = playerX, py_ = playerY;
    ByteReader r(data, size);
    const uint8_t id = r.u8();
    switch (id) {
        case kUse: {
            if (size < kUseBytes) break;
            use(r.u32be(), out);
            return out;
        }
        case kLift: {
            if (size < kLiftBytes) break;
            // The serial is read in a statement of its own because C++ does not fix the order in
            // which call arguments are evaluated; two reads inside one call could swap the fields.
            const uint32_t serial = r.u32be();
            lift(serial, r.u16be(), out);
            return out;
        }
        case kDrop: {
            if (size < kDropBytes) break;
            const uint32_t serial = r.u32be();
            const uint16_t x = r.u16be(), y = r.u16be();
            const int8_t z = static_cast<int8_t>(r.u8());
            drop(serial, x, y, z, r.u32be(), out);
            return out;
        }
        case kEquip: {
            if (size < kEquipBytes) break;
            const uint32_t serial = r.u32be();
            const uint8_t layer = r.u8();
            equip(serial, layer, r.u32be(), out);
            return out;
        }
        default:
            return out;
    }
    note("request 0x%02X cut at %zu bytes: skipped", unsigned(id), size);
    return out;
}

void ItemModel::use(uint32_t serial, Messages& out) {
    // With or without the high bit, the player's own serial opens the paperdoll.
    if ((serial & ~kPaperdollBit) == player_) {
        note("use 0x%08X: the player's paperdoll: 0x24 0x%08X gump %u", unsigned(serial), unsigned(player_),
             unsigned(kPaperdollArt));
        out.push_back(openContainer(player_, kPaperdollArt));
        return;
    }
    const ShardItem* item = Find(serial);
    if (!item) {
        note("use 0x%08X: no such object", unsigned(serial));
        return;
    }
    const uint16_t art = ContainerArt(item->graphic);
    if (!art) {
        note("use 0x%08X (graphic %u): not a container, nothing happens", unsigned(serial), unsigned(item->graphic));
        return;
    }
    out.push_back(openContainer(serial, art));
    out.push_back(contents(serial));
    note("use 0x%08X: opened: 0x24 gump %u, 0x3C with %zu records", unsigned(serial), unsigned(art),
         ContentsOf(serial).size());
}

// Takes an item into the hand. A refusal sends 0x27 and leaves the items as they were. Lifting a
// whole item sends nothing, so an empty answer means success; a part lift sends only the message
// for the rest.
void ItemModel::lift(uint32_t serial, uint16_t amount, Messages& out) {
    auto refuse = [&](uint8_t reason, const char* why) {
        note("lift 0x%08X amount %u refused: 0x27 reason %u (%s)", unsigned(serial), unsigned(amount), unsigned(reason),
             why);
        out.push_back(liftReject(reason));
    };
    // Serial 0 in held_ means an empty hand. This test comes before the scripted refusal, which
    // therefore stays armed when the hand is already full.
    if (held_.serial) return refuse(4, "an item is already held");
    if (refuseNext_ >= 0) {
        const uint8_t reason = static_cast<uint8_t>(refuseNext_);
        // The refusal counts for one lift. The idle value is -1 because 0 is itself a reason that
        // can be sent.
        refuseNext_ = -1;
        return refuse(reason, "the script");
    }
    ShardItem* item = find(serial);
    if (!item) return refuse(0, "no such item");
    if (!item->movable) return refuse(0, "it cannot be moved");
    if (!inReach(*item)) return refuse(1, "too far away");
    if (item->locked) return refuse(3, "it is locked");
    if (item->wearer && item->layer == forge::kBackpackLayer) return refuse(0, "the backpack stays worn");
    // The copy keeps the old container, wearer and position, which bounce() needs to return the
    // item.
    held_ = *item;
    // An amount of 0, or one that reaches the stack's size, takes the whole stack. Lifting 10 of
    // the 25 pearls holds 10 under the old serial and leaves 15 under a new one.
    if (amount > 0 && amount < item->amount) {
        // A part lift: the rest stays where it was under a new serial.
        ShardItem rest = *item;
        rest.serial = nextSerial_++;
        rest.amount = static_cast<uint16_t>(item->amount - amount);
        held_.amount = amount;
        // After the erase the item pointer must not be used, so the lines below read only held_
        // and rest.
        std::erase_if(items_, [serial](const ShardItem& i) { return i.serial == serial; });
        add(rest);
        if (rest.container)
            out.push_back(containerItem(rest));
        else
            out.push_back(worldItem(rest));
        note("lift 0x%08X amount %u of %u accepted: the rest %u stays as 0x%08X (%s)", unsigned(serial),
             unsigned(amount), unsigned(held_.amount + rest.amount), unsigned(rest.amount), unsigned(rest.serial),
             rest.container ? "0x25" : "0x1A");
        return;
    }
    std::erase_if(items_, [serial](const ShardItem& i) { return i.serial == serial; });
    note("lift 0x%08X amount %u accepted: the whole %u held", unsigned(serial), unsigned(amount),
         unsigned(held_.amount));
}

// Closes a successful drop or equip, after the message that shows the item in its new place. The
// move is already done by then, so the unanswered mode withholds the reply but does not undo
// anything.
void ItemModel::accept(Messages& out) {
    if (unanswered_) {
        note("no 0x29 (the script: drops go unanswered)");
        return;
    }
    out.push_back({kDropAccept});
    note("0x29: the drop is accepted");
}

// Empties the hand and returns the item with its held amount; a part of a stack comes back as an
// item of its own and is not merged with the rest. Only 0x27 is sent, with no message about the
// place.
void ItemModel::bounce(const char* why, Messages& out) {
    // Back where it came from; a place that is gone makes it go into the backpack.
    ShardItem back = held_;
    held_ = ShardItem{};
    // For example, the chest's gem is held while the chest is deleted: the container is no longer
    // found, so the gem goes to 60, 90 in the backpack.
    if (back.container && !Find(back.container)) {
        back.container = kBackpack, back.x = 60, back.y = 90;
    }
    if (back.wearer && back.wearer != player_ && back.wearer != kNeighbour) {
        back.wearer = 0, back.container = kBackpack, back.x = 60, back.y = 90;
    }
    add(back);
    out.push_back(liftReject(kSilentReason));
    note("0x%08X bounced: 0x27 reason %u (%s); back in %s", unsigned(back.serial), unsigned(kSilentReason), why,
         back.container ? "its container"
         : back.wearer  ? "its wearer's layer"
                        : "the world");
}

// Puts the held item on the ground, into a container or onto a matching stack. Once the serial
// proves to be the held one, each refusal goes through bounce(), so the hand is empty afterwards
// whatever the outcome.
void ItemModel::drop(uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t container, Messages& out) {
    note("drop 0x%08X at %u,%u,%d into 0x%08X", unsigned(serial), unsigned(x), unsigned(y), int(z),
         unsigned(container));
    // The first test matters for a request with serial 0, which would otherwise equal the empty
    // hand. There is nothing to return here, so the answer is a plain 0x27 and any held item stays
    // held.
    if (!held_.serial || held_.serial != serial) {
        note("drop of 0x%08X, which is not held (held 0x%08X): 0x27 reason %u", unsigned(serial),
             unsigned(held_.serial), unsigned(kSilentReason));
        out.push_back(liftReject(kSilentReason));
        return;
    }
    // Used up only by a request for the item really held.
    if (bounceNext_) {
        bounceNext_ = false;
        return bounce("the script", out);
    }
    ShardItem item = held_;
    // cellOf() looks at the wearer before the container, so a wearer left over from a lifted staff
    // would make it count as still worn.
    item.wearer = 0, item.layer = 0;
    // This container value stands for the ground, and x and y are then map tiles instead of a
    // position inside a container.
    if (container == 0xFFFFFFFFu) {
        if (Distance(x, y, px_, py_) > kGroundReach) return bounce("the ground there is too far", out);
        item.container = 0, item.x = static_cast<int16_t>(x), item.y = static_cast<int16_t>(y), item.z = z;
        held_ = ShardItem{};
        add(item);
        out.push_back(worldItem(item));
        note("0x%08X placed on the ground at %u,%u,%d: 0x1A", unsigned(serial), unsigned(x), unsigned(y), int(z));
        return accept(out);
    }
    uint32_t into = container;
    // Dropping on the player means the backpack. Other serials need the bit 0x40000000, which
    // marks items; without it the target is taken for a mobile.
    if (container == player_) {
        into = kBackpack;
    } else if (!(container & 0x40000000u)) {
        return bounce("a mobile takes nothing", out);
    }
    ShardItem* target = find(into);
    if (!target) return bounce("no such container", out);
    // This also keeps a held bag out of its own contents: the climb from a target inside it
    // arrives at the bag, which is not in the list, so the target has no tile and the drop
    // bounces.
    if (!inReach(*target)) return bounce("the target is too far away", out);
    if (!ContainerArt(target->graphic)) {
        // A stack of the same kind takes the pieces; anything else goes into the target's container.
        if (target->graphic == item.graphic && target->hue == item.hue && target->amount) {
            // The sum is formed in 32 bits and held at 65535, since a 16-bit sum would wrap: 65530
            // + 10 stays 65535. The target keeps its serial and the dropped one disappears, so 10
            // pearls put on the 15 left behind give 25 under the serial of those 15.
            target->amount = static_cast<uint16_t>(std::min<uint32_t>(0xFFFF, uint32_t(target->amount) + item.amount));
            held_ = ShardItem{};
            out.push_back(SerialMessage(kDeleteObject, serial));
            out.push_back(target->container ? containerItem(*target) : worldItem(*target));
            note("0x%08X joins the stack 0x%08X: 0x1D, then %s with the sum %u", unsigned(serial),
                 unsigned(target->serial), target->container ? "0x25" : "0x1A", unsigned(target->amount));
            return accept(out);
        }
        // An item on the ground or worn has no container to pass the drop on to.
        if (!target->container) return bounce("the target is neither a container nor a matching stack", out);
        // The new item takes the target's own position, and the requested coordinates are
        // discarded.
        x = static_cast<uint16_t>(target->x), y = static_cast<uint16_t>(target->y);
        into = target->container;
    }
    if (x == 0xFFFF || y == 0xFFFF) {
        // Anywhere inside: a place that moves on with the count of its contents.
        const int32_t n = static_cast<int32_t>(ContentsOf(into).size());
        // The remainders keep x within 48 to 147 and y within 70 to 129. With 9 items inside, x is
        // 48 + 153 % 100 = 101 and y is 70 + 99 % 60 = 109.
        x = static_cast<uint16_t>(48 + (n * 17) % 100), y = static_cast<uint16_t>(70 + (n * 11) % 60);
    }
    item.container = into, item.x = static_cast<int16_t>(x), item.y = static_cast<int16_t>(y), item.z = 0;
    held_ = ShardItem{};
    add(item);
    out.push_back(containerItem(item));
    note("0x%08X put into 0x%08X at %u,%u: 0x25", unsigned(serial), unsigned(into), unsigned(x), unsigned(y));
    accept(out);
}

// Dresses the player with the held item, under the same rules as drop(): a serial that is not held
// gets 0x27 alone, and later refusals bounce. Whether the graphic suits the layer is not checked.
void ItemModel::equip(uint32_t serial, uint8_t layer, uint32_t wearer, Messages& out) {
    note("equip 0x%08X on layer %u of 0x%08X", unsigned(serial), unsigned(layer), unsigned(wearer));
    if (!held_.serial || held_.serial != serial) {
        note("equip of 0x%08X, which is not held: 0x27 reason %u", unsigned(serial), unsigned(kSilentReason));
        out.push_back(liftReject(kSilentReason));
        return;
    }
    if (bounceNext_) {
        bounceNext_ = false;
        return bounce("the script", out);
    }
    if (wearer != player_) return bounce("only the player is dressed here", out);
    // Layers 1 to 29 are accepted.
    if (layer == 0 || layer >= 30) return bounce("no such layer", out);
    for (const ShardItem& i : items_)
        if (i.wearer == wearer && i.layer == layer) return bounce("the layer is taken", out);
    ShardItem item = held_;
    // The container must be cleared, or ContentsOf() would go on listing the worn item in its old
    // place.
    item.container = 0, item.wearer = wearer, item.layer = layer, item.x = item.y = 0;
    held_ = ShardItem{};
    add(item);
    out.push_back(equipItem(item));
    note("0x%08X worn on layer %u of 0x%08X: 0x2E", unsigned(serial), unsigned(layer), unsigned(wearer));
    accept(out);
}

void ItemModel::remove(uint32_t serial, Messages& out) {
    // The item and everything inside it.
    std::vector<uint32_t> gone = {serial};
    // The list grows while it is walked, which reaches nested containers level by level: the chest
    // first, then its contents, then whatever those hold. An index is used because push_back may
    // move the elements.
    for (size_t at = 0; at < gone.size(); ++at)
        for (const ShardItem& i : items_)
            if (i.container == gone[at]) gone.push_back(i.serial);
    std::erase_if(items_,
                  [&](const ShardItem& i) { return std::find(gone.begin(), gone.end(), i.serial) != gone.end(); });
    // One 0x1D names the outer item only; nothing is sent for its contents. An item lifted out
    // earlier is in the hand, not in the list, and so survives.
    out.push_back(SerialMessage(kDeleteObject, serial));
}

// Returns false only for text that matches no command, with nothing changed. A command that finds
// nothing to do still returns true.
bool ItemModel::Command(const std::string& text, Messages& out) {
    if (text.rfind("refuse ", 0) == 0) {
        // The mask keeps the reason within a byte and clear of the idle -1: "refuse 300" arms 44,
        // and text that is no number arms 0.
        refuseNext_ = std::atoi(text.c_str() + 7) & 0xFF;
        note("the next lift is refused with reason %d", refuseNext_);
    } else if (text == "bounce") {
        bounceNext_ = true;
        note("the next drop or equip bounces");
    } else if (text == "delete chest") {
        remove(kNearChest, out);
        note("the chest 0x%08X deleted: 0x1D (held 0x%08X)", unsigned(kNearChest), unsigned(held_.serial));
    } else if (text == "delete held") {
        if (!held_.serial) {
            note("delete held: nothing is held");
            return true;
        }
        out.push_back(SerialMessage(kDeleteObject, held_.serial));
        note("the held item 0x%08X deleted: 0x1D", unsigned(held_.serial));
        // Clearing the hand is enough to destroy the item, as lift() already took it out of the
        // list.
        held_ = ShardItem{};
    } else if (text == "refill") {
        out.push_back(contents(kBackpack));
        note("the backpack refilled: 0x3C with %zu records", ContentsOf(kBackpack).size());
    } else if (text == "thousand") {
        // The first bulk item serves as the mark that the set exists; while it is in the list, the
        // command only sends the contents again.
        if (!Find(kBulkFirst)) {
            for (int i = 0; i < kBulkRecords; ++i) {
                ShardItem it;
                it.serial = kBulkFirst + static_cast<uint32_t>(i);
                it.graphic = forge::kPearlGraphic;
                it.amount = static_cast<uint16_t>(1 + i % 9);
                it.container = kBankBox;
                // The multipliers scatter the items over x 20 to 119 and y 85 to 184: number 15
                // lands at 25, 180.
                it.x = static_cast<int16_t>(20 + (i * 7) % 100), it.y = static_cast<int16_t>(85 + (i * 13) % 100);
                add(it);
            }
        }
        // With the bank's own pearls still inside, this is 1001 records in 19024 bytes.
        out.push_back(contents(kBankBox));
        note("the bank box: 0x3C with %zu records", ContentsOf(kBankBox).size());
    } else if (text == "accept") {
        // Sent whatever the unanswered mode says, and the hand is left as it is.
        out.push_back({kDropAccept});
        note("a lone 0x29 (held 0x%08X)", unsigned(held_.serial));
    } else if (text == "unanswered") {
        // Stays in force until "answered", unlike "refuse" and "bounce", which are used up by one
        // request.
        unanswered_ = true;
        note("drops and equips get no 0x29 from now on");
    } else if (text == "answered") {
        unanswered_ = false;
        note("drops and equips get their 0x29 again");
    } else if (text == "bank") {
        // The gump number must agree with the one ContainerArt() gives for the bank box, so that
        // this and use() open the same window.
        out.push_back(openContainer(kBankBox, 9));
        out.push_back(contents(kBankBox));
        note("the bank box opened: 0x24 gump 9, 0x3C with %zu records", ContentsOf(kBankBox).size());
    } else {
        return false;
    }
    return true;
}

}  // namespace testshard
