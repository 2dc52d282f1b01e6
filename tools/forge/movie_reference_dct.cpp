// The reference renderer of the DCT frame kinds, in plain code: every pixel computed from the
// symbols and the format's formulas, nothing shared with the client's decoders.
#include "forge/movie_reference_dct.h"

#include <algorithm>
#include <cmath>

namespace forge::dct {

// Entry k gives the picture index of the k-th coded coefficient. ArrayPosition swaps its row and
// column before use, so entries 1 and 2 (picture indices 1 and 8) land at array positions 8 and 1.
const std::array<uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The matrix is not symmetric: row 1, column 3 holds 24, while row 3, column 1 holds 22. Swapping
// r and c in a lookup would therefore change the steps.
const std::array<int32_t, 64> kIntraMatrix = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

namespace {

const double kPi = 3.14159265358979323846;

// One axis of the scale that the butterflies in Inverse8 leave out. Prescale divides by it and
// ReferenceIdctDouble multiplies it back in. S(0) is 1 and S(1) is about 1.387.
double S(int32_t k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * kPi / 16.0); }

// Dequantised products are formed in 64 bits and held at the int32_t limits here, so an extreme
// level sticks at the limit instead of wrapping to the other sign.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The position in the coefficient array of the k-th coefficient: the zigzag, transposed.
int32_t ArrayPosition(int32_t k) {
    const int32_t p = kZigzag[size_t(k)];
    // The transpose makes an array row a horizontal frequency, which is what both inverse
    // transforms expect: k = 1 has p = 1 and goes to position 8, row 1, column 0.
    return (p % 8) * 8 + p / 8;
}

int32_t QualityOf(int32_t q) { return std::clamp(q, 0, 100); }

}  // namespace

// The result carries 13 fractional bits: (0, 0) gives 8192 and (1, 0) gives 8192 / 1.387, rounded
// to 5906.
int32_t Prescale(int32_t r, int32_t c) { return int32_t(std::lround(8192.0 / (S(r) * S(c)))); }

double Kind3Step(int32_t quality, int32_t r, int32_t c) {
    const int32_t q = QualityOf(quality);
    // d is the step at (0, 0) and d + e the step at (7, 7), with r + c running from 0 to 14
    // between them. Quality 100 goes from 8 to 10, quality 0 from 30 to 60. The divisions are
    // integer ones, so quality 50 at (1, 0) gives 19 + 16 / 14 = 20.
    const int32_t d = 22 * (100 - q) / 100 + 8;
    const int32_t e = 50 * (100 - q) / 100 + 10 - d;
    return double(d + (r + c) * e / 14);
}

// The step is already a whole number, so the cast loses nothing. At quality 100, entry (0, 0) is
// 8192 * 8 = 65536.
int32_t Kind3Entry(int32_t quality, int32_t r, int32_t c) { return Prescale(r, c) * int32_t(Kind3Step(quality, r, c)); }

namespace {
int64_t Kind4Multiplier(int32_t q, int32_t r, int32_t c) {
    // The step in 16.16 fixed point. The factor is a whole number of sixteenths, so the float
    // arithmetic is exact: quality 91 gives a factor of 1, and the matrix entry itself becomes the
    // step.
    const float f = float(107 - q) * 0.0625f;
    return int64_t(float(kIntraMatrix[size_t(r * 8 + c)]) * f * 65536.0f);
}
}  // namespace

int32_t Kind4Entry(int32_t quality, int32_t r, int32_t c) {
    const int32_t q = QualityOf(quality);
    // The DC step stays 8 at every quality, unlike kind 3, where it grows as quality falls. At
    // quality 100 the matrix is left out altogether.
    if (q == 100 || (r == 0 && c == 0)) return Prescale(r, c) * 8;
    // Adding 32768 rounds the 16.16 product to nearest. At quality 91, entry (0, 1) is 5906 * 16 =
    // 94496.
    return int32_t((int64_t(Prescale(r, c)) * Kind4Multiplier(q, r, c) + 32768) / 65536);
}

