// The PNG writer: compressed 8-bit RGB files that the system's PNG library and ImageMagick read
// back exactly, from RGB rows and from 5-5-5 surfaces.
#include "core/gfx/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/png_decode.h"
#include "support/test_env.h"

namespace {

// A picture in 8-bit RGB that the PNG library reads back pixel for pixel; a smooth picture (the
// kind the client shows) is compressed well below its raw rows, a flat one to almost nothing.
TEST(PngWriter, FilesAreCompressedRgbThatReadsBackExactly) {
    struct Case {
        const char* what;
        Size size;
        // i is the index of the byte in the whole RGB array, so i % 3 picks the channel; x and y
        // locate its pixel.
        uint8_t (*byte)(size_t i, int32_t x, int32_t y);
        size_t maxBytes;
    };
    const Case cases[] = {
        {"flat", {640, 480}, [](size_t, int32_t, int32_t) -> uint8_t { return 0x5A; }, 4000},
        {"ramps",
         {200, 120},
         [](size_t i, int32_t x, int32_t y) {
             // Blue wraps at 256: the far corner has x + y = 199 + 119 = 318, stored as 62.
             return uint8_t(i % 3 == 0 ? x : i % 3 == 1 ? y : x + y);
         },
         200 * 120 * 3 / 4},
        {"one pixel", {1, 1}, [](size_t i, int32_t, int32_t) { return uint8_t(0x40 * i + 1); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgb(static_cast<size_t>(c.size.area()) * 3);
        for (size_t i = 0; i < rgb.size(); ++i) {
            const size_t px = i / 3;
            // Rows are packed from the top: with width 200, byte 601 belongs to pixel 200, which
            // is x 0, y 1.
            rgb[i] = c.byte(i, int32_t(px % size_t(c.size.width)), int32_t(px / size_t(c.size.width)));
        }
        const std::vector<uint8_t> png = PngWriter::EncodePngRgb(c.size, rgb);
        EXPECT_LE(png.size(), c.maxBytes) << "raw rows are " << rgb.size() << " bytes";
        const mvtest::DecodedPng d = mvtest::DecodePng(png);
        ASSERT_TRUE(d.ok) << d.fault;
        EXPECT_TRUE(d.rgb8);
        EXPECT_EQ(d.width, uint32_t(c.size.width));
        EXPECT_EQ(d.height, uint32_t(c.size.height));
        EXPECT_EQ(d.pixels, rgb);
    }
    // Refused input gives an empty result: a zero width here, then 11 bytes where 2x2 pixels need
    // 12.
    EXPECT_TRUE(PngWriter::EncodePngRgb({0, 5}, {}).empty());
    EXPECT_TRUE(PngWriter::EncodePngRgb({2, 2}, std::vector<uint8_t>(11)).empty());
}

TEST(PngWriter, SurfacesWidenEachChannelAndKeepTheirPitch) {
    // Width 3 with pitch 4: the last value of each row is padding and must not reach the picture.
    std::vector<uint16_t> pixels = {0x7C00, 0x03E0, 0x001F, 0xDEAD,  // the fourth is past the width
                                    0x7FFF, 0x0000, 0x4210, 0xBEEF};
    Surface16 s(pixels.data(), 3, 2, 4);
    const mvtest::DecodedPng d = mvtest::DecodePng(PngWriter::EncodePng555(s));
    ASSERT_TRUE(d.ok) << d.fault;
    // A channel of 16, as in 0x4210, widens to 16 << 3 | 16 >> 2 = 132, and 31 becomes the full
    // 255.
    const std::vector<uint8_t> want = {255, 0,   0,   0, 255, 0, 0,   0,   255,  // row 0
                                       255, 255, 255, 0, 0,   0, 132, 132, 132};
    EXPECT_EQ(d.pixels, want);
    EXPECT_TRUE(PngWriter::EncodePng555(Surface16{}).empty());
}

bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    // A failed popen gives an empty string and the exit status is dropped, so callers judge by the
    // output alone.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(PngWriter, ImageMagickReadsTheFilesBack) {
    if (!HaveCommand("convert") || !HaveCommand("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string dir = mvtest::MakeTempDir("png");
    std::vector<uint16_t> pixels(300 * 250);
    // The shift binds before the mask, so bits 17 to 31 of the product become the pixel; i = 1
    // gives 20251.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>((i * 2654435761u) >> 17 & 0x7FFF);
    Surface16 s(pixels.data(), 300, 250, 300);
    std::string error;
    ASSERT_TRUE(PngWriter::WritePng555(dir + "/a.png", s, &error)) << error;
    // Error output is merged in, so a warning also breaks the exact match and appears in the
    // failure.
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h' " + dir + "/a.png 2>&1"), "PNG 300x250");
    // Raw output has no header, just three bytes per pixel; if the conversion fails, the size
    // check below stops the test before indexing.
    RunCommand("convert " + dir + "/a.png -depth 8 rgb:" + dir + "/a.rgb 2>&1");
    const std::string rgb = mvtest::ReadFile(dir + "/a.rgb");
    ASSERT_EQ(rgb.size(), pixels.size() * 3);
    // 97 shares no factor with the width of 300, so the samples move through different columns.
    for (size_t i = 0; i < pixels.size(); i += 97) {
        const uint32_t r = (pixels[i] >> 10) & 31, g = (pixels[i] >> 5) & 31, b = pixels[i] & 31;
        // The cast keeps bytes above 127 from comparing as negative where char is signed.
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3]), r << 3 | r >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 1]), g << 3 | g >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 2]), b << 3 | b >> 2) << i;
    }
}

}  // namespace
