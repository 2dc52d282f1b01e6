// The forge's TGA writer against the reader: every kind and depth the tutorial pages use, both row
// orders, a picture with runs and mixed stretches; and the forged pages themselves through the
// file manager at the size the tutorial asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/graphic_manager.h"
#include "forge/city_files.h"

namespace {

forge::TgaRgb Pattern(int x, int y) {
    if (y == 1) return {0, 0, 0};  // black: the reader's darkest grey
    if (x < 5) return {250, 10, 10};  // a run
    return {uint8_t(x * 9), uint8_t(y * 40), uint8_t((x * y) & 0xFF)};  // mixed
}

uint16_t Expected(forge::TgaRgb c) {
    const uint16_t p = uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    return p == 0 ? GraphicManager::kDarkestGrey : p;
}

TEST(TgaRoundTrip, TheForgesPicturesReadBackPixelForPixel) {
    constexpr int kW = 23, kH = 4;
    for (forge::TgaKind kind : {forge::TgaKind::Raw, forge::TgaKind::RunLength})
        for (int bits : {16, 24})
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(std::to_string(int(kind)) + " " + std::to_string(bits) + " " + std::to_string(topDown));
                const std::vector<uint8_t> bytes = forge::EncodeTGA(kW, kH, bits, kind, topDown, Pattern);
                ByteReader r(bytes.data(), bytes.size());
                Bitmap16 target(kW, kH);
                ASSERT_EQ(DecodeTGA(r, target), TgaResult::Read);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        ASSERT_EQ(target.pixels[size_t(y * kW + x)], Expected(Pattern(x, y))) << x << "," << y;
                Bitmap16 other(kW + 1, kH);
                ByteReader again(bytes.data(), bytes.size());
                EXPECT_EQ(DecodeTGA(again, other), TgaResult::WrongSize);
            }
}

TEST(TgaRoundTrip, EachTutorialPageDecodesAtTheScreensSize) {
    for (const forge::TutorialPage& page : forge::TutorialPages()) {
        SCOPED_TRACE(page.file);
        const auto bytes = forge::EncodeTGA(640, 480, page.bitsPerPixel, page.kind, page.topDown,
                                            [&page](int x, int y) { return forge::TutorialPagePixel(page, x, y); });
        ByteReader r(bytes.data(), bytes.size());
        Bitmap16 target(640, 480);
        ASSERT_EQ(DecodeTGA(r, target), TgaResult::Read);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{300, 220}, std::pair{100, 100}, std::pair{639, 479}})
            EXPECT_EQ(target.pixels[size_t(y) * 640 + size_t(x)], Expected(forge::TutorialPagePixel(page, x, y)));
    }
}

}  // namespace
