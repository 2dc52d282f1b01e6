// The test server's commerce: a vendor beside the player wearing two stock containers (layer 26:
// six items, one of 5, one whose name wraps to three lines; layer 27: two), a trade partner and
// a dye tub on the ground. It answers use of the vendor (0x3C of each container, 0x74 of each,
// 0x24 gump 48) and of the tub (0x95), the bill (0x3B, 0x9F: decoded, answered 0x3B 1 and the
// stock lowered or removed, or 0x3B 0 by policy), the trade (0x6F: the own box echoed with the
// partner's by script, both ticked complete the trade: the offers move and action 1 closes it;
// action 1 cancels) and drops into the own trade container (0x08: 0x25 and 0x29). Every decision
// goes to the log.
//
// Typed commands: "sell" (0x9E of two backpack items), "trade" (both trade containers, the
// partner's offer in its own, 0x6F 0), "partner-ticks" (the partner ticks its box with the next
// echo), "refuse" (the next bill answered 0), "lower" (the first stock item sent again with 1
// left), "remove" (the second stock item deleted), "close-trade" (the server closes the trade),
// "ignored-trade" (a second partner, whom the player ignores, offers a trade: both its
// containers and 0x6F 0; the client's cancel, action 1, is logged and both containers deleted).
// The hostile commands, each logged:
//   "hostile buy-list"   0x74 of the stock: a name of L = 0, a price of 2^32 - 1 with a name of
//                        200 bytes, an entry cut inside its price
//   "hostile sell-list"  0x9E of five offers whose second runs past the message end, then 0x9E
//                        naming the dye tub as its vendor
//   "hostile answer"     0x3B for an unknown vendor, then one cut inside its fields
//   "hostile trade"      0x6F action 0 naming the dye tub as partner, then one cut inside its fields
//   "hostile dye"        0x95 cut short, then two requests for the tub (the second waits its turn)
// Single-threaded, without sockets, like the world that owns it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testshard {

struct ShardItem;

namespace CommerceSerials {
constexpr uint32_t kVendor = 0x00003100, kPartner = 0x00003200;
constexpr uint32_t kStock = 0x40003100, kResale = 0x40003101;
constexpr uint32_t kFirstStock = 0x40003110, kFirstResale = 0x40003120;
constexpr uint32_t kOwnBox = 0x40003200, kTheirBox = 0x40003201, kTheirOffer = 0x40003210;
constexpr uint32_t kDyeTub = 0x40003300;
constexpr uint32_t kIgnoredPartner = 0x00003300, kIgnoredOwnBox = 0x40003202, kIgnoredTheirBox = 0x40003203;
constexpr const char* kIgnoredPartnerName = "Shunned";
constexpr uint16_t kDyeEcho = 0x0FAB;
}  // namespace CommerceSerials

// The messages commerce sends, for the floods too: a mobile of body 400 at (x, y) wearing the
// (serial, layer) items as stock containers (0x78), an item in a container (0x25), a delete (0x1D).
std::vector<uint8_t> CommerceMobile(uint32_t serial, int32_t x, int32_t y,
                                    const std::vector<std::pair<uint32_t, uint8_t>>& worn = {});
std::vector<uint8_t> CommerceContainerItem(uint32_t serial, uint16_t graphic, uint16_t amount, int16_t x, int16_t y,
                                           uint32_t container);
std::vector<uint8_t> CommerceDelete(uint32_t serial);

class CommerceModel {
  public:
    using Message = std::vector<uint8_t>;
    using Messages = std::vector<Message>;
    using Note = std::function<void(const std::string&)>;
    // The item world's items, for the graphic of an item the player offers.
    using FindItem = std::function<const ShardItem*(uint32_t)>;

    CommerceModel(uint32_t player, uint32_t backpack, FindItem find, Note note);

    // After the player is placed at (x, y): the vendor and the partner (0x78), the tub (0x1A).
    Messages Enter(int32_t x, int32_t y);
    // A whole client message; true when it was commerce's (then out holds the answers).
    bool Receive(const uint8_t* data, size_t size, Messages& out);
    bool Command(const std::string& text, Messages& out);

    struct Stock {
        uint32_t serial;
        uint16_t graphic;
        uint16_t amount;
        uint32_t price;
        std::string name;
        uint32_t container;
    };
    const std::vector<Stock>& stock() const { return stock_; }

  private:
    void note(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    Messages openShop();
    Messages priceLists() const;  // 0x74 of both containers
    void bill(const uint8_t* data, size_t size, bool sell, Messages& out);
    void trade(const uint8_t* data, size_t size, Messages& out);
    void endTrade(bool completed, Messages& out);
    bool hostile(const std::string& text, Messages& out);
    Message tradeMessage(uint8_t action, uint32_t serial, uint32_t v1, uint32_t v2, const char* name) const;

    uint32_t player_, backpack_;
    FindItem find_;
    Note note_;
    int32_t x_ = 0, y_ = 0;
    std::vector<Stock> stock_;
    bool refuseNext_ = false;
    bool partnerTicks_ = false;
    bool trading_ = false;
    bool ignoredOffer_ = false;  // the ignored partner's offer waits for the client's answer
    bool ownTicked_ = false, theirTicked_ = false;
    std::vector<uint32_t> offered_;  // what the player put into the own trade container
};

}  // namespace testshard
