/*
 * Builds sound headers, test tones and payloads in three codings, and decodes payloads back to
 * stereo samples. Both ADPCM encoders try every 4-bit code through the same step function that
 * ReferenceDecode uses, keep the closest result, and carry the decoded value forward instead of
 * the source sample. Coder state therefore passes from chunk to chunk, and chunks must be encoded
 * in playing order. A coding 7 payload carries its starting history, while a coding 10 payload
 * does not and must also be decoded in order.
 */
#include "forge/movie_encoder_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace forge {

namespace {

// The two-tap filters' weights in 1/256 units.
constexpr int32_t kWeight1[4] = {0, 240, 460, 392};
constexpr int32_t kWeight2[4] = {0, 0, -208, -220};

// The IMA ADPCM standard's step sizes and index changes.
constexpr int32_t kSteps[89] = {
    7,    8,    9,    10,   11,   12,   13,   14,   16,   17,   19,   21,   23,   25,   28,   31,   34,   37,
    41,   45,   50,   55,   60,   66,   73,   80,   88,   97,   107,  118,  130,  143,  157,  173,  190,  209,
    230,  253,  279,  307,  337,  371,  408,  449,  494,  544,  598,  658,  724,  796,  876,  963,  1060, 1166,
    1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484,
    7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};
// Bit 3 of a code is its sign, so the second half repeats the first. Magnitudes 0-3 shrink the
// step and 4-7 enlarge it.
constexpr int32_t kIndexChange[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void Put16(std::vector<uint8_t>& out, int32_t v) {
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The cast through int16_t restores the sign, so FF FF reads as -1. Callers make sure that at + 1
// is inside the vector.
int32_t Read16(const std::vector<uint8_t>& in, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(in[at] | (in[at + 1] << 8)));
}

// One sample of the two-tap coding, written out step by step: the code is a signed 4-bit number
// scaled by 2 to the power (12 - shift), plus the weighted history.
int32_t TwoTapSample(int32_t code, int32_t filter, int32_t shift, int32_t s1, int32_t s2) {
    const int32_t signedCode = code >= 8 ? code - 16 : code;
    // (code << 28) >> (shift + 8), as a multiplication or a division rounded down.
    const int32_t scaledExp = 20 - shift;
    // The result carries 8 fraction bits to match the weights: at shift 12 a code of 1 is 256, one
    // sample unit, and at shift 0 it is 4096 units.
    const int64_t scaled = scaledExp >= 0 ? static_cast<int64_t>(signedCode) * (int64_t{1} << scaledExp)
                            : static_cast<int64_t>(std::floor(double(signedCode) / double(int64_t{1} << -scaledExp)));
    // The 128 is half a unit, so the rounding down that follows rounds to the nearest sample.
    const int64_t sum = scaled + int64_t{kWeight1[filter]} * s1 + int64_t{kWeight2[filter]} * s2 + 128;
    // floor and not integer division, which would round negative sums towards zero: a sum of -1
    // must give -1, not 0.
    const int64_t shifted = static_cast<int64_t>(std::floor(double(sum) / 256.0));
    return Clamp(static_cast<int32_t>(shifted), -32768, 32767);
}

int32_t ImaStep(ImaChannelState& c, int32_t code) {
    const int32_t step = kSteps[c.index];
    // Each part is truncated by itself, so the sum can differ from one combined multiplication.
    // From a fresh state, code 5 at step 7 gives 0 + 7 + 1 = 8, and the index then moves to 4,
    // where the step is 11.
    int32_t diff = step / 8;
    if (code & 4) diff += step;
    if (code & 2) diff += step / 2;
    if (code & 1) diff += step / 4;
    if (code & 8) diff = -diff;
    c.predictor = Clamp(c.predictor + diff, -32768, 32767);
    // The new index applies from the next code on; the clamp keeps it inside the 89 steps.
    c.index = Clamp(c.index + kIndexChange[code], 0, 88);
    return c.predictor;
}

int32_t ImaEncode(ImaChannelState& c, int32_t target) {
    int32_t best = 0;
    int64_t bestError = INT64_MAX;
    for (int32_t code = 0; code < 16; ++code) {
        // Each trial runs on a copy, so only the winning code, replayed after the loop, changes
        // the channel. Ties go to the lowest code: in silence at step 7, codes 0 and 8 both leave
        // the predictor unchanged and 0 is taken.
        ImaChannelState t = c;
        const int64_t e = std::llabs(int64_t{ImaStep(t, code)} - target);
        if (e < bestError) {
            bestError = e;
            best = code;
        }
    }
    ImaStep(c, best);
    return best;
}

// The codes of one channel of one block at a filter and shift, chosen greedily; returns the
// squared error and leaves the history where the decoder will have it.
int64_t EncodeBlockChannel(const int16_t* samples, size_t stride, int32_t filter, int32_t shift, int32_t& s1,
                           int32_t& s2, uint8_t codes[28]) {
    int64_t error = 0;
    for (int i = 0; i < 28; ++i) {
        const int32_t target = samples[i * stride];
        int32_t best = 0, bestValue = 0;
        int64_t bestError = INT64_MAX;
        for (int32_t code = 0; code < 16; ++code) {
            const int32_t v = TwoTapSample(code, filter, shift, s1, s2);
            const int64_t e = std::llabs(int64_t{v} - target);
            if (e < bestError) {
                bestError = e;
                best = code;
                bestValue = v;
            }
        }
        codes[i] = static_cast<uint8_t>(best);
        error += bestError * bestError;
        // The history takes the decoded value, not the target, so each later code is chosen from
        // what the decoder will really hold. s2 has to be set before s1 is overwritten.
        s2 = s1;
        s1 = bestValue;
    }
    return error;
}

// Encodes the whole block once per shift from copies of the history and discards the codes, so the
// caller must encode again with the result. Shifts above 12 are not tried, and on a tie the
// smaller shift wins.
int32_t BestShift(const int16_t* samples, size_t stride, int32_t filter, int32_t s1, int32_t s2) {
    int32_t best = 0;
    int64_t bestError = INT64_MAX;
    uint8_t codes[28];
    for (int32_t shift = 0; shift <= 12; ++shift) {
        int32_t a = s1, b = s2;
        const int64_t e = EncodeBlockChannel(samples, stride, filter, shift, a, b, codes);
        if (e < bestError) {
            bestError = e;
            best = shift;
        }
    }
    return best;
}

}  // namespace

std::vector<uint8_t> SoundHeaderPayload(const std::vector<SoundHeaderRecord>& before,
                                        const std::vector<SoundHeaderRecord>& after) {
    std::vector<uint8_t> out = {'P', 'T', 0, 0};
    auto put = [&out](const SoundHeaderRecord& r) {
        out.push_back(r.code);
        out.push_back(r.bytes);
        // Bytes above the fourth are written as 0, because shifting a 32-bit value by 32 or more
        // is undefined.
        for (int i = r.bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(i < 4 ? r.value >> (8 * i) : 0));
    };
    for (const SoundHeaderRecord& r : before) put(r);
    out.push_back(0xFD);
    for (const SoundHeaderRecord& r : after) put(r);
    out.push_back(0x8A);
    return out;
}

std::vector<uint8_t> SoundHeaderFor(int32_t channels, int32_t rate, int32_t coding) {
    // A rate of 22050 is written as 00 56 22; in two bytes, a rate of 32768 or more would have its
    // top bit set.
    return SoundHeaderPayload({{0x06, 1, 0x03}},
                              {{0x81, 1, 16},
                               {0x82, 1, static_cast<uint32_t>(channels)},
                               {0x83, 1, static_cast<uint32_t>(coding)},
                               {0x84, 3, static_cast<uint32_t>(rate)}});
}

// startSample sets the phase, so successive calls that advance it by the samples already made join
// without a jump. The amplitude must stay within 16 bits.
std::vector<int16_t> Tone(double hz, uint32_t samples, int32_t amplitude, uint32_t startSample, int32_t rate) {
    std::vector<int16_t> out(samples);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < samples; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * pi * hz * double(startSample + i) / rate)));
    return out;
}

