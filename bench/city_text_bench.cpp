// The city map's text box: 2 KB of the forged city texts (paragraphs with bold and italic words,
// joined as the map joins a block's entries) parsed and drawn by the HTML engine into the box's
// width, beside the reference of the same words broken into lines beforehand and each line drawn
// directly with UnicodeRenderText.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "core/gfx/unicode_font.h"
#include "forge/city_files.h"
#include "forge/unifont_files.h"
#include "html/html_document.h"

namespace {

constexpr int32_t kBoxWidth = 150;  // the 173-pixel box less its frame and scroll bar

std::u16string WithoutTags(const std::u16string& s) {
    std::u16string out;
    bool inTag = false;
    for (char16_t c : s) {
        if (c == u'<') inTag = true;
        if (!inTag) out += c;
        if (c == u'>') inTag = false;
    }
    return out;
}

struct Fixture {
    std::vector<uint8_t> fonts[3];
    std::u16string html, plain;
    OwnedSurface16 frame;
    Fixture() {
        UnicodeResetForTest();
        for (int f = 0; f < 3; ++f) {
            fonts[f] = forge::UnifontFile(forge::ForgedUnifontGlyphs(f));
            UnicodeAttachFontForTest(f, fonts[f].data(), fonts[f].size());
        }
        const forge::LanguageSectionDesc d = forge::CityTextSection();
        for (size_t i = 2; html.size() < 2048; i = i + 1 < d.texts.size() ? i + 1 : 2) {
            const std::u16string& t = d.texts[i];
            if (t.empty() || t == u".END" || t == u".end") continue;
            if (!html.empty()) html += u"\n\n", plain += u"\n\n";
            html += t;
            plain += WithoutTags(t);
        }
        frame = OwnedSurface16(Size{kBoxWidth, 4000});
    }
    ~Fixture() { UnicodeResetForTest(); }
};

void BM_CityTextParseAndRender2K(benchmark::State& state) {
    Fixture f;
    Surface16 s = f.frame.view();
    for (auto _ : state) {
        HTMLDocument d(f.html, 0);
        benchmark::DoNotOptimize(d.Render(s, nullptr, 0, -1, -1, false));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.html.size() * 2));
}

void BM_CityTextPreBroken2K(benchmark::State& state) {
    Fixture f;
    UnicodeSetFont(1);
    std::vector<std::u16string> lines;
    for (size_t start = 0; start <= f.plain.size();) {
        size_t end = f.plain.find(u'\n', start);
        if (end == std::u16string::npos) end = f.plain.size();
        std::u16string rest = f.plain.substr(start, end - start);
        if (rest.empty()) lines.emplace_back();
        while (!rest.empty()) {
            const int32_t wrap = UnicodeFindWrapPoint(rest.c_str(), kBoxWidth);
            const size_t cut = wrap == kUnicodeNoWrap ? rest.size() : size_t(wrap) + 1;
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        }
        start = end + 1;
    }
    Surface16 s = f.frame.view();
    for (auto _ : state) {
        int32_t y = 0;
        for (const auto& line : lines) {
            if (!line.empty()) UnicodeRenderText(s, line.c_str(), {0, y}, 0x7FFF);
            y += kUnicodeLineHeight;
        }
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(lines.size());
}

}  // namespace

BENCHMARK(BM_CityTextParseAndRender2K);
BENCHMARK(BM_CityTextPreBroken2K);
