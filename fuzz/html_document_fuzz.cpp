// Arbitrary bytes as an HTML text for a box: the first two bytes are the document's flags (and the
// scroll and selection), the rest the text, one unit per byte except that a byte from 0xF0 up takes
// the next two bytes as one unit (so that CJK text and high units appear). The document is parsed
// with the forged fonts, rendered twice into a clip inside a canary buffer, then asked for links,
// character indexes and caret positions at a grid of points. Bounds that must hold: the run, link,
// title and hit-rectangle caps; no pixel outside the clip written; every index within the text.
// The seeds in fuzz/corpus/html_document are written by fuzz/seed_corpus.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"
#include "html/html_document.h"
#include "platform/message_box.h"

namespace {

constexpr uint16_t kCanary = 0x2A2A;
constexpr int32_t kW = 160, kH = 96;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "html_document: %s\n", what);
    std::abort();
}

struct Once {
    std::vector<uint8_t> fonts[3];
    Once() {
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        for (int f = 0; f < 3; ++f) fonts[f] = forge::UnifontFile(forge::ForgedUnifontGlyphs(f));
    }
    void Attach() {
        UnicodeResetForTest();
        for (int f = 0; f < 3; ++f) UnicodeAttachFontForTest(f, fonts[f].data(), fonts[f].size());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Once once;
    if (size < 2) return 0;
    once.Attach();
    const uint32_t flags = (uint32_t(data[0]) | uint32_t(data[1]) << 8) & 0x1FFF;
    std::u16string text;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] >= 0xF0 && i + 2 < size) {
            text.push_back(char16_t(data[i + 1] | data[i + 2] << 8));
            i += 2;
        } else {
            text.push_back(char16_t(data[i]));
        }
    }
    HTMLDocument doc(text, flags);
    Check(doc.runs().size() <= size_t(kHtmlMaxRuns), "runs past the cap");
    Check(doc.links().size() <= size_t(kHtmlMaxLinks), "links past the cap");
    Check(doc.title.size() <= kHtmlMaxTitleUnits, "title past its field");
    for (const auto& r : doc.runs()) Check(r->link < int32_t(doc.links().size()), "run of a missing link");

    std::vector<uint16_t> pixels(size_t(kW) * kH, kCanary);
    const Surface16 buffer(pixels.data(), kW, kH, kW);
    const Rect clip{6, 5, 150, 90};
    const int32_t scroll = data[1] >> 5;
    const int32_t selStart = int32_t(data[0] % 7) - 1, selEnd = int32_t(data[1] % 11) - 1;
    for (bool clear : {false, true}) {
        const int32_t height = doc.Render(buffer, &clip, scroll * 9, selStart, selEnd, clear);
        Check(height >= 0, "negative height");
    }
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (!clip.contains({x, y})) Check(pixels[size_t(y) * kW + size_t(x)] == kCanary, "drawn outside the clip");
    for (const auto& l : doc.links()) Check(l->rects.size() <= size_t(kHtmlMaxLinkRects), "hit rectangles past 50");

    const int32_t length = doc.runs().empty() ? 0 : int32_t(doc.runs().front()->text.size());
    for (int32_t y = -10; y < kH + 40; y += 13) {
        for (int32_t x = -5; x < kW + 20; x += 11) {
            std::u16string address;
            const int32_t r = doc.LinkAt(x, y, address);
            Check(r >= -1, "link result below -1");
            Check(address.empty() || r == 0 || r == 1, "an address with a scroll result");
            const int32_t i = doc.CharIndexAt(x, y, &clip, scroll);
            Check(i >= -1 && i <= length, "character index outside the text");
        }
    }
    for (int32_t i = -1; i <= length + 1 && i < 400; ++i) {
        Point p;
        const bool ok = doc.CaretPosition(i, p, &clip, scroll);
        Check(!ok || i >= 0, "a position for a negative index");
    }
    UnicodeResetForTest();
    return 0;
}
