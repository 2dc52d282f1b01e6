// The HTML engine on a 20 KB page of paragraphs with bold, italic and linked words, drawn whole
// into a 600-pixel-wide buffer with the forged unicode fonts: parsing alone, laying out and drawing
// alone, and both, beside the reference of the same text broken into its lines beforehand and each
// line drawn directly with UnicodeRenderText.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"
#include "html/html_document.h"

namespace {

constexpr int32_t kWidth = 600;

struct Fixture {
    std::vector<uint8_t> fonts[3];
    std::u16string html;
    std::u16string plain;  // the same words without tags
    OwnedSurface16 frame;
    Fixture() {
        UnicodeResetForTest();
        for (int f = 0; f < 3; ++f) {
            fonts[f] = forge::UnifontFile(forge::ForgedUnifontGlyphs(f));
            UnicodeAttachFontForTest(f, fonts[f].data(), fonts[f].size());
        }
        const std::u16string words = u"The harbour town keeps its market open until the bells ring at dusk and ";
        int n = 0;
        while (html.size() < 20000) {
            html += u"<B>News</B> ";
            plain += u"News ";
            for (int i = 0; i < 3; ++i) {
                html += words;
                plain += words;
            }
            html += u"<I>see</I> <A HREF=\"http://example.com/page\">the page</A>.<BR>";
            plain += u"see the page.\n";
            ++n;
        }
        frame = OwnedSurface16(Size{kWidth, 18 * (n * 4 + 8)});
    }
    ~Fixture() { UnicodeResetForTest(); }
};

void BM_HtmlParse20K(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        HTMLDocument d(f.html, 0);
        benchmark::DoNotOptimize(d.runs().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.html.size() * 2));
}

void BM_HtmlRender20K(benchmark::State& state) {
    Fixture f;
    HTMLDocument d(f.html, 0);
    Surface16 s = f.frame.view();
    int32_t height = 0;
    for (auto _ : state) {
        height = d.Render(s, nullptr, 0, -1, -1, false);
        benchmark::ClobberMemory();
    }
    state.counters["height"] = height;
}

void BM_HtmlParseAndRender20K(benchmark::State& state) {
    Fixture f;
    Surface16 s = f.frame.view();
    for (auto _ : state) {
        HTMLDocument d(f.html, 0);
        benchmark::DoNotOptimize(d.Render(s, nullptr, 0, -1, -1, false));
        benchmark::ClobberMemory();
    }
}

// The reference: the same words broken into lines once, outside the loop, each drawn at its y.
void BM_PreBrokenLines20K(benchmark::State& state) {
    Fixture f;
    UnicodeSetFont(1);
    std::vector<std::u16string> lines;
    for (size_t start = 0; start < f.plain.size();) {
        size_t end = f.plain.find(u'\n', start);
        if (end == std::u16string::npos) end = f.plain.size();
        std::u16string rest = f.plain.substr(start, end - start);
        while (!rest.empty()) {
            const int32_t wrap = UnicodeFindWrapPoint(rest.c_str(), kWidth);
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
            UnicodeRenderText(s, line.c_str(), {0, y}, 0x7FFF);
            y += kUnicodeLineHeight;
        }
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(lines.size());
}

}  // namespace

BENCHMARK(BM_HtmlParse20K);
BENCHMARK(BM_HtmlRender20K);
BENCHMARK(BM_HtmlParseAndRender20K);
BENCHMARK(BM_PreBrokenLines20K);
