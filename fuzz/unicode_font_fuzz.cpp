// Arbitrary bytes as a unicode font file, measured and drawn with every style. The first byte
// picks the style and the compact flag. An input at least as long as the glyph table is the whole
// font file; a shorter one is spread over a font: its next 64 bytes are the table entries of 16
// units (an entry below 0x10000 points that far past the table, a larger one is taken as it is),
// and the rest of the input follows the table. The font sits in an allocation of its exact size,
// so a read one byte past it is caught; drawing outside the clip aborts. The seeds in
// fuzz/corpus/unicode_font are short inputs of that second form, written by hand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/gfx/geometry.h"
#include "core/gfx/unicode_font.h"
#include "platform/message_box.h"

namespace {

constexpr char16_t kUnits[16] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 0x4E00, 0x3002};
constexpr uint32_t kStyles[8] = {0x0000, 0x0008, 0x0010, 0x0020, 0x0038, 0x0100, 0x1048, 0x10B90};
constexpr uint16_t kCanary = 0x2A2A;

struct Once {
    Once() {
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
    }
};

std::unique_ptr<uint8_t[]> BuildFont(const uint8_t* data, size_t size, size_t& fontSize) {
    if (size >= kUnicodeGlyphTableSize) {
        fontSize = size;
        auto font = std::make_unique<uint8_t[]>(size);
        std::memcpy(font.get(), data, size);
        return font;
    }
    const size_t entries = size < 64 ? size : 64;
    const size_t body = size - entries;
    fontSize = kUnicodeGlyphTableSize + body;
    auto font = std::make_unique<uint8_t[]>(fontSize);
    std::memset(font.get(), 0, kUnicodeGlyphTableSize);
    for (size_t u = 0; u < 16; ++u) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b)
            if (u * 4 + b < entries) v |= uint32_t(data[u * 4 + b]) << (8 * b);
        if (v < 0x10000) v += uint32_t(kUnicodeGlyphTableSize);
        for (size_t b = 0; b < 4; ++b) font[size_t(kUnits[u]) * 4 + b] = uint8_t(v >> (8 * b));
    }
    if (body) std::memcpy(font.get() + kUnicodeGlyphTableSize, data + entries, body);
    return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Once once;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    size_t fontSize = 0;
    std::unique_ptr<uint8_t[]> font = BuildFont(data + 1, size - 1, fontSize);

    UnicodeResetForTest();
    for (int slot = 0; slot < kUnicodeFontCount; ++slot) UnicodeAttachFontForTest(slot, font.get(), fontSize);
    UnicodeSetStyle(kStyles[flags & 7]);
    UnicodeSetCompact((flags & 8) != 0);

    const char16_t text[] = u"ab cd\nefgh ijklmn\x4E00\x3002\x4E00 a\r\nmm";
    std::vector<uint16_t> pixels(64 * 48, kCanary);
    Surface16 target(pixels.data(), 64, 48, 64);
    const Rect clip{4, 4, 60, 44};
    target = target.clipped(clip);

    for (char16_t u : kUnits) {
        UnicodeGlyphInfo info;
        UnicodeGetGlyph(u, &info);
        UnicodeGetCharWidth(u);
    }
    UnicodeCalcInfo(text);
    UnicodeGetStringWidth(text);
    UnicodeGetWordWidth(text);
    for (int32_t width : {0, 7, 40}) {
        UnicodeTextInfo info;
        UnicodeCalcInfoWrap(text, width, &info);
        UnicodeFindWrapPoint(text, width);
        UnicodeCharsThatFit(text, width);
        UnicodeCharsThatFitInBox(text, width, 30, 36);
        UnicodeGetStringWrapEndXY(9, text, width);
        UnicodeDrawStringBuf(target, width, text, {int32_t(flags >> 4) - 8, 2}, 0x7FFF, (flags & 16) != 0);
        UnicodeDrawStringBufSelected(target, width, text, {58, -10}, 0x7C00, 0x03E0, 2, 9);
    }
    UnicodeRenderText(target, text, {-3, 30}, 0x001F);

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (!clip.contains({x, y}) && pixels[size_t(y) * 64 + size_t(x)] != kCanary) std::abort();
    UnicodeResetForTest();
    return 0;
}
