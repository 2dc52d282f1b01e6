#include "core/app/name_rules.h"

#include <iterator>
#include <string>

#include "core/text/text_search.h"

namespace {

bool IsAsciiLetter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// A name may not begin with these (a longer first word included: "Lordly" begins with "Lord").
constexpr const char* kTitles[] = {"Lord", "Lady", "GM", "Counselor", "Seer"};

// The world's skill titles, professions and rulers.
constexpr const char* kWorldWords[] = {
    "Grandmaster", "Master",   "Adept",      "Expert",    "Journeyman", "Apprentice", "Neophyte",
    "Legendary",   "Elder",    "Mage",       "Warrior",   "Blacksmith", "Ranger",     "Bard",
    "Tinker",      "Healer",   "Alchemist",  "Scribe",    "Tamer",      "Paladin",    "Necromancer",
    "Thief",       "Guard",    "Magistrate", "Sheriff",   "King",       "Queen",      "Regent",
    "Ysolmar",     "Aldhelm",  "Veyra",      "Kestrand",
};
static_assert(std::size(kWorldWords) == 32);

// The makers' names and the status words.
constexpr const char* kMakerAndStatusWords[] = {"Forgewright", "Harrowgate", "invulnerable", "squelched", "frozen"};

// Two short lists of obscene words.
constexpr const char* kObsceneA[] = {"fuck", "shit", "cunt", "bitch", "bastard", "whore", "slut", "cock",
                                     "dick", "piss", "twat", "wanker"};
constexpr const char* kObsceneB[] = {"asshole", "arsehole", "bollocks", "prick", "tits", "dildo", "turd",
                                     "crap", "shag", "bugger"};

constexpr NameRules::WordList kLists[] = {
    {kWorldWords, int(std::size(kWorldWords))},
    {kMakerAndStatusWords, int(std::size(kMakerAndStatusWords))},
    {kObsceneA, int(std::size(kObsceneA))},
    {kObsceneB, int(std::size(kObsceneB))},
};

bool StartsWithNoCase(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && EqualsNoCase(name.substr(0, prefix.size()), prefix);
}

// Whether the word stands in the name as a word of its own: starting the name or after a mark,
// and ending the name or before one. Every occurrence is looked at, not only the first: a name
// whose first occurrence lies inside a longer word ("Imagine Mage") would otherwise keep a
// standing word.
bool StandsAsWord(const std::string& name, const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (n == 0 || n > name.size()) return false;
    for (size_t from = 0; from + n <= name.size();) {
        const int at = FindNoCase(word, name.c_str() + from);
        if (at < 0) return false;
        const size_t start = from + size_t(at), end = start + n;
        const bool before = start == 0 || IsNamePunctuation(static_cast<unsigned char>(name[start - 1]));
        const bool after = end == name.size() || IsNamePunctuation(static_cast<unsigned char>(name[end]));
        if (before && after) return true;
        from = start + 1;
    }
    return false;
}

}  // namespace

bool IsNamePunctuation(int ch) { return ch == ' ' || ch == '-' || ch == '.' || ch == '\''; }

bool IsInvalidNameChar(int ch) { return !IsAsciiLetter(ch) && !IsNamePunctuation(ch); }

bool IsInvalidCharacterName(std::string_view name) {
    // 1. A letter first.
    if (name.empty() || !IsAsciiLetter(static_cast<unsigned char>(name[0]))) return true;
    for (size_t i = 0; i < name.size(); ++i) {
        const int c = static_cast<unsigned char>(name[i]);
        // 2. Letters and the four marks only (a zero byte is not a letter either).
        if (IsInvalidNameChar(c)) return true;
        // 3. No two marks together.
        if (IsNamePunctuation(c) && i + 1 < name.size() && IsNamePunctuation(static_cast<unsigned char>(name[i + 1])))
            return true;
    }
    // 4. No title at the start.
    for (const char* t : kTitles)
        if (StartsWithNoCase(name, t)) return true;
    // 5. No reserved word standing as a word.
    const std::string text(name);
    for (const NameRules::WordList& list : kLists)
        for (int i = 0; i < list.count; ++i)
            if (StandsAsWord(text, list.words[i])) return true;
    return false;
}

namespace NameRules {
const WordList* ReservedLists(int& listCount) {
    listCount = int(std::size(kLists));
    return kLists;
}
}  // namespace NameRules
