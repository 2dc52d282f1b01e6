// The writer of the DCT frame kinds: the bit codes of kind 3 (from the lowest bit of each byte up),
// the variable-length codes of kind 4 (32-bit little-endian words, each from its top bit down), and
// a plain forward transform and quantiser that turns a picture into their symbols.
#include "forge/movie_encoder_dct.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "forge/movie_reference_dct.h"

namespace forge::dct {

namespace {

// Replaces whatever out held with the 8-byte frame header. Width and height go low byte first (320
// gives 40 01 in hex), and bytes 5 and 6 stay 0.
void Header(std::vector<uint8_t>& out, int32_t width, int32_t height, int32_t quality, uint8_t flags) {
    out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), uint8_t(quality), 0, 0, flags};
}

// Bits from the lowest of each byte up.
struct LowFirstWriter {
    std::vector<uint8_t> bytes;
    int32_t used = 8;
    void put(uint32_t value, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= uint8_t(((value >> i) & 1) << used);
            ++used;
        }
    }
};

std::vector<uint8_t> MacroblockBits(const Kind3Macroblock& mb) {
    LowFirstWriter w;
    for (const Kind3Block& b : mb.blocks) {
        w.put(uint32_t(b.dc) & 255, 8);
        for (const Kind3Code& c : b.codes) {
            switch (c.op) {
                // put sends the lowest bit first, so the low two bits of each literal select the
                // group: 00 zeros and 10 a one, both settled by a third bit, 01 a run, 11 a value.
                case Kind3Op::Zero: w.put(0b000, 3); break;
                case Kind3Op::TwoZeros: w.put(0b100, 3); break;
                case Kind3Op::PlusOne: w.put(0b010, 3); break;
                case Kind3Op::MinusOne: w.put(0b110, 3); break;
                case Kind3Op::Run: w.put(0b01 | (uint32_t(c.value) & 63) << 2, 8); break;
                case Kind3Op::Value6: w.put(0b11 | (uint32_t(c.value) & 63) << 2, 8); break;
                // Value6 for -1 would be 11 with six set bits, the very prefix that opens Value8,
                // so -1 must come as MinusOne. Value8 of 40 sends the eight bits of FF, then those
                // of 28 in hex.
                case Kind3Op::Value8: w.put(0b11 | 63u << 2 | (uint32_t(c.value) & 255) << 8, 16); break;
            }
        }
    }
    // The opcode of a coded macroblock is 13 or more.
    while (w.bytes.size() < 13) w.bytes.push_back(0);
    // Six blocks with a DC and one Run of 63 take 6 x 16 bits, 12 bytes, the length of the Flat12
    // form; the padding keeps the two lengths apart.
    return w.bytes;
}

// Bits from the top of each 32-bit word down, the words little-endian.
struct TopFirstWriter {
    std::vector<uint32_t> words;
    int32_t used = 32;
    void put(uint32_t value, int32_t n) {
        for (int32_t i = n - 1; i >= 0; --i) {
            if (used == 32) {
                words.push_back(0);
                used = 0;
            }
            // The value's highest bit goes first: put(5, 3) on an empty writer sets bits 31 and 29
            // of the first word.
            words.back() |= ((value >> i) & 1) << (31 - used);
            ++used;
        }
    }
    void put(const std::string& bits) {
        for (char c : bits) put(c == '1' ? 1 : 0, 1);
    }
};

