#include "support/png_decode.h"

#include <algorithm>

#include "core/files/byte_reader.h"
#include "core/gfx/png_writer.h"
#include "support/test_env.h"

namespace mvtest {

uint32_t DecodedPng::rgb(uint32_t x, uint32_t y) const {
    if (x >= width || y >= height) return 0;
    const size_t at = static_cast<size_t>(y) * (size_t{width} * 3 + 1) + 1 + size_t{x} * 3;
    if (at + 3 > raw.size()) return 0;
    return uint32_t{raw[at]} << 16 | uint32_t{raw[at + 1]} << 8 | raw[at + 2];
}

DecodedPng DecodePng(const std::vector<uint8_t>& png) {
    DecodedPng d;
    ByteReader r(png.data(), png.size());
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t got[8] = {};
    if (!r.bytes(got, 8) || !std::equal(sig, sig + 8, got)) return d.fault = "signature", d;
    std::vector<uint8_t> zlib;
    while (!r.atEnd()) {
        const uint32_t len = r.u32be();
        const uint8_t* typeAndBody = r.peek(size_t{len} + 4);
        if (!typeAndBody) return d.fault = "chunk past the end", d;
        const std::string type(reinterpret_cast<const char*>(typeAndBody), 4);
        r.skip(size_t{len} + 4);
        if (r.u32be() != PngWriter::Crc32(typeAndBody, size_t{len} + 4) || r.error()) return d.fault = type + " crc", d;
        d.chunks.push_back(type);
        const uint8_t* body = typeAndBody + 4;
        if (type == "IHDR") {
            ByteReader h(body, len);
            d.width = h.u32be();
            d.height = h.u32be();
            if (h.u8() != 8 || h.u8() != 2 || h.u8() || h.u8() || h.u8()) return d.fault = "header", d;
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), body, body + len);
        }
    }
    ByteReader z(zlib.data(), zlib.size());
    const uint8_t cmf = z.u8(), flg = z.u8();
    if ((cmf & 0x0F) != 8 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20)) return d.fault = "zlib header", d;
    for (bool last = false; !last;) {
        const uint8_t head = z.u8();
        if ((head >> 1) != 0) return d.fault = "not a stored block", d;
        last = head & 1;
        const uint16_t n = z.u16le(), nn = z.u16le();
        if (static_cast<uint16_t>(~nn) != n) return d.fault = "block length", d;
        const uint8_t* p = z.peek(n);
        if (!p) return d.fault = "block past the end", d;
        d.raw.insert(d.raw.end(), p, p + n);
        z.skip(n);
        ++d.storedBlocks;
    }
    if (z.u32be() != PngWriter::Adler32(d.raw.data(), d.raw.size()) || z.error()) return d.fault = "adler", d;
    d.ok = true;
    return d;
}

DecodedPng DecodePngFile(const std::string& path) {
    const std::string file = ReadFile(path);
    if (file.empty()) {
        DecodedPng d;
        d.fault = "cannot read " + path;
        return d;
    }
    return DecodePng(std::vector<uint8_t>(file.begin(), file.end()));
}

}  // namespace mvtest