double Kind4Step(int32_t quality, int32_t r, int32_t c) {
    const int32_t q = QualityOf(quality);
    if (q == 100 || (r == 0 && c == 0)) return 8.0;
    return double(Kind4Multiplier(q, r, c)) / 65536.0;
}

namespace {

// The products in TimesCos4 can pass 64 bits, since sums of several saturated coefficients are
// multiplied by a 31-bit constant.
__extension__ typedef __int128 Big;

// Multiplies by about 0.70710678 and rounds down. Division truncates towards zero, so a negative
// remainder takes off one more: x = -1 gives -1, while x = 1 gives 0.
int64_t TimesCos4(int64_t x) { return int64_t(Big(x) * Big(0x5A82799A) / (Big(1) << 31) - (Big(x) * Big(0x5A82799A) % (Big(1) << 31) < 0 ? 1 : 0)); }

// Rounds to nearest, unlike TimesCos4. The two roundings are not interchangeable, as either one
// can change the last bit of a result.
int64_t Times(int64_t x, double k) { return int64_t(std::llround(double(x) * k)); }

// The fast forward transform's flow graph read from its outputs back to its inputs.
void Inverse8(const int64_t in[8], int64_t out[8]) {
    const int64_t sumOdd53 = in[5] + in[3];
    const int64_t diffOdd53 = in[5] - in[3];
    const int64_t sumOdd17 = in[1] + in[7];
    const int64_t diffOdd17 = in[1] - in[7];
    // This product is shared by a and c, so the rotation of the two odd differences takes three
    // multiplications instead of four.
    const int64_t rotated = Times(diffOdd53 + diffOdd17, 0.3826834);
    const int64_t a = Times(diffOdd53, 0.5411961) + rotated;
    const int64_t b = TimesCos4(sumOdd17 - sumOdd53);
    const int64_t c = Times(diffOdd17, 1.3065630) - rotated;
    const int64_t odd[4] = {a, a + b, b + c, sumOdd17 + sumOdd53 + c};  // for outputs 3/4, 2/5, 1/6, 0/7
    const int64_t rot2 = TimesCos4(in[2] - in[6]);
    const int64_t p = in[0] + in[4], q = in[0] - in[4];
    const int64_t r = in[2] + in[6] + rot2;
    const int64_t even[4] = {p + r, q + rot2, q - rot2, p - r};  // for outputs 0/7, 1/6, 2/5, 3/4
    for (int32_t i = 0; i < 4; ++i) {
        // The odd array is stored in the opposite order to the even one, hence 3 - i. Each pair
        // gives two mirrored outputs: i = 0 joins even[0] and odd[3] into outputs 0 and 7.
        out[i] = even[i] + odd[3 - i];
        out[7 - i] = even[i] - odd[3 - i];
    }
}

}  // namespace

void ReferenceIdctFixed(const int32_t coefficients[64], int32_t out[64]) {
    int64_t middle[8][8];  // [output n][source row r]
    for (int32_t r = 0; r < 8; ++r) {
        int64_t in[8], res[8];
        for (int32_t i = 0; i < 8; ++i) in[i] = coefficients[r * 8 + i];
        Inverse8(in, res);
        // Storing the result transposed lets the second pass run over the source rows as one
        // contiguous array.
        for (int32_t n = 0; n < 8; ++n) middle[n][r] = res[n];
    }
    for (int32_t n = 0; n < 8; ++n) {
        int64_t res[8];
        Inverse8(middle[n], res);
        // The 17 bits are 13 of prescale, 3 for the transform's gain of 8 and 1 for the halving.
        // The shift comes only after both passes and rounds down, so a lone DC of 65536 gives 0
        // and one of -65536 gives -1.
        for (int32_t m = 0; m < 8; ++m) out[n * 8 + m] = int32_t(res[m] >> 17);
    }
}