std::vector<uint8_t> PcmPayload(const std::vector<int16_t>& interleaved, int32_t channels) {
    std::vector<uint8_t> out;
    // The count is per channel, and an incomplete last frame is left out of both count and data: 5
    // samples in stereo give a count of 2 and 4 samples.
    Put32(out, static_cast<uint32_t>(interleaved.size() / channels));
    for (size_t i = 0; i < interleaved.size() / channels * channels; ++i) Put16(out, interleaved[i]);
    return out;
}

std::vector<uint8_t> AdpcmPayload(const std::vector<int16_t>& interleaved, int32_t channels, AdpcmHistory& h,
                                  uint32_t trailingBytes, int32_t firstFilter, int32_t forcedShift) {
    std::vector<uint8_t> out = {0, 0, 0, 0};
    // Written before any block is encoded, since the encoding below moves the history on and a
    // decoder needs the values that hold at the chunk's start.
    Put16(out, h.leftS1);
    Put16(out, h.leftS2);
    Put16(out, h.rightS1);
    Put16(out, h.rightS2);
    const size_t frames = interleaved.size() / channels;
    // The history stops at the end of the last whole block, so the next chunk continues from there
    // and not from the dropped samples.
    const size_t blocks = frames / 28;
    for (size_t b = 0; b < blocks; ++b) {
        const int32_t filter = static_cast<int32_t>((b + firstFilter) % 4);
        const int16_t* base = interleaved.data() + b * 28 * channels;
        uint8_t left[28], right[28];
        // BestShift takes the history by value; only the EncodeBlockChannel call after it advances
        // h. A forced shift of 0 is valid, so only negative values ask for the search.
        const int32_t ls = forcedShift >= 0 ? forcedShift : BestShift(base, channels, filter, h.leftS1, h.leftS2);
        EncodeBlockChannel(base, channels, filter, ls, h.leftS1, h.leftS2, left);
        if (channels == 1) {
            // A mono block is 15 bytes: filter and shift, then 14 bytes of two codes each, the
            // earlier one in the high half.
            out.push_back(static_cast<uint8_t>((filter << 4) | ls));
            for (int i = 0; i < 28; i += 2) out.push_back(static_cast<uint8_t>((left[i] << 4) | left[i + 1]));
        } else {
            const int32_t rs =
                forcedShift >= 0 ? forcedShift : BestShift(base + 1, channels, filter, h.rightS1, h.rightS2);
            EncodeBlockChannel(base + 1, channels, filter, rs, h.rightS1, h.rightS2, right);
            // A stereo block is 30 bytes: the filters, the shifts, then one byte per frame with
            // left in the high half. Both channels share the filter but have their own shift.
            out.push_back(static_cast<uint8_t>((filter << 4) | filter));
            out.push_back(static_cast<uint8_t>((ls << 4) | rs));
            for (int i = 0; i < 28; ++i) out.push_back(static_cast<uint8_t>((left[i] << 4) | right[i]));
        }
    }
    // To remain a partial block this must be under 15 bytes in mono or 30 in stereo;
    // ReferenceDecode would decode a full block's worth as sound.
    for (uint32_t i = 0; i < trailingBytes; ++i) out.push_back(static_cast<uint8_t>(0x5A + i));
    return out;
}