// Table B.14 (coefficients after the first) by run, then level; the sign bit follows.
const std::map<std::pair<int32_t, int32_t>, std::string>& RunLevelCodes() {
    // Built once, on the first call. The outer index is the run, the inner one the level less 1,
    // so run 0 with level 2 gives "0100".
    static const std::map<std::pair<int32_t, int32_t>, std::string> codes = [] {
        std::map<std::pair<int32_t, int32_t>, std::string> m;
        const std::vector<std::vector<const char*>> byRun = {
            {"11", "0100", "00101", "0000110", "00100110", "00100001", "0000001010", "000000011101",
             "000000011000", "000000010011", "000000010000", "0000000011010", "0000000011001", "0000000011000",
             "0000000010111", "00000000011111", "00000000011110", "00000000011101", "00000000011100",
             "00000000011011", "00000000011010", "00000000011001", "00000000011000", "00000000010111",
             "00000000010110", "00000000010101", "00000000010100", "00000000010011", "00000000010010",
             "00000000010001", "00000000010000", "000000000011000", "000000000010111", "000000000010110",
             "000000000010101", "000000000010100", "000000000010011", "000000000010010", "000000000010001",
             "000000000010000"},
            {"011", "000110", "00100101", "0000001100", "000000011011", "0000000010110", "0000000010101",
             "000000000011111", "000000000011110", "000000000011101", "000000000011100", "000000000011011",
             "000000000011010", "000000000011001", "0000000000010011", "0000000000010010", "0000000000010001",
             "0000000000010000"},
            {"0101", "0000100", "0000001011", "000000010100", "0000000010100"},
            {"00111", "00100100", "000000011100", "0000000010011"},
            {"00110", "0000001111", "000000010010"},
            {"000111", "0000001001", "0000000010010"},
            {"000101", "000000011110", "0000000000010100"},
            {"000100", "000000010101"},
            {"0000111", "000000010001"},
            {"0000101", "0000000010001"},
            {"00100111", "0000000010000"},
            {"00100011", "0000000000011010"},
            {"00100010", "0000000000011001"},
            {"00100000", "0000000000011000"},
            {"0000001110", "0000000000010111"},
            {"0000001101", "0000000000010110"},
            {"0000001000", "0000000000010101"},
            {"000000011111"}, {"000000011010"}, {"000000011001"}, {"000000010111"}, {"000000010110"},
            {"0000000011111"}, {"0000000011110"}, {"0000000011101"}, {"0000000011100"}, {"0000000011011"},
            {"0000000000011111"}, {"0000000000011110"}, {"0000000000011101"}, {"0000000000011100"},
            {"0000000000011011"},
        };
        for (size_t run = 0; run < byRun.size(); ++run)
            for (size_t level = 0; level < byRun[run].size(); ++level)
                m[{int32_t(run), int32_t(level + 1)}] = byRun[run][level];
        return m;
    }();
    return codes;
}

// Tables B.12 and B.13, by size.
const char* const kLumaSize[9] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
const char* const kChromaSize[9] = {"00", "01", "10", "110", "1110", "11110", "111110", "1111110", "11111110"};

void PutBlock(TopFirstWriter& w, const Kind4Block& b, bool chroma) {
    const int32_t diff = std::clamp(b.dcDiff, -255, 255);
    // The smallest size whose power of two exceeds the magnitude: 0 gives 0, 5 gives 3, 255 gives
    // 8. The clamp above keeps it within the nine table entries.
    int32_t size = 0;
    while (size < 8 && (1 << size) <= std::abs(diff)) ++size;
    w.put(chroma ? kChromaSize[size] : kLumaSize[size]);
    // A positive difference has its top bit set, a negative one has it clear: at size 3, 5 goes
    // out as 101 and -5 as -5 + 7 = 2, 010. Size 0 needs no bits.
    if (size > 0) w.put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
    for (const Kind4Coefficient& c : b.coefficients) {
        const auto& table = RunLevelCodes();
        // The table is keyed by magnitude, with the sign as one bit after the code. A pair not in
        // it, such as run 2 with level 6, takes the escape form below.
        const auto it = table.find({c.run, std::abs(c.level)});
        if (!c.escape && it != table.end()) {
            w.put(it->second);
            w.put(c.level < 0 ? 1 : 0, 1);
            continue;
        }
        w.put("000001");
        w.put(uint32_t(c.run) & 63, 6);
        const int32_t level = std::clamp(c.level, -255, 255);
        // Nonzero levels from -127 to 127 take a single two's complement byte. Beyond that a
        // leading 00 or 80 in hex gives the sign and a second byte the rest: 200 is 00 C8, -200 is
        // 80 38.
        if (level >= 128) {
            w.put(0x00, 8);
            w.put(uint32_t(level), 8);
        } else if (level <= -128) {
            w.put(0x80, 8);
            w.put(uint32_t(level + 256), 8);
        } else {
            w.put(uint32_t(level) & 255, 8);
        }
    }
    w.put("10");
}

}  // namespace

