// The case-insensitive UTF-16 search beside a naive search over the same 64 KB text (32768
// units of letter-and-space speech, the pattern only at its end): the counted search that the
// obscenity filter uses, and the search over terminated texts, which pays for the length scan
// as the naive one does.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/text/text_search.h"
#include "core/text/unicode.h"

namespace {

struct Fixture {
    std::u16string text;
    std::u16string pattern;
    explicit Fixture(size_t patternLength, size_t textLength = 32768) {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> letter(0, 26);
        text.resize(textLength);
        for (char16_t& u : text) {
            int l = letter(rng);
            u = l == 26 ? u' ' : char16_t(u'a' + l);
        }
        for (size_t i = 0; i < patternLength; ++i) pattern += char16_t(u'A' + (i * 7) % 26);
        text.replace(text.size() - patternLength, patternLength, pattern);
    }
};

int NaiveFindNoCase(const char16_t* p, size_t m, const char16_t* t, size_t n) {
    for (size_t s = 0; s + m <= n; ++s) {
        size_t j = 0;
        while (j < m && UnicodeFoldCase(p[j]) == UnicodeFoldCase(t[s + j])) ++j;
        if (j == m) return static_cast<int>(s);
    }
    return -1;
}

void BM_UnicodeBuildSearchTables(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(UnicodeBuildSearchTables(f.pattern.c_str(), f.text.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size() * 2));
}

void BM_NaiveFindNoCase(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Measures the length as the real search does, so both pay for the terminator scan.
        size_t n = UnicodeStrLen(f.text.c_str());
        benchmark::DoNotOptimize(NaiveFindNoCase(f.pattern.c_str(), f.pattern.size(), f.text.c_str(), n));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size() * 2));
}

void BM_UnicodeFindNoCase(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(UnicodeFindNoCase(f.pattern.data(), f.pattern.size(), f.text.data(), f.text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size() * 2));
}

void BM_NaiveFindNoCaseCounted(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NaiveFindNoCase(f.pattern.data(), f.pattern.size(), f.text.data(), f.text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size() * 2));
}

// One speech line (96 units) as the obscenity filter sees it: the cost of preparing a search
// counts here.
void BM_UnicodeFindNoCaseLine(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)), 96);
    for (auto _ : state)
        benchmark::DoNotOptimize(UnicodeFindNoCase(f.pattern.data(), f.pattern.size(), f.text.data(), f.text.size()));
}

void BM_NaiveFindNoCaseLine(benchmark::State& state) {
    Fixture f(static_cast<size_t>(state.range(0)), 96);
    for (auto _ : state)
        benchmark::DoNotOptimize(NaiveFindNoCase(f.pattern.data(), f.pattern.size(), f.text.data(), f.text.size()));
}

}  // namespace

BENCHMARK(BM_UnicodeFindNoCaseLine)->Arg(4)->Arg(8)->Arg(29);
BENCHMARK(BM_NaiveFindNoCaseLine)->Arg(4)->Arg(8)->Arg(29);
BENCHMARK(BM_UnicodeFindNoCase)->Arg(4)->Arg(8)->Arg(29);
BENCHMARK(BM_NaiveFindNoCaseCounted)->Arg(4)->Arg(8)->Arg(29);
BENCHMARK(BM_UnicodeBuildSearchTables)->Arg(4)->Arg(8)->Arg(29);
BENCHMARK(BM_NaiveFindNoCase)->Arg(4)->Arg(8)->Arg(29);
