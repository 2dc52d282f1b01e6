// prof.txt of 1,000 records (a category over every nine professions) read and linked, beside its
// floor in the same run: the same text cut into its 254-character reads and blank-separated
// tokens, counted. A third runs the naive linking the file's rule describes (every child looked up
// by a walk of the list) over the parsed records, to show what the name index saves.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "forge/profession_files.h"
#include "login/profession_file.h"

namespace {

const std::string& Text() {
    static const std::string text = forge::LargeProfessionFileText(1000);
    return text;
}

void BM_ProfessionFileReadAndLink(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        Profession::List list;
        Profession::Parse(text, list);
        Profession::Link(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ProfessionFileTokensReference(benchmark::State& state) {
    const std::string_view text = Text();
    constexpr std::string_view seps = " \t\n\r";
    for (auto _ : state) {
        size_t tokens = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = at;
            while (end < text.size() && end - at < Profession::kLineLimit)
                if (text[end++] == '\n') break;
            const std::string_view line = text.substr(at, end - at);
            at = end;
            for (size_t p = 0; p < line.size();) {
                while (p < line.size() && seps.find(line[p]) != std::string_view::npos) ++p;
                const size_t start = p;
                while (p < line.size() && seps.find(line[p]) == std::string_view::npos) ++p;
                if (p > start) ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ProfessionLinkByWalk(benchmark::State& state) {
    Profession::List list;
    Profession::Parse(Text(), list);
    for (auto _ : state) {
        for (size_t i = 0; i < list.size(); ++i)
            for (const std::string& child : list[i].children) {
                const int32_t found = Profession::Find(list, child);
                if (found >= 0) list[size_t(found)].parent = int32_t(i);
            }
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_ProfessionLinkByIndex(benchmark::State& state) {
    Profession::List list;
    Profession::Parse(Text(), list);
    for (auto _ : state) {
        Profession::Link(list);
        benchmark::DoNotOptimize(list.data());
    }
}

}  // namespace

BENCHMARK(BM_ProfessionFileReadAndLink);
BENCHMARK(BM_ProfessionFileTokensReference);
BENCHMARK(BM_ProfessionLinkByWalk);
BENCHMARK(BM_ProfessionLinkByIndex);
