#include "core/text/obscenity_filter.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/text/text_search.h"
#include "core/text/unicode.h"

namespace ObscenityFilter {
namespace {
std::vector<std::u16string> g_words;

void MaskAll(char16_t* text, size_t n) {
    for (const std::u16string& word : g_words) {
        const size_t m = word.size();
        size_t pos = 0;
        while (pos + m <= n) {
            long long at = UnicodeFindNoCase(word.data(), m, text + pos, n - pos);
            if (at < 0) break;
            pos += static_cast<size_t>(at);
            // Continuing after the occurrence ends the loop even for a word that masks to itself.
            for (size_t i = 0; i < m; ++i, ++pos) text[pos] = static_cast<char16_t>(kMask[text[pos] % 7]);
        }
    }
}
}  // namespace

void setWords(const char16_t* const* words, int count) {
    g_words.clear();
    for (int i = 0; words && i < count && static_cast<int>(g_words.size()) < kMaxWords; ++i) {
        size_t n = UnicodeStrLen(words[i]);
        if (n == 0) continue;
        g_words.emplace_back(words[i], n < kMaxWordUnits ? n : kMaxWordUnits);
    }
}

int wordCount() { return static_cast<int>(g_words.size()); }

void apply(char16_t* text) {
    if (text) MaskAll(text, UnicodeStrLen(text));
}

void applyNarrow(char* text) {
    if (!text || g_words.empty()) return;
    // Sized to the text: peer texts reach about 64 KB, far more than a fixed buffer would hold.
    size_t n = std::strlen(text);
    std::unique_ptr<char16_t[]> wide(new (std::nothrow) char16_t[n + 1]);
    if (!wide) {
        MVReport::error("ObscenityFilter::applyNarrow: out of memory for a %zu-byte text.\n", n);
        return;
    }
    UnicodeFromAscii(wide.get(), text);
    MaskAll(wide.get(), n);
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(wide[i] & 0xFF);
}

}  // namespace ObscenityFilter
