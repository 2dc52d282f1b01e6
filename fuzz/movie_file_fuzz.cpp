// Whole movie files through the player: read from memory, played to their end on a stepped clock
// with the feeder stepped by the loop, the sound through the manual audio device, the frames into
// the caller's two buffers (flag 0x800), each inside a canary border. After each file the player
// must have closed (state freed, state word 6), the borders must be whole, and the time the movie
// took must stay bounded by what its chunks could ask for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_quarantine.h"
#include "movie/movie_player.h"
#include "platform/audio_device.h"
#include "platform/clock.h"

namespace {

constexpr size_t kSide = 2048, kCanary = 4096;
constexpr size_t kBufferBytes = kSide * kSide * 2 * 2;  // 16-bit pixels, doubled width

class AudioClock : public platform::SteppedClock {
  public:
    void SleepMs(uint32_t ms) override {
        Advance(ms);
        if (ms) platform::manual_audio::Skip(ms * 48);
    }
};

std::vector<uint8_t>& Buffer(int i) {
    static std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kBufferBytes + 2 * kCanary, 0xC3),
                                              std::vector<uint8_t>(kBufferBytes + 2 * kCanary, 0xC3)};
    return buffers[i];
}

bool CanariesWhole(const std::vector<uint8_t>& b) {
    static const std::vector<uint8_t> canary(kCanary, 0xC3);
    return std::memcmp(b.data(), canary.data(), kCanary) == 0 &&
           std::memcmp(b.data() + b.size() - kCanary, canary.data(), kCanary) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AudioClock* clock = [] {
        auto* c = new AudioClock;
        platform::SetClock(c);
        platform::SetAudioBackend(platform::AudioBackendKind::Manual);
        movie::MoviePlayer::SetFeederMode(movie::MoviePlayer::FeederMode::Manual);
        return c;
    }();
    platform::manual_audio::Reset();
    movie::MemoryMovieFile file({data, size});
    movie::MovieOptions o;
    o.flags = movie::kCallerFile | movie::kCallerBuffers | movie::kPlaySound;
    o.file = &file;
    o.callerBuffers[0] = Buffer(0).data() + kCanary;
    o.callerBuffers[1] = Buffer(1).data() + kCanary;
    const uint32_t start = clock->TickCount();
    if (movie::MoviePlayer::Play("", o) != nullptr) std::abort();
    if (o.state != nullptr) std::abort();
    // Opened files close with state word 6; a file that could not be opened leaves it at 0.
    if (o.stateWord != 6 && o.stateWord != 0) std::abort();
    if (!CanariesWhole(Buffer(0)) || !CanariesWhole(Buffer(1))) std::abort();
    // Each chunk of at least 8 bytes paces at most 102 x 3 ms, plus the sound it holds (at most 300000
    // bytes of 4000-per-second stereo frames for 32768 input bytes), plus a lap of the stream.
    const uint64_t chunks = size / 8 + 2;
    const uint64_t bound = chunks * (102 * 3 + 20) + uint64_t(size) * 300000 / 32768 / 16 + 10000;
    if (clock->TickCount() - start > bound) std::abort();
    return 0;
}
