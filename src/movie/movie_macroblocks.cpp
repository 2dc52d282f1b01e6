// The macroblock frames (kind 4): copied macroblocks, and intra blocks coded with the variable-
// length codes of MPEG-1 video (DC sizes, then run and level codes up to the end of the block).
#include <algorithm>
#include <array>
#include <cstring>

#include "movie/movie_blocks.h"

namespace movie {

namespace {

// A decoded code: its length in bits (0 for a code that stands nowhere in the tables) and what it
// means.
enum class CodeKind : uint8_t { Invalid, Pair, EndOfBlock, Escape };
struct Code {
    CodeKind kind = CodeKind::Invalid;
    uint8_t length = 0;
    // For a coefficient code, run is how many scan positions stay zero before the coefficient.
    uint8_t run = 0;
    // The magnitude without its sign for a coefficient code; in the two size tables the same field
    // holds the DC size, 0 to 8.
    uint8_t level = 0;
};

// Run and level codes of coefficients after the first (the sign bit follows each).
struct CodeRow {
    const char* bits;
    uint8_t run, level;
};
// The codes are prefix-free, so their order here does not matter. The prefix "10" is left for the
// end of a block and "000001" for the escape, which Tables() adds. The lookups depend on one
// property: a code of up to 8 bits has a 1 among its first six bits, and a longer one starts with
// six zeros.
constexpr CodeRow kCoefficientCodes[] = {
    {"11", 0, 1},
    {"011", 1, 1}, {"0100", 0, 2}, {"0101", 2, 1}, {"00101", 0, 3}, {"00111", 3, 1}, {"00110", 4, 1},
    {"000110", 1, 2}, {"000111", 5, 1}, {"000101", 6, 1}, {"000100", 7, 1},
    {"0000110", 0, 4}, {"0000100", 2, 2}, {"0000111", 8, 1}, {"0000101", 9, 1},
    {"00100110", 0, 5}, {"00100001", 0, 6}, {"00100101", 1, 3}, {"00100100", 3, 2}, {"00100111", 10, 1},
    {"00100011", 11, 1}, {"00100010", 12, 1}, {"00100000", 13, 1},
    {"0000001010", 0, 7}, {"0000001100", 1, 4}, {"0000001011", 2, 3}, {"0000001111", 4, 2},
    {"0000001001", 5, 2}, {"0000001110", 14, 1}, {"0000001101", 15, 1}, {"0000001000", 16, 1},
    {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11},
    {"000000011011", 1, 5}, {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3},
    {"000000011110", 6, 2}, {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1},
    {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1},
    {"0000000011010", 0, 12}, {"0000000011001", 0, 13}, {"0000000011000", 0, 14}, {"0000000010111", 0, 15},
    {"0000000010110", 1, 6}, {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4},
    {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2}, {"0000000011111", 22, 1},
    {"0000000011110", 23, 1}, {"0000000011101", 24, 1}, {"0000000011100", 25, 1}, {"0000000011011", 26, 1},
    {"00000000011111", 0, 16}, {"00000000011110", 0, 17}, {"00000000011101", 0, 18}, {"00000000011100", 0, 19},
    {"00000000011011", 0, 20}, {"00000000011010", 0, 21}, {"00000000011001", 0, 22}, {"00000000011000", 0, 23},
    {"00000000010111", 0, 24}, {"00000000010110", 0, 25}, {"00000000010101", 0, 26}, {"00000000010100", 0, 27},
    {"00000000010011", 0, 28}, {"00000000010010", 0, 29}, {"00000000010001", 0, 30}, {"00000000010000", 0, 31},
    {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34},
    {"000000000010101", 0, 35}, {"000000000010100", 0, 36}, {"000000000010011", 0, 37},
    {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},
    {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10},
    {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13},
    {"000000000011001", 1, 14},
    {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17},
    {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3}, {"0000000000011010", 11, 2},
    {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2}, {"0000000000010111", 14, 2},
    {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2}, {"0000000000011111", 27, 1},
    {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1},
    {"0000000000011011", 31, 1},
};
// The DC size codes, size 0 first: luma, then the colour differences.
constexpr const char* kLumaSizeCodes[] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
constexpr const char* kChromaSizeCodes[] = {"00", "01", "10", "110", "1110", "11110", "111110", "1111110",
                                            "11111110"};

// Lookups by the next 16 bits: codes whose first six bits hold a 1 by the top 8 bits, the rest
// (six zeros first) by the low 10 bits.
struct Lookups {
    // Slots that no code fills keep the default kind Invalid. That includes the first four here,
    // whose top six bits are zero and which belong to longCodes.
    std::array<Code, 256> shortCodes{};
    std::array<Code, 1024> longCodes{};
    std::array<Code, 256> lumaSize{}, chromaSize{};
};

// Turns a code written as text into its value, first character highest, and counts its length:
// "0101" gives 5 and length 4.
uint32_t Bits(const char* s, int32_t& length) {
    uint32_t v = 0;
    length = 0;
    for (; s[length]; ++length) v = v << 1 | uint32_t(s[length] == '1');
    return v;
}

// Writes the code into each slot whose index begins with it, so one lookup finds it whatever bits
// follow. "011" (value 3, length 3) fills the 32 slots 96 to 127 of table8; "0000001010" (value
// 10, length 10) fills the 64 slots 640 to 703 of table10. table10 may be null only for codes of
// at most 8 bits.
void Place(std::array<Code, 256>& table8, std::array<Code, 1024>* table10, const char* bits, Code code) {
    int32_t n = 0;
    const uint32_t v = Bits(bits, n);
    code.length = uint8_t(n);
    if (n <= 8) {
        for (uint32_t i = 0; i < (1u << (8 - n)); ++i) table8[(v << (8 - n)) | i] = code;
    } else {
        // 10 to 16 bits, all starting with six zeros: the bits after them, in 10 bits.
        for (uint32_t i = 0; i < (1u << (16 - n)); ++i) (*table10)[((v << (16 - n)) | i) & 1023] = code;
    }
}

// Built on the first call and shared read-only afterwards; the initialisation of a local static is
// thread-safe in C++.
const Lookups& Tables() {
    static const Lookups tables = [] {
        Lookups t;
        for (const CodeRow& row : kCoefficientCodes)
            Place(t.shortCodes, &t.longCodes, row.bits, Code{CodeKind::Pair, 0, row.run, row.level});
        Place(t.shortCodes, nullptr, "10", Code{CodeKind::EndOfBlock, 0, 0, 0});
        Place(t.shortCodes, nullptr, "000001", Code{CodeKind::Escape, 0, 0, 0});
        for (uint8_t s = 0; s < 9; ++s) {
            // Pair only marks the entry as valid here; the size travels in level.
            Place(t.lumaSize, nullptr, kLumaSizeCodes[s], Code{CodeKind::Pair, 0, 0, s});
            Place(t.chromaSize, nullptr, kChromaSizeCodes[s], Code{CodeKind::Pair, 0, 0, s});
        }
        return t;
    }();
    return tables;
}

// The stream as consecutive 32-bit little-endian words, each from its top bit down; a last word
// cut by the payload's end reads zeros for its missing bytes, and nothing is read beyond it.
class WordBitReader {
public:
    // The word count is rounded up, so 5 bytes make two words and the second is filled with zeros.
    explicit WordBitReader(std::span<const uint8_t> bytes) : bytes_(bytes), words_((bytes.size() + 3) / 4) {}
    // The next 16 bits (zeros past the end) and how many of them exist.
    uint32_t peek16() {
        if (count_ < 16) refill();
        return uint32_t(cache_ >> 48);
    }
    // Counts the bits now in the cache, not all that remain. After the refill a result below 32
    // means the payload has no further word, so comparing a code length of up to 16 with it is
    // exact. The zero bits that fill a cut last word count as existing.
    int32_t available() {
        if (count_ < 32) refill();
        return count_;
    }
    // n (1..16) bits; false past the end.
    bool read(int32_t n, uint32_t& out) {
        // n must not be 0, since the shift below would then be by 64, which is undefined;
        // ReadBlock skips the call for size 0. On failure nothing is consumed and out keeps its
        // value.
        if (count_ < n) refill();
        if (count_ < n) return false;
        out = uint32_t(cache_ >> (64 - n));
        skip(n);
        return true;
    }
    // The caller has already made sure that n bits are there; otherwise count_ would turn
    // negative.
    void skip(int32_t n) {
        cache_ <<= n;
        count_ -= n;
    }

private:
    // Appends whole words directly below the bits still held. The cache is zero below its count_
    // valid bits, so an OR is enough, and the limit of 32 keeps the shift from going negative.
    // With 12 bits left, the word is shifted by 20 and count_ becomes 44.
    void refill() {
        while (count_ <= 32 && next_ < words_) {
            const size_t at = next_ * 4;
            uint32_t w = 0;
            // The first byte is the lowest, so the bytes 01 02 03 04 form 0x04030201 and the bits
            // of 04 are read first.
            for (size_t i = 0; i < 4 && at + i < bytes_.size(); ++i) w |= uint32_t(bytes_[at + i]) << (8 * i);
            cache_ |= uint64_t(w) << (32 - count_);
            count_ += 32;
            ++next_;
        }
    }

