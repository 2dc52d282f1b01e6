#include "core/text/text_search.h"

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

}  // namespace

int FindNoCase(const char* pattern, const char* text) {
    size_t n = std::strlen(text);
    if (n > INT_MAX) n = INT_MAX;
    return ToOffset(BoyerMoore<unsigned char, 256>(pattern, std::strlen(pattern), text, n, FoldByte));
}

long long UnicodeFindNoCase(const char16_t* pattern, size_t patternLength, const char16_t* text, size_t textLength) {
    return BoyerMoore<char16_t, 65536>(pattern, patternLength, text, textLength, UnicodeFoldCase);
}

int UnicodeBuildSearchTables(const char16_t* pattern, const char16_t* text) {
    size_t n = UnicodeStrLen(text);
    if (n > INT_MAX) n = INT_MAX;
    return ToOffset(UnicodeFindNoCase(pattern, UnicodeStrLen(pattern), text, n));
}
