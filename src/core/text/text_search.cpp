#include "core/text/text_search.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/text/unicode.h"

namespace {

unsigned char FoldByte(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}

// Per-thread tables of one unit kind. lastPlusOne[v] is one more than the last index of v in
// the pattern, 0 when absent; it is all zero between searches (each search clears what it set).
template <typename Value, size_t kAlphabet>
struct Workspace {
    std::unique_ptr<int32_t[]> lastPlusOne;
    std::unique_ptr<Value[]> pattern;  // folded
    std::unique_ptr<int64_t[]> border;
    std::unique_ptr<int64_t[]> goodSuffix;
    size_t capacity = 0;

    bool reserve(size_t m) {
        if (!lastPlusOne) {
            lastPlusOne.reset(new (std::nothrow) int32_t[kAlphabet]());
            if (!lastPlusOne) return false;
        }
        if (m + 1 <= capacity) return true;
        pattern.reset(new (std::nothrow) Value[m + 1]);
        border.reset(new (std::nothrow) int64_t[m + 1]);
        goodSuffix.reset(new (std::nothrow) int64_t[m + 1]);
        capacity = (pattern && border && goodSuffix) ? m + 1 : 0;
        return capacity != 0;
    }
};

// The first alignment s with fold(text[s..s+m)) == folded pattern, or -1; Unit is the stored
// unit, Value its folded form.
template <typename Value, size_t kAlphabet, typename Unit, typename Fold>
long long BoyerMoore(const Unit* pattern, size_t m, const Unit* text, size_t n, Fold fold) {
    if (m == 0) return 0;
    if (m > n) return -1;
    thread_local Workspace<Value, kAlphabet> ws;
    if (m > INT32_MAX || !ws.reserve(m)) {
        // No room for the tables (or indexes beyond them): the plain search gives the same answer.
        for (size_t s = 0; s + m <= n; ++s) {
            size_t j = 0;
            while (j < m && fold(pattern[j]) == fold(text[s + j])) ++j;
            if (j == m) return static_cast<long long>(s);
        }
        return -1;
    }
    Value* p = ws.pattern.get();
    int32_t* last = ws.lastPlusOne.get();
    for (size_t i = 0; i < m; ++i) {
        p[i] = fold(pattern[i]);
        last[p[i]] = static_cast<int32_t>(i + 1);
    }

    // Strong good-suffix shifts: goodSuffix[i] is the shift once p[i..m) matched and p[i-1] did not.
    const int64_t mm = static_cast<int64_t>(m);
    int64_t* f = ws.border.get();
    int64_t* gs = ws.goodSuffix.get();
    for (int64_t i = 0; i <= mm; ++i) gs[i] = 0;
    int64_t i = mm, j = mm + 1;
    f[i] = j;
    while (i > 0) {
        while (j <= mm && p[i - 1] != p[j - 1]) {
            if (gs[j] == 0) gs[j] = j - i;
            j = f[j];
        }
        --i;
        --j;
        f[i] = j;
    }
    j = f[0];
    for (i = 0; i <= mm; ++i) {
        if (gs[i] == 0) gs[i] = j;
        if (i == j) j = f[j];
    }

    // last[v] == 0 for absent values, so m - last[v] is the bad-character shift in both cases.
    long long found = -1;
    const int64_t end = static_cast<int64_t>(n) - mm;  // the last alignment
    const Value tail = p[mm - 1];
    for (int64_t s = 0; s <= end;) {
        // With nothing matched yet the good-suffix shift is 1 and the bad-character shift at
        // least 1, so the rule reduces to skipping by the bad-character shift of the last unit.
        Value c = fold(text[s + mm - 1]);
        if (c != tail) {
            s += mm - last[c];
            continue;
        }
        int64_t k = mm - 2;
        while (k >= 0 && p[k] == (c = fold(text[s + k]))) --k;
        if (k < 0) {
            found = s;
            break;
        }
        int64_t shift = (mm - last[c]) - (mm - 1 - k);
        if (gs[k + 1] > shift) shift = gs[k + 1];
        s += shift;
    }
    for (size_t q = 0; q < m; ++q) last[p[q]] = 0;
    return found;
}

int ToOffset(long long r) { return r > INT_MAX ? -1 : static_cast<int>(r); }

// The UTF-16 search looks for the pattern's two rarest units first: at each alignment it asks
// whether the text holds, at those two offsets, a unit that folds like them. That test needs no
// folding of the text (each folded value has at most four units that fold to it, listed below)
// and runs over blocks of alignments in a loop the compiler vectorises; only the alignments that
// pass it are compared in full. Against speech text a pair of letters passes about once in
// seven hundred alignments, so the text is read about once.

// The units that fold to one value, padded by repeating the first: a compare against all four
// is a compare against the class.
struct FoldClass {
    char16_t unit[4];
};

// Below 384 a unit may fold to another value; from 384 up every unit folds to itself and no
// other unit folds to it.
constexpr char16_t kFoldingUnits = 384;

struct FoldClasses {
    FoldClass of[kFoldingUnits];
    FoldClasses() {
        uint8_t size[kFoldingUnits] = {};
        for (char16_t v = 0; v < kFoldingUnits; ++v) of[v] = {{v, v, v, v}};
        for (char16_t u = 0; u < kFoldingUnits; ++u) {
            char16_t v = UnicodeFoldCase(u);
            // The rules give at most four units per value (a value, its capital and two old
            // PC letters); folding is idempotent, so v is always a member of its class.
            if (v < kFoldingUnits && size[v] < 4) of[v].unit[size[v]++] = u;
        }
        for (char16_t v = 0; v < kFoldingUnits; ++v)
            for (int k = size[v]; k > 0 && k < 4; ++k) of[v].unit[k] = of[v].unit[0];
    }
};

FoldClass ClassOf(char16_t folded) {
    static const FoldClasses classes;
    if (folded < kFoldingUnits) return classes.of[folded];
    return {{folded, folded, folded, folded}};
}

// All-ones when u is one of the first K units of the class (the rest repeat the first, so K
// may be the class's size rounded up to 1, 2 or 4): 16-bit lanes, as the compiler vectorises.
template <int K>
inline uint16_t InClass(char16_t u, const FoldClass& c) {
    uint16_t hit = static_cast<uint16_t>(-static_cast<int>(u == c.unit[0]));
    if constexpr (K > 1) hit |= static_cast<uint16_t>(-static_cast<int>(u == c.unit[1]));
    if constexpr (K > 2) {
        hit |= static_cast<uint16_t>(-static_cast<int>(u == c.unit[2]));
        hit |= static_cast<uint16_t>(-static_cast<int>(u == c.unit[3]));
    }
    return hit;
}

int CompareWidth(const FoldClass& c) {
    if (c.unit[1] == c.unit[0]) return 1;
    return c.unit[2] == c.unit[0] && c.unit[3] == c.unit[0] ? 2 : 4;
}

// A guess at how common a folded unit is in the texts searched (speech, names): English letter
// frequencies, the blank most common, digits and punctuation less, everything else rare.
constexpr std::array<uint8_t, 128> MakeAsciiCommonness() {
    std::array<uint8_t, 128> table{};
    for (int u = 0; u < 128; ++u) table[u] = (u >= '0' && u <= '9') ? 40 : 30;
    const char byFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    for (int i = 0; byFrequency[i]; ++i) table[static_cast<unsigned char>(byFrequency[i])] = uint8_t(80 - i);
    table[' '] = 100;
    return table;
}
constexpr std::array<uint8_t, 128> kAsciiCommonness = MakeAsciiCommonness();

int Commonness(char16_t v) { return v < 128 ? kAsciiCommonness[v] : 10; }

bool MatchesAt(const char16_t* pattern, size_t m, const char16_t* text) {
    for (size_t k = 0; k < m; ++k)
        if (UnicodeFoldCase(pattern[k]) != UnicodeFoldCase(text[k])) return false;
    return true;
}

// The alignments s from 0 to alignments - 1 where the text's units at s + first and s + second
// are in the classes a and b and the whole pattern matches; KA and KB are the classes'
// compare widths.
template <int KA, int KB>
long long ScanPairs(const char16_t* pattern, size_t m, const char16_t* text, size_t n, size_t first, size_t second,
                    const FoldClass& a, const FoldClass& b) {
    const char16_t* atFirst = text + first;
    const char16_t* atSecond = text + second;
    const size_t alignments = n - m + 1;
    // Full compares are paid for by the alignments they stand for; a text built against the
    // guess (the rare units everywhere) goes to Boyer-Moore, which bounds the work.
    size_t budget = 4 * alignments + 1024;
    constexpr size_t kBlock = 64;
    size_t s = 0;
    while (s < alignments) {
        size_t blockEnd = s + kBlock <= alignments ? s + kBlock : alignments;
        if (blockEnd - s == kBlock) {
            uint16_t any = 0;
            for (size_t j = 0; j < kBlock; ++j) any |= InClass<KA>(atFirst[s + j], a) & InClass<KB>(atSecond[s + j], b);
            if (!any) {
                s = blockEnd;
                continue;
            }
        }
        for (; s < blockEnd; ++s) {
            if (!(InClass<KA>(atFirst[s], a) & InClass<KB>(atSecond[s], b))) continue;
            if (MatchesAt(pattern, m, text + s)) return static_cast<long long>(s);
            if (budget < m) {
                long long r = BoyerMoore<char16_t, 65536>(pattern, m, text + s + 1, n - s - 1, UnicodeFoldCase);
                return r < 0 ? -1 : r + static_cast<long long>(s) + 1;
            }
            budget -= m;
        }
    }
    return -1;
}

template <int KA>
long long ScanPairsFor(int widthB, const char16_t* pattern, size_t m, const char16_t* text, size_t n, size_t first,
                       size_t second, const FoldClass& a, const FoldClass& b) {
    if (widthB == 1) return ScanPairs<KA, 1>(pattern, m, text, n, first, second, a, b);
    if (widthB == 2) return ScanPairs<KA, 2>(pattern, m, text, n, first, second, a, b);
    return ScanPairs<KA, 4>(pattern, m, text, n, first, second, a, b);
}

long long FindFolded(const char16_t* pattern, size_t m, const char16_t* text, size_t n) {
    if (m == 0) return 0;
    if (m > n) return -1;
    // The rarest unit, and the rarest one with another value (any other position when the
    // pattern repeats one value).
    size_t first = 0;
    for (size_t k = 1; k < m; ++k)
        if (Commonness(UnicodeFoldCase(pattern[k])) < Commonness(UnicodeFoldCase(pattern[first]))) first = k;
    const char16_t firstValue = UnicodeFoldCase(pattern[first]);
    size_t second = first == m - 1 ? 0 : m - 1;
    int best = INT_MAX;
    for (size_t k = 0; k < m; ++k) {
        char16_t v = UnicodeFoldCase(pattern[k]);
        if (v != firstValue && Commonness(v) < best) best = Commonness(v), second = k;
    }
    const FoldClass a = ClassOf(firstValue), b = ClassOf(UnicodeFoldCase(pattern[second]));
    const int widthA = CompareWidth(a), widthB = CompareWidth(b);
    if (widthA == 1) return ScanPairsFor<1>(widthB, pattern, m, text, n, first, second, a, b);
    if (widthA == 2) return ScanPairsFor<2>(widthB, pattern, m, text, n, first, second, a, b);
    return ScanPairsFor<4>(widthB, pattern, m, text, n, first, second, a, b);
}

}  // namespace

int FindNoCase(const char* pattern, const char* text) {
    size_t n = std::strlen(text);
    if (n > INT_MAX) n = INT_MAX;
    return ToOffset(BoyerMoore<unsigned char, 256>(pattern, std::strlen(pattern), text, n, FoldByte));
}

long long UnicodeFindNoCase(const char16_t* pattern, size_t patternLength, const char16_t* text, size_t textLength) {
    return FindFolded(pattern, patternLength, text, textLength);
}

int UnicodeBuildSearchTables(const char16_t* pattern, const char16_t* text) {
    size_t n = UnicodeStrLen(text);
    if (n > INT_MAX) n = INT_MAX;
    return ToOffset(UnicodeFindNoCase(pattern, UnicodeStrLen(pattern), text, n));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
