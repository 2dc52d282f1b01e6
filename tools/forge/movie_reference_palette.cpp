/*
 * Replays palette frames into a picture of palette indices that is kept from frame to frame. Key
 * sets the size, rebuilds the picture and clears the block codes, so it has to come before Delta,
 * which redraws each 4 x 4 block from the last picture or a codebook. Pixels turns the indices
 * into target pixels through the current palette and changes no state.
 */
#include "forge/movie_reference_palette.h"

#include <algorithm>

namespace forge {

void PaletteReference::Key(const KeyFrameSymbols& frame, int colourLevel) {
    for (size_t i = 0; i < frame.palette.size() && i < 256; ++i)
        for (int c = 0; c < 3; ++c) palette[i][size_t(c)] = uint8_t(std::min(frame.palette[i][size_t(c)] * colourLevel / 100, 255));
    width = frame.width;
    height = frame.height;
    std::vector<uint8_t> out;
    for (const LzCommand& c : frame.commands) {
        for (uint8_t b : c.literal) out.push_back(b);
        if (c.form == LzForm::End) break;
        if (c.form == LzForm::Literals) continue;
        // Copying byte by byte lets a copy overlap its own output: after 5, 7, distance 2 and
        // length 4 add 5, 7, 5, 7.
        for (uint32_t i = 0; i < c.length; ++i) out.push_back(out[out.size() - c.distance]);
    }
    out.resize(size_t(width) * size_t(height), 0);
    picture = out;
    codes.assign(size_t((width + 3) / 4) * size_t((height + 3) / 4), 0);
}

bool PaletteReference::Delta(const DeltaFrameSymbols& frame) {
    if (width == 0) return false;
    // Without code bits, the codes of the frame before stay in force.
    if (frame.codeBits) codes = frame.codes;
    std::vector<std::array<uint8_t, 16>> book = frame.raw;
    for (const PackedEntry& e : frame.packed) {
        std::array<uint8_t, 16> entry{};
        // The first pixel's selector is in the top two bits.
        for (int j = 0; j < 16; ++j) entry[size_t(j)] = e.index[(e.selector >> (2 * (15 - j))) & 3];
        book.push_back(entry);
    }
    // Motion must read the old picture, as the loop overwrites it in place.
    const std::vector<uint8_t> previous = picture;
    const uint32_t m = uint32_t(frame.motion.size());
    const int32_t across = (width + 3) / 4;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t bx = x / 4, by = y / 4;
            const uint32_t code = codes[size_t(by * across + bx)];
            uint8_t value;
            if (code < m) {
                // The block's source, held inside the picture (a partial block by its own size).
                const int32_t bw = std::min(4, width - bx * 4), bh = std::min(4, height - by * 4);
                const int32_t sx = std::clamp(bx * 4 + frame.motion[code].dx, 0, width - bw);
                const int32_t sy = std::clamp(by * 4 + frame.motion[code].dy, 0, height - bh);
                value = previous[size_t((sy + y % 4) * width + sx + x % 4)];
            } else {
                // Codes from m on index the book, raw entries first: with m = 3, code 5 is
                // book[2].
                value = book[code - m][size_t((y % 4) * 4 + x % 4)];
            }
            picture[size_t(y * width + x)] = value;
        }
    }
    return true;
}

std::vector<uint16_t> PaletteReference::Pixels(const ReferenceFormat& f, bool doubleWidth) const {
    std::vector<uint16_t> out;
    for (uint8_t index : picture) {
        const auto& e = palette[index];
        const uint16_t pixel = uint16_t((e[0] >> (8 - f.redBits)) << f.redShift | (e[1] >> (8 - f.greenBits)) << f.greenShift |
                                        (e[2] >> (8 - f.blueBits)) << f.blueShift);
        out.push_back(pixel);
        if (doubleWidth) out.push_back(pixel);
    }
    return out;
}

}  // namespace forge
