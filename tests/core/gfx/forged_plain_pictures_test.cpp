// The forge's plain pictures (the fuzz runs' install): every picture keeps its shape, pixel for
// pixel, in one colour a row, and the forge writes patterned pictures again once the scope ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gfx/gump_art.h"
#include "forge/art_files.h"

namespace {

constexpr int kW = 37, kH = 9;

// Noise with holes: a run a pixel where it is patterned, transparent stretches in every row.
uint16_t Pattern(int x, int y) {
    if ((x + 2 * y) % 7 == 0 || (y == 4 && x > 20)) return 0;
    return uint16_t(0x0421 * ((x * 7 + y * 3) % 5 + 1) + x);
}

uint16_t PixelOf(const std::vector<uint8_t>& bytes, int x, int y) {
    return GumpArtPixel({bytes.data(), uint32_t(bytes.size()), {kW, kH}}, {x, y});
}

TEST(ForgedPlainPictures, KeepTheShapeInOneColourARow) {
    const std::vector<uint8_t> patterned = forge::EncodeGumpArt(kW, kH, Pattern);
    std::vector<uint8_t> plain;
    {
        const forge::PlainPictures on(true);
        EXPECT_TRUE(forge::PlainPictures::on());
        plain = forge::EncodeGumpArt(kW, kH, Pattern);
    }
    EXPECT_FALSE(forge::PlainPictures::on());
    EXPECT_EQ(forge::EncodeGumpArt(kW, kH, Pattern), patterned);
    EXPECT_LT(plain.size() * 2, patterned.size());
    for (int y = 0; y < kH; ++y) {
        uint16_t first = 0;
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(PixelOf(patterned, x, y), Pattern(x, y)) << x << "," << y;
            if (!first) first = Pattern(x, y);
            ASSERT_EQ(PixelOf(plain, x, y), Pattern(x, y) ? first : 0) << x << "," << y;
        }
    }
}

}  // namespace
