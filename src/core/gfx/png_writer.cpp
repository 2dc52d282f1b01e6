/*
 * Takes 5-5-5 pixels to a PNG file in steps that feed one another: the ring frame is unrolled into
 * a plain surface, its pixels are widened to RGB bytes, the encoder compresses them, and an empty
 * result passes failure up to the writing functions, which put it into words.
 */
#include "core/gfx/png_writer.h"

#include "core/gfx/presentation.h"
#include "platform/file_system.h"
#include "platform/png_encoder.h"

namespace PngWriter {

std::vector<uint8_t> EncodePngRgb(Size size, const std::vector<uint8_t>& rgb) {
    // The empty test comes first, so a negative area never reaches the cast; 640 x 480 needs
    // exactly 921600 bytes.
    if (size.empty() || rgb.size() != static_cast<size_t>(size.area()) * 3) return {};
    std::vector<uint8_t> png;
    if (!platform::png::EncodeRgb8(size.width, size.height, rgb.data(), static_cast<size_t>(size.width) * 3, &png,
                                   nullptr))
        return {};
    return png;
}

std::vector<uint8_t> EncodePng555(const Surface16& surface) {
    if (!surface.valid()) return {};
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(surface.size().area()) * 3);
    for (int32_t y = 0; y < surface.height; ++y) {
        // Fetched per row because a surface's pitch may exceed its width; the RGB rows are packed.
        const uint16_t* row = surface.row(y);
        for (int32_t x = 0; x < surface.width; ++x) {
            // Red ends up in bits 16 to 23: 0x4000 (red 16 of 31) gives the bytes 132, 0, 0.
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
    // The offset moves the start backwards: at 640 x 480 with ring start 0, an offset 10 rows down
    // gives -6400, wrapped to 300800, so the frame's last 10 rows come out on top.
    UnrollRectangles(AsTarget(picture.view()), frame,
                     PictureRingStart(g_frame.ringStart, frame.size(), g_gameAreaOffset));
    return WritePng555(path, picture.view(), error);
}

}  // namespace PngWriter
