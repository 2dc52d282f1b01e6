// The test server's side of the spell, map, radar and pointer windows. The player carries a
// spellbook of 12 spells in 6 circles and a map (both put into the backpack after entering). Text
// command 67 or using the book sends the book (0x24 with gump 0xFFFF and its contents 0x3C, one
// item a spell, its amount the spell number); casts (0x12 types 0x27 "spell book" and 0x56
// "spell") are logged. Using the map sends 0x90 (art 5021). The client's 0x56: 6 is answered by
// 7 (granted, turning edit mode over) or 8 (denied) by the policy; 1 to 5 are applied to the
// server's course and logged. After entering it sends 0xBF 1 (five walk keys) and 0xBF 2 (one
// more) and checks the key each walk request carries. Typed commands:
//   "quest X Y" | "quest off"    0xBA at the cell, or hiding the pointer
//   "map"                        the map's 0x90, as its use sends it
//   "edit deny" | "edit grant"   the policy for 0x56 6
//   "pins"                       three pins from the server (0x56 1)
//   "helpmail"                   0xBF 3, a help mail (the client must not send it on its own)
//   "hostile map-huge"           0x90 of 4000 x 4000 pixels (refused)
//   "hostile map-flat"           0x90 whose x2 equals x1 (a zero-width source)
//   "hostile map-notmap"         0x90 naming the book
//   "hostile pin-far"            0x56 3 and 4 for pin 200 of a short course
//   "hostile general-short"      0xBF 1 and 2 cut short, an unknown sub-command
//   "hostile editor"             each editor message, one of 65,535 bytes
//   "hostile spell-amounts"      spells of amounts 0 and 65 into the book
//   "hostile quest-active"       0xBA with active 5
// Single-threaded; the world that joins it gives it its turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

namespace SpellSerials {
constexpr uint32_t kSpellbook = 0x40000300, kMap = 0x40000301;
constexpr uint32_t kFirstSpell = 0x40000310;  // the book's spells, one item each
constexpr uint32_t kBadSpell = 0x40000330;  // the hostile amounts
}  // namespace SpellSerials

class ShardSpells {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    // The player's serial and its backpack's.
    ShardSpells(uint32_t /*player*/, uint32_t backpack) : backpack_(backpack) {}

    // The book and the map, for the item world to put into the backpack (with their places in it).
    struct Carried {
        uint32_t serial;
        uint16_t graphic;
        int16_t x, y;
    };
    static std::vector<Carried> CarriedItems();
    // After entering: the walk keys (0xBF 1 and 2).
    std::vector<Message> Enter(Log& log);
    // True when the message is one of these (out and log then hold the answers and lines). Walk
    // requests are looked at (their keys checked) and left to the world: false.
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    bool Command(const std::string& text, std::vector<Message>& out, Log& log);

    // The 12 spells (1..64) the book holds, in 6 circles.
    static const std::vector<uint16_t>& BookSpells();
    static Message MapDisplay(uint32_t serial, uint16_t art, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                              uint16_t width, uint16_t height);
    static Message MapPin(uint32_t serial, uint8_t command, uint8_t pin, uint16_t x, uint16_t y);
    static Message QuestArrow(uint8_t active, uint16_t x, uint16_t y);
    static Message WalkKeys(const uint32_t (&keys)[5]);
    static Message AddWalkKey(uint32_t key);
    // The five keys of 0xBF 1 and the one of 0xBF 2.
    static constexpr uint32_t kFirstKey = 0x11110001;
    static constexpr uint32_t kAddedKey = 0x22220002;

    int32_t castsReceived() const { return casts_; }
    const std::vector<std::pair<int16_t, int16_t>>& course() const { return course_; }
    bool editMode() const { return edit_; }

  private:
    uint32_t backpack_;
    bool grant_ = true;
    bool edit_ = false;
    int32_t casts_ = 0;
    std::vector<std::pair<int16_t, int16_t>> course_;  // picture coordinates
    std::vector<uint32_t> keys_;  // the keys the client holds, in the order it sends them
};

}  // namespace testshard
