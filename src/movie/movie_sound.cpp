/*
 * Turns one sound chunk's payload into interleaved 16-bit stereo frames, from plain PCM or from
 * one of two 4-bit codings. DecodedSoundBytes derives the output size from the bytes really
 * present, and DecodeSoundPayload takes its bounds from that figure, so a caller sizes the output
 * with the first and passes the same format and payload to the second. The two-tap coding reloads
 * its history from each payload, while the IMA state carries over in SoundDecoderState, so IMA
 * payloads must be decoded in stream order with one state object.
 */
#include "movie/movie_sound.h"

#include <algorithm>

namespace movie {

// Weights of the last two output samples in 1/256ths: {240, 0} predicts 240/256 of the previous
// sample.
const AdpcmFilter kAdpcmFilters[4] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};

const int16_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code's low three bits: small magnitudes move the step index down by one, large ones
// up by as much as 8.
const int8_t kImaIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

namespace {

// Signed change for each step index and 4-bit code, worked out once so that decoding needs only a
// lookup and a clamp.
struct ImaDifferences {
    int32_t table[89][16];
    ImaDifferences() {
        for (int s = 0; s < 89; ++s)
            for (int code = 0; code < 16; ++code) {
                const int32_t step = kImaStepTable[s];
                // Each fraction is truncated on its own before adding, so the parts must not be
                // merged into one multiplication: step 7 with code 7 gives 0 + 7 + 3 + 1 = 11, and
                // code 15 gives -11.
                int32_t d = step / 8;
                if (code & 4) d += step;
                if (code & 2) d += step / 2;
                if (code & 1) d += step / 4;
                table[s][code] = (code & 8) ? -d : d;
            }
    }
};
const ImaDifferences& Differences() {
    static const ImaDifferences d;
    return d;
}

int32_t Clamp16(int32_t v) { return std::clamp(v, -32768, 32767); }

// Writes byte by byte, low byte first, so the output needs no alignment and does not depend on the
// host's byte order.
void Put16(uint8_t* p, int32_t v) {
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
int32_t Get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// One 4-bit code of the two-tap coding through its filter; the history moves on.
int32_t AdpcmSample(uint32_t code, int32_t filter, int32_t shift, int32_t& s1, int32_t& s2) {
    const int32_t top = static_cast<int32_t>(code << 28);  // the signed code in the top 4 bits
    const AdpcmFilter& f = kAdpcmFilters[filter];
    // The weights count in 1/256ths, so 128 rounds the final shift by 8. With code 1, shift 8,
    // filter 1, s1 = 100 and s2 = 0 the sum is 1048576 + 24000 + 128, which gives 4190.
    const int64_t sum = int64_t{top >> shift} + int64_t{f.w1} * s1 + int64_t{f.w2} * s2 + 128;
    const int32_t sample = Clamp16(static_cast<int32_t>(sum >> 8));
    s2 = s1;
    s1 = sample;
    return sample;
}

// Filters above 3 are none.
int32_t FilterOf(uint32_t nibble) { return nibble <= 3 ? static_cast<int32_t>(nibble) : 0; }

uint32_t Pcm16Frames(const SoundFormat& format, std::span<const uint8_t> payload) {
    if (payload.size() < 4) return 0;
    const uint64_t n = ReadLe32(payload.data());
    // Whole frames that fit after the 4-byte count; the smaller number wins, so a count of 5 over
    // 10 bytes of stereo data yields 2 frames. Channels must be 1 or 2 here, which
    // DecodedSoundBytes checks first.
    const uint64_t room = (payload.size() - 4) / (2ull * static_cast<uint32_t>(format.channels));
    return static_cast<uint32_t>(std::min(n, room));
}

uint32_t AdpcmBlocks(const SoundFormat& format, std::span<const uint8_t> payload) {
    if (payload.size() < kAdpcmChunkHeader) return 0;
    const uint32_t block = format.channels == 2 ? kAdpcmStereoBlock : kAdpcmMonoBlock;
    // The division drops a block cut short at the end.
    return static_cast<uint32_t>((payload.size() - kAdpcmChunkHeader) / block);
}

}  // namespace

// The code is masked but the step index is not: it must lie in 0 to 88.
int32_t ImaDifference(int32_t stepIndex, int32_t code) { return Differences().table[stepIndex][code & 15]; }

uint32_t DecodedSoundBytes(const SoundFormat& format, std::span<const uint8_t> payload) {
    if (format.channels != 1 && format.channels != 2) return 0;
    switch (format.coding) {
        case kSoundPcm16:
            return Pcm16Frames(format, payload) * kSoundFrameBytes;
        case kSoundAdpcm:
            return AdpcmBlocks(format, payload) * kAdpcmBlockFrames * kSoundFrameBytes;
        case kSoundIma:
            return static_cast<uint32_t>(payload.size()) * kSoundFrameBytes;
        default:
            return 0;
    }
}

uint32_t DecodeSoundPayload(const SoundFormat& format, SoundDecoderState& d, std::span<const uint8_t> payload,
                            uint8_t* out) {
    const uint32_t bytes = DecodedSoundBytes(format, payload);
    // Leaves the decoder state untouched. Past this point the payload is known to hold its header
    // and every frame or block counted.
    if (bytes == 0) return 0;
    const uint8_t* in = payload.data();
    switch (format.coding) {
        case kSoundPcm16: {
            const uint32_t frames = bytes / kSoundFrameBytes;
            in += 4;
            for (uint32_t i = 0; i < frames; ++i, out += 4) {
                const int32_t left = Get16(in);
                in += 2;
                int32_t right = left;
                if (format.channels == 2) {
                    right = Get16(in);
                    in += 2;
                }
                Put16(out, left);
                Put16(out + 2, right);
            }
            break;
        }
        case kSoundAdpcm: {
            // Both histories are replaced from the payload's header, so nothing carries over from
            // the chunk before.
            d.leftS1 = Get16(in + 4);
            d.leftS2 = Get16(in + 6);
            d.rightS1 = Get16(in + 8);
            d.rightS2 = Get16(in + 10);
            in += kAdpcmChunkHeader;
            const uint32_t frames = bytes / kSoundFrameBytes;
            if (format.channels == 2)
                MoviePlayer::DecodeAdpcmStereo(frames, d.leftS1, d.leftS2, d.rightS1, d.rightS2, in, out);
            else
                MoviePlayer::DecodeAdpcmMono(frames, d.leftS1, d.leftS2, in, out);
            break;
        }
        case kSoundIma:
            MoviePlayer::DecodeImaStereo(in, out, static_cast<uint32_t>(payload.size()), d.imaPredictors, d.imaSteps);
            break;
        default:
            return 0;
    }
    return bytes;
}

namespace MoviePlayer {

void DecodeAdpcmMono(uint32_t frameCount, int32_t& s1, int32_t& s2, const uint8_t*& data, uint8_t*& out) {
    // Rounds up to whole blocks, so the output needs room for a full last block even when
    // frameCount ends inside it. DecodeSoundPayload passes exact multiples.
    const uint32_t blocks = (frameCount + kAdpcmBlockFrames - 1) / kAdpcmBlockFrames;
    for (uint32_t b = 0; b < blocks; ++b) {
        const int32_t filter = FilterOf(data[0] >> 4);
        const int32_t shift = (data[0] & 15) + 8;
        for (uint32_t i = 1; i < kAdpcmMonoBlock; ++i) {
            // The high four bits come first in time; both codes run through the one history.
            for (uint32_t code : {uint32_t{data[i]} >> 4, uint32_t{data[i]} & 15u}) {
                const int32_t v = AdpcmSample(code, filter, shift, s1, s2);
                Put16(out, v);
                Put16(out + 2, v);
                out += 4;
            }
        }
        data += kAdpcmMonoBlock;
    }
}

void DecodeAdpcmStereo(uint32_t frameCount, int32_t& leftS1, int32_t& leftS2, int32_t& rightS1, int32_t& rightS2,
                       const uint8_t*& data, uint8_t*& out) {
    const uint32_t blocks = (frameCount + kAdpcmBlockFrames - 1) / kAdpcmBlockFrames;
    for (uint32_t b = 0; b < blocks; ++b) {
        // The first byte holds the filters and the second the shifts, left in the high half; each
        // later byte carries one code per side, hence one frame.
        const int32_t leftFilter = FilterOf(data[0] >> 4), rightFilter = FilterOf(data[0] & 15);
        const int32_t leftShift = (data[1] >> 4) + 8, rightShift = (data[1] & 15) + 8;
        for (uint32_t i = 2; i < kAdpcmStereoBlock; ++i) {
            Put16(out, AdpcmSample(data[i] >> 4, leftFilter, leftShift, leftS1, leftS2));
            Put16(out + 2, AdpcmSample(data[i] & 15u, rightFilter, rightShift, rightS1, rightS2));
            out += 4;
        }
        data += kAdpcmStereoBlock;
    }
}

void DecodeImaStereo(const uint8_t* data, uint8_t* out, uint32_t byteCount, uint32_t& predictors, uint32_t& steps) {
    const ImaDifferences& t = Differences();
    int32_t pred[2] = {static_cast<int16_t>(predictors & 0xFFFF), static_cast<int16_t>(predictors >> 16)};
    // Clamped on entry because the values index the 89-row table directly.
    int32_t step[2] = {std::clamp<int32_t>(static_cast<int16_t>(steps & 0xFFFF), 0, 88),
                       std::clamp<int32_t>(static_cast<int16_t>(steps >> 16), 0, 88)};
    for (uint32_t i = 0; i < byteCount; ++i) {
        const uint32_t codes[2] = {uint32_t{data[i]} >> 4, uint32_t{data[i]} & 15u};
        for (int c = 0; c < 2; ++c) {
            // Uses the step index from before this code, which moves only afterwards. From
            // predictor 0 and index 0, code 7 adds 11 and moves the index to 8; code 12 then
            // subtracts 18 (step 16), leaving -7 and index 10.
            pred[c] = Clamp16(pred[c] + t.table[step[c]][codes[c]]);
            Put16(out + 2 * c, pred[c]);
            step[c] = std::clamp<int32_t>(step[c] + kImaIndexTable[codes[c] & 7], 0, 88);
        }
        out += 4;
    }
    // The 16-bit casts keep a negative left predictor's sign bits out of the right one's half.
    predictors = (static_cast<uint32_t>(static_cast<uint16_t>(pred[0]))) |
                 (static_cast<uint32_t>(static_cast<uint16_t>(pred[1])) << 16);
    steps = static_cast<uint32_t>(step[0]) | (static_cast<uint32_t>(step[1]) << 16);
}

}  // namespace MoviePlayer

}  // namespace movie
