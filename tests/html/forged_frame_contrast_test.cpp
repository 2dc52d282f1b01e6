// The forged text frames against the colours the boxes draw on them: every text of a forged
// install reads (contrast of at least 4.5 to 1, relative luminance of the 5-5-5 colours).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/gfx/gump_art.h"
#include "forge/art_files.h"
#include "html/html_box.h"
#include "html/html_document.h"

namespace {

double Channel(int c5) {
    const double c = c5 / 31.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint16_t c) {
    return 0.2126 * Channel((c >> 10) & 31) + 0.7152 * Channel((c >> 5) & 31) + 0.0722 * Channel(c & 31);
}

double Contrast(uint16_t a, uint16_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The opaque pixels of a forged gump art.
std::vector<uint16_t> OpaquePixels(uint32_t id) {
    for (const forge::IndexedItem& item : forge::GumpItems()) {
        if (item.id != id) continue;
        const GumpArtItem art{item.bytes.data(), uint32_t(item.bytes.size()),
                              Size{int32_t(item.extra >> 16), int32_t(item.extra & 0xFFFF)}};
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < art.size.height; ++y)
            for (int32_t x = 0; x < art.size.width; ++x)
                if (const uint16_t c = GumpArtPixel(art, {x, y})) out.push_back(c);
        return out;
    }
    return {};
}

// The profession and city descriptions (read-only plain text on frame 3000) stand inside the
// frame's corners, on its middle piece, in the document's text colour.
TEST(ForgedFrameContrast, TextBoxFrameMiddleReadsUnderTheDocumentsColours) {
    const HTMLDocument doc(u"", 0);
    const std::vector<uint16_t> middle = OpaquePixels(uint32_t(HTMLBoxArt::kFrameA + 4));
    ASSERT_FALSE(middle.empty()) << "no forged middle piece of frame " << HTMLBoxArt::kFrameA;
    double worst = 99;
    for (uint16_t c : middle) worst = std::min(worst, Contrast(uint16_t(doc.textColour), c));
    EXPECT_GE(worst, 4.5) << "text colour " << doc.textColour << " on frame " << HTMLBoxArt::kFrameA << "'s middle";
}

}  // namespace
