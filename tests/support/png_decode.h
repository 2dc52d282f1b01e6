// A reader of the PNG files our writer makes (RGB, 8 bits, stored deflate blocks), for tests that
// check a written picture: the chunks with checked CRCs, the header, and the zlib stream undone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mvtest {

struct DecodedPng {
    bool ok = false;
    std::string fault;
    std::vector<std::string> chunks;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> raw;  // rows with their filter byte
    int storedBlocks = 0;

    // The pixel at (x, y) as 0x00RRGGBB (0 outside the picture).
    uint32_t rgb(uint32_t x, uint32_t y) const;
};

DecodedPng DecodePng(const std::vector<uint8_t>& png);
// The file at path, decoded (fault "cannot read" when it cannot be read).
DecodedPng DecodePngFile(const std::string& path);

}  // namespace mvtest
