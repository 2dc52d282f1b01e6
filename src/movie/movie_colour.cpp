// The tables the DCT frame kinds share: the prescale table, the intra matrix, the two
// dequantisation tables, the colour table sets A and B with the colour packing, and the copied
// macroblocks of kind 4.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie/movie_blocks.h"

namespace movie {

// round(8192 / (s(r) s(c))), s(0) = 1, s(k) = sqrt(2) cos(k pi / 16).
const int32_t kMoviePrescale[64] = {
    8192,  5906,  6270,  6967,  8192,  10426, 15137, 29692,  //
    5906,  4258,  4520,  5023,  5906,  7517,  10913, 21407,  //
    6270,  4520,  4799,  5332,  6270,  7980,  11585, 22725,  //
    6967,  5023,  5332,  5925,  6967,  8867,  12873, 25251,  //
    8192,  5906,  6270,  6967,  8192,  10426, 15137, 29692,  //
    10426, 7517,  7980,  8867,  10426, 13270, 19266, 37791,  //
    15137, 10913, 11585, 12873, 15137, 19266, 27969, 54864,  //
    29692, 21407, 22725, 25251, 29692, 37791, 54864, 107619,
};

// The default intra quantiser matrix of MPEG-1 video.
const int32_t kMovieIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,
};

const uint8_t kMovieScanOrder[64] = {
    0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40,  //
    33, 26, 19, 12, 5,  6,  13, 20, 27, 34, 41, 48, 56, 49, 42, 35,  //
    28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58, 51, 44, 37, 30,  //
    23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63,
};

void BuildDequantKind3(int32_t quality, int32_t table[64]) {
    const int32_t q = std::clamp(quality, 0, 100);
    const int32_t d = (22 * (100 - q)) / 100 + 8;
    const int32_t e = (50 * (100 - q)) / 100 + 10 - d;
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 8; ++c) table[r * 8 + c] = kMoviePrescale[r * 8 + c] * (d + ((r + c) * e) / 14);
}

void BuildDequantKind4(int32_t quality, int32_t table[64]) {
    const int32_t q = std::clamp(quality, 0, 100);
    if (q == 100) {
        for (int32_t i = 0; i < 64; ++i) table[i] = kMoviePrescale[i] * 8;
        return;
    }
    const float f = float(107 - q) * 0.0625f;
    for (int32_t i = 0; i < 64; ++i) {
        // At quality 0 the product reaches 2^42: 64-bit, and the result (below 2^26) fits.
        const int64_t m = int64_t(float(kMovieIntraMatrix[i]) * f * 65536.0f);
        table[i] = int32_t((int64_t(kMoviePrescale[i]) * m + 32768) >> 16);
    }
    table[0] = kMoviePrescale[0] * 8;
}

namespace {

struct Channel {
    int bits, shift;
};

// A format's channels with widths of 0..8 bits at positions that keep both halves apart.
void Channels(const MoviePixelFormat& f, Channel out[3]) {
    const int bits[3] = {f.redBits, f.greenBits, f.blueBits};
    const int shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    for (int i = 0; i < 3; ++i) {
        out[i].bits = std::clamp(bits[i], 0, 8);
        out[i].shift = std::clamp(shifts[i], 0, 16 - out[i].bits);
    }
}

// An 8-bit level in a channel of the given width, rounded down.
int32_t Reduce(int32_t level, int bits) { return level >> (8 - bits); }

// C x k / 65536 (an 8-bit level) in channel units, rounded to nearest.
int32_t Contribution(int32_t c, int32_t k, int bits) {
    return int32_t(((int64_t(c) * k * (int64_t(1) << bits)) + (int64_t(1) << 23)) >> 24);
}

}  // namespace

uint32_t PackColour(int32_t red, int32_t green, int32_t blue, const MoviePixelFormat& format) {
    Channel ch[3];
    Channels(format, ch);
    // Two's complement sums: a negative contribution borrows from the channels above, and adding
    // the packed values gives back each channel's own sum while it stays in its range.
    const int64_t s = int64_t(red) * (int64_t(1) << ch[0].shift) + int64_t(green) * (int64_t(1) << ch[1].shift) +
                      int64_t(blue) * (int64_t(1) << ch[2].shift);
    const uint32_t low = uint32_t(s);
    return low + (low << 16);
}

