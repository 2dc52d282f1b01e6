/*
 * Decodes PNG bytes with libpng's simplified API into packed RGB rows. DecodePngFile loads a file
 * and hands it to DecodePng; ok becomes true only after both header and pixels were read, and
 * otherwise fault tells which step failed.
 */
#include "support/png_decode.h"

#include <png.h>

#include <cstring>

#include "support/test_env.h"

namespace mvtest {

uint32_t DecodedPng::rgb(uint32_t x, uint32_t y) const {
    if (x >= width || y >= height) return 0;
    // Widened to size_t before multiplying, so large pictures do not overflow 32 bits; with width
    // 10, pixel (2, 1) starts at byte 36.
    const size_t at = (size_t{y} * width + x) * 3;
    // Width and height stay set when the pixel read fails, so this check covers the emptied
    // buffer.
    if (at + 3 > pixels.size()) return 0;
    return uint32_t{pixels[at]} << 16 | uint32_t{pixels[at + 1]} << 8 | pixels[at + 2];
}

DecodedPng DecodePng(const std::vector<uint8_t>& png) {
    DecodedPng d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        d.fault = std::string("header: ") + image.message;
        return d;
    }
    d.width = image.width;
    d.height = image.height;
    // Taken before the next line replaces the file's own format with the requested one, which also
    // determines the buffer size.
    d.rgb8 = image.format == PNG_FORMAT_RGB;
    image.format = PNG_FORMAT_RGB;
    d.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr)) {
        d.fault = std::string("pixels: ") + image.message;
        d.pixels.clear();
        return d;
    }
    d.ok = true;
    return d;
}

DecodedPng DecodePngFile(const std::string& path) {
    const std::string file = ReadFile(path);
    // An empty file is reported the same way as an unreadable one.
    if (file.empty()) {
        DecodedPng d;
        d.fault = "cannot read " + path;
        return d;
    }
    return DecodePng(std::vector<uint8_t>(file.begin(), file.end()));
}

}  // namespace mvtest
