// The movie's sound decoding: each sound data chunk becomes 16-bit stereo little-endian PCM at the
// file's rate, whatever it holds (16-bit PCM, the 4-bit two-tap ADPCM in blocks of 28 samples, or
// IMA ADPCM with 4 bits per sample and channel). The decoders are pure functions over bounded
// spans; DecodeSoundChunk (movie_player.cpp's reader calls it) reads the payload and queues.
#pragma once
#include <cstdint>
#include <span>

namespace movie {

struct MoviePlayerState;

// Codings of the sound header.
constexpr int32_t kSoundPcm16 = 0, kSoundAdpcm = 7, kSoundIma = 10;
// A little-endian 32-bit value of the movie file.
inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Bytes of a decoded stereo frame.
constexpr uint32_t kSoundFrameBytes = 4;
// Blocks of the two-tap ADPCM: 28 samples each; 15 bytes mono, 30 bytes stereo.
constexpr uint32_t kAdpcmBlockFrames = 28, kAdpcmMonoBlock = 15, kAdpcmStereoBlock = 30, kAdpcmChunkHeader = 12;

struct SoundFormat {
    int32_t channels = 1;
    int32_t rate = 22050;
    int32_t bits = 16;
    int32_t coding = kSoundPcm16;
};

// What the decoders keep: the two-tap history of both channels (set again from every chunk's
// header) and the IMA predictors and step indices, packed left in the low and right in the high 16
// bits, kept for the whole movie.
struct SoundDecoderState {
    int32_t leftS1 = 0, leftS2 = 0, rightS1 = 0, rightS2 = 0;
    uint32_t imaPredictors = 0, imaSteps = 0;
};

// The weights of the two-tap filters (1/256 units) and the IMA difference table.
struct AdpcmFilter {
    int32_t w1, w2;
};
extern const AdpcmFilter kAdpcmFilters[4];
extern const int16_t kImaStepTable[89];
extern const int8_t kImaIndexTable[8];
// difference(step index, code) for the 89 steps and 16 codes.
int32_t ImaDifference(int32_t stepIndex, int32_t code);

// The bytes the payload decodes to (a multiple of 4): coding 0's count clamped to the payload,
// coding 7's whole blocks, one frame per byte of coding 10; 0 for any other coding.
uint32_t DecodedSoundBytes(const SoundFormat& format, std::span<const uint8_t> payload);
// Decodes the payload into out, which holds DecodedSoundBytes(format, payload) bytes; returns the
// bytes written.
uint32_t DecodeSoundPayload(const SoundFormat& format, SoundDecoderState& decoder, std::span<const uint8_t> payload,
                            uint8_t* out);

namespace MoviePlayer {
// Whole blocks of 28 frames, as many as frameCount needs rounded up, from data; the history and the
// pointers move on. The caller makes sure the blocks lie inside data and the frames inside out.
void DecodeAdpcmMono(uint32_t frameCount, int32_t& s1, int32_t& s2, const uint8_t*& data, uint8_t*& out);
void DecodeAdpcmStereo(uint32_t frameCount, int32_t& leftS1, int32_t& leftS2, int32_t& rightS1, int32_t& rightS2,
                       const uint8_t*& data, uint8_t*& out);
// One stereo frame per byte (left code high, right code low).
void DecodeImaStereo(const uint8_t* data, uint8_t* out, uint32_t byteCount, uint32_t& predictors, uint32_t& steps);
// Reads a sound data chunk's payload from the movie file, decodes it into the sound ring and queues
// it: 2 after queuing, -1 at the end of the file, -2 on an error, 3 while the ring has no room for
// it yet (the payload stays pending).
int32_t DecodeSoundChunk(MoviePlayerState& state, uint32_t payloadLength);
}  // namespace MoviePlayer

}  // namespace movie
