// The rules a new character's name must meet (the appearance screen's accept, and later the
// status window's rename): letters first, only letters and four punctuation marks, no two marks
// together, no title at its start, and no reserved word standing as a word of its own. The word
// lists are the game's own: titles, professions and rulers of the world, the makers' names and
// the status words, and two short lists of obscene words.
//
// Names are 8-bit texts; only the ASCII letters count as letters.
#pragma once
#include <string_view>

// A blank, a hyphen, a full stop or an apostrophe.
bool IsNamePunctuation(int ch);
// Anything but a letter or one of the four punctuation marks (so a digit too).
bool IsInvalidNameChar(int ch);
// True when the rules refuse the name (the empty name included).
bool IsInvalidCharacterName(std::string_view name);

namespace NameRules {
// The lists the fifth rule walks, in order, for the tests and the test server's check.
struct WordList {
    const char* const* words;
    int count;
};
const WordList* ReservedLists(int& listCount);
}  // namespace NameRules
