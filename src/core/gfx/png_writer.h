// The PNG writer for pictures of the frame (the client's screenshots of an unattended run, the
// developer tools' pictures): 8-bit RGB, compressed by the platform's PNG encoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace PngWriter {

// The PNG file of a picture given as rows of (red, green, blue) bytes, top row first; empty when
// the size is not positive, rgb does not hold width x height x 3 bytes or the encoder fails.
std::vector<uint8_t> EncodePngRgb(Size size, const std::vector<uint8_t>& rgb);
// The PNG file of a 5-5-5 surface, each channel widened to 8 bits.
std::vector<uint8_t> EncodePng555(const Surface16& surface);
// EncodePng555 written to path (atomically: a temporary file renamed over it); false with a
// reason in *error.
bool WritePng555(const std::string& path, const Surface16& surface, std::string* error);
// The frame buffer as the window shows it (the ring unrolled from its start, the game-area offset
// applied; the cursor is not part of it) written to path; false with a reason in *error.
bool WriteShownFrame(const std::string& path, std::string* error);

}  // namespace PngWriter
