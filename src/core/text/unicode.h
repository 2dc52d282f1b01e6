// The UTF-16 function library: NUL-terminated texts of char16_t units (one unit is one
// character; surrogates are not paired), widening and narrowing of 8-bit texts, numbers, the
// case folding used by the searches and the line-break rule for East Asian text.
// Pointers must be valid NUL-terminated texts unless a function says it accepts null; target
// buffers are the caller's and must hold the result and its terminator.
#pragma once
#include <array>
#include <cstddef>
#include <memory>

// Units a UnicodeItoA target needs at most: sign, 32 binary digits, terminator.
constexpr size_t kUnicodeItoAMaxUnits = 34;

// Units before the 0 unit; 0 for a null text.
size_t UnicodeStrLen(const char16_t* text);
// -1, 0 or 1, unit by unit as unsigned values.
int UnicodeStrCmp(const char16_t* a, const char16_t* b);
// As UnicodeStrCmp with 'A'-'Z' lowered (only ASCII letters).
int UnicodeStrICmp(const char16_t* a, const char16_t* b);
// As UnicodeStrICmp over at most n units.
int UnicodeStrNICmp(const char16_t* a, const char16_t* b, size_t n);
void UnicodeStrCpy(char16_t* target, const char16_t* source);
// At most n units, then always a terminator (target holds n + 1); nothing when either is null.
void UnicodeStrNCpy(char16_t* target, const char16_t* source, size_t n);
// An owned copy; null for a null text or when memory runs out.
std::unique_ptr<char16_t[]> UnicodeStrDup(const char16_t* text);

// Bytes 128-255 become 0x0080-0x00FF.
void UnicodeFromAscii(char16_t* target, const char* text);
// Bytes 128-255 become 0xFF80-0xFFFF.
void UnicodeFromAsciiSigned(char16_t* target, const char* text);
// Keeps the low byte of each unit.
void UnicodeToAscii(char* target, const char16_t* text);
// Keeps units below 128 and drops all others.
void UnicodeToAsciiDropWide(char* target, const char16_t* text);
// Appends and returns the new terminator's place.
char16_t* UnicodeStrCat(char16_t* target, const char16_t* text);
// Appends the 8-bit text sign-extended.
void UnicodeStrCatAscii(char16_t* target, const char* text);

bool UnicodeIsSpace(char16_t unit);
bool UnicodeIsDigit(char16_t unit);
// Signs ('-' flips, '+' is skipped) and decimal digits from the start; anything else ends the
// scan. The value is accumulated modulo 2^32, so out-of-range texts wrap instead of overflowing.
int UnicodeAtoI(const char16_t* text);
// The same with the digits 0-9, a-f, A-F.
int UnicodeHexToI(const char16_t* text);
// '-' and the magnitude for negative values (INT_MIN included), digits most significant first;
// base 2 to 36 (another base writes an empty text). Target holds kUnicodeItoAMaxUnits.
void UnicodeItoA(int value, char16_t* target, int base);

// The case folding of the searches: the old PC accented letters map to Latin-1 through a fixed
// pair table, then Latin-1 and Latin Extended-A capitals are lowered by range rules. The table
// and the rules are kept exactly as stored data and peers use them, even where they miss.
// Inline because the searches fold every unit they look at.
namespace unicode_detail {
extern const std::array<char16_t, 256> kLowFold;  // the pairs and the rules, below 256
}
inline char16_t UnicodeFoldCase(char16_t unit) {
    if (unit < 256) return unicode_detail::kLowFold[unit];
    // In 0x139-0x148 the capitals are the odd units, so setting bit 0 leaves them and turns
    // their small letters into the next capital; kept for the same reason as the pairs.
    if (unit <= 374) return char16_t(unit | 1);
    if (unit >= 377 && unit <= 381) return char16_t((unit + 1) & ~1);
    return unit;
}
// Whether a line may break between two units: only next to CJK text, and not after an opening
// or before a closing character.
bool UnicodeCanBreakBetween(char16_t previous, char16_t next);
