// The play world's own parts, beside the pieces it joins from the other worlds: where those
// pieces stand around the start so that a player meets each by walking, the text of its typed
// "help", and its surroundings over time (the music and a tip at entry, then a day and night
// cycle with its weather and ambient sounds, played through the surroundings commands of
// shard_audio.h). Single-threaded, without sockets, like the world that owns it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

namespace PlayPlaces {
// The market south of the start, by the platform: the vendor, the trade partners and the dye tub
// stand round this cell (commerce_model.h).
constexpr int32_t kMarketX = 1037, kMarketY = 990;
// The library west of the market, by the water: the two books and the board round this cell
// (commerce_book_model.h).
constexpr int32_t kLibraryX = 1033, kLibraryY = 990;
// The library's books and board: the forged books' serials are the spellbook's and the map's
// (spell_model.h), which the player carries here.
constexpr uint32_t kReadBook = 0x40000350, kWriteBook = 0x40000351, kBoard = 0x40000352;
// The board's posts are the forged ones moved on by this much: theirs are the spells' serials.
constexpr uint32_t kPostOffset = 0x50;
}  // namespace PlayPlaces

// Which parts a world joins, for the help text (each line names one part's typed commands).
struct HelpParts {
    bool items = false, speech = false, chat = false, character = false, skills = false, messenger = false;
    bool audio = false, books = false, commerce = false, dialogs = false, spells = false;
};
// The lines a typed "help" answers with: one per part, "part: command, command, ..."; a word in
// capitals stands for a number (N, D, X Y, ...), "hostile a|b" for "hostile a" and "hostile b".
// A command that an earlier part takes (the world gives the speech part the first turn) is listed
// only under that part.
std::vector<std::string> HelpLines(const HelpParts& parts);

// The play world's day: a phase every kPhaseMs after entering, each a light level, a weather and
// an ambient sound, as surroundings commands ("daylight N", "rain N", "calm", "ambient ID").
class PlaySurroundings {
  public:
    static constexpr uint32_t kPhaseMs = 30000;
    // The commands of entering: the music, the first phase's light, weather and sound.
    std::vector<std::string> Enter(uint32_t now);
    // The commands of the phase that began since the last call (none while it lasts).
    std::vector<std::string> Tick(uint32_t now);

  private:
    std::vector<std::string> phase(size_t n) const;

    uint32_t enteredAt_ = 0;
    size_t phase_ = 0;
    bool entered_ = false;
};

}  // namespace testshard
