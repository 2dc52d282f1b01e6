// The reference renderer of the movie's palette frames: draws each frame from the encoder's
// symbols (movie_encoder_palette.h) in plain code, one pixel at a time, so that a test holds the
// client's decoder against it pixel for pixel. It reads no bytes and shares nothing with src.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "forge/movie_encoder_palette.h"

namespace forge {

// A 15- or 16-bit target: bit counts and shifts of red, green and blue.
struct ReferenceFormat {
    int redBits = 5, greenBits = 5, blueBits = 5;
    int redShift = 10, greenShift = 5, blueShift = 0;
};

class PaletteReference {
  public:
    // A key frame: its entries (scaled by the colour level, in percent) over the palette, and
    // its picture from the commands; a picture that ends early is filled with index 0.
    void Key(const KeyFrameSymbols& frame, int colourLevel);
    // A delta frame over the last picture; false (nothing changed) before a key frame.
    bool Delta(const DeltaFrameSymbols& frame);

    // The picture as target pixels, row by row, each pixel twice with doubled width.
    std::vector<uint16_t> Pixels(const ReferenceFormat& format, bool doubleWidth) const;

    int32_t width = 0, height = 0;
    std::vector<uint8_t> picture;
    std::array<std::array<uint8_t, 3>, 256> palette{};
    std::vector<uint32_t> codes;
};

}  // namespace forge
