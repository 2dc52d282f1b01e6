#include "core/gfx/png_writer.h"

#include <array>

#include "core/files/byte_reader.h"
#include "core/gfx/presentation.h"
#include "platform/file_system.h"

namespace PngWriter {
namespace {

constexpr size_t kStoredBlockMax = 65535;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void Chunk(ByteWriter& w, const char type[4], const std::vector<uint8_t>& body) {
    w.u32be(static_cast<uint32_t>(body.size()));
    w.bytes(type, 4);
    w.bytes(body.data(), body.size());
    // The CRC covers the type and the body.
    const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(type), 4);
    w.u32be(Crc32(body.data(), body.size(), crc));
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& t = CrcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
    constexpr uint32_t kMod = 65521;
    uint32_t a = 1, b = 0;
    while (size > 0) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
        const size_t n = size < 5552 ? size : 5552;
        for (size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
        data += n;
        size -= n;
    }
    return b << 16 | a;
}

std::vector<uint8_t> StoredZlib(const uint8_t* data, size_t size) {
    ByteWriter w;
    w.u8(0x78);  // deflate, 32 KiB window
    w.u8(0x01);  // no dictionary, fastest level; 0x7801 is a multiple of 31
    size_t at = 0;
    do {
        const size_t n = size - at < kStoredBlockMax ? size - at : kStoredBlockMax;
        const bool last = at + n == size;
        w.u8(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        w.u16le(static_cast<uint16_t>(n));
        w.u16le(static_cast<uint16_t>(~n));
        w.bytes(data + at, n);
        at += n;
    } while (at < size);
    w.u32be(Adler32(data, size));
    return w.take();
}

std::vector<uint8_t> EncodePngRgb(Size size, const std::vector<uint8_t>& rgb) {
    if (size.empty() || rgb.size() != static_cast<size_t>(size.area()) * 3) return {};
    const size_t rowBytes = static_cast<size_t>(size.width) * 3;
    // Each row starts with its filter type, 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(size.height));
    for (int32_t y = 0; y < size.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = rgb.data() + rowBytes * static_cast<size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    ByteWriter head;
    head.u32be(static_cast<uint32_t>(size.width));
    head.u32be(static_cast<uint32_t>(size.height));
    head.u8(8);  // bits per channel
    head.u8(2);  // colour type: RGB
    head.u8(0);  // deflate
    head.u8(0);  // adaptive filtering
    head.u8(0);  // not interlaced

    ByteWriter w;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    w.bytes(kSignature, sizeof kSignature);
    Chunk(w, "IHDR", head.take());
    Chunk(w, "IDAT", StoredZlib(raw.data(), raw.size()));
    Chunk(w, "IEND", {});
    return w.take();
}

std::vector<uint8_t> EncodePng555(const Surface16& surface) {
    if (!surface.valid()) return {};
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(surface.size().area()) * 3);
    for (int32_t y = 0; y < surface.height; ++y) {
        const uint16_t* row = surface.row(y);
        for (int32_t x = 0; x < surface.width; ++x) {
            const uint32_t c = Pixel555ToXrgb8888(row[x]);
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    }
    return EncodePngRgb(surface.size(), rgb);
}

bool WritePng555(const std::string& path, const Surface16& surface, std::string* error) {
    const std::vector<uint8_t> png = EncodePng555(surface);
    if (png.empty()) {
        if (error) *error = "nothing to write: the surface is empty";
        return false;
    }
    int code = 0;
    if (!platform::fs::WriteFileAtomic(path, std::string(png.begin(), png.end()), false, &code)) {
        if (error) *error = "cannot write " + path + ": " + platform::fs::ErrorText(code);
        return false;
    }
    return true;
}

bool WriteShownFrame(const std::string& path, std::string* error) {
    if (!g_frame.exists()) {
        if (error) *error = "there is no frame buffer";
        return false;
    }
    const Surface16 frame = g_frame.view();
    OwnedSurface16 picture(frame.size());
    UnrollRectangles(AsTarget(picture.view()), frame,
                     PictureRingStart(g_frame.ringStart, frame.size(), g_gameAreaOffset));
    return WritePng555(path, picture.view(), error);
}

}  // namespace PngWriter
