// The test server's dialogs part: the typed commands that open the server's windows and the
// decoding of their answers. Single-threaded; every message read goes to the log in words.
//
// Typed commands:
//   "gump"         0xB0: two pages, radios in two groups, a check box on a hidden page that is on,
//                  two entries, a croppedtext, a tilepic and a resizepic
//   "gumps"        two layout windows at once (each answers with its own serial and id)
//   "menu"         0x7C with pictures: arts 8, 9 and 44 wide, one entry without a text
//   "textmenu"     0x7C of texts
//   "query" | "numquery" | "plainquery" | "forcedquery"
//                  0xAB: a text field with cancel | a number field | no field | no cancel
//   "die"          0x2C 0 (the second resurrection ask is answered by 0x2C 1)
//   "hostile"      layouts and menus a client must survive (cut, over-long, deep, huge)
//   "sequence"     a recorded sequence played twice (SequenceCommand): 0x7B 0, an effect at two
//                  cells east of the player (0x70), a sound (0x54), a hued effect two cells west
//                  (0xC0), an action of the player (0x6E), 0x7B 2
//   "badsequence"  0x7B 5 while not recording, 0x7B 0 twice, records of objects that are not
//                  there, an effect of no type, a sound past the table, 0x7B 255 of an empty
//                  recording
// Answers decoded: 0xB1 (its length field against its bytes), 0x7D, 0xAC, 0x2C.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testshard {

struct GumpReply {
    uint32_t serial = 0, gumpId = 0, button = 0;
    std::vector<uint32_t> switches;
    std::vector<std::pair<uint16_t, std::u16string>> entries;
};
// False when the message is cut, longer than its bytes or has bytes left over.
bool DecodeGumpReply(const uint8_t* data, size_t size, GumpReply* out);
std::string DescribeGumpReply(const GumpReply& reply);

class ShardDialogs {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    // True when the message is the part's (then out and log hold answers and lines).
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    // True when the typed text is one of the commands above.
    bool Command(const std::string& text, std::vector<Message>& out, Log& log);
    // "sequence" and "badsequence", around the player (its serial and cell).
    bool SequenceCommand(const std::string& text, uint32_t player, int32_t x, int32_t y, int32_t z,
                         std::vector<Message>& out, Log& log);

    // Builders of the server's messages.
    static Message GenericGump(uint32_t serial, uint32_t gumpId, int32_t x, int32_t y, const std::string& layout,
                               const std::vector<std::u16string>& lines);
    struct MenuEntry {
        uint16_t model = 0, hue = 0;
        std::string text;
    };
    static Message ItemMenu(uint32_t serial, uint16_t menuId, const std::string& question,
                            const std::vector<MenuEntry>& entries);
    static Message TextEntry(uint32_t serial, uint16_t id, const std::string& prompt, uint8_t style, uint8_t flag,
                             uint32_t maximum, const std::string& description);
    // The layout of "gump".
    static std::string DemoLayout();
    static std::vector<std::u16string> DemoLines();

    static constexpr uint32_t kGumpSerial = 0x0000D1A1, kGumpId = 0x00000ABC;
    static constexpr uint32_t kMenuSerial = 0x0000D1A2, kQuerySerial = 0x0000D1A3;
    // The sequence's pictures: the forged solid square, then the forged missile hued.
    static constexpr uint16_t kSequenceSquare = 14001, kSequenceMissile = 14036;
    static constexpr uint8_t kSequenceDuration = 60;  // ticks each effect stands
    static constexpr uint16_t kSequenceSound = 600;

  private:
    int32_t resurrectAsks_ = 0;
};

}  // namespace testshard