std::vector<uint8_t> EncodeKind3(const Kind3Frame& frame) {
    std::vector<uint8_t> out;
    Header(out, frame.width, frame.height, frame.quality, 0);
    for (const Kind3Macroblock& mb : frame.macroblocks) {
        // The body's length doubles as the opcode that tells the forms apart: 3, 6 or 12 for the
        // flat ones, 13 or more for a coded one. A body must therefore stay within 255 bytes.
        std::vector<uint8_t> body;
        switch (mb.form) {
            case Kind3Form::Coded: body = MacroblockBits(mb); break;
            case Kind3Form::Flat3: body = {uint8_t(mb.flat[0]), uint8_t(mb.flat[4]), uint8_t(mb.flat[5])}; break;
            case Kind3Form::Flat6:
                for (int8_t v : mb.flat) body.push_back(uint8_t(v));
                break;
            case Kind3Form::Flat12:
                for (int8_t v : mb.flat) body.insert(body.end(), {uint8_t(v), 0x5A});
                break;
            case Kind3Form::Other: body = mb.other; break;
        }
        out.push_back(uint8_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

std::vector<uint8_t> EncodeKind4(const Kind4Frame& frame) {
    std::vector<uint8_t> out;
    Header(out, frame.width, frame.height, frame.quality, frame.flags);
    TopFirstWriter w;
    for (const Kind4Macroblock& mb : frame.macroblocks) {
        // With bit 0 of the flags set, no copy bit is written and mb.copy is ignored, so the
        // blocks must be filled in.
        if (!(frame.flags & 1)) {
            w.put(mb.copy ? 1 : 0, 1);
            if (mb.copy) {
                w.put(1, 1);  // not read
                w.put(uint32_t(mb.motionX) & 15, 4);
                w.put(uint32_t(mb.motionY) & 15, 4);
                continue;
            }
        }
        for (size_t b = 0; b < 6; ++b) PutBlock(w, mb.blocks[b], b >= 4);
    }
    // Whole words go out, so up to 31 zero bits trail the last code. The stream's first bit is the
    // top bit of the fourth byte after the header.
    for (uint32_t word : w.words)
        out.insert(out.end(), {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)});
    return out;
}

std::array<int32_t, 64> QuantiseBlock(const int32_t values[64], const double steps[64]) {
    static const std::array<double, 64> cosines = [] {
        std::array<double, 64> c{};
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t u = 0; u < 8; ++u) c[size_t(x * 8 + u)] = std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16);
        return c;
    }();
    std::array<int32_t, 64> out{};
    for (int32_t k = 0; k < 64; ++k) {
        // Picture frequencies (u down, v across) of the k-th coefficient; its array position is
        // (v, u).
        const int32_t u = kZigzag[size_t(k)] / 8, v = kZigzag[size_t(k)] % 8;
        double sum = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                sum += values[y * 8 + x] * cosines[size_t(y * 8 + u)] * cosines[size_t(x * 8 + v)];
        sum *= (u == 0 ? std::sqrt(0.125) : 0.5) * (v == 0 ? std::sqrt(0.125) : 0.5);
        // Values count in steps of two levels, hence the doubling. A flat block of 10s sums to
        // 640, scales by 1/8 to 80 and doubles to 160; at step 16 that gives 10. The steps are
        // indexed with u and v swapped to match the decoder's array, and none may be 0.
        out[size_t(k)] = int32_t(std::lround(2.0 * sum / steps[v * 8 + u]));
    }
    return out;
}

namespace {

// The six blocks of the macroblock at (x, y), edge pixels repeated past the picture.
void MacroblockValues(const YuvPicture& p, int32_t x, int32_t y, int32_t out[6][64]) {
    const int32_t cw = p.width / 2, ch = p.height / 2;
    for (int32_t b = 0; b < 4; ++b)
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t i = 0; i < 8; ++i) {
                // Bit 0 of b picks the right column and bit 1 the lower row. In a picture 20 wide,
                // the macroblock at x = 16 reads column 19 for every position past it.
                const int32_t px = std::min(x + (b & 1) * 8 + i, p.width - 1);
                const int32_t py = std::min(y + (b >> 1) * 8 + j, p.height - 1);
                out[b][j * 8 + i] = p.y[size_t(py * p.width + px)];
            }
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t px = std::min(x / 2 + i, cw - 1), py = std::min(y / 2 + j, ch - 1);
            out[4][j * 8 + i] = p.cb[size_t(py * cw + px)];
            out[5][j * 8 + i] = p.cr[size_t(py * cw + px)];
        }
}

