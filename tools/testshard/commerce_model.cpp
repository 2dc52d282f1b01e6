/*
 * Plays a vendor, two trade partners and a dye tub for a game client, turning its requests and
 * typed commands into the messages a server would send. Receive switches on the first byte and
 * Command on the typed text; both add to the caller's list and report through note. Two states
 * persist between calls: stock_, which purchases shrink, and the open trade, made of trading_, the
 * two ticks and offered_. A trade runs from the "trade" command through drops and ticks to
 * endTrade, which clears it. Commands can also prepare the next reaction, such as refusing a bill.
 */
#include "testshard/commerce_model.h"

#include <cstdarg>
#include <cstdio>

#include "core/files/byte_reader.h"
#include "forge/commerce_files.h"
#include "forge/item_files.h"
#include "testshard/item_model.h"

namespace testshard {

namespace {
using namespace CommerceSerials;

constexpr uint8_t kUse = 0x06, kDrop = 0x08, kBuy = 0x3B, kSell = 0x9F, kTrade = 0x6F, kDye = 0x95;
constexpr uint16_t kShopStockGraphic = 11000;
constexpr uint16_t kBody = 400;
constexpr const char* kLongName = "a very long wrapping name of a fine thing";
constexpr const char* kPartnerName = "Trader";

// Leaves two zero bytes for the length, which Finish fills in. Messages of fixed layout, such as
// 0x25, 0x1D, 0x24 and 0x95, are built without this pair.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}
std::vector<uint8_t> Finish(ByteWriter& w) {
    // Counts the whole message from its id on, so nothing may be written to w after this.
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}
// Reads four bytes without a bounds check, so callers compare the size first. The casts come
// before the shifts because a byte promoted to int could overflow when shifted by 24.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// One offer of a 0x9E: serial, graphic, hue 0, amount, price, the name's length field, its bytes.
void SellOffer(ByteWriter& w, uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t price, uint16_t length,
               const char* name) {
    w.u32be(serial);
    w.u16be(graphic);
    w.u16be(0);
    w.u16be(amount);
    w.u16be(price);
    w.u16be(length);
    // No zero closes the name; its length field alone tells where the next offer starts. The
    // length is a separate argument so that a caller can pass one that doesn't match the name.
    w.bytes(name, std::char_traits<char>::length(name));
}
// The tub's 0x95: its serial, the echo and its graphic.
std::vector<uint8_t> DyeRequest() {
    ByteWriter w;
    w.u8(kDye);
    w.u32be(kDyeTub);
    w.u16be(kDyeEcho);
    w.u16be(forge::kDyeTubGraphic);
    return w.take();
}
}  // namespace

// Builds the fixed 20-byte 0x25. It serves for goods in a container as well as for the trade boxes
// themselves, whose container is then the serial of the player or the partner.
std::vector<uint8_t> CommerceContainerItem(uint32_t serial, uint16_t graphic, uint16_t amount, int16_t x, int16_t y,
                                           uint32_t container) {
    ByteWriter w;
    w.u8(0x25);
    w.u32be(serial);
    w.u16be(graphic);
    w.u8(0);
    w.u16be(amount);
    w.u16be(uint16_t(x));
    w.u16be(uint16_t(y));
    w.u32be(container);
    w.u16be(0);
    return w.take();
}
std::vector<uint8_t> CommerceDelete(uint32_t serial) {
    ByteWriter w;
    w.u8(0x1D);
    w.u32be(serial);
    return w.take();
}
std::vector<uint8_t> CommerceMobile(uint32_t serial, int32_t x, int32_t y,
                                    const std::vector<std::pair<uint32_t, uint8_t>>& worn) {
    ByteWriter w = Variable(0x78);
    w.u32be(serial);
    w.u16be(kBody);
    w.u16be(uint16_t(x));
    w.u16be(uint16_t(y));
    w.u8(0);
    w.u8(2);
    w.u16be(0);
    w.u8(0);
    w.u8(1);
    // Each worn item takes 7 bytes, and the zero serial after the loop ends the list, so no worn
    // item may have serial 0. The vendor with two items comes to 19 + 14 + 4 = 37 bytes.
    for (auto [item, layer] : worn) {
        w.u32be(item);
        w.u16be(kShopStockGraphic);
        w.u8(layer);
    }
    w.u32be(0);
    return Finish(w);
}

CommerceModel::CommerceModel(uint32_t player, uint32_t backpack, FindItem find, Note note)
    : player_(player), backpack_(backpack), find_(std::move(find)), note_(std::move(note)) {
    const uint16_t s = forge::kStockShortGraphic, t = forge::kStockTallGraphic;
    // The order of the rows matters: it is the order of the contents and price messages, and the
    // commands "lower" and "remove" pick the first and second row by index.
    stock_ = {
        {kFirstStock + 0, s, 5, 10, "loaf", kStock},       {kFirstStock + 1, t, 20, 25, "banner", kStock},
        {kFirstStock + 2, s, 3, 7, kLongName, kStock},     {kFirstStock + 3, s, 40, 2, "apple", kStock},
        {kFirstStock + 4, s, 9, 12, "pear", kStock},       {kFirstStock + 5, s, 200, 1, "nail", kStock},
        {kFirstResale + 0, s, 1, 100, "old relic", kResale}, {kFirstResale + 1, t, 1, 150, "worn banner", kResale},
    };
}

// Formats like printf, so each argument must match its specifier. Text past 399 characters is cut,
// and without a note_ callback the line is dropped.
void CommerceModel::note(const char* fmt, ...) {
    char text[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (note_) note_(std::string("commerce: ") + text);
}

CommerceModel::Messages CommerceModel::Enter(int32_t x, int32_t y) {
    x_ = x, y_ = y;
    Messages out;
    // The two worn items are the containers that openShop fills later, so their serials must be
    // the ones the stock rows name.
    out.push_back(CommerceMobile(kVendor, x + 1, y - 1, {{kStock, 26}, {kResale, 27}}));
    note("the vendor 0x%08X at %d,%d wearing stock 0x%08X (layer 26) and 0x%08X (layer 27): 0x78", unsigned(kVendor),
         x + 1, y - 1, unsigned(kStock), unsigned(kResale));
    out.push_back(CommerceMobile(kPartner, x - 1, y - 1, {}));
    note("the trade partner 0x%08X at %d,%d: 0x78", unsigned(kPartner), x - 1, y - 1);
    out.push_back(CommerceMobile(kIgnoredPartner, x - 1, y + 1, {}));
    note("the ignored partner 0x%08X at %d,%d: 0x78", unsigned(kIgnoredPartner), x - 1, y + 1);
    ByteWriter w = Variable(0x1A);
    w.u32be(kDyeTub);
    w.u16be(forge::kDyeTubGraphic);
    w.u16be(uint16_t(x + 1));
    w.u16be(uint16_t(y + 1));
    w.u8(0);
    out.push_back(Finish(w));
    note("the dye tub 0x%08X at %d,%d: 0x1A", unsigned(kDyeTub), x + 1, y + 1);
    return out;
}

// A 0x74 entry carries a price and a name but no serial, so only its place ties it to an item. The
// entries must therefore follow stock_ in the same order as the contents that openShop sends.
CommerceModel::Messages CommerceModel::priceLists() const {
    Messages out;
    for (uint32_t container : {kStock, kResale}) {
        ByteWriter l = Variable(0x74);
        size_t n = 0;
        // The count stands ahead of the entries, hence a first pass just for counting. An emptied
        // container still gets its message, with a count of 0.
        for (const Stock& s : stock_) n += s.container == container ? 1 : 0;
        l.u32be(container);
        l.u8(uint8_t(n));
        for (const Stock& s : stock_) {
            if (s.container != container) continue;
            l.u32be(s.price);
            // The length byte includes the closing zero, so "loaf" is sent as 5. A name can have
            // at most 254 bytes before the byte wraps.
            l.u8(uint8_t(s.name.size() + 1));
            l.bytes(s.name.data(), s.name.size());
            l.u8(0);
        }
        out.push_back(Finish(l));
    }
    return out;
}

// For each container the contents go out first and then the prices that refer to them by position.
// The message that opens the shop comes last, when both containers are filled.
CommerceModel::Messages CommerceModel::openShop() {
    Messages out;
    for (uint32_t container : {kStock, kResale}) {
        ByteWriter c = Variable(0x3C);
        std::vector<const Stock*> items;
        for (const Stock& s : stock_)
            if (s.container == container) items.push_back(&s);
        c.u16be(uint16_t(items.size()));
        int16_t x = 10;
        for (const Stock* s : items) {
            c.u32be(s->serial);
            c.u16be(s->graphic);
            c.u8(0);
            c.u16be(s->amount);
            // Positions count up from 10 within each container, so the items lie at x 10, 11, 12
            // and so on.
            c.u16be(uint16_t(x++));
            c.u16be(10);
            c.u32be(container);
            c.u16be(0);
        }
        out.push_back(Finish(c));
        ByteWriter l = Variable(0x74);
        l.u32be(container);
        l.u8(uint8_t(items.size()));
        for (const Stock* s : items) {
            l.u32be(s->price);
            l.u8(uint8_t(s->name.size() + 1));
            l.bytes(s->name.data(), s->name.size());
            l.u8(0);
        }
        out.push_back(Finish(l));
        note("stock 0x%08X: 0x3C and 0x74 with %zu items", unsigned(container), items.size());
    }
    ByteWriter o;
    o.u8(0x24);
    o.u32be(kVendor);
    o.u16be(48);
    out.push_back(o.take());
    note("the shop of 0x%08X opens: 0x24 gump 48", unsigned(kVendor));
    return out;
}

// v1 and v2 depend on the action: the two boxes' serials for 0, the two ticks for 2, and zeros for
// 1. Without a name the message ends at its zero flag and is 17 bytes long; "Trader" and its zero
// make it 24.
CommerceModel::Message CommerceModel::tradeMessage(uint8_t action, uint32_t serial, uint32_t v1, uint32_t v2,
                                                   const char* name) const {
    ByteWriter w = Variable(kTrade);
    w.u8(action);
    w.u32be(serial);
    w.u32be(v1);
    w.u32be(v2);
    w.u8(name ? 1 : 0);
    if (name) {
        w.bytes(name, std::char_traits<char>::length(name));
        w.u8(0);
    }
    return Finish(w);
}

// Handles both directions of business. A sale has a line count and 6-byte lines that are only
// noted; a purchase has a flag and 7-byte lines that change stock_. Each bill gets one 0x3B in
// answer.
void CommerceModel::bill(const uint8_t* data, size_t size, bool sell, Messages& out) {
    ByteReader r(data, size);
    r.skip(3);
    const uint32_t vendor = r.u32be();
    size_t lines = 0;
    Messages changes;  // the stock's changes, sent after the answer
    if (sell) {
        const uint16_t count = r.u16be();
        for (uint16_t i = 0; i < count && !r.error(); ++i) {
            const uint32_t serial = r.u32be();
            const uint16_t amount = r.u16be();
            if (r.error()) break;
            note("sell line %u: 0x%08X x%u", unsigned(i), unsigned(serial), unsigned(amount));
            ++lines;
        }
    } else {
        const uint8_t flag = r.u8();
        note("bill of 0x%08X (flag %u)", unsigned(vendor), unsigned(flag));
        // Purchase lines have no count, so they are read as long as a whole one is left; a
        // remainder under 7 bytes is ignored.
        while (r.remaining() >= 7) {
            const uint8_t layer = r.u8();
            const uint32_t serial = r.u32be();
            const uint16_t amount = r.u16be();
            note("buy line %zu: layer %u 0x%08X x%u", lines, unsigned(layer), unsigned(serial), unsigned(amount));
            ++lines;
            // Lines of a refused bill are still noted and counted, but leave the stock as it was.
            if (refuseNext_) continue;
            for (size_t i = 0; i < stock_.size(); ++i) {
                Stock& s = stock_[i];
                if (s.serial != serial) continue;
                // Asking for more than there is sells what is left. With 5 in stock, an order of 5
                // or 9 deletes the item and an order of 2 leaves 3.
                if (amount >= s.amount) {
                    changes.push_back(CommerceDelete(serial));
                    note("0x%08X sold out: 0x1D", unsigned(serial));
                    // After the erase, s refers to another row or to none, so the loop is left at
                    // once and the note above uses the bill's serial.
                    stock_.erase(stock_.begin() + std::ptrdiff_t(i));
                } else {
                    s.amount = uint16_t(s.amount - amount);
                    changes.push_back(
                        CommerceContainerItem(s.serial, s.graphic, s.amount, int16_t(10 + i), 10, s.container));
                    note("0x%08X lowered to %u: 0x25", unsigned(serial), unsigned(s.amount));
                }
                break;
            }
        }
    }
    ByteWriter a = Variable(kBuy);
    a.u32be(vendor);
    a.u8(refuseNext_ ? 0 : 1);
    out.push_back(Finish(a));
    note("%s of %zu lines %s: 0x3B %d", sell ? "sale" : "purchase", lines, refuseNext_ ? "refused" : "accepted",
         refuseNext_ ? 0 : 1);
    // Holds for one bill only, of either kind. It is cleared here because the answer and its note
    // still read it.
    refuseNext_ = false;
    // Sales and refused bills end here, since only an accepted purchase line adds a change.
    if (changes.empty()) return;
    // The answer first, so that the shop takes the changes to its bill; then the names and prices
    // again, since an item sent again is a new object to the client.
    for (Message& m : changes) out.push_back(std::move(m));
    for (Message& m : priceLists()) out.push_back(std::move(m));
    note("the stock's changes after the answer, and its buy lists again: 0x74");
}

// Closes the partner's trade either way. Goods are first moved or deleted one by one, then the
// trade is closed and both boxes are deleted, and last the state is reset so that the next trade
// starts with no offers or ticks.
void CommerceModel::endTrade(bool completed, Messages& out) {
    if (completed) {
        for (uint32_t s : offered_) {
            out.push_back(CommerceDelete(s));
            note("the player's 0x%08X goes to the partner: 0x1D", unsigned(s));
        }
        // The partner's item keeps its serial and only changes container, from the partner's box
        // to the backpack. A cancelled trade sends nothing of its own for it.
        out.push_back(CommerceContainerItem(kTheirOffer, forge::kStockTallGraphic, 1, 60, 60, backpack_));
        note("the partner's 0x%08X comes into the backpack: 0x25", unsigned(kTheirOffer));
    } else {
        for (uint32_t s : offered_) {
            const ShardItem* item = find_ ? find_(s) : nullptr;
            out.push_back(
                CommerceContainerItem(s, item ? item->graphic : forge::kStockShortGraphic, 1, 50, 50, backpack_));
            note("the player's 0x%08X back into the backpack: 0x25", unsigned(s));
        }
    }
    out.push_back(tradeMessage(1, kOwnBox, 0, 0, nullptr));
    out.push_back(CommerceDelete(kOwnBox));
    out.push_back(CommerceDelete(kTheirBox));
    note("the trade %s: 0x6F action 1, both containers 0x1D", completed ? "completed" : "cancelled");
    trading_ = ownTicked_ = theirTicked_ = false;
    offered_.clear();
}

void CommerceModel::trade(const uint8_t* data, size_t size, Messages& out) {
    // The fixed part is id, length, action and three 32-bit values: 3 + 1 + 12 = 16 bytes. The
    // reads below rely on this check.
    if (size < 16) {
        note("0x6F cut at %zu bytes: skipped", size);
        return;
    }
    const uint8_t action = data[3];
    const uint32_t container = Be32(data + 4), value = Be32(data + 8);
    note("0x6F action %u container 0x%08X value %u (%zu bytes)", unsigned(action), unsigned(container),
         unsigned(value), size);
    // The ignored partner's offer has its own flag and boxes and is looked at first, so it can be
    // cancelled whether or not the other trade is open. Anything but a cancel leaves it standing.
    if (ignoredOffer_ && (container == kIgnoredOwnBox || container == kIgnoredTheirBox)) {
        if (action != 1) {
            note("the ignored partner's trade: action %u, nothing", unsigned(action));
            return;
        }
        ignoredOffer_ = false;
        out.push_back(CommerceDelete(kIgnoredOwnBox));
        out.push_back(CommerceDelete(kIgnoredTheirBox));
        note("the ignored partner's offer cancelled by the client: 0x6F action 1, both containers 0x1D");
        return;
    }
    if (!trading_ || (container != kOwnBox && container != kTheirBox)) {
        note("no trade of 0x%08X: nothing", unsigned(container));
        return;
    }
    if (action == 1) return endTrade(false, out);
    if (action != 2) return;
    // The value is the state of the player's box, not a toggle, so sending 0 takes the tick back.
    ownTicked_ = value != 0;
    // Once partnerTicks_ is set, the partner agrees with every tick message. If the player then
    // sends 1, the echo reads 1 and 1 and the trade completes.
    if (partnerTicks_) theirTicked_ = true;
    out.push_back(tradeMessage(2, kOwnBox, ownTicked_ ? 1 : 0, theirTicked_ ? 1 : 0, nullptr));
    note("the boxes echoed: own %d, partner %d: 0x6F action 2", int(ownTicked_), int(theirTicked_));
    // The echo is already in out, so the client gets both ticks before the closing messages.
    if (ownTicked_ && theirTicked_) endTrade(true, out);
}

// True means the message was meant for this model, even if it was too short to use. False lets the
// caller try elsewhere, as for the use of an unknown serial or a drop into another container.
bool CommerceModel::Receive(const uint8_t* data, size_t size, Messages& out) {
    if (!data || size == 0) return false;
    switch (data[0]) {
        case kUse: {
            if (size < 5) return false;
            const uint32_t serial = Be32(data + 1);
            if (serial == kVendor) {
                out = openShop();
                return true;
            }
            if (serial == kDyeTub) {
                out.push_back(DyeRequest());
                note("use of the dye tub 0x%08X: 0x95", unsigned(kDyeTub));
                return true;
            }
            return false;
        }
        case kDrop: {
            // The target container is at bytes 10 to 13, which is why 14 bytes are needed. Only
            // drops into the player's trade box are taken here.
            if (size < 14 || Be32(data + 10) != kOwnBox) return false;
            const uint32_t serial = Be32(data + 1);
            const uint16_t x = uint16_t(data[5] << 8 | data[6]), y = uint16_t(data[7] << 8 | data[8]);
            const ShardItem* item = find_ ? find_(serial) : nullptr;
            out.push_back(CommerceContainerItem(serial, item ? item->graphic : forge::kStockShortGraphic, 1, int16_t(x),
                                                int16_t(y), kOwnBox));
            out.push_back({0x29});
            // offered_ is the only record of what lies in the box; endTrade goes through it to
            // hand the items over or return them.
            offered_.push_back(serial);
            note("0x%08X offered into the own trade container: 0x25, 0x29", unsigned(serial));
            return true;
        }
        case kBuy:
            bill(data, size, false, out);
            return true;
        case kSell:
            bill(data, size, true, out);
            return true;
        case kTrade:
            trade(data, size, out);
            return true;
        case kDye:
            if (size < 9) {
                note("0x95 cut at %zu bytes: skipped", size);
                return true;
            }
            // The reply is only noted and changes nothing. Its 9 bytes mirror DyeRequest, with the
            // chosen hue in the place of the graphic.
            note("dye reply for 0x%08X: echo 0x%04X hue %u", unsigned(Be32(data + 1)), unsigned(data[5] << 8 | data[6]),
                 unsigned(data[7] << 8 | data[8]));
            return true;
        default:
            return false;
    }
}

// A command whose condition fails, such as "close-trade" with no trade open, falls through to
// hostile, which doesn't know it and returns false.
bool CommerceModel::Command(const std::string& text, Messages& out) {
    if (text == "sell") {
        ByteWriter w = Variable(0x9E);
        w.u32be(kVendor);
        // The count is written by hand and must match the number of rows in offers.
        w.u16be(2);
        const struct {
            uint32_t serial;
            uint16_t graphic, amount, price;
            const char* name;
        } offers[] = {{ItemSerials::kPearls, forge::kPearlGraphic, 25, 3, "pearls"},
                      {ItemSerials::kGem, forge::kGemGraphic, 1, 40, "a gem"}};
        for (const auto& o : offers)
            SellOffer(w, o.serial, o.graphic, o.amount, o.price, uint16_t(std::char_traits<char>::length(o.name)), o.name);
        out.push_back(Finish(w));
        note("the sell list of 0x%08X: 0x9E with 2 offers", unsigned(kVendor));
        return true;
    }
    if (text == "trade") {
        // Both boxes go out before the partner's item, which names one of them as its container,
        // and before the message that opens the trade with their serials.
        out.push_back(CommerceContainerItem(kOwnBox, forge::kBagGraphic, 1, 0, 0, player_));
        out.push_back(CommerceContainerItem(kTheirBox, forge::kBagGraphic, 1, 0, 0, kPartner));
        out.push_back(CommerceContainerItem(kTheirOffer, forge::kStockTallGraphic, 1, 60, 20, kTheirBox));
        out.push_back(tradeMessage(0, kPartner, kOwnBox, kTheirBox, kPartnerName));
        trading_ = true;
        ownTicked_ = theirTicked_ = false;
        note("a trade with 0x%08X: both containers 0x25, the partner's offer, 0x6F action 0", unsigned(kPartner));
        return true;
    }
    if (text == "partner-ticks") {
        partnerTicks_ = true;
        note("the partner ticks its box with the next echo");
        return true;
    }
    if (text == "refuse") {
        refuseNext_ = true;
        note("the next bill is refused");
        return true;
    }
    if (text == "lower" && !stock_.empty()) {
        Stock& s = stock_[0];
        s.amount = 1;
        out.push_back(CommerceContainerItem(s.serial, s.graphic, s.amount, 10, 10, s.container));
        // The price lists follow for the same reason as after a purchase: the item sent again
        // needs its name and price again.
        for (Message& m : priceLists()) out.push_back(std::move(m));
        note("0x%08X sent again with 1 left: 0x25, the buy lists again: 0x74", unsigned(s.serial));
        return true;
    }
    if (text == "remove" && stock_.size() > 1) {
        out.push_back(CommerceDelete(stock_[1].serial));
        // Noted before the erase, since afterwards stock_[1] would be the next row or none at all.
        note("0x%08X deleted from the stock: 0x1D", unsigned(stock_[1].serial));
        stock_.erase(stock_.begin() + 1);
        return true;
    }
    if (text == "close-trade" && trading_) {
        endTrade(false, out);
        return true;
    }
    // Leaves trading_ and the ticks alone, so this offer can stand beside a trade with the other
    // partner.
    if (text == "ignored-trade") {
        out.push_back(CommerceContainerItem(kIgnoredOwnBox, forge::kBagGraphic, 1, 0, 0, player_));
        out.push_back(CommerceContainerItem(kIgnoredTheirBox, forge::kBagGraphic, 1, 0, 0, kIgnoredPartner));
        out.push_back(tradeMessage(0, kIgnoredPartner, kIgnoredOwnBox, kIgnoredTheirBox, kIgnoredPartnerName));
        ignoredOffer_ = true;
        note("an offer of the ignored partner 0x%08X: both containers 0x25, 0x6F action 0", unsigned(kIgnoredPartner));
        return true;
    }
    return hostile(text, out);
}

// Sends messages with wrong content to see how the client copes. Where there is a length field it
// matches the bytes sent, so the errors lie inside the message and don't disturb the ones after
// it. Neither stock_ nor the trade state changes.
bool CommerceModel::hostile(const std::string& text, Messages& out) {
    if (text == "hostile buy-list") {
        ByteWriter l = Variable(0x74);
        l.u32be(kStock);
        // Promises three entries, but the third breaks off after two of its price's four bytes.
        l.u8(3);
        l.u32be(5);
        l.u8(0);  // L = 0: no name, not even its zero
        l.u32be(0xFFFFFFFFu);
        const std::string name(200, 'n');
        l.u8(uint8_t(name.size() + 1));
        l.bytes(name.data(), name.size());
        l.u8(0);
        l.u8(0x00);  // the third entry: two bytes of its price
        l.u8(0x01);
        out.push_back(Finish(l));
        note("hostile 0x74 of 0x%08X: a name of L = 0, a price of 2^32 - 1 with 200 bytes of name, an entry cut",
             unsigned(kStock));
        return true;
    }
    if (text == "hostile sell-list") {
        ByteWriter w = Variable(0x9E);
        w.u32be(kVendor);
        // Promises five offers although only two follow. The first is correct, so the client has
        // something valid to read before the second claims 65535 bytes of name and has 5.
        w.u16be(5);
        SellOffer(w, ItemSerials::kPearls, forge::kPearlGraphic, 25, 3, 6, "pearls");
        SellOffer(w, ItemSerials::kGem, forge::kGemGraphic, 1, 40, 0xFFFF, "a gem");  // a name past the end
        out.push_back(Finish(w));
        ByteWriter t = Variable(0x9E);
        // This list is well formed; what is wrong is that it names the dye tub, an item, where the
        // vendor belongs.
        t.u32be(kDyeTub);
        t.u16be(1);
        SellOffer(t, ItemSerials::kGem, forge::kGemGraphic, 1, 40, 5, "a gem");
        out.push_back(Finish(t));
        note("hostile 0x9E: five offers, the second's name past the end; then 0x9E of the dye tub 0x%08X",
             unsigned(kDyeTub));
        return true;
    }
    if (text == "hostile answer") {
        ByteWriter a = Variable(kBuy);
        a.u32be(0x00003999);
        a.u8(1);
        out.push_back(Finish(a));
        // Ends after the vendor's serial at 7 bytes, one short of the 8 that bill sends.
        ByteWriter c = Variable(kBuy);
        c.u32be(kVendor);
        out.push_back(Finish(c));
        note("hostile 0x3B: for the unknown vendor 0x00003999, then one without its flag");
        return true;
    }
    if (text == "hostile trade") {
        out.push_back(tradeMessage(0, kDyeTub, kOwnBox, kTheirBox, "Tub"));
        Message cut = tradeMessage(2, kOwnBox, 1, 1, nullptr);
        // The first 8 bytes reach to the end of the serial, so 9 bytes leave a single byte of the
        // first value. The length field is then set to 9 to match.
        cut.resize(9);
        cut[1] = 0, cut[2] = 9;
        out.push_back(cut);
        note("hostile 0x6F: action 0 naming the dye tub 0x%08X, then one cut at 9 bytes", unsigned(kDyeTub));
        return true;
    }
    if (text == "hostile dye") {
        ByteWriter c;
        c.u8(kDye);
        c.u32be(kDyeTub);
        out.push_back(c.take());
        // Two equal requests in a row, so the second can arrive while the first is still
        // unanswered.
        for (int i = 0; i < 2; ++i) out.push_back(DyeRequest());
        note("hostile 0x95: one cut at 5 bytes, then two requests for the tub 0x%08X", unsigned(kDyeTub));
        return true;
    }
    return false;
}

}  // namespace testshard
