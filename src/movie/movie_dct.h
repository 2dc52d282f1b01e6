// What the two DCT frame kinds share inside the movie module: the saturated coefficient product,
// the work area of one macroblock and its assembly into pixels.
#pragma once
#include <cstdint>

#include "movie/movie_blocks.h"

namespace movie::dct {

// value x table entry, saturated to 32 bits (hostile levels at quality 0 pass 2^32).
inline int32_t Dequant(int64_t value, int32_t entry) {
    const int64_t p = value * entry;
    return p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : int32_t(p);
}

// One macroblock's six blocks (luma top-left, top-right, bottom-left, bottom-right, Cb, Cr): the
// coefficients, then the pictures after the inverse transform.
struct MacroblockWork {
    int32_t coefficients[6][64];
    int32_t pixels[6][64];
};

// Transforms the six blocks and writes the macroblock at (x, y), clipped to the target, through
// colour set A or set B.
void PutMacroblock(const BlockTarget& target, const MovieColourTables& colours, MacroblockWork& work, int32_t x,
                   int32_t y, bool setB);

// Whether a target can be written: frames, a size, and a pitch that holds a row.
bool TargetUsable(const BlockTarget& target);

}  // namespace movie::dct