// Turns quantised coefficients into codes covering exactly the 63 positions after the DC, with
// those past keep counted as zeros. For 0, 0, 0, 5, 0, -1 and zeros after, the codes are Run 3,
// Value6 5, Zero, MinusOne, Run 57.
Kind3Block Kind3Codes(const std::array<int32_t, 64>& q, int32_t keep) {
    Kind3Block b;
    b.dc = std::clamp(q[0], -128, 127);
    int32_t zeros = 0;
    auto flush = [&] {
        if (zeros == 1) b.codes.push_back({Kind3Op::Zero, 0});
        if (zeros == 2) b.codes.push_back({Kind3Op::TwoZeros, 0});
        if (zeros >= 3) b.codes.push_back({Kind3Op::Run, zeros});
        zeros = 0;
    };
    for (int32_t k = 1; k < 64; ++k) {
        const int32_t v = k <= keep ? std::clamp(q[size_t(k)], -128, 127) : 0;
        if (v == 0) {
            ++zeros;
            continue;
        }
        // Pending zeros must go out before the value that ends them, or it would land at too early
        // a position.
        flush();
        if (v == 1) b.codes.push_back({Kind3Op::PlusOne, 1});
        else if (v == -1) b.codes.push_back({Kind3Op::MinusOne, -1});
        else if (v >= -32 && v <= 31) b.codes.push_back({Kind3Op::Value6, v});
        else b.codes.push_back({Kind3Op::Value8, v});
    }
    // Kind 3 blocks get no end code, so trailing zeros are spelled out too; at most 63 gather,
    // which just fits Run's six bits.
    flush();
    return b;
}

}  // namespace

Kind3Frame Kind3FromPicture(const YuvPicture& picture, int32_t quality) {
    Kind3Frame f{picture.width, picture.height, quality, {}};
    double steps[64];
    for (int32_t i = 0; i < 64; ++i) steps[i] = Kind3Step(quality, i / 8, i % 8);
    for (int32_t y = 0; y < picture.height; y += 16)
        for (int32_t x = 0; x < picture.width; x += 16) {
            int32_t values[6][64];
            MacroblockValues(picture, x, y, values);
            std::array<std::array<int32_t, 64>, 6> q;
            for (int32_t b = 0; b < 6; ++b) q[size_t(b)] = QuantiseBlock(values[b], steps);
            // Fewer coefficients until the macroblock's bytes fit its opcode.
            for (int32_t keep = 63; keep >= 0; keep -= 4) {
                Kind3Macroblock mb;
                for (int32_t b = 0; b < 6; ++b) mb.blocks[size_t(b)] = Kind3Codes(q[size_t(b)], keep);
                // Each pass drops the four highest scan positions. The last has keep 3, where even
                // three Value8 codes a block give 6 x 8 = 48 bytes, so exactly one macroblock is
                // pushed for each position.
                if (MacroblockBits(mb).size() <= 255 || keep < 4) {
                    f.macroblocks.push_back(std::move(mb));
                    break;
                }
            }
        }
    return f;
}

Kind4Frame Kind4FromPicture(const YuvPicture& picture, int32_t quality, uint8_t flags) {
    Kind4Frame f{picture.width, picture.height, quality, flags, {}};
    double steps[64];
    for (int32_t i = 0; i < 64; ++i) steps[i] = Kind4Step(quality, i / 8, i % 8);
    // One running DC each for luma, Cb and Cr. They carry over from macroblock to macroblock
    // through the whole frame, across rows too, so the order of the loops is part of the result.
    int32_t predictor[3] = {0, 0, 0};
    for (int32_t y = 0; y < picture.height; y += 16)
        for (int32_t x = 0; x < picture.width; x += 16) {
            int32_t values[6][64];
            MacroblockValues(picture, x, y, values);
            Kind4Macroblock mb;
            for (int32_t b = 0; b < 6; ++b) {
                const std::array<int32_t, 64> q = QuantiseBlock(values[b], steps);
                int32_t& pred = predictor[b < 4 ? 0 : b - 3];
                Kind4Block& blk = mb.blocks[size_t(b)];
                blk.dcDiff = std::clamp(q[0] - pred, -255, 255);
                // Advances by the clamped difference, not to q[0], so it stays equal to the sum of
                // what is written. A jump from 0 to 300 gives 255, and the next block, if also
                // 300, gives 45.
                pred += blk.dcDiff;
                int32_t run = 0;
                for (int32_t k = 1; k < 64; ++k) {
                    const int32_t level = std::clamp(q[size_t(k)], -255, 255);
                    if (level == 0) {
                        ++run;
                        continue;
                    }
                    // With escape false, PutBlock uses the table where it has the pair. A run left
                    // over after the last level is dropped, as the block's end code covers it.
                    blk.coefficients.push_back({run, level, false});
                    run = 0;
                }
            }
            f.macroblocks.push_back(std::move(mb));
        }
    return f;
}

}  // namespace forge::dct