std::vector<uint8_t> ImaPayload(const std::vector<int16_t>& interleaved, ImaHistory& h) {
    std::vector<uint8_t> out;
    // Takes samples in pairs, so an odd last sample is dropped.
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        const int32_t l = ImaEncode(h.left, interleaved[i]);
        const int32_t r = ImaEncode(h.right, interleaved[i + 1]);
        out.push_back(static_cast<uint8_t>((l << 4) | r));
    }
    return out;
}

std::vector<int16_t> ReferenceDecode(int32_t coding, int32_t channels, const std::vector<uint8_t>& payload,
                                     ReferenceSoundState& state) {
    // Output is stereo for every coding, with mono samples doubled. An unknown coding, or a
    // payload shorter than its header, gives an empty result.
    std::vector<int16_t> out;
    if (coding == 0) {
        if (payload.size() < 4) return out;
        const uint32_t n = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (uint32_t{payload[3]} << 24);
        for (uint32_t f = 0; f < n; ++f) {
            const size_t at = 4 + size_t{f} * 2 * channels;
            // The data, not the count, has the last word: a mono payload that claims 1000 frames
            // but holds 10 yields 10.
            if (at + 2 * channels > payload.size()) break;
            const int32_t l = Read16(payload, at);
            const int32_t r = channels == 2 ? Read16(payload, at + 2) : l;
            out.push_back(static_cast<int16_t>(l));
            out.push_back(static_cast<int16_t>(r));
        }
    } else if (coding == 7) {
        if (payload.size() < 12) return out;
        // The history comes from the payload and not from state, so a coding 7 chunk can be
        // decoded by itself.
        int32_t ls1 = Read16(payload, 4), ls2 = Read16(payload, 6), rs1 = Read16(payload, 8), rs2 = Read16(payload, 10);
        const size_t block = channels == 2 ? 30 : 15;
        for (size_t at = 12; at + block <= payload.size(); at += block) {
            if (channels == 1) {
                int32_t filter = payload[at] >> 4;
                // The nibble can be as high as 15 but there are only four filters; higher numbers
                // count as filter 0, which keeps the weight lookup in range.
                if (filter > 3) filter = 0;
                const int32_t shift = payload[at] & 15;
                for (size_t i = 1; i < 15; ++i) {
                    for (int32_t code : {payload[at + i] >> 4, payload[at + i] & 15}) {
                        const int32_t v = TwoTapSample(code, filter, shift, ls1, ls2);
                        ls2 = ls1;
                        ls1 = v;
                        out.push_back(static_cast<int16_t>(v));
                        out.push_back(static_cast<int16_t>(v));
                    }
                }
            } else {
                int32_t lf = payload[at] >> 4, rf = payload[at] & 15;
                if (lf > 3) lf = 0;
                if (rf > 3) rf = 0;
                const int32_t lsh = payload[at + 1] >> 4, rsh = payload[at + 1] & 15;
                for (size_t i = 2; i < 30; ++i) {
                    const int32_t l = TwoTapSample(payload[at + i] >> 4, lf, lsh, ls1, ls2);
                    ls2 = ls1;
                    ls1 = l;
                    const int32_t r = TwoTapSample(payload[at + i] & 15, rf, rsh, rs1, rs2);
                    rs2 = rs1;
                    rs1 = r;
                    out.push_back(static_cast<int16_t>(l));
                    out.push_back(static_cast<int16_t>(r));
                }
            }
        }
    } else if (coding == 10) {
        for (uint8_t b : payload) {
            // This state outlives the call, so pass the same one for successive payloads and a
            // fresh one for a new stream.
            out.push_back(static_cast<int16_t>(ImaStep(state.ima.left, b >> 4)));
            out.push_back(static_cast<int16_t>(ImaStep(state.ima.right, b & 15)));
        }
    }
    return out;
}

}  // namespace forge
