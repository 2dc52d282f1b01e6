// The server's windows, each beside its reference in the same run:
// - ParseLayout of a layout of 300 statements beside splitting the same text into its words;
// - GenericGump::Redraw of 40 elements (pictures, buttons, boxes, texts, a framed area) beside
//   blitting the same arts and rendering the same texts into a frame of the same size, and the
//   redraw of the largest layouts the parser takes beside them;
// - one step of the item menu's strip (the step and DrawItems) beside blitting its pictures.
// The install is forged at start.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/server/generic_gump.h"
#include "dialogs/server/obj_picker_gump.h"
#include "forge/dialog_art_files.h"
#include "gumps/gump_compose.h"
#include "started_install.h"

namespace {

using namespace forge;

// The six statement kinds come round in turn, so 300 statements hold 50 of each, with no line
// breaks or spaces between them. The text is built before the timed loops, and the reference
// splits exactly the same string.
std::string Layout300() {
    std::string s;
    for (int i = 0; i < 300; ++i) {
        switch (i % 6) {
            // The position wraps at 200 and 150: for i = 204 the statement reads "gumppic 4 54
            // 9500".
            case 0: s += "{gumppic " + std::to_string(i % 200) + " " + std::to_string(i % 150) + " 9500}"; break;
            case 1: s += "{button 10 " + std::to_string(i) + " 9510 9511 1 0 " + std::to_string(i) + "}"; break;
            case 2: s += "{checkbox 40 " + std::to_string(i) + " 9512 9513 0 " + std::to_string(i) + "}"; break;
            case 3: s += "{croppedtext 60 " + std::to_string(i) + " 120 18 0 1}"; break;
            case 4: s += "{textentry 60 " + std::to_string(i) + " 120 18 0 " + std::to_string(i) + " 1}"; break;
            default: s += "{page " + std::to_string(i % 3) + "}"; break;
        }
    }
    return s;
}

// The layouts pick these by index: Layout300 uses entry 1, Layout40 entry 0. Taking one out would
// leave a layout naming a text that isn't there.
const std::vector<std::u16string> kLines = {u"Title of the window", u"An entry's text"};

// Both size functions ignore the id and return a constant, so the parse benchmark needs no forged
// install and no art lookup enters its time.
Size FixedGump(int32_t) { return {60, 20}; }
Size FixedItem(int32_t) { return {44, 30}; }

void BM_ParseLayout300(benchmark::State& state) {
    const std::string layout = Layout300();
    const LayoutArtSizes sizes{&FixedGump, &FixedItem};
    for (auto _ : state) {
        // The result is made and destroyed inside the loop, so its allocations and their release
        // count as part of a parse.
        ParsedLayout p = ParseLayout(layout, kLines, sizes);
        benchmark::DoNotOptimize(p.elements);
    }
    // Items are statements, not bytes or words; the reference reports the same 300, which makes
    // the two rates comparable.
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ParseLayout300)->Unit(benchmark::kMicrosecond);

void BM_ParseLayout300Reference_SplitWords(benchmark::State& state) {
    const std::string layout = Layout300();
    for (auto _ : state) {
        std::vector<std::string> words;
        std::string w;
        for (char c : layout) {
            // Braces and spaces both end a word, so "{page 2}" gives "page" and "2". The numbers
            // stay text. The layout ends in a brace, so no word is left over after the loop.
            if (c == '{' || c == '}' || c == ' ') {
                // The empty check drops the gap between "}" and "{". A moved-from string has an
                // unspecified value, hence the clear before the next word is gathered.
                if (!w.empty()) words.push_back(std::move(w)), w.clear();
            } else {
                w.push_back(c);
            }
        }
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ParseLayout300Reference_SplitWords)->Unit(benchmark::kMicrosecond);

// 40 elements: a framed area, 10 pictures, 10 buttons, 9 check boxes, 10 texts.
std::string Layout40() {
    std::string s = "{resizepic 0 0 9501 400 300}";
    // The positions here and in the loops below are repeated in the reference's blits; change both
    // together. All of them start inside the 400 x 300 frame: the last button at x = 325, the last
    // check box at x = 330, the last text at y = 264.
    for (int i = 0; i < 10; ++i) s += "{gumppic " + std::to_string(10 + i * 30) + " 10 9500}";
    for (int i = 0; i < 10; ++i) s += "{button " + std::to_string(10 + i * 35) + " 60 9510 9511 1 0 1}";
    // The boxes start checked, which is why the reference draws kLayoutCheckOn for them.
    for (int i = 0; i < 9; ++i) s += "{checkbox " + std::to_string(10 + i * 40) + " 90 9512 9513 1 2}";
    for (int i = 0; i < 10; ++i) s += "{text 10 " + std::to_string(120 + i * 16) + " 0 0}";
    return s;
}

void BM_GenericGumpRedraw40(benchmark::State& state) {
    bench::StartedInstall install("mv-bench-gump");
    if (!install.ready()) return state.SkipWithError("no install");
    // The window is built from its layout text before the loop, so only Redraw is timed.
    auto* g = new GenericGump(0, 0, Layout40(), kLines, 1, 1);
    for (auto _ : state) {
        g->Redraw();
        benchmark::DoNotOptimize(g->currentBitmap()->pixels.data());
    }
}
BENCHMARK(BM_GenericGumpRedraw40)->Unit(benchmark::kMicrosecond);

// The largest layouts the parser takes: 4,096 elements of the largest size (2,048 x 2,048), texts
// of 1,023 wide units; argument 0: cropped texts, 1: text entries, 2: framed areas, 3: tile
// pictures. The screen is the 640 x 480 one; "work" is the pixels the redraw cleared, drew and
// copied.
std::string LargestLayout(int64_t kind) {
    const std::string tile = std::to_string(kMenuModel44);
    // Indexed by kind, which must be 0 to 3. The last entry is null because the tile statement
    // needs the model number put in at run time.
    const char* const first[] = {"{croppedtext 0 0 2048 2048 0 0}", "{textentry 0 0 2048 2048 0 1 0}",
                                 "{resizepic 0 0 9501 2048 2048}", nullptr};
    const char* const rest[] = {"{croppedtext}", "{textentry}", "{resizepic}", "{tilepic}"};
    std::string s = first[kind] ? first[kind] : "{tilepic 0 0 " + tile + "}";
    // Counting from 1 makes kMaxElements statements together with the first. These carry no
    // numbers, so their place and size are whatever the parser gives a bare keyword.
    for (size_t i = 1; i < GenericLayout::kMaxElements; ++i) s += rest[kind];
    return s;
}

void BM_GenericGumpRedrawLargest(benchmark::State& state) {
    bench::StartedInstall install("mv-bench-gump-largest");
    if (!install.ready()) return state.SkipWithError("no install");
    // A single text of the greatest shown length; both text layouts refer to it as entry 0.
    const std::vector<std::u16string> lines = {std::u16string(GenericLayout::kMaxShownUnits, u'W')};
    auto* g = new GenericGump(0, 0, LargestLayout(state.range(0)), lines, 1, 1);
    for (auto _ : state) {
        g->Redraw();
        benchmark::DoNotOptimize(g->currentBitmap()->pixels.data());
    }
    // Taken from the window rather than from the layout text, so statements the parser did not
    // keep would show here.
    state.counters["elements"] = double(g->elements.size());
    state.counters["work"] = double(g->redrawWork);
}
BENCHMARK(BM_GenericGumpRedrawLargest)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GenericGumpRedraw40Reference_Blits(benchmark::State& state) {
    bench::StartedInstall install("mv-bench-gump-ref");
    if (!install.ready()) return state.SkipWithError("no install");
    const std::u16string text = kLines[0];
    // Neither the measuring nor the rendering call takes a font, so it has to be selected before
    // both.
    UnicodeSetFont(0);
    // All ten texts are the same line, so one measurement outside the loop serves them all.
    const UnicodeTextInfo info = UnicodeCalcInfo(text.c_str());
    for (auto _ : state) {
        Bitmap16 frame(400, 300);
        const Surface16 view = frame.view();
        GumpFrameRecord r;
        r.width = 400, r.height = 300, r.baseArt = int32_t(kLayoutFrameSet), r.target = &frame;
        // The framed area goes first, as in Layout40, since it covers the whole frame and the rest
        // lies over it.
        DrawGumpFrameRecord(r);
        for (int i = 0; i < 10; ++i) DrawGump(CopyPixels, int32_t(kLayoutPictureArt), view, {10 + i * 30, 10});
        for (int i = 0; i < 10; ++i) DrawGump(CopyPixels, int32_t(kLayoutButtonUp), view, {10 + i * 35, 60});
        for (int i = 0; i < 9; ++i) DrawGump(CopyPixels, int32_t(kLayoutCheckOn), view, {10 + i * 40, 90});
        for (int i = 0; i < 10; ++i) {
            // Each text gets its own bitmap with a pixel to spare on every side, hence the 2 added
            // to the size and the start at {1, 1}. Making the bitmap is part of the timed work.
            Bitmap16 pic(uint16_t(info.width + 2), uint16_t(info.height + 2));
            UnicodeRenderText(pic.view(), text.c_str(), {1, 1}, 0x7FFF);
            BlitBuffer(SpanCopy, pic.pixels.data(), {pic.width, pic.height}, view, {10, 120 + i * 16});
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_GenericGumpRedraw40Reference_Blits)->Unit(benchmark::kMicrosecond);

void BM_ObjPickerStripStep(benchmark::State& state) {
    bench::StartedInstall install("mv-bench-strip");
    if (!install.ready()) return state.SkipWithError("no install");
    const std::vector<uint16_t> models(8, kMenuModel44), hues(8, 0);
    auto* g = new CObjPickerGump(0, 0, "Pick", 1, 1, models, hues, std::vector<std::string>(8, "x"));
    for (auto _ : state) {
        // Once a step has finished, the strip goes back to its start and a new step begins.
        // Without the reset, repeated steps would run out of the eight models, however many
        // iterations the benchmark takes.
        if (!g->scrolling) {
            g->firstShown = 0;
            g->ScrollNext();
        }
        g->Update();
        benchmark::DoNotOptimize(g->currentBitmap()->pixels.data());
    }
}
BENCHMARK(BM_ObjPickerStripStep)->Unit(benchmark::kMicrosecond);

void BM_ObjPickerStripStepReference_Blits(benchmark::State& state) {
    bench::StartedInstall install("mv-bench-strip-ref");
    if (!install.ready()) return state.SkipWithError("no install");
    Bitmap16 frame{uint16_t(kObjPickerWidth), uint16_t(kObjPickerHeight)};
    const Surface16 area = frame.view().clipped({40, 47, 258, 92});
    // Item arts are numbered from 0x4000 up, after the land tiles, so the model needs that offset.
    // The art is fetched once, which leaves only the drawing in the loop.
    const ArtItem art = GetArt(int32_t(kMenuModel44) + 0x4000);
    for (auto _ : state) {
        // Six pictures 44 pixels apart, shifted left by 7 as in the middle of a step: they start
        // at x = 33, 77 and so on up to 253, and the area's left edge at 40 cuts the first.
        for (int i = 0; i < 6; ++i) SkipDrawHandler::draw(CopyPixels, art, area, {40 + 44 * i - 7, 54});
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_ObjPickerStripStepReference_Blits)->Unit(benchmark::kMicrosecond);

}  // namespace
