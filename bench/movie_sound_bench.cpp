// The movie's hot paths beside their references, in the same run:
// - one IMA chunk (5880 bytes of stereo output) through the player's decoder beside the forge's
//   plain reference decoder of the same payload;
// - the two-tap ADPCM decoder likewise;
// - the whole forged intro played unpaced (stepped clock, the feeder stepped by the loop, the sound
//   through the manual device's cursors) beside a memcpy of the file's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "forge/movie_encoder_sound.h"
#include "forge/movie_files.h"
#include "movie/movie_player.h"
#include "platform/audio_device.h"
#include "platform/clock.h"

namespace {

std::vector<uint8_t> ImaChunk() {
    forge::ImaHistory h;
    std::vector<int16_t> stereo;
    for (int16_t v : forge::Tone(880, forge::kIntroSamplesPerFrame, 8000)) {
        // The mono tone goes into both channels, interleaved: samples 5, 9 become 5, 5, 9, 9.
        stereo.push_back(v);
        stereo.push_back(v);
    }
    return forge::ImaPayload(stereo, h);
}

// 52 * 28 = 1456 mono samples, encoded from a fresh history as the first chunk of a stream would
// be.
std::vector<uint8_t> AdpcmChunk() {
    forge::AdpcmHistory h;
    return forge::AdpcmPayload(forge::Tone(660, 52 * 28, 8000), 1, h, 7);
}

void Decode(benchmark::State& state, int32_t coding, int32_t channels, const std::vector<uint8_t>& payload) {
    movie::SoundFormat f{channels, 22050, 16, coding};
    // The decoder gets only a raw output pointer, so the buffer must be sized for this format and
    // payload beforehand. It is reused by every pass, which keeps allocation out of the timing.
    std::vector<uint8_t> out(movie::DecodedSoundBytes(f, payload));
    // Declared outside the loop, so one decoder state serves all passes, as it would for
    // successive chunks of a stream.
    movie::SoundDecoderState d;
    for (auto _ : state) {
        movie::DecodeSoundPayload(f, d, payload, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
void Reference(benchmark::State& state, int32_t coding, int32_t channels, const std::vector<uint8_t>& payload) {
    forge::ReferenceSoundState ref;
    for (auto _ : state) {
        // The result is a new object each pass, so making and freeing it counts in the reference's
        // time.
        auto out = forge::ReferenceDecode(coding, channels, payload, ref);
        benchmark::DoNotOptimize(out.data());
    }
}

// The coding and channel count must match how the chunk was made: 10 with the stereo chunk, 7 with
// the mono one. Each decoder and its reference get the same three values.
void BM_MovieImaDecode(benchmark::State& state) { Decode(state, 10, 2, ImaChunk()); }
void BM_MovieImaDecodeReference(benchmark::State& state) { Reference(state, 10, 2, ImaChunk()); }
void BM_MovieAdpcmDecode(benchmark::State& state) { Decode(state, 7, 1, AdpcmChunk()); }
void BM_MovieAdpcmDecodeReference(benchmark::State& state) { Reference(state, 7, 1, AdpcmChunk()); }

class SkipClock : public platform::SteppedClock {
  public:
    // Sleeping returns at once but moves the clock and the manual device together: 10 ms advances
    // the clock by 10 and the device by 480. Without the skip, time would pass while the sound
    // cursors stood still.
    void SleepMs(uint32_t ms) override {
        Advance(ms);
        if (ms) platform::manual_audio::Skip(ms * 48);
    }
};

void BM_MovieWholeIntroUnpaced(benchmark::State& state) {
    const std::vector<uint8_t> file = forge::IntroMovieFile();
    SkipClock clock;
    platform::SetClock(&clock);
    platform::SetAudioBackend(platform::AudioBackendKind::Manual);
    platform::manual_audio::Reset();
    movie::MoviePlayer::SetFeederMode(movie::MoviePlayer::FeederMode::Manual);
    uint32_t frames = 0;
    for (auto _ : state) {
        // A new file object and new options for each pass, so no read position or count is left
        // from the last one. The options hold a pointer to f, which must outlive Play.
        movie::MemoryMovieFile f(file);
        movie::MovieOptions o;
        o.flags = movie::kCallerFile | movie::kPlaySound;
        o.file = &f;
        movie::MoviePlayer::Play("", o);
        frames = o.framesShown;
    }
    movie::MoviePlayer::SetFeederMode(movie::MoviePlayer::FeederMode::Thread);
    platform::manual_audio::Reset();
    // The clock is a local variable, so the platform must drop its pointer before this function
    // returns.
    platform::SetClock(nullptr);
    // This holds framesShown of the last pass, not the number of loop iterations.
    state.counters["passes"] = frames;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
void BM_MovieWholeIntroMemcpy(benchmark::State& state) {
    const std::vector<uint8_t> file = forge::IntroMovieFile();
    std::vector<uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

}  // namespace

BENCHMARK(BM_MovieImaDecode);
BENCHMARK(BM_MovieImaDecodeReference);
BENCHMARK(BM_MovieAdpcmDecode);
BENCHMARK(BM_MovieAdpcmDecodeReference);
BENCHMARK(BM_MovieWholeIntroUnpaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieWholeIntroMemcpy);
