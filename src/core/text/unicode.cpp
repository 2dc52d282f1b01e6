/*
 * Measures, compares, copies, converts and folds NUL-terminated UTF-16 texts one 16-bit unit at a
 * time, so a surrogate pair counts as two units. The copying and converting functions write into
 * the caller's buffer without knowing its size, so the caller must provide room for the result and
 * its terminator. Two case rules live side by side: the comparisons lower A to Z only, while the
 * fold table also covers accented letters and old character codes. The last function decides where
 * a line holding East Asian text may be split.
 */
#include "core/text/unicode.h"

#include <cstdint>
#include <new>

namespace {

// Paired by index with kFoldTo, so an entry added or removed here needs the same change there.
constexpr char16_t kFoldFrom[20] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x88, 0x89, 0x8A,
                                    0x8B, 0x8C, 0x8E, 0x90, 0x93, 0x94, 0x96, 0x97, 0x99, 0x9A};
// 0x83 -> 0xE3 and 0x90 -> 0xEB are not what the old character set means (0xE2, 0xE9), but
// stored names and peers fold with these values, so they stay.
constexpr char16_t kFoldTo[20] = {0xC7, 0xFC, 0xE9, 0xE3, 0xE4, 0xE0, 0xE7, 0xEA, 0xEB, 0xE8,
                                  0xEF, 0xEE, 0xC4, 0xEB, 0xF4, 0xF6, 0xFB, 0xF9, 0xD6, 0xDC};

// No break is allowed after a unit of this table, nor before one of kClosing. The straight quotes
// 0x22 and 0x27 are in both, since they may open or close.
constexpr char16_t kOpening[] = {0x22,   0x24,   0x27,   0x28,   0x5B,   0x5C,   0x7B,   0xA3,
                                 0xA5,   0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF04,
                                 0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5};
constexpr char16_t kClosing[] = {0x21,   0x22,   0x25,   0x27,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,
                                 0x7D,   0xA2,   0xB0,   0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009,
                                 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD,
                                 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D,
                                 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0};

template <size_t N>
bool Contains(const char16_t (&table)[N], char16_t unit) {
    for (char16_t c : table)
        if (c == unit) return true;
    return false;
}

bool IsCjk(char16_t u) {
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF);
}

char16_t LowerAscii(char16_t u) { return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u; }

// Only for units that differ: equal ones would give 1.
int Sign(char16_t a, char16_t b) { return a < b ? -1 : 1; }

// The two widenings differ from 0x80 up: byte 0xE9 becomes 0xFFE9 here and 0x00E9 in ZeroExtend.
char16_t SignExtend(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }
char16_t ZeroExtend(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }

// Shared by the decimal and hexadecimal readers: signs first or between digits, as the callers'
// texts have them; unsigned accumulation gives the two's-complement wrap without overflow.
int ReadNumber(const char16_t* text, unsigned base) {
    // Each minus flips the sign wherever it stands, so "1-2" reads as -12 and "--5" as 5. The
    // first unit that is neither sign nor digit ends the number: "0x1F" gives 0 even in base 16,
    // and so does a text starting with a blank.
    bool negative = false;
    uint32_t value = 0;
    for (; *text; ++text) {
        char16_t u = *text;
        unsigned digit;
        if (u == u'-') {
            negative = !negative;
            continue;
        }
        if (u == u'+') continue;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            break;
        value = value * base + digit;
    }
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace

size_t UnicodeStrLen(const char16_t* text) {
    if (!text) return 0;
    // Four units a round: each is read only after the one before it was not the terminator,
    // so nothing past the text is touched, and the loop costs a quarter of its counting.
    for (size_t n = 0;; n += 4) {
        if (!text[n]) return n;
        if (!text[n + 1]) return n + 1;
        if (!text[n + 2]) return n + 2;
        if (!text[n + 3]) return n + 3;
    }
}

int UnicodeStrCmp(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return Sign(*a, *b);
        if (!*a) return 0;
    }
}

// Accented capitals stay distinct from their small letters here, although the fold table makes
// them equal.
int UnicodeStrICmp(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        char16_t x = LowerAscii(*a), y = LowerAscii(*b);
        if (x != y) return Sign(x, y);
        if (!x) return 0;
    }
}

// Compares at most n units and stops early at a common terminator; n of 0 gives 0.
int UnicodeStrNICmp(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char16_t x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y) return Sign(x, y);
        if (!x) return 0;
    }
    return 0;
}

void UnicodeStrCpy(char16_t* target, const char16_t* source) {
    while ((*target++ = *source++) != 0) {}
}

