// PNG encoding through the system's PNG library: 8-bit RGB rows into a compressed file image in
// memory, so that the caller decides where and how the bytes are written (atomically, for
// pictures of the frame). Any thread; nothing is shared between calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::png {

// The PNG file of width x height pixels given as rows of (red, green, blue) bytes, top row first,
// rows rowBytes apart (at least width * 3). Deflate at the library's default level with adaptive
// row filters. False (out left empty) with a reason in *error when the size is not positive or
// the library fails.
bool EncodeRgb8(int32_t width, int32_t height, const uint8_t* rgb, size_t rowBytes, std::vector<uint8_t>* out,
                std::string* error);

}  // namespace platform::png