void ReferenceIdctDouble(const int32_t coefficients[64], double out[64]) {
    // Orthonormal basis; the prescale undone (A s(r) s(c) / 8192), and the result halved, with the
    // picture the transform of the transposed array.
    auto basis = [](int32_t x, int32_t u) {
        return (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * kPi / 16.0);
    };
    for (int32_t n = 0; n < 8; ++n)
        for (int32_t m = 0; m < 8; ++m) {
            double sum = 0;
            for (int32_t r = 0; r < 8; ++r)
                for (int32_t c = 0; c < 8; ++c)
                    sum += double(coefficients[r * 8 + c]) * S(r) * S(c) / 8192.0 * basis(m, r) * basis(n, c);
            out[n * 8 + m] = sum / 2.0;
        }
}

namespace {

int32_t Floor(double v) { return int32_t(std::floor(v)); }

// Set A: the 7-bit JFIF conversion with the integer coefficients, each contribution an 8-bit
// level in the channel's width rounded to nearest, the channels summed unclamped.
uint32_t ColourA(const ReferenceFormat& f, int32_t y, int32_t cb, int32_t cr) {
    // Only the low 7 bits count, read as signed: 103 becomes -25 and 64 wraps to -64. The levels
    // built from them below are odd, the luma one from 1 to 255.
    auto seven = [](int32_t v) { return (v & 127) < 64 ? (v & 127) : (v & 127) - 128; };
    const int32_t level = 128 + 2 * seven(y) + 1;
    const int32_t cbc = 2 * seven(cb) + 1, crc = 2 * seven(cr) + 1;
    // Floor after adding 0.5 rounds negative contributions the same way as positive ones. With 5
    // red bits, cr = 15 gives crc = 31, and 31 * 1.402 * 32 / 256 = 5.43 becomes 5.
    auto part = [](int32_t c, int32_t k, int32_t bits) { return Floor(double(c) * k / 65536.0 * (1 << bits) / 256.0 + 0.5); };
    const int32_t red = (level >> (8 - f.redBits)) + part(crc, 91881, f.redBits);
    const int32_t green = (level >> (8 - f.greenBits)) + part(cbc, -22550, f.greenBits) + part(crc, -46799, f.greenBits);
    const int32_t blue = (level >> (8 - f.blueBits)) + part(cbc, 116129, f.blueBits);
    // A channel may be negative or too large here, and it then borrows from or carries into its
    // neighbour. Multiplying instead of shifting keeps negative values well defined.
    const int64_t sum = int64_t(red) * (1 << f.redShift) + int64_t(green) * (1 << f.greenShift) +
                        int64_t(blue) * (1 << f.blueShift);
    // Puts the pixel in both halves of the pair: 0x1234 becomes 0x12341234.
    return uint32_t(uint64_t(sum) * 65537u);
}

// Set B: the studio-range conversion with the colour level, looked up per channel at the luma
// entry moved by the colour terms over 1.164.
uint32_t ColourB(const ReferenceFormat& f, int32_t colourLevel, int32_t y, int32_t cb, int32_t cr) {
    const int32_t cbv = std::clamp(cb, -128, 127), crv = std::clamp(cr, -128, 127);
    const double over = 0.859106529;
    // The table has 512 entries with luma 0 at 256, and an index beyond either end uses the end
    // entry. The terms arrive already rounded, green's two separately, so the cast drops nothing.
    auto entry = [&](double term) { return std::clamp(y + 256 + int32_t(term), 0, 511); };
    const int32_t kr = entry(double(std::lround(1.596 * over * crv)));
    const int32_t kg = entry(double(std::lround(-0.391 * over * cbv) + std::lround(-0.813 * over * crv)));
    const int32_t kb = entry(double(std::lround(2.018 * over * cbv)));
    auto channel = [&](int32_t k, int32_t bits, int32_t shift) {
        // With y = 0 and no colour, k = 256 gives luma 128, then 148 at level 100. In 5 bits the
        // low pixel is 148 >> 3 = 18 and the high one 152 >> 3 = 19, so the two halves of a pair
        // can differ.
        const int32_t luma = 2 * k - 384;
        const int64_t scaled = int64_t(luma * 1.164);
        const int32_t v = int32_t(std::clamp<int64_t>(scaled * std::max(colourLevel, 0) / 100, 0, 255));
        const int32_t half = (1 << (8 - bits)) / 2;
        const uint32_t low = uint32_t(v >> (8 - bits)), high = uint32_t(std::min(v + half, 255) >> (8 - bits));
        return (low << shift) | (high << (shift + 16));
    };
    return channel(kr, f.redBits, f.redShift) | channel(kg, f.greenBits, f.greenShift) |
           channel(kb, f.blueBits, f.blueShift);
}

// Six transformed blocks drawn at (x, y), clipped to the picture.
void PutBlocks(ReferencePicture& out, int32_t x, int32_t y, const int32_t blocks[6][64], bool setB,
               const ReferenceFormat& f, int32_t colourLevel) {
    for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
            // Only the right and bottom edges need a test, as macroblock origins are never
            // negative.
            if (x + i >= out.width || y + j >= out.height) continue;
            // Blocks 0 to 3 are the luma quarters row by row, and each chroma value covers 2 x 2
            // pixels. Pixel i = 9, j = 3 reads block 1 at index 25 and chroma index 12.
            const int32_t luma = blocks[(j / 8) * 2 + i / 8][(j % 8) * 8 + i % 8];
            const int32_t cb = blocks[4][(j / 2) * 8 + i / 2], cr = blocks[5][(j / 2) * 8 + i / 2];
            out.pixels[size_t((y + j) * out.width + x + i)] =
                setB ? ColourB(f, colourLevel, luma, cb, cr) : ColourA(f, luma, cb, cr);
        }
}

}  // namespace

