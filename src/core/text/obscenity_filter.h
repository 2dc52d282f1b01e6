// The obscenity filter: masks every word of the player's obscenity list in received texts, in
// place, one mask character per unit. The list itself is kept by the player data (loaded from
// "mvobscene.lst"); the owner hands the filter a copy whenever the list is loaded or changed.
#pragma once
#include <cstddef>

namespace ObscenityFilter {

constexpr int kMaxWords = 80;
constexpr size_t kMaxWordUnits = 29;
// Unit u of an occurrence becomes kMask[u % 7].
constexpr char kMask[] = "!@#$%&*";

// Replaces the word list: at most kMaxWords words (null or empty ones skipped), each cut to
// kMaxWordUnits units.
void setWords(const char16_t* const* words, int count);
int wordCount();

// Masks every occurrence of every listed word (case folded as the searches fold), words in
// list order, each occurrence once.
void apply(char16_t* text);
// The same through a UTF-16 copy of the 8-bit text (zero-extended, narrowed back by low byte).
void applyNarrow(char* text);

}  // namespace ObscenityFilter
