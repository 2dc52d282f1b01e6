// One sound data payload through the movie's decoders: the first byte picks the coding (0, 7, 10
// or another) and the channels, the rest is the payload (at most 32768 bytes, as the reader
// allows). The output must fit the bytes announced, stay inside its canary border, stay under the
// sound ring's size and equal the forge's plain reference decoder sample for sample.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "forge/movie_encoder_sound.h"
#include "movie/movie_player.h"
#include "movie/movie_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t codings[4] = {0, 7, 10, 5};
    movie::SoundFormat f;
    f.coding = codings[data[0] & 3];
    f.channels = (data[0] & 4) ? 2 : 1;
    const std::vector<uint8_t> payload(data + 1, data + 1 + std::min<size_t>(size - 1, movie::kMaxSoundPayload));
    const uint32_t bytes = movie::DecodedSoundBytes(f, payload);
    if (bytes > movie::kSoundRingBytes || bytes % 4 != 0) std::abort();
    constexpr size_t kCanary = 64;
    std::vector<uint8_t> out(bytes + 2 * kCanary, 0xA5);
    movie::SoundDecoderState d;
    if (movie::DecodeSoundPayload(f, d, payload, out.data() + kCanary) != bytes) std::abort();
    for (size_t i = 0; i < kCanary; ++i)
        if (out[i] != 0xA5 || out[kCanary + bytes + i] != 0xA5) std::abort();
    if (f.coding == 5) return bytes == 0 ? 0 : (std::abort(), 0);
    forge::ReferenceSoundState ref;
    const std::vector<int16_t> expected = forge::ReferenceDecode(f.coding, f.channels, payload, ref);
    if (expected.size() * 2 != bytes) std::abort();
    for (size_t i = 0; i < expected.size(); ++i) {
        const int16_t got = static_cast<int16_t>(
            static_cast<uint16_t>(out[kCanary + 2 * i] | (out[kCanary + 2 * i + 1] << 8)));
        if (got != expected[i]) std::abort();
    }
    return 0;
}