ReferencePicture RenderKind3(const Kind3Frame& frame, const ReferenceFormat& format, const ReferencePicture& before) {
    ReferencePicture out = before;
    const int32_t across = (frame.width + 15) / 16;
    for (size_t n = 0; n < frame.macroblocks.size(); ++n) {
        const Kind3Macroblock& mb = frame.macroblocks[n];
        const int32_t x = int32_t(n) % across * 16, y = int32_t(n) / across * 16;
        if (y >= frame.height) break;
        int32_t pictures[6][64];
        if (mb.form == Kind3Form::Other) continue;
        if (mb.form == Kind3Form::Coded) {
            for (int32_t b = 0; b < 6; ++b) {
                int32_t a[64] = {};
                a[0] = Saturate(int64_t(mb.blocks[b].dc) * Kind3Entry(frame.quality, 0, 0));
                int32_t k = 1;
                for (const Kind3Code& code : mb.blocks[b].codes) {
                    // Here -1 marks a code that carries a value, because a run of 0 zeros must
                    // still count as a run.
                    int32_t value = 0, zeros = -1;
                    switch (code.op) {
                        case Kind3Op::Zero: zeros = 1; break;
                        case Kind3Op::TwoZeros: zeros = 2; break;
                        case Kind3Op::Run: zeros = code.value; break;
                        case Kind3Op::PlusOne: value = 1; break;
                        case Kind3Op::MinusOne: value = -1; break;
                        case Kind3Op::Value6:
                        case Kind3Op::Value8: value = code.value; break;
                    }
                    if (zeros >= 0) {
                        // A run may carry k past 63; the check waits until a value is to be
                        // placed. Starting at 1, Zero, TwoZeros and PlusOne put the 1 at k = 4.
                        k += zeros;
                        continue;
                    }
                    if (k > 63) break;
                    // A value of 0 still uses up its position, so k moves on for every value code.
                    const int32_t p = ArrayPosition(k++);
                    a[p] = Saturate(int64_t(value) * Kind3Entry(frame.quality, p / 8, p % 8));
                }
                ReferenceIdctFixed(a, pictures[b]);
            }
        } else {
            // Flat: a value's table index, and every pixel of a quarter alike.
            const int64_t dc = Kind3Entry(frame.quality, 0, 0);
            // Rounds the dequantised value to nearest before halving, where a coded block's
            // transform only rounds down at the end. At quality 0 a value of 1 gives index 2 here,
            // but 1 through the transform.
            auto index = [&](int8_t v) { return int32_t(((int64_t(v) * dc + 32768) >> 16) >> 1) & 127; };
            for (int32_t b = 0; b < 6; ++b) {
                // Flat3 has one luma value for all four quarters; the chroma values sit at indices
                // 4 and 5 in every flat form.
                const int8_t v = mb.form == Kind3Form::Flat3 && b < 4 ? mb.flat[0] : mb.flat[size_t(b)];
                for (int32_t i = 0; i < 64; ++i) pictures[b][i] = index(v);
            }
        }
        PutBlocks(out, x, y, pictures, false, format, 100);
    }
    return out;
}