void BuildColourTables(const MoviePixelFormat& format, int32_t colourLevel, MovieColourTables* out) {
    *out = MovieColourTables{};
    out->format = format;
    Channel ch[3];
    Channels(format, ch);
    // Set A.
    for (int32_t i = 0; i < 128; ++i) {
        const int32_t v = i < 64 ? i : i - 128;
        const int32_t y = 128 + 2 * v + 1;
        const int32_t c = 2 * v + 1;
        out->lumaA[i] = PackColour(Reduce(y, ch[0].bits), Reduce(y, ch[1].bits), Reduce(y, ch[2].bits), format);
        out->blueDiffA[i] = PackColour(0, Contribution(c, -22550, ch[1].bits), Contribution(c, 116129, ch[2].bits), format);
        out->redDiffA[i] = PackColour(Contribution(c, 91881, ch[0].bits), Contribution(c, -46799, ch[1].bits), 0, format);
    }
    // Set B: luma entries per channel, clamped, at the channel's position; the pair's second pixel
    // rounded up by half a step of the channel.
    const int64_t level = std::max<int32_t>(colourLevel, 0);
    uint32_t* luma[3] = {out->lumaRedB, out->lumaGreenB, out->lumaBlueB};
    for (int32_t k = 0; k < 512; ++k) {
        const int32_t y = 2 * k - 384;
        const int64_t scaled = int64_t(double(y) * 1.164);  // toward zero
        const int32_t v = int32_t(std::clamp<int64_t>(scaled * level / 100, 0, 255));
        for (int i = 0; i < 3; ++i) {
            const int32_t half = (1 << (8 - ch[i].bits)) >> 1;
            const uint32_t low = uint32_t(Reduce(v, ch[i].bits));
            const uint32_t high = uint32_t(Reduce(std::min(v + half, 255), ch[i].bits));
            luma[i][k] = (low << ch[i].shift) | (high << (ch[i].shift + 16));
        }
    }
    // The colour differences as offsets into the luma tables: the chroma term over 1.164, in
    // entries (two levels each) of a value that stands for twice its level, as the luma does.
    constexpr double kOverLuma = 0.859106529;
    for (int32_t i = 0; i < 256; ++i) {
        const double c = double(i - 128);
        out->crRedB[i] = int32_t(std::lround(1.596 * kOverLuma * c));
        out->crGreenB[i] = int32_t(std::lround(-0.813 * kOverLuma * c));
        out->cbGreenB[i] = int32_t(std::lround(-0.391 * kOverLuma * c));
        out->cbBlueB[i] = int32_t(std::lround(2.018 * kOverLuma * c));
    }
    out->built = true;
}

namespace {

int32_t Motion(int32_t v) {
    v &= 15;
    return v < 8 ? v : v - 16;
}

template <size_t Bytes>
void CopyBlock(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
               int32_t motionY, int32_t width, int32_t height) {
    const int32_t dx = Motion(motionX), dy = Motion(motionY);
    // Destination columns and rows whose source lies inside the frame too.
    const int32_t x0 = std::max({x, 0, dx}), x1 = std::min({x + 16, width, width + dx});
    const int32_t y0 = std::max({y, 0, dy}), y1 = std::min({y + 16, height, height + dy});
    if (x0 >= x1 || y0 >= y1) return;
    for (int32_t row = y0; row < y1; ++row) {
        std::memmove(dest + ptrdiff_t(row) * pitchBytes + ptrdiff_t(x0) * Bytes,
                     previous + ptrdiff_t(row - dy) * pitchBytes + ptrdiff_t(x0 - dx) * Bytes,
                     size_t(x1 - x0) * Bytes);
    }
}

}  // namespace

void CopyBlock16(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY, int32_t width, int32_t height) {
    CopyBlock<2>(dest, previous, x, y, pitchBytes, motionX, motionY, width, height);
}
void CopyBlock32(uint8_t* dest, const uint8_t* previous, int32_t x, int32_t y, int32_t pitchBytes, int32_t motionX,
                 int32_t motionY, int32_t width, int32_t height) {
    CopyBlock<4>(dest, previous, x, y, pitchBytes, motionX, motionY, width, height);
}

}  // namespace movie
