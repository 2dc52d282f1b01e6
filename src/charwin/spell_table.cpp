/*
 * Holds the fixed tables of spells, circles and reagents and turns numbers or codes into their
 * entries, with a fallback for anything out of range. The position in the spell table is the
 * spell's number, and its circle follows from that position, so reordering the entries would
 * change what each number casts and where it is listed. The same order fills the macros' name
 * table, and the last cast spell is read and written in the macros' state.
 */
#include "charwin/spell_table.h"

#include "input/macros.h"

namespace SpellTable {
namespace {

// The game world's spells, invented for this world: eight circles from small workings to great
// ones. Reagents: 1 ash, 2 moss, 3 pearl, 4 root, 5 shade, 6 silk, 7 sulphur, 8 garlic.
constexpr SpellEntry kSpells[kSpellCount] = {
    {"Kindle (Ar Fen)", "Ar Fen", "17"},          {"Mend (Sol Ve)", "Sol Ve", "48"},
    {"Glimmer (Lu Ka)", "Lu Ka", "16"},           {"Chill (Or Nix)", "Or Nix", "25"},
    {"Steady Hand (Ka Tor)", "Ka Tor", "24"},     {"Wardskin (Ve Tor)", "Ve Tor", "46"},
    {"Spark (Fen Ry)", "Fen Ry", "37"},           {"Whisper (Sa Lu)", "Sa Lu", "26"},
    {"Quicken (Ry Sol)", "Ry Sol", "348"},        {"Drain Mind (Nix Sa)", "Nix Sa", "235"},
    {"Clarity (Lu Sol)", "Lu Sol", "38"},         {"Bind Wound (Ve Sol)", "Ve Sol", "468"},
    {"Trap Seal (Tor Nix)", "Tor Nix", "167"},    {"Unseal (Ar Nix)", "Ar Nix", "167"},
    {"Frostbite (Or Fen)", "Or Fen", "256"},      {"Strength (Ka Ry)", "Ka Ry", "48"},
    {"Lock Fast (Tor Ar)", "Tor Ar", "126"},      {"Flame Dart (Fen Ka)", "Fen Ka", "17"},
    {"Far Hand (Sa Ry)", "Sa Ry", "23"},          {"Cleanse (Sol Nix)", "Sol Nix", "48"},
    {"Venom (Nix Ve)", "Nix Ve", "5"},            {"Short Step (Ry Ar)", "Ry Ar", "34"},
    {"Stone Wall (Tor Or)", "Tor Or", "16"},      {"Bless (Ka Sol)", "Ka Sol", "48"},
    {"Greater Mend (Sol Ka Ve)", "Sol Ka Ve", "2468"},
    {"Curse (Nix Ka)", "Nix Ka", "578"},          {"Fire Field (Fen Tor)", "Fen Tor", "167"},
    {"Thunder (Ry Fen Or)", "Ry Fen Or", "357"},  {"Ward Circle (Ve Or)", "Ve Or", "1468"},
    {"Recall (Sa Ar)", "Sa Ar", "236"},           {"Sapping Touch (Nix Or)", "Nix Or", "256"},
    {"Arc Bolt (Ry Ka)", "Ry Ka", "37"},          {"Banish Ward (Ar Ve)", "Ar Ve", "26"},
    {"Spell Trap (Tor Sa)", "Tor Sa", "236"},     {"Bolt Storm (Fen Ry Or)", "Fen Ry Or", "137"},
    {"Mind Lash (Sa Nix)", "Sa Nix", "235"},      {"Paralyse (Or Tor)", "Or Tor", "246"},
    {"Poison Field (Nix Tor)", "Nix Tor", "256"}, {"Summon Beast (Ka Or)", "Ka Or", "346"},
    {"Reveal (Lu Ar)", "Lu Ar", "17"},            {"Mirror Skin (Ve Lu)", "Ve Lu", "346"},
    {"Discord (Sa Fen)", "Sa Fen", "235"},        {"Invisibility (Lu Nix)", "Lu Nix", "58"},
    {"Mark (Ar Sa)", "Ar Sa", "237"},             {"Mass Curse (Nix Ka Or)", "Nix Ka Or", "2578"},
    {"Paralyse Field (Or Tor Ve)", "Or Tor Ve", "2356"},
    {"Lightning (Ry Or)", "Ry Or", "37"},         {"Dispel Field (Ar Tor)", "Ar Tor", "1367"},
    {"Mana Burst (Fen Sa)", "Fen Sa", "1235"},    {"Chain Bolt (Ry Ry Fen)", "Ry Ry Fen", "137"},
    {"Energy Field (Ry Tor)", "Ry Tor", "1367"},  {"Flame Strike (Fen Or)", "Fen Or", "67"},
    {"Gate (Sa Ar Ry)", "Sa Ar Ry", "137"},       {"Mind Storm (Sa Nix Or)", "Sa Nix Or", "2358"},
    {"Gust (Or Ry)", "Or Ry", "346"},             {"Earthshake (Tor Ka Or)", "Tor Ka Or", "1245"},
    {"Summon Guardian (Ka Ve Or)", "Ka Ve Or", "1346"},
    {"Meteor (Fen Fen Or)", "Fen Fen Or", "1367"},
    {"Resurrect (Sol Sol Ve)", "Sol Sol Ve", "248"},
    {"Shadow Walk (Nix Lu Ar)", "Nix Lu Ar", "1356"},
    {"Storm Call (Ry Or Ka)", "Ry Or Ka", "1346"},
    {"Starfall (Lu Fen Or)", "Lu Fen Or", "1367"},
    {"Great Ward (Ve Ve Tor)", "Ve Ve Tor", "1468"},
    {"Final Word (Sol Nix Ry)", "Sol Nix Ry", "12345678"},
};
// An initialiser that is too short would leave the last entries zeroed without an error, so a
// non-null text in the last one shows that none is missing; one too many does not compile.
static_assert(kSpells[kSpellCount - 1].text != nullptr, "every spell has its entry");

// Stored from 0 but asked for from 1: spell 24 is in circle 24 / 8 + 1 = 4, which reads
// kCircles[3], "Fourth Circle".
constexpr const char* kCircles[kCircleCount] = {"First Circle", "Second Circle", "Third Circle",
                                                "Fourth Circle", "Fifth Circle", "Sixth Circle",
                                                "Seventh Circle", "Eighth Circle"};
// The order is that of the code digits: '5' reads index 4, "Shade". The codes "2468" therefore
// stand for Moss, Root, Silk and Garlic.
constexpr const char* kReagents[kReagentCount] = {"Ash",   "Moss", "Pearl",   "Root",
                                                  "Shade", "Silk", "Sulphur", "Garlic"};
}  // namespace

// Both ends are checked, so callers may pass -1 for no spell and get null.
const SpellEntry* Spell(int32_t spell) { return spell >= 0 && spell < kSpellCount ? &kSpells[spell] : nullptr; }

const char* CircleName(int32_t circle) { return circle >= 1 && circle <= kCircleCount ? kCircles[circle - 1] : "Bad Circle"; }

// The upper bound '8' is written out and does not follow kReagentCount; a ninth reagent needs both
// changed.
const char* ReagentName(char code) { return code >= '1' && code <= '8' ? kReagents[code - '1'] : "Bad reagent"; }

std::string SpellName(int32_t spell) {
    const SpellEntry* e = Spell(spell);
    if (!e) return {};
    // The words in brackets go first and then the spaces left before them: "Greater Mend (Sol Ka
    // Ve)" becomes "Greater Mend". A number outside the table gives an empty string.
    std::string name = StripParenSuffix(e->text);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}
}  // namespace SpellTable

void FillSpellNameTable() {
    std::vector<std::string>& names = SpellNameTable();
    // Clearing first lets the function run again without doubling the list. Names are added in
    // table order, so the index in the macros' list equals the spell number; the full text with
    // its words is stored. The loop stays inside the table, so Spell cannot return null here.
    names.clear();
    for (int32_t s = 0; s < SpellTable::kSpellCount; ++s) names.emplace_back(SpellTable::Spell(s)->text);
}

int32_t LastCastSpell() { return MacroMemoryState().lastSpell; }
void SetLastCastSpell(int32_t spell) {
    // Any number outside the table is stored as -1, no spell, so readers need to test for that one
    // value only.
    MacroMemoryState().lastSpell = spell >= 0 && spell < SpellTable::kSpellCount ? spell : -1;
}
