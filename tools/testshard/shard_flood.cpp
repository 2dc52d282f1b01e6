/*
 * Parses a typed flood line, builds one sample message of the asked kind and appends it to out as
 * often as asked, with any objects it refers to placed ahead of it. The exception is 0x88, where a
 * fresh mobile and paperdoll are built on every round and old mobiles are deleted along the way. A
 * speech line closes each accepted flood, and two texts report it: one for the moment of queuing,
 * one for when the connection has taken the bytes. Nothing is kept between calls.
 */
#include "testshard/shard_flood.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/files/byte_reader.h"
#include "forge/commerce_files.h"
#include "forge/dialog_art_files.h"
#include "forge/item_files.h"
#include "forge/world_files.h"
#include "testshard/commerce_model.h"
#include "testshard/shard_dialogs.h"
#include "testshard/shard_speech.h"

namespace testshard {
namespace {

using Message = std::vector<uint8_t>;

constexpr uint32_t kFloodSerial = 0x0000F100;  // the menus', queries' and layout's serial
constexpr uint32_t kVendor = 0x0000F200, kPartner = 0x0000F201, kFirstDollMobile = 0x00010000;
constexpr uint32_t kMap = 0x4000F300, kOwnBox = 0x4000F301, kTheirBox = 0x4000F302;
constexpr uint32_t kDollsAlive = 100;  // a doll's mobile is deleted this many mobiles later

// Writes the whole size, id and length bytes included, over the two bytes after the id. The
// builder must have reserved them with u16be(0); 0x88 and 0x90 carry no length and skip this.
Message Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}
Message Paperdoll(uint32_t serial) {
    ByteWriter w;
    w.u8(0x88);
    w.u32be(serial);
    w.fixedString("a flooded doll", 60);
    w.u8(0);
    return w.take();
}
Message MapDisplay() {
    ByteWriter w;
    w.u8(0x90);
    w.u32be(kMap);
    for (uint16_t v : {5021, 0, 0, 5120, 4096, 320, 256}) w.u16be(v);
    return w.take();
}
Message SellList() {
    ByteWriter w;
    w.u8(0x9E);
    w.u16be(0);
    w.u32be(kVendor);
    w.u16be(2);
    for (uint32_t i = 0; i < 2; ++i) {
        const char* name = i ? "a gem" : "pearls";
        w.u32be(0x4000F310 + i);
        w.u16be(forge::kStockShortGraphic);
        w.u16be(0);
        w.u16be(5);
        w.u16be(uint16_t(10 + i));
        // The name has no terminator, so this length alone tells a reader where the next item
        // starts.
        w.u16be(uint16_t(std::char_traits<char>::length(name)));
        w.bytes(name, std::char_traits<char>::length(name));
    }
    return Finish(w);
}
Message Trade() {
    ByteWriter w;
    w.u8(0x6F);
    w.u16be(0);
    w.u8(0);
    w.u32be(kPartner);
    w.u32be(kOwnBox);
    w.u32be(kTheirBox);
    w.u8(1);
    w.bytes("Flooder", 7);
    w.u8(0);
    return Finish(w);
}

}  // namespace

bool FloodCommand(const std::string& text, const FloodPlace& place, std::vector<Message>& out, std::string& what,
                  std::string& written) {
    if (text.rfind("flood ", 0) != 0) return false;
    written.clear();
    char* end = nullptr;
    // For "flood 7C 500" the kind starts at offset 6, end stops at the space and 500 is read after
    // it. Without a count, or with a kind that is not hex, count stays 0 and is refused below.
    const unsigned long kind = std::strtoul(text.c_str() + 6, &end, 16);
    const unsigned long count = end && *end == ' ' ? std::strtoul(end + 1, nullptr, 10) : 0;
    if (count == 0 || count > kMaxFlood) {
        what = "flood: the count must be 1 to " + std::to_string(kMaxFlood);
        return true;
    }
    const uint32_t n = uint32_t(count);
    auto repeat = [&](const Message& m) { out.insert(out.end(), n, m); };
    switch (kind) {
        case 0x7C:
            repeat(ShardDialogs::ItemMenu(kFloodSerial, 1, "Which one?",
                                          {{forge::kMenuModel44, 0, "a plate"}, {forge::kMenuModel8, 0, "a rod"}}));
            break;
        case 0xAB:
            repeat(ShardDialogs::TextEntry(kFloodSerial, 1, "What is your name?", 1, 1, 30, "(a name)"));
            break;
        case 0xA6:
            repeat(ShardSpeech::Tip(0, 7, "A tip, again and again."));
            break;
        case 0xB0:
            repeat(ShardDialogs::GenericGump(kFloodSerial, 1, 40, 40, ShardDialogs::DemoLayout(), ShardDialogs::DemoLines()));
            break;
        case 0x88:
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t serial = kFirstDollMobile + i;
                out.push_back(CommerceMobile(serial, place.x + 1 + int32_t(i % 3), place.y + int32_t(i % 5) - 2));
                out.push_back(Paperdoll(serial));
                if (i >= kDollsAlive) out.push_back(CommerceDelete(serial - kDollsAlive));
            }
            // Deletes the dolls the loop left. With 150, the loop removed 0 to 49 and this starts
            // at 50; with 30 it starts at 0, as n - kDollsAlive would wrap around.
            for (uint32_t i = n > kDollsAlive ? n - kDollsAlive : 0; i < n; ++i)
                out.push_back(CommerceDelete(kFirstDollMobile + i));
            break;
        case 0xA5:
            repeat(ShardSpeech::WebPage("http://example.invalid/flood"));
            break;
        case 0x90:
            out.push_back(CommerceContainerItem(kMap, forge::kMapGraphic, 1, 40, 40, place.backpack));
            repeat(MapDisplay());
            break;
        case 0x9E:
            out.push_back(CommerceMobile(kVendor, place.x + 1, place.y));
            repeat(SellList());
            break;
        case 0x6F:
            // Order matters: the partner must exist before a box is hung on him, and both boxes
            // before the trade names them.
            out.push_back(CommerceMobile(kPartner, place.x - 1, place.y));
            out.push_back(CommerceContainerItem(kOwnBox, forge::kBagGraphic, 1, 40, 40, place.player));
            out.push_back(CommerceContainerItem(kTheirBox, forge::kBagGraphic, 1, 40, 40, kPartner));
            repeat(Trade());
            break;
        default:
            what = "flood: no flood of kind 0x" + text.substr(6, size_t(end - text.c_str()) - 6);
            return true;
    }
    // Counted before the end line is added, but with the setup messages: 150 dolls make 450, three
    // for each.
    const size_t messages = out.size();
    out.push_back(ShardSpeech::AsciiSpeech(0xFFFFFFFF, 0xFFFF, 0, 0x3B2, 3, "System", kFloodDone));
    char line[96];
    std::snprintf(line, sizeof line, "flood: %u of 0x%02lX sent (%zu messages)", n, kind, messages);
    what = line;
    std::snprintf(line, sizeof line, "flood written: %u of 0x%02lX, the connection took every byte", n, kind);
    written = line;
    return true;
}

}  // namespace testshard