    std::span<const uint8_t> bytes_;
    size_t words_;
    size_t next_ = 0;
    uint64_t cache_ = 0;  // the next bits from the top
    int32_t count_ = 0;
};

// DecodeMacroblockFrame stops the frame on either failure and does not tell them apart.
enum class BlockEnd { Done, OutOfBits, InvalidCode };

// Looks the code up before checking that its bits exist: peek16 supplies zeros past the end, so a
// match may rest on them, and the length check then rejects it. size is set only on Done.
BlockEnd ReadSize(WordBitReader& in, const std::array<Code, 256>& table, int32_t& size) {
    const Code c = table[in.peek16() >> 8];
    if (c.kind == CodeKind::Invalid) return BlockEnd::InvalidCode;
    if (c.length > in.available()) return BlockEnd::OutOfBits;
    in.skip(c.length);
    size = c.level;
    return BlockEnd::Done;
}

// Differences add up over a whole frame, and signed overflow would be undefined, so the sum stops
// at the 32-bit limits.
inline int32_t SaturatedAdd(int32_t a, int32_t b) {
    const int64_t s = int64_t(a) + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}

// Reads one block into a: the DC difference first, then run and level codes until the end-of-block
// code. The values are stored dequantised and row-major, ready for the inverse transform.
// predictor carries the DC value from one block of the same component to the next.
BlockEnd ReadBlock(WordBitReader& in, const Lookups& t, bool chroma, int32_t& predictor, const int32_t dequant[64],
                   int32_t a[64]) {
    // Only coded positions are written below, and the array still holds the previous macroblock's
    // values.
    std::memset(a, 0, 64 * sizeof(int32_t));
    int32_t size = 0;
    if (const BlockEnd e = ReadSize(in, chroma ? t.chromaSize : t.lumaSize, size); e != BlockEnd::Done) return e;
    if (size != 0) {
        uint32_t v = 0;
        if (!in.read(size, v)) return BlockEnd::OutOfBits;
        // A leading 1 means a positive difference, a leading 0 a negative one. With size 3, the
        // values 4 to 7 stand for themselves and 0 to 3 for -7 to -4, so 2 gives 2 - 7 = -5.
        const int32_t diff = (v >> (size - 1)) ? int32_t(v) : int32_t(v) - ((1 << size) - 1);
        predictor = SaturatedAdd(predictor, diff);
    }
    // The predictor itself stays undequantised, because later differences are added to it in those
    // units. Size 0 repeats the previous DC value.
    a[0] = dct::Dequant(predictor, dequant[0]);
    int32_t pos = 0;
    for (;;) {
        const uint32_t next = in.peek16();
        // A 1 among the top six bits selects the short table. Sixteen zeros, as read past the end,
        // hit an Invalid slot of longCodes, so running out there is reported as InvalidCode.
        const Code c = (next >> 10) ? t.shortCodes[next >> 8] : t.longCodes[next & 1023];
        if (c.kind == CodeKind::Invalid) return BlockEnd::InvalidCode;
        if (c.length > in.available()) return BlockEnd::OutOfBits;
        in.skip(c.length);
        int32_t run = c.run, level = c.level;
        if (c.kind == CodeKind::EndOfBlock) return BlockEnd::Done;
        uint32_t v = 0;
        if (c.kind == CodeKind::Escape) {
            uint32_t lv = 0;
            // An escape carries a 6-bit run and an 8-bit signed level, with no separate sign bit.
            if (!in.read(6, v) || !in.read(8, lv)) return BlockEnd::OutOfBits;
            run = int32_t(v);
            // These two values announce a second byte for larger levels: 0x00 then 200 gives 200,
            // and 0x80 then 56 gives 56 - 256 = -200.
            if (lv == 0x00 || lv == 0x80) {
                uint32_t w = 0;
                if (!in.read(8, w)) return BlockEnd::OutOfBits;
                level = lv == 0 ? int32_t(w) : int32_t(w) - 256;
            } else {
                level = int8_t(lv);
            }
        } else {
            if (!in.read(1, v)) return BlockEnd::OutOfBits;
            if (v) level = -level;
        }
        // Past the last position the block's coefficients end: what follows up to its end-of-block
        // code is read and dropped, so the next block starts where it was written.
        pos = std::min(pos + run + 1, 64);
        // Position 64 lies outside the scan table. pos stays there for the rest of the block,
        // however many codes follow.
        if (pos > 63) continue;
        const int32_t p = kMovieScanOrder[pos];
        // From pos 0, the code "0101" (run 2, level 1) leads to pos 3, which the scan maps to
        // index 2: row 0, column 2.
        a[p] = dct::Dequant(level, dequant[p]);
    }
}

}  // namespace

bool DecodeMacroblockFrame(const BlockTarget& target, const MovieColourTables& colours, const int32_t dequant[64],
                           uint8_t headerFlags, DcPredictors& predictors, std::span<const uint8_t> payload) {
    // DC prediction starts from zero in each frame, even when the target is then refused.
    predictors = DcPredictors{};
    if (!dct::TargetUsable(target)) return false;
    const Lookups& tables = Tables();
    const bool allCoded = headerFlags & 1, setB = headerFlags & 2;
    WordBitReader in(payload);
    // Reused for each coded macroblock; ReadBlock clears a coefficient block before filling it.
    dct::MacroblockWork work;
    // Macroblocks at the right and bottom edges are coded in full even where they stick out: a
    // width of 40 takes three per row.
    for (int32_t y = 0; y < target.height; y += 16) {
        for (int32_t x = 0; x < target.width; x += 16) {
            if (!allCoded) {
                uint32_t copied = 0;
                if (!in.read(1, copied)) return false;
                if (copied) {
                    uint32_t codes = 0;
                    // Nine bits are taken but only the low eight are used, four for each
                    // direction. The values 15 and 2 mean -1 and 2, so the source lies at (x + 1,
                    // y - 2).
                    if (!in.read(9, codes)) return false;
                    const int32_t mx = int32_t(codes >> 4) & 15, my = int32_t(codes) & 15;
                    // Without a previous frame the destination keeps its pixels. The motion bits
                    // are already consumed, so the next macroblock is still read from the right
                    // place.
                    if (target.previous) {
                        if (target.wide32)
                            CopyBlock32(target.dest, target.previous, x, y, target.pitchBytes, mx, my, target.width,
                                        target.height);
                        else
                            CopyBlock16(target.dest, target.previous, x, y, target.pitchBytes, mx, my, target.width,
                                        target.height);
                    }
                    // Copied macroblocks leave the DC predictors as they are.
                    continue;
                }
            }
            for (int32_t b = 0; b < 6; ++b) {
                // The four luma blocks share one predictor and follow one another in stream order;
                // Cb and Cr each have their own.
                int32_t& predictor = b < 4 ? predictors.y : b == 4 ? predictors.cb : predictors.cr;
                // Drawing waits until all six blocks are read, so a macroblock that fails halfway
                // leaves its pixels untouched.
                if (ReadBlock(in, tables, b >= 4, predictor, dequant, work.coefficients[b]) != BlockEnd::Done)
                    return false;
            }
            dct::PutMacroblock(target, colours, work, x, y, setB);
        }
    }
    return true;
}

}  // namespace movie
