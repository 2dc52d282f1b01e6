// The movie's DCT frame kinds beside their reference, in the same run:
// - a 320 x 240 macroblock frame (kind 4, the forged section's first: every macroblock coded)
//   decoded into a 16-bit frame, against the same frame's 1800 dequantised blocks through a plain
//   separable double-precision inverse transform (no bit reading, no colours);
// - a 320 x 240 block frame (kind 3) decoded, reported.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "forge/movie_encoder_dct.h"
#include "forge/movie_reference_dct.h"
#include "movie/movie_blocks.h"

namespace {

namespace ref = forge::dct;

// One frame in two forms: the encoded bytes that the decoder benchmark reads, and the coefficients
// those bytes stand for, which go straight into the reference transform. Both must come from the
// same frame or the two timings cannot be compared.
struct Kind4Case {
    std::vector<uint8_t> payload;
    std::vector<std::array<int32_t, 64>> blocks;  // dequantised, row-major
};

// Built on the first call and kept in a function static, so both kind 4 benchmarks share one case
// and neither encodes inside its timed loop.
const Kind4Case& Kind4() {
    static const Kind4Case c = [] {
        Kind4Case k;
        const ref::Kind4Frame frame = ref::MacroblockSectionFrames()[0];
        k.payload = ref::EncodeKind4(frame);
        int32_t predictor[3] = {0, 0, 0};
        for (const ref::Kind4Macroblock& mb : frame.macroblocks)
            for (int32_t b = 0; b < 6; ++b) {
                std::array<int32_t, 64> a{};
                // Blocks 0 to 3 of a macroblock share predictor 0, block 4 uses 1 and block 5 uses
                // 2. The sums run on from one macroblock to the next, so the macroblocks must be
                // visited in stream order.
                int32_t& p = predictor[b < 4 ? 0 : b - 3];
                p += mb.blocks[size_t(b)].dcDiff;
                a[0] = p * ref::Kind4Entry(frame.quality, 0, 0);
                int32_t k4 = 0;
                for (const ref::Kind4Coefficient& c : mb.blocks[size_t(b)].coefficients) {
                    // The run counts the zeros skipped and the 1 steps onto the coefficient
                    // itself. From 0, the DC place, a run of 0 gives 1 and a following run of 2
                    // gives 4. Going past 63 ends the block before kZigzag is indexed.
                    k4 += c.run + 1;
                    if (k4 > 63) break;
                    const int32_t z = ref::kZigzag[size_t(k4)];
                    // Swaps row and column of the zigzag entry: z = 10 (row 1, column 2) becomes 2
                    // * 8 + 1 = 17. The quantiser entry is looked up at the swapped place too.
                    const int32_t pos = (z % 8) * 8 + z / 8;
                    a[size_t(pos)] = c.level * ref::Kind4Entry(frame.quality, pos / 8, pos % 8);
                }
                k.blocks.push_back(a);
            }
        return k;
    }();
    return c;
}

void BM_MovieKind4Frame(benchmark::State& state) {
    const Kind4Case& k = Kind4();
    movie::MovieColourTables colours;
    movie::BuildColourTables(movie::MoviePixelFormat{}, 100, &colours);
    int32_t table[64];
    movie::BuildDequantKind4(k.payload[4], table);
    std::vector<uint16_t> frame(320 * 240), previous(320 * 240);
    // 640 is one row of 320 two-byte pixels.
    const movie::BlockTarget target{reinterpret_cast<uint8_t*>(frame.data()),
                                    reinterpret_cast<const uint8_t*>(previous.data()), 640, 320, 240, false};
    const std::span<const uint8_t> body = std::span<const uint8_t>(k.payload).subspan(8);
    for (auto _ : state) {
        // Fresh predictors for each pass, so every pass decodes the same frame from the same
        // starting state.
        movie::DcPredictors p;
        benchmark::DoNotOptimize(movie::DecodeMacroblockFrame(target, colours, table, k.payload[7], p, body));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MovieKind4Frame);

// The reference: the separable inverse transform in double precision, basis from a table.
void BM_MovieKind4FrameReferenceDoubleIdct(benchmark::State& state) {
    const Kind4Case& k = Kind4();
    double basis[8][8];
    // Orthonormal scaling: a block with only a[0] = 80 comes out as 80 * 0.125, about 10 at each
    // place.
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t u = 0; u < 8; ++u)
            basis[x][u] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16);
    std::vector<int32_t> out(k.blocks.size() * 64);
    for (auto _ : state) {
        int32_t* o = out.data();
        for (const auto& a : k.blocks) {
            double mid[8][8];
            // The first pass sums over the columns of each row; the second takes those sums down
            // the rows. That costs 2 * 512 multiplications a block instead of 4096.
            for (int32_t r = 0; r < 8; ++r)
                for (int32_t n = 0; n < 8; ++n) {
                    double s = 0;
                    for (int32_t c = 0; c < 8; ++c) s += a[size_t(r * 8 + c)] * basis[n][c];
                    mid[r][n] = s;
                }
            for (int32_t n = 0; n < 8; ++n)
                for (int32_t m = 0; m < 8; ++m) {
                    double s = 0;
                    for (int32_t r = 0; r < 8; ++r) s += mid[r][n] * basis[m][r];
                    *o++ = int32_t(s);
                }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MovieKind4FrameReferenceDoubleIdct);

void BM_MovieKind3Frame(benchmark::State& state) {
    static const std::vector<uint8_t> payload = ref::EncodeKind3(ref::BlockSectionFrames()[0]);
    movie::MovieColourTables colours;
    movie::BuildColourTables(movie::MoviePixelFormat{}, 100, &colours);
    int32_t table[64];
    movie::BuildDequantKind3(payload[4], table);
    std::vector<uint16_t> frame(320 * 240);
    // This target has no previous picture, unlike the kind 4 one.
    const movie::BlockTarget target{reinterpret_cast<uint8_t*>(frame.data()), nullptr, 640, 320, 240, false};
    const std::span<const uint8_t> body = std::span<const uint8_t>(payload).subspan(8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(movie::DecodeBlockFrame(target, colours, table, body));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MovieKind3Frame);

}  // namespace