ReferencePicture RenderKind4(const Kind4Frame& frame, const ReferenceFormat& format, int32_t colourLevel,
                             const ReferencePicture& before, const ReferencePicture& previous) {
    ReferencePicture out = before;
    const int32_t across = (frame.width + 15) / 16;
    // One predictor each for luma, cb and cr, running through the whole frame without a reset.
    // Copied macroblocks leave them untouched, so the order of the macroblocks matters.
    int32_t predictor[3] = {0, 0, 0};
    for (size_t n = 0; n < frame.macroblocks.size(); ++n) {
        const Kind4Macroblock& mb = frame.macroblocks[n];
        const int32_t x = int32_t(n) % across * 16, y = int32_t(n) / across * 16;
        if (y >= frame.height) break;
        // Flag bit 0 overrides the copy mark, and the macroblock is then drawn from its blocks.
        if (mb.copy && !(frame.flags & 1)) {
            // Motion is a signed 4-bit number that is subtracted: 15 means -1 and so reads one
            // pixel to the right, 8 means -8 and reads 8 rows below.
            auto signed4 = [](int32_t v) { return (v & 15) >= 8 ? (v & 15) - 16 : (v & 15); };
            const int32_t dx = signed4(mb.motionX), dy = signed4(mb.motionY);
            for (int32_t j = 0; j < 16; ++j)
                for (int32_t i = 0; i < 16; ++i) {
                    const int32_t tx = x + i, ty = y + j, sx = tx - dx, sy = ty - dy;
                    if (tx >= out.width || ty >= out.height) continue;
                    // A source outside the picture leaves the pixel of before in place. The bounds
                    // are those of out, so previous must be at least as large.
                    if (sx < 0 || sy < 0 || sx >= out.width || sy >= out.height) continue;
                    out.pixels[size_t(ty * out.width + tx)] = previous.pixels[size_t(sy * previous.width + sx)];
                }
            continue;
        }
        int32_t pictures[6][64];
        for (int32_t b = 0; b < 6; ++b) {
            const Kind4Block& blk = mb.blocks[size_t(b)];
            int32_t& pred = predictor[b < 4 ? 0 : b - 3];
            pred += blk.dcDiff;
            int32_t a[64] = {};
            a[0] = Saturate(int64_t(pred) * Kind4Entry(frame.quality, 0, 0));
            int32_t k = 0;
            for (const Kind4Coefficient& c : blk.coefficients) {
                // The extra 1 steps onto the coefficient itself, so a run of 0 first lands on k =
                // 1 and the DC is not overwritten. Runs 0, 3 and 35 land on 1, 5 and 41.
                k += c.run + 1;
                if (k > 63) break;
                const int32_t p = ArrayPosition(k);
                a[p] = Saturate(int64_t(c.level) * Kind4Entry(frame.quality, p / 8, p % 8));
            }
            ReferenceIdctFixed(a, pictures[b]);
        }
        PutBlocks(out, x, y, pictures, frame.flags & 2, format, colourLevel);
    }
    return out;
}

}  // namespace forge::dct
