// The forge's sound encoders for the movie file's three codings (16-bit PCM, the 4-bit two-tap
// ADPCM in blocks of 28 samples, IMA ADPCM), the sound header's records, and a plain reference
// decoder that the tests compare the player's decoders with. Written from the format alone; it
// shares no table or code with the client.
#pragma once
#include <cstdint>
#include <vector>

namespace forge {

// One record of a sound header: code, value written big-endian in `bytes` bytes.
struct SoundHeaderRecord {
    uint8_t code = 0;
    uint8_t bytes = 1;
    uint32_t value = 0;
};
// The payload of a sound header: 4 bytes, the records passed over, the marker 0xFD, the records
// that set the format, the end code 0x8A.
std::vector<uint8_t> SoundHeaderPayload(const std::vector<SoundHeaderRecord>& before,
                                        const std::vector<SoundHeaderRecord>& after);
// A header of 16 bits, channels, rate and coding (the rate in three bytes, so that no rate reads
// as negative).
std::vector<uint8_t> SoundHeaderFor(int32_t channels, int32_t rate, int32_t coding);

// Samples of a sine tone (amplitude in sample units) at 22050 per second unless told.
std::vector<int16_t> Tone(double hz, uint32_t samples, int32_t amplitude, uint32_t startSample = 0,
                          int32_t rate = 22050);

// Coding 0: the count, then the samples (interleaved left, right for stereo).
std::vector<uint8_t> PcmPayload(const std::vector<int16_t>& interleaved, int32_t channels);

// The two-tap coding's state between chunks (the chunk header carries it).
struct AdpcmHistory {
    int32_t leftS1 = 0, leftS2 = 0, rightS1 = 0, rightS2 = 0;
};
// Coding 7: the 12-byte header, whole blocks of 28 frames (samples past the last whole block are
// dropped) and trailingBytes bytes of a partial block. Each block uses filter (block index +
// firstFilter) % 4 and the best shift for it, or forcedShift when 0..15.
std::vector<uint8_t> AdpcmPayload(const std::vector<int16_t>& interleaved, int32_t channels, AdpcmHistory& history,
                                  uint32_t trailingBytes = 0, int32_t firstFilter = 0, int32_t forcedShift = -1);

// IMA state of both channels.
struct ImaChannelState {
    int32_t predictor = 0, index = 0;
};
struct ImaHistory {
    ImaChannelState left, right;
};
// Coding 10: one byte per stereo frame.
std::vector<uint8_t> ImaPayload(const std::vector<int16_t>& interleaved, ImaHistory& history);

// The reference decoder: interleaved stereo samples of one sound data payload.
struct ReferenceSoundState {
    ImaHistory ima;
};
std::vector<int16_t> ReferenceDecode(int32_t coding, int32_t channels, const std::vector<uint8_t>& payload,
                                     ReferenceSoundState& state);

}  // namespace forge
