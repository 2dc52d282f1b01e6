// The spell table: the 64 spells of the eight circles, each "Name (Words)" with its rune letters
// and its reagent codes ("1" to "8", one digit a reagent), the eight reagent names and the circle
// names of the spellbook's index pages. Spells are numbered 0..63 here and 1..64 on the wire.
// FillSpellNameTable puts the names into the macros' table (input/macros.h) at start-up; the last
// cast spell is MacroMemoryState().lastSpell, the one value the book, the icons and the macros share.
#pragma once
#include <cstdint>
#include <string>

namespace SpellTable {
constexpr int32_t kSpellCount = 64;
constexpr int32_t kSpellsPerCircle = 8;
constexpr int32_t kCircleCount = 8;
constexpr int32_t kReagentCount = 8;

struct SpellEntry {
    const char* text;  // "Name (Words)"
    const char* runes;  // drawn in font 8
    const char* reagents;  // digits "1".."8"
};

// The entry of spell s (0..63), or null outside the table.
const SpellEntry* Spell(int32_t spell);
// "First Circle" .. "Eighth Circle" for 1..8, "Bad Circle" otherwise.
const char* CircleName(int32_t circle);
// The reagent of code '1'..'8', "Bad reagent" otherwise.
const char* ReagentName(char code);
// The circle (1..8) of spell s (0-based).
inline int32_t CircleOf(int32_t spell) { return spell / kSpellsPerCircle + 1; }
// The name shown: the text up to its " (".
std::string SpellName(int32_t spell);
}  // namespace SpellTable

// The macros' spell names filled from the table (once at start-up; again after a test's reset).
void FillSpellNameTable();
// The last cast spell (0..63) or -1, and setting it (the book, the icons).
int32_t LastCastSpell();
void SetLastCastSpell(int32_t spell);
