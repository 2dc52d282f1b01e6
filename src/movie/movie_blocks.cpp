// The block frames (kind 3) and what kind 4 shares with them: the butterfly inverse transform, the
// assembly of a macroblock's pixels through the colour tables, and the flat macroblocks.
#include <algorithm>
#include <cstring>

#include "core/app/no_coverage.h"
#include "movie/movie_blocks.h"

namespace movie {

namespace {

__extension__ typedef __int128 Wide;

// x cos(pi/4), the constant as a 32-bit fraction.
MV_NO_COVERAGE inline int64_t MulC4(int64_t x) { return int64_t((Wide(x) * 0x5A82799A) >> 31); }
// x k in floating point, rounded to the nearest integer.
MV_NO_COVERAGE inline int64_t MulK(int64_t x, double k) {
    const double v = double(x) * k;
    return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

// The 8-point inverse of the scaled transform: the butterflies of the fast forward transform run
// backwards, so that inputs prescaled by 1 / (s(r) s(c)) come out as the plain inverse.
MV_NO_COVERAGE inline void Butterflies(const int64_t o[8], int64_t d[8]) {
    // Odd part.
    const int64_t z13 = o[5] + o[3], z2 = o[5] - o[3], z11 = o[1] + o[7], z4 = o[1] - o[7];
    const int64_t tmp11 = MulC4(z11 - z13);
    const int64_t t = MulK(z2 + z4, 0.3826834);
    const int64_t tmp10 = MulK(z2, 0.5411961) + t;
    const int64_t tmp12 = MulK(z4, 1.3065630) - t;
    const int64_t tmp4 = tmp10, tmp5 = tmp10 + tmp11, tmp6 = tmp11 + tmp12, tmp7 = z11 + z13 + tmp12;
    // Even part.
    const int64_t e10 = o[0] + o[4], e11 = o[0] - o[4];
    const int64_t c = MulC4(o[2] - o[6]);
    const int64_t e13 = o[2] + o[6] + c, e12 = c;
    const int64_t tmp0 = e10 + e13, tmp3 = e10 - e13, tmp1 = e11 + e12, tmp2 = e11 - e12;
    d[0] = tmp0 + tmp7;
    d[7] = tmp0 - tmp7;
    d[1] = tmp1 + tmp6;
    d[6] = tmp1 - tmp6;
    d[2] = tmp2 + tmp5;
    d[5] = tmp2 - tmp5;
    d[3] = tmp3 + tmp4;
    d[4] = tmp3 - tmp4;
}

}  // namespace

// Arithmetic on a block's coefficients only, not traced by the fuzz build (MV_NO_COVERAGE): its
// comparisons were most of a movie's time there and say nothing of how the file was read.
MV_NO_COVERAGE void InverseDct(const int32_t coefficients[64], int32_t out[64]) {
    // 64-bit work: 32-bit inputs grow by 2^5 a pass, and no sum may wrap.
    int64_t mid[64];
    int64_t row[8], res[8];
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t* a = coefficients + r * 8;
        if ((a[1] | a[2] | a[3] | a[4] | a[5] | a[6] | a[7]) == 0) {
            for (int32_t n = 0; n < 8; ++n) mid[n * 8 + r] = a[0];
            continue;
        }
        for (int32_t i = 0; i < 8; ++i) row[i] = a[i];
        Butterflies(row, res);
        for (int32_t n = 0; n < 8; ++n) mid[n * 8 + r] = res[n];
    }
    for (int32_t n = 0; n < 8; ++n) {
        const int64_t* m = mid + n * 8;
        Butterflies(m, res);
        for (int32_t i = 0; i < 8; ++i) out[n * 8 + i] = int32_t(res[i] >> 17);
    }
}

namespace dct {

bool TargetUsable(const BlockTarget& t) {
    const int64_t row = int64_t(t.width) * (t.wide32 ? 4 : 2);
    return t.dest && t.width > 0 && t.height > 0 && t.pitchBytes >= row;
}

namespace {

MV_NO_COVERAGE inline int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// The 32-bit pair of one pixel: set A by the low 7 bits, set B by the clamped table indexes.
MV_NO_COVERAGE inline uint32_t PixelA(const MovieColourTables& t, int32_t y, int32_t cb, int32_t cr) {
    return t.lumaA[y & 127] + t.blueDiffA[cb & 127] + t.redDiffA[cr & 127];
}
MV_NO_COVERAGE inline uint32_t PixelB(const MovieColourTables& t, int32_t y, int32_t cb, int32_t cr) {
    const int32_t k = y + 256;  // |y| stays below 2^24 after the transform's shift
    const int32_t bi = Clamp(cb + 128, 255), ri = Clamp(cr + 128, 255);
    return t.lumaRedB[Clamp(k + t.crRedB[ri], 511)] + t.lumaGreenB[Clamp(k + t.cbGreenB[bi] + t.crGreenB[ri], 511)] +
           t.lumaBlueB[Clamp(k + t.cbBlueB[bi], 511)];
}

// The loop over a macroblock's pixels (not traced by the fuzz build); the clipping stays traced.
template <bool SetB>
MV_NO_COVERAGE void AssembleRows(const BlockTarget& target, const MovieColourTables& colours, const MacroblockWork& w,
                                 int32_t x, int32_t y, int32_t cols, int32_t rows) {
    for (int32_t j = 0; j < rows; ++j) {
        uint32_t line[16];
        const int32_t* ly = w.pixels[(j >> 3) * 2] + (j & 7) * 8;
        const int32_t* cbRow = w.pixels[4] + (j >> 1) * 8;
        const int32_t* crRow = w.pixels[5] + (j >> 1) * 8;
        for (int32_t i = 0; i < 16; ++i) {
            const int32_t yv = i < 8 ? ly[i] : ly[64 + i - 8];
            line[i] = SetB ? PixelB(colours, yv, cbRow[i >> 1], crRow[i >> 1])
                           : PixelA(colours, yv, cbRow[i >> 1], crRow[i >> 1]);
        }
        uint8_t* out = target.dest + ptrdiff_t(y + j) * target.pitchBytes;
        if (target.wide32) {
            std::memcpy(out + ptrdiff_t(x) * 4, line, size_t(cols) * 4);
        } else {
            uint16_t half[16];
            for (int32_t i = 0; i < 16; ++i) half[i] = uint16_t(line[i]);
            std::memcpy(out + ptrdiff_t(x) * 2, half, size_t(cols) * 2);
        }
    }
}

template <bool SetB>
void Assemble(const BlockTarget& target, const MovieColourTables& colours, const MacroblockWork& w, int32_t x,
              int32_t y) {
    const int32_t cols = std::min(16, target.width - x), rows = std::min(16, target.height - y);
    if (cols <= 0 || rows <= 0) return;
    AssembleRows<SetB>(target, colours, w, x, y, cols, rows);
}

}  // namespace

void PutMacroblock(const BlockTarget& target, const MovieColourTables& colours, MacroblockWork& work, int32_t x,
                   int32_t y, bool setB) {
    for (int32_t b = 0; b < 6; ++b) InverseDct(work.coefficients[b], work.pixels[b]);
    if (setB)
        Assemble<true>(target, colours, work, x, y);
    else
        Assemble<false>(target, colours, work, x, y);
}

}  // namespace dct

namespace {

void PutYuvBlock(const BlockTarget& target, const MovieColourTables& colours, const uint8_t luma[4], uint8_t cb,
                 uint8_t cr, int32_t x, int32_t y, bool wide) {
    const int32_t cols = std::min(16, target.width - x), rows = std::min(16, target.height - y);
    if (cols <= 0 || rows <= 0 || x < 0 || y < 0) return;
    const uint32_t chroma = colours.blueDiffA[cb & 127] + colours.redDiffA[cr & 127];
    for (int32_t half = 0; half < 2; ++half) {
        const uint32_t left = colours.lumaA[luma[half * 2] & 127] + chroma;
        const uint32_t right = colours.lumaA[luma[half * 2 + 1] & 127] + chroma;
        uint32_t line[16];
        uint16_t line16[16];
        for (int32_t i = 0; i < 16; ++i) {
            line[i] = i < 8 ? left : right;
            line16[i] = uint16_t(line[i]);
        }
        for (int32_t j = half * 8; j < std::min(rows, half * 8 + 8); ++j) {
            uint8_t* out = target.dest + ptrdiff_t(y + j) * target.pitchBytes;
            if (wide)
                std::memcpy(out + ptrdiff_t(x) * 4, line, size_t(cols) * 4);
            else
                std::memcpy(out + ptrdiff_t(x) * 2, line16, size_t(cols) * 2);
        }
    }
}

// The bits of one coded macroblock, from the lowest bit of each byte up; a read past its bytes
// fails and leaves the macroblock undrawn.
class LowBitReader {
public:
    explicit LowBitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // The next n (1..16) bits without using them; false past the end.
    bool peek(int32_t n, uint32_t& out) {
        while (count_ < n) {
            if (next_ >= bytes_.size()) return false;
            cache_ |= uint64_t(bytes_[next_++]) << count_;
            count_ += 8;
        }
        out = uint32_t(cache_ & ((uint64_t(1) << n) - 1));
        return true;
    }
    void skip(int32_t n) {
        cache_ >>= n;
        count_ -= n;
    }
    // Whatever is available of the next 16 bits, as many as remain.
    int32_t fill() {
        while (count_ <= 56 && next_ < bytes_.size()) {
            cache_ |= uint64_t(bytes_[next_++]) << count_;
            count_ += 8;
        }
        return count_;
    }
    uint32_t bits() const { return uint32_t(cache_); }

private:
    std::span<const uint8_t> bytes_;
    size_t next_ = 0;
    uint64_t cache_ = 0;
    int32_t count_ = 0;
};

inline int32_t Signed(uint32_t v, int32_t bits) { return int32_t(v << (32 - bits)) >> (32 - bits); }

// One block: the DC, then codes until positions 1 to 63 are covered.
bool ReadBlock(LowBitReader& in, const int32_t dequant[64], int32_t a[64]) {
    std::memset(a, 0, 64 * sizeof(int32_t));
    uint32_t dc = 0;
    if (!in.peek(8, dc)) return false;
    in.skip(8);
    a[0] = dct::Dequant(Signed(dc, 8), dequant[0]);
    int32_t pos = 1;
    while (pos < 64) {
        const int32_t have = in.fill();
        const uint32_t bits = in.bits();
        if (have < 3) return false;
        if ((bits & 1) == 0) {
            in.skip(3);
            switch ((bits >> 1) & 3) {
                case 0: pos += 1; break;
                case 2: pos += 2; break;
                case 1:
                case 3: {
                    const int32_t p = kMovieScanOrder[pos++];
                    a[p] = dct::Dequant((bits & 4) ? -1 : 1, dequant[p]);
                    break;
                }
            }
            continue;
        }
        if (have < 8) return false;
        const uint32_t six = (bits >> 2) & 63;
        if ((bits & 2) == 0) {  // a run of zeros; beyond position 63 it ends the block
            in.skip(8);
            pos += int32_t(six);
            continue;
        }
        int32_t value = 0;
        if (six != 63) {
            in.skip(8);
            value = Signed(six, 6);
        } else {
            if (have < 16) return false;
            in.skip(16);
            value = Signed((bits >> 8) & 255, 8);
        }
        const int32_t p = kMovieScanOrder[pos++];
        a[p] = dct::Dequant(value, dequant[p]);
    }
    return true;
}

// ((x table[0] + 32768) / 65536) / 2, both rounded down: a flat value's 7-bit table index.
inline uint8_t FlatIndex(uint8_t x, int32_t dc) {
    const int64_t v = ((int64_t(int8_t(x)) * dc + 32768) >> 16) >> 1;
    return uint8_t(v & 127);
}

}  // namespace

void PutYuvBlock16(const BlockTarget& target, const MovieColourTables& colours, const uint8_t luma[4], uint8_t cb,
                   uint8_t cr, int32_t x, int32_t y) {
    PutYuvBlock(target, colours, luma, cb, cr, x, y, false);
}
void PutYuvBlock32(const BlockTarget& target, const MovieColourTables& colours, const uint8_t luma[4], uint8_t cb,
                   uint8_t cr, int32_t x, int32_t y) {
    PutYuvBlock(target, colours, luma, cb, cr, x, y, true);
}

bool DecodeBlockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                      std::span<const uint8_t> payload) {
    if (!dct::TargetUsable(target)) return false;
    dct::MacroblockWork work;
    bool whole = true;
    size_t at = 0;
    for (int32_t y = 0; y < target.height; y += 16) {
        for (int32_t x = 0; x < target.width; x += 16) {
            if (at >= payload.size()) return false;
            const size_t b = payload[at++];
            if (b > payload.size() - at) return false;
            const std::span<const uint8_t> body = payload.subspan(at, b);
            at += b;
            if (b >= 13) {
                LowBitReader in(body);
                bool ok = true;
                for (int32_t blk = 0; blk < 6 && ok; ++blk) ok = ReadBlock(in, dequant, work.coefficients[blk]);
                if (ok)
                    dct::PutMacroblock(target, colours, work, x, y, false);
                else
                    whole = false;
                continue;
            }
            uint8_t v[6];
            if (b == 3) {
                v[0] = v[1] = v[2] = v[3] = body[0];
                v[4] = body[1];
                v[5] = body[2];
            } else if (b == 6 || b == 12) {
                for (size_t i = 0; i < 6; ++i) v[i] = body[b == 6 ? i : 2 * i];
            } else {
                continue;
            }
            uint8_t luma[4];
            for (int32_t i = 0; i < 4; ++i) luma[i] = FlatIndex(v[i], dequant[0]);
            PutYuvBlock(target, colours, luma, FlatIndex(v[4], dequant[0]), FlatIndex(v[5], dequant[0]), x, y,
                        target.wide32);
        }
    }
    return whole;
}

}  // namespace movie