// The terminator comes on top of n, so target needs up to n + 1 units: "hello" with n = 3 writes
// "hel" and a zero. The rest of target is not padded.
void UnicodeStrNCpy(char16_t* target, const char16_t* source, size_t n) {
    if (!target || !source) return;
    size_t i = 0;
    for (; i < n && source[i]; ++i) target[i] = source[i];
    target[i] = 0;
}

// The result is null for a null text and also when memory runs out, so callers must check it.
std::unique_ptr<char16_t[]> UnicodeStrDup(const char16_t* text) {
    if (!text) return nullptr;
    size_t n = UnicodeStrLen(text);
    std::unique_ptr<char16_t[]> copy(new (std::nothrow) char16_t[n + 1]);
    if (copy) UnicodeStrCpy(copy.get(), text);
    return copy;
}

void UnicodeFromAscii(char16_t* target, const char* text) {
    while ((*target++ = ZeroExtend(*text++)) != 0) {}
}

void UnicodeFromAsciiSigned(char16_t* target, const char* text) {
    while ((*target++ = SignExtend(*text++)) != 0) {}
}

// Keeping the low byte undoes both widenings: 0x00E9 and 0xFFE9 each give 0xE9.
void UnicodeToAscii(char* target, const char16_t* text) {
    while ((*target++ = static_cast<char>(*text++ & 0xFF)) != 0) {}
}

// Units from 128 up vanish without a substitute, so the result may be shorter than the text.
void UnicodeToAsciiDropWide(char* target, const char16_t* text) {
    for (; *text; ++text)
        if (*text < 128) *target++ = static_cast<char>(*text);
    *target = 0;
}

// Returns the position of the new terminator, so a further append can start there without
// measuring the whole text again.
char16_t* UnicodeStrCat(char16_t* target, const char16_t* text) {
    target += UnicodeStrLen(target);
    while ((*target = *text++) != 0) ++target;
    return target;
}

void UnicodeStrCatAscii(char16_t* target, const char* text) {
    UnicodeFromAsciiSigned(target + UnicodeStrLen(target), text);
}

bool UnicodeIsSpace(char16_t unit) { return unit == 0x20; }
bool UnicodeIsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

int UnicodeAtoI(const char16_t* text) { return ReadNumber(text, 10); }
int UnicodeHexToI(const char16_t* text) { return ReadNumber(text, 16); }

void UnicodeItoA(int value, char16_t* target, int base) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) {
        *target = 0;
        return;
    }
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *target++ = u'-';
        // Unsigned negation also holds for the lowest int: -2147483648 gives the magnitude
        // 2147483648.
        magnitude = 0u - magnitude;
    }
    // Base 2 is the longest case, with 32 digits for a 32-bit magnitude.
    char16_t digits[32];
    int n = 0;
    // Runs at least once so that 0 yields "0". Digits come out lowest first and are written back
    // in reverse: -255 in base 16 stores f, f and ends as "-ff".
    do {
        digits[n++] = static_cast<char16_t>(kDigits[magnitude % static_cast<uint32_t>(base)]);
        magnitude /= static_cast<uint32_t>(base);
    } while (magnitude);
    while (n) *target++ = digits[--n];
    *target = 0;
}

namespace {
// Replacement comes before lowering because some replacements are capitals: 0x80 becomes 0xC7 and
// then 0xE7, the value 0x87 also folds to.
constexpr char16_t FoldLow(char16_t u) {
    for (size_t i = 0; i < sizeof kFoldFrom / sizeof kFoldFrom[0]; ++i)
        if (kFoldFrom[i] == u) {
            u = kFoldTo[i];
            break;
        }
    return ((u >= 65 && u <= 90) || (u >= 192 && u <= 221)) ? char16_t(u + 32) : u;
}

constexpr std::array<char16_t, 256> MakeLowFold() {
    std::array<char16_t, 256> table{};
    for (int u = 0; u < 256; ++u) table[u] = FoldLow(char16_t(u));
    return table;
}
}  // namespace

// Constant-initialised, so it is ready before any static constructor searches.
const std::array<char16_t, 256> unicode_detail::kLowFold = MakeLowFold();

bool UnicodeCanBreakBetween(char16_t previous, char16_t next) {
    // A pair with no East Asian unit is refused here, even beside a blank, so breaks between
    // ordinary words need a rule of their own.
    if (!IsCjk(previous) && !IsCjk(next)) return false;
    // Must precede the table checks: a zero neighbour allows the break even when next is a closing
    // mark such as 0x3001.
    if (previous == 0 || next == 0) return true;
    // Direction matters: 0x300C followed by 0x4E00 must stay together, while 0x4E00 followed by
    // 0x300C may be split.
    if (Contains(kOpening, previous)) return false;
    if (Contains(kClosing, next)) return false;
    return true;
}
