// The two case-insensitive searches; both give the first occurrence. The 8-bit one is
// Boyer-Moore (bad-character and strong good-suffix rules over folded values). The UTF-16 one
// scans for the pattern's two rarest units, comparing the text's units against the few units
// that fold like them, so it folds nothing but the candidates; Boyer-Moore takes over when a
// text makes candidates of most alignments. Boyer-Moore's tables live in per-thread storage
// reused from call to call, so a search costs the pattern's length to prepare, not the 65536
// entries of the UTF-16 alphabet.
#pragma once
#include <cstddef>
#include <string_view>

// Whether two 8-bit texts are equal with ASCII letters folded (as in the C locale).
bool EqualsNoCase(std::string_view a, std::string_view b);

// 8-bit, bytes lowered as in the C locale: offset of the first occurrence of pattern in text,
// or -1. An empty pattern is found at 0.
int FindNoCase(const char* pattern, const char* text);

// The same for UTF-16 texts, comparing UnicodeFoldCase of each unit.
int UnicodeBuildSearchTables(const char16_t* pattern, const char16_t* text);

// The UTF-16 search over counted texts (no terminators needed): for callers that search one
// text many times and know its length. Offset or -1.
long long UnicodeFindNoCase(const char16_t* pattern, size_t patternLength, const char16_t* text, size_t textLength);
