/*
 * Checks the PNG writer from its checksums up to whole files. Known values pin the CRC and Adler
 * sums, and Decode then uses those same functions to verify chunks and stream while it takes an
 * encoded file apart. The tests compare the recovered rows with the pixels that went in, for RGB
 * bytes and for 15-bit surfaces. ImageMagick, where installed, reads a file back independently,
 * and the demo frame is decoded as a full-size case.
 */
#include "demo/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "demo/demo_frame.h"
#include "support/test_env.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PngChecksums, MatchTheKnownValuesAndContinue) {
    const std::vector<uint8_t> digits = Bytes("123456789");
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(demo::Crc32(digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(demo::Crc32(nullptr, 0), 0u);
    // The third argument carries on from an earlier sum, so 4 digits and then 5 must give the same
    // value as all 9 at once.
    EXPECT_EQ(demo::Crc32(digits.data() + 4, 5, demo::Crc32(digits.data(), 4)), 0xCBF43926u);

    const std::vector<uint8_t> word = Bytes("Wikipedia");
    EXPECT_EQ(demo::Adler32(word.data(), word.size()), 0x11E60398u);
    // Adler-32 starts with a = 1 and b = 0, so no data gives 1.
    EXPECT_EQ(demo::Adler32(nullptr, 0), 1u);
    // Long runs of 0xFF are where a late modulo overflows.
    const std::vector<uint8_t> ff(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) {
        // The reference reduces after each byte, which keeps both sums below 65521 and clear of
        // overflow.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(demo::Adler32(ff.data(), ff.size()), b << 16 | a);
}

// What a PNG reader needs of our files: the chunks with checked CRCs, the header, and the
// stored-block zlib stream undone.
struct DecodedPng {
    bool ok = false;
    std::string fault;
    std::vector<std::string> chunks;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> raw;  // rows with their filter byte
    int storedBlocks = 0;
};

// Returns at the first fault with its name in fault and ok still false; ok is set only after the
// last checksum has matched.
DecodedPng Decode(const std::vector<uint8_t>& png) {
    DecodedPng d;
    ByteReader r(png.data(), png.size());
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t got[8] = {};
    if (!r.bytes(got, 8) || !std::equal(sig, sig + 8, got)) return d.fault = "signature", d;
    std::vector<uint8_t> zlib;
    while (!r.atEnd()) {
        const uint32_t len = r.u32be();
        // The length counts the body alone, but the CRC also covers the 4 type bytes before it.
        // Type and body are therefore taken together, and peek leaves the reader in place until
        // skip.
        const uint8_t* typeAndBody = r.peek(size_t{len} + 4);
        if (!typeAndBody) return d.fault = "chunk past the end", d;
        const std::string type(reinterpret_cast<const char*>(typeAndBody), 4);
        r.skip(size_t{len} + 4);
        // The CRC is read first and error() asked afterwards, so a file that ends inside the CRC
        // is a fault too.
        if (r.u32be() != demo::Crc32(typeAndBody, size_t{len} + 4) || r.error()) return d.fault = type + " crc", d;
        d.chunks.push_back(type);
        const uint8_t* body = typeAndBody + 4;
        if (type == "IHDR") {
            ByteReader h(body, len);
            d.width = h.u32be();
            d.height = h.u32be();
            // The bytes are read in order, as || goes from left to right: bit depth 8, colour type
            // 2 for RGB, then compression, filter and interlace, each 0.
            if (h.u8() != 8 || h.u8() != 2 || h.u8() || h.u8() || h.u8()) return d.fault = "header", d;
        } else if (type == "IDAT") {
            // A zlib stream may be split over several IDAT chunks, so the bodies are joined before
            // any of it is parsed.
            zlib.insert(zlib.end(), body, body + len);
        }
    }
    ByteReader z(zlib.data(), zlib.size());
    const uint8_t cmf = z.u8(), flg = z.u8();
    // The low nibble 8 means deflate, the two bytes together must be a multiple of 31, and bit
    // 0x20 would announce a preset dictionary. 0x78 0x01 is 30721, which is 31 * 991.
    if ((cmf & 0x0F) != 8 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20)) return d.fault = "zlib header", d;
    for (bool last = false; !last;) {
        const uint8_t head = z.u8();
        // Bit 0 marks the final block and the two bits above it give the type, 0 for stored. The
        // rest is padding up to the byte boundary, expected to be zero.
        if ((head >> 1) != 0) return d.fault = "not a stored block", d;
        last = head & 1;
        const uint16_t n = z.u16le(), nn = z.u16le();
        // The second length is the complement of the first: 5 goes with 0xFFFA. The cast cuts ~nn,
        // which is computed as int, back to 16 bits.
        if (static_cast<uint16_t>(~nn) != n) return d.fault = "block length", d;
        const uint8_t* p = z.peek(n);
        if (!p) return d.fault = "block past the end", d;
        d.raw.insert(d.raw.end(), p, p + n);
        z.skip(n);
        ++d.storedBlocks;
    }
    // The Adler sum covers the unpacked rows including their filter bytes, and unlike the block
    // lengths it is stored with the high byte first.
    if (z.u32be() != demo::Adler32(d.raw.data(), d.raw.size()) || z.error()) return d.fault = "adler", d;
    d.ok = true;
    return d;
}

TEST(PngWriter, FilesHoldCheckedChunksAndTheRowsInStoredBlocks) {
    // 200 x 120 RGB is 72,120 bytes of rows: two stored blocks.
    const Size size{200, 120};
    std::vector<uint8_t> rgb(static_cast<size_t>(size.area()) * 3);
    // The added row number changes the pattern from row to row: byte 600, the first of row 1, is
    // 4200 + 1, which leaves 105 in 8 bits.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + i / 600);
    const DecodedPng d = Decode(demo::EncodePngRgb(size, rgb));
    ASSERT_TRUE(d.ok) << d.fault;
    EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(d.width, 200u);
    EXPECT_EQ(d.height, 120u);
    // A stored block's 16-bit length allows at most 65,535 bytes, so one block cannot hold these
    // rows.
    EXPECT_EQ(d.storedBlocks, 2);
    // A row is one filter byte and 200 * 3 bytes of colour, 601 in all.
    ASSERT_EQ(d.raw.size(), 120u * 601u);
    for (int y = 0; y < 120; ++y) {
        ASSERT_EQ(d.raw[static_cast<size_t>(y) * 601], 0) << y;
        ASSERT_TRUE(std::equal(rgb.begin() + y * 600, rgb.begin() + (y + 1) * 600, d.raw.begin() + y * 601 + 1)) << y;
    }

    EXPECT_TRUE(demo::EncodePngRgb({0, 5}, {}).empty());
    // Four RGB pixels need 12 bytes; with 11 the encoder returns an empty file.
    EXPECT_TRUE(demo::EncodePngRgb({2, 2}, std::vector<uint8_t>(11)).empty());
    // An empty zlib stream is still one (final) block.
    EXPECT_EQ(demo::StoredZlib(nullptr, 0), (std::vector<uint8_t>{0x78, 0x01, 0x01, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}));
}

TEST(PngWriter, SurfacesWidenEachChannelAndKeepTheirPitch) {
    std::vector<uint16_t> pixels = {0x7C00, 0x03E0, 0x001F, 0xDEAD,  // the fourth is past the width
                                    0x7FFF, 0x0000, 0x4210, 0xBEEF};
    // The surface is 3 wide and 2 high with a pitch of 4, so the last value of each row must not
    // reach the file.
    Surface16 s(pixels.data(), 3, 2, 4);
    const DecodedPng d = Decode(demo::EncodePng555(s));
    ASSERT_TRUE(d.ok) << d.fault;
    // A 5-bit channel v widens to v << 3 | v >> 2: 31 becomes 255, and the 16 in each channel of
    // 0x4210 becomes 128 + 4 = 132.
    const std::vector<uint8_t> want = {0, 255, 0,   0,   0, 255, 0, 0,   0,   255,  // filter byte, then row 0
                                       0, 255, 255, 255, 0, 0,   0, 132, 132, 132};
    EXPECT_EQ(d.raw, want);
    EXPECT_TRUE(demo::EncodePng555(Surface16{}).empty());
}

bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command printed, or an empty string if it could not be started. The exit status
// is dropped, so callers judge by the output or the files made.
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
    // The multiplication scatters the colours over the picture. The shift binds tighter than the
    // mask, which then keeps 15 bits and leaves the top bit clear.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>((i * 2654435761u) >> 17 & 0x7FFF);
    Surface16 s(pixels.data(), 300, 250, 300);
    std::string error;
    ASSERT_TRUE(demo::WritePng555(dir + "/a.png", s, &error)) << error;
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h' " + dir + "/a.png 2>&1"), "PNG 300x250");
    // The rgb: output has no header, just three bytes per pixel, so pixel i starts at byte i * 3.
    RunCommand("convert " + dir + "/a.png -depth 8 rgb:" + dir + "/a.rgb 2>&1");
    const std::string rgb = mvtest::ReadFile(dir + "/a.rgb");
    ASSERT_EQ(rgb.size(), pixels.size() * 3);
    // Every 97th pixel is compared, 774 of the 75,000.
    for (size_t i = 0; i < pixels.size(); i += 97) {
        const uint32_t r = (pixels[i] >> 10) & 31, g = (pixels[i] >> 5) & 31, b = pixels[i] & 31;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3]), r << 3 | r >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 1]), g << 3 | g >> 2) << i;
        ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + 2]), b << 3 | b >> 2) << i;
    }
}

TEST(DemoFrame, IsWrittenAsA640x480PictureWithSectionsInsideTheFrame) {
    const std::string path = mvtest::MakeTempDir("demo") + "/frame.png";
    std::string error;
    ASSERT_TRUE(demo::WriteDemoFrame(path, &error)) << error;
    const std::string file = mvtest::ReadFile(path);
    // Decode accepts only stored blocks with matching checksums, so this also checks the writer's
    // output at full picture size.
    const DecodedPng d = Decode(std::vector<uint8_t>(file.begin(), file.end()));
    ASSERT_TRUE(d.ok) << d.fault;
    EXPECT_EQ(d.width, 640u);
    EXPECT_EQ(d.height, 480u);

    const auto& sections = demo::DemoSections();
    const Rect frame{0, 0, 640, 480};
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].box.intersect(frame), sections[i].box) << sections[i].label;
        for (size_t j = i + 1; j < sections.size(); ++j)
            EXPECT_TRUE(sections[i].box.intersect(sections[j].box).empty())
                << sections[i].label << " / " << sections[j].label;
    }
}

}  // namespace
