// The city map's texts: arbitrary section entries through the map's block rule (CityTextFromEntries,
// the rule LoadCityText applies to the "citytext" section) and on into the HTML engine as the map's
// text box shows it: parsed with the box's flags and rendered at its width into a clip inside a
// canary buffer. Bounds: the joined text within the box's limit and never text from a block other
// than the one asked for (a text is only there when the block has a non-empty entry), the run and
// link caps, nothing drawn outside the clip.
//
// Input: byte 0 the city position (0-9: 9 has no block; above: negative), then entries divided by
// byte 0x00; an entry of the one byte 0x01 is ".END" (0x02: ".end"); a byte from 0xF0 up takes the
// next two bytes as one UTF-16 unit, the others are units as they stand.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "login/ald_map_gump.h"
#include "platform/message_box.h"

namespace {

constexpr uint16_t kCanary = 0x2A2A;
constexpr int32_t kW = 180, kH = 160;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "city_text: %s\n", what);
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
    if (size < 1) return 0;
    once.Attach();
    const int32_t position = data[0] < 10 ? int32_t(data[0]) : -int32_t(data[0]);
    std::vector<std::u16string> entries(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            entries.emplace_back();
        } else if (data[i] >= 0xF0 && i + 2 < size) {
            entries.back().push_back(char16_t(data[i + 1] | data[i + 2] << 8));
            i += 2;
        } else {
            entries.back().push_back(char16_t(data[i]));
        }
    }
    for (std::u16string& e : entries)
        if (e == u"\x01")
            e = u".END";
        else if (e == u"\x02")
            e = u".end";
    const std::optional<std::u16string> text = CityTextFromEntries(
        [&entries](int i) -> std::optional<std::u16string> {
            if (i < 0 || size_t(i) >= entries.size()) return std::nullopt;
            return entries[size_t(i)];
        },
        int(entries.size()), position);
    if (position < 0 || position >= CAldMapGump::kCities) Check(!text, "a text for a position without a block");
    if (!text) {
        UnicodeResetForTest();
        return 0;
    }
    Check(!text->empty() && text->size() <= size_t(kHTMLBoxTextLimit), "a text empty or past the box's limit");
    HTMLDocument doc(*text, CAldMapGump::kTextBoxFlags);
    Check(doc.runs().size() <= size_t(kHtmlMaxRuns), "runs past the cap");
    Check(doc.links().size() <= size_t(kHtmlMaxLinks), "links past the cap");
    std::vector<uint16_t> pixels(size_t(kW) * kH, kCanary);
    const Surface16 buffer(pixels.data(), kW, kH, kW);
    const Rect clip{4, 4, 4 + 150, 150};
    Check(doc.Render(buffer, &clip, 0, -1, -1, false) >= 0, "negative height");
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (!clip.contains({x, y})) Check(pixels[size_t(y) * kW + size_t(x)] == kCanary, "drawn outside the clip");
    UnicodeResetForTest();
    return 0;
}
