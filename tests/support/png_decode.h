// A reader of the PNG files our writer makes (8-bit RGB, compressed), for tests that check a
// written picture: the system's PNG library reads the file (checking its chunks' CRCs and the
// zlib stream) into rows of (red, green, blue) bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mvtest {

struct DecodedPng {
    bool ok = false;
    std::string fault;
    uint32_t width = 0, height = 0;
    bool rgb8 = false;  // the file itself is 8-bit RGB without alpha (as our writer makes them)
    std::vector<uint8_t> pixels;  // width x height x 3 bytes, top row first

    // The pixel at (x, y) as 0x00RRGGBB (0 outside the picture).
    uint32_t rgb(uint32_t x, uint32_t y) const;
};

DecodedPng DecodePng(const std::vector<uint8_t>& png);
// The file at path, decoded (fault "cannot read" when it cannot be read).
DecodedPng DecodePngFile(const std::string& path);

}  // namespace mvtest
