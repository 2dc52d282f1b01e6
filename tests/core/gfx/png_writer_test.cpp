#include "core/gfx/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/png_decode.h"
#include "support/test_env.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PngChecksums, MatchTheKnownValuesAndContinue) {
    const std::vector<uint8_t> digits = Bytes("123456789");
    EXPECT_EQ(PngWriter::Crc32(digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(PngWriter::Crc32(nullptr, 0), 0u);
    EXPECT_EQ(PngWriter::Crc32(digits.data() + 4, 5, PngWriter::Crc32(digits.data(), 4)), 0xCBF43926u);

    const std::vector<uint8_t> word = Bytes("Wikipedia");
    EXPECT_EQ(PngWriter::Adler32(word.data(), word.size()), 0x11E60398u);
    EXPECT_EQ(PngWriter::Adler32(nullptr, 0), 1u);
    // Long runs of 0xFF are where a late modulo overflows.
    const std::vector<uint8_t> ff(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(PngWriter::Adler32(ff.data(), ff.size()), b << 16 | a);
}

TEST(PngWriter, FilesHoldCheckedChunksAndTheRowsInStoredBlocks) {
    // 200 x 120 RGB is 72,120 bytes of rows: two stored blocks.
    const Size size{200, 120};
    std::vector<uint8_t> rgb(static_cast<size_t>(size.area()) * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + i / 600);
    const mvtest::DecodedPng d = mvtest::DecodePng(PngWriter::EncodePngRgb(size, rgb));
    ASSERT_TRUE(d.ok) << d.fault;
    EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(d.width, 200u);
    EXPECT_EQ(d.height, 120u);
    EXPECT_EQ(d.storedBlocks, 2);
    ASSERT_EQ(d.raw.size(), 120u * 601u);
    for (int y = 0; y < 120; ++y) {
        ASSERT_EQ(d.raw[static_cast<size_t>(y) * 601], 0) << y;
        ASSERT_TRUE(std::equal(rgb.begin() + y * 600, rgb.begin() + (y + 1) * 600, d.raw.begin() + y * 601 + 1)) << y;
    }

    EXPECT_TRUE(PngWriter::EncodePngRgb({0, 5}, {}).empty());
    EXPECT_TRUE(PngWriter::EncodePngRgb({2, 2}, std::vector<uint8_t>(11)).empty());
    // An empty zlib stream is still one (final) block.
    EXPECT_EQ(PngWriter::StoredZlib(nullptr, 0),
              (std::vector<uint8_t>{0x78, 0x01, 0x01, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}));
}

TEST(PngWriter, SurfacesWidenEachChannelAndKeepTheirPitch) {
    std::vector<uint16_t> pixels = {0x7C00, 0x03E0, 0x001F, 0xDEAD,  // the fourth is past the width
                                    0x7FFF, 0x0000, 0x4210, 0xBEEF};
    Surface16 s(pixels.data(), 3, 2, 4);
    const mvtest::DecodedPng d = mvtest::DecodePng(PngWriter::EncodePng555(s));
    ASSERT_TRUE(d.ok) << d.fault;
    const std::vector<uint8_t> want = {0, 255, 0,   0,   0, 255, 0, 0,   0,   255,  // filter byte, then row 0
                                       0, 255, 255, 255, 0, 0,   0, 132, 132, 132};
    EXPECT_EQ(d.raw, want);
    EXPECT_TRUE(PngWriter::EncodePng555(Surface16{}).empty());
}

bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunCommand(const std::string& command) {
    std::string out;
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
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>((i * 2654435761u) >> 17 & 0x7FFF);
    Surface16 s(pixels.data(), 300, 250, 300);
    std::string error;
    ASSERT_TRUE(PngWriter::WritePng555(dir + "/a.png", s, &error)) << error;
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h' " + dir + "/a.png 2>&1"), "PNG 300x250");
    RunCommand("convert " + dir + "/a.png -depth 8 rgb:" + dir + "/a.rgb 2>&1");
    const std::string rgb = mvtest::ReadFile(dir + "/a.rgb");
    ASSERT_EQ(rgb.size(), pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); i += 97) {
        const uint32_t r = (pixels[i] >> 10) & 31, g = (pixels[i] >> 5) & 31, b = pixels[i] & 31;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3]), r << 3 | r >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 1]), g << 3 | g >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 2]), b << 3 | b >> 2) << i;
    }
}

}  // namespace
