// The audio's hot paths beside their references, in the same run:
// - one second of the mixer (eight looping channels, with and without a song) beside a plain
//   int16 summing loop over eight arrays of the same length;
// - an idle SoundManager::Update (eight free channels) beside eight atomic reads;
// - a half refill of a channel (Update when the cursor has crossed a half, less the crossing
//   alone) beside a memcpy of 32768 bytes;
// - FluidSynth alone rendering a second of the forged song (its real-time factor as a counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "audio/fluid_sequencer.h"
#include "audio/sound_manager.h"
#include "core/files/file_manager.h"
#include "forge/audio_files.h"
#include "platform/audio_device.h"
#include "started_install.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Sounds {
    bench::StartedInstall install{"mv-audio-bench"};
    explicit Sounds(uint32_t rate) {
        platform::SetAudioBackend(platform::AudioBackendKind::Manual);
        platform::manual_audio::Reset();
        platform::manual_audio::SetRate(rate);
        g_settings.Sound = true;
        g_settings.SoundVol = 255;
        SoundManager::CSoundManager();
        SoundManager::Init();
    }
    ~Sounds() {
        SoundManager::Shutdown();
        platform::manual_audio::Reset();
    }
};

void BM_MixEightChannels(benchmark::State& state, bool song) {
    Sounds s(48000);
    const uint32_t ids[] = {forge::kAmbientA, forge::kAmbientB, forge::kAmbientC, forge::kLoopSound,
                            forge::kRampSound, 297, 331, 340};
    for (uint32_t id : ids) SoundManager::Play(static_cast<int>(id), 0, -300, 1, 10, 1);
    std::unique_ptr<FluidSequencer> seq;
    uint32_t songId = 0;
    if (song) {
        seq = std::make_unique<FluidSequencer>(kSoundFont);
        std::string why;
        songId = seq->Open(CApp::get_HDpath("music\\opening.mid"), &why);
        if (songId) seq->Play(songId);
    }
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) platform::manual_audio::Advance(960);  // 20 ms pulls
        platform::manual_audio::ClearCapture();
        SoundManager::Update();
    }
    if (seq) seq->Close(songId);
}
void BM_MixEightChannelsOnly(benchmark::State& state) { BM_MixEightChannels(state, false); }
void BM_MixEightChannelsAndSong(benchmark::State& state) { BM_MixEightChannels(state, true); }

void BM_MixReferenceInt16Sum(benchmark::State& state) {
    std::vector<std::vector<int16_t>> channels(8, std::vector<int16_t>(48000 * 2));
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i) channels[c][i] = static_cast<int16_t>((i * (c + 3)) & 0x3FFF);
    std::vector<int16_t> out(48000 * 2);
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i) {
            int32_t sum = 0;
            for (const auto& ch : channels) sum += ch[i];
            out[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_UpdateIdle(benchmark::State& state) {
    Sounds s(48000);
    for (auto _ : state) SoundManager::Update();
}

void BM_UpdateIdleReferenceAtomics(benchmark::State& state) {
    std::atomic<uint32_t> flags[8];
    for (auto& f : flags) f = 0xFFFF;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (auto& f : flags) sum += f.load(std::memory_order_acquire);
        benchmark::DoNotOptimize(sum);
    }
}

// The refill's cost is the first minus the second: both move the cursor across a half.
void BM_HalfRefillWithCrossing(benchmark::State& state) {
    Sounds s(SoundManager::kRate);
    SoundManager::Play(forge::kRampSound, 0, 0, 1, 0, 0);
    for (auto _ : state) {
        platform::manual_audio::Skip(16384);  // the cursor crosses into the other half
        SoundManager::Update();
    }
}
void BM_HalfCrossingAlone(benchmark::State& state) {
    Sounds s(SoundManager::kRate);
    SoundManager::Play(forge::kRampSound, 0, 0, 1, 0, 0);
    for (auto _ : state) platform::manual_audio::Skip(16384);
}

void BM_HalfRefillReferenceMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(32768, 3), to(32768);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Seconds of song rendered per second of CPU: the "realtime" counter.
void BM_FluidSynthSecond(benchmark::State& state) {
    FluidSequencer seq(kSoundFont);
    const std::vector<uint8_t> song = forge::SongBytes(8);
    std::vector<int16_t> out(2 * 960);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string why;
        const uint32_t id = seq.OpenBytes(song.data(), song.size(), &why);
        seq.Play(id);
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) seq.RenderDetached(out.data(), 960);
        seconds += 1.0;
        state.PauseTiming();
        seq.Close(id);
        state.ResumeTiming();
    }
    state.counters["audio_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_MixEightChannelsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixEightChannelsAndSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixReferenceInt16Sum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateIdle);
BENCHMARK(BM_UpdateIdleReferenceAtomics);
BENCHMARK(BM_HalfRefillWithCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfCrossingAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfRefillReferenceMemcpy);
BENCHMARK(BM_FluidSynthSecond)->Unit(benchmark::kMillisecond);

namespace {
// What a refill asks of the data cache: the ramp's item, every call.
void BM_SoundItemFromCache(benchmark::State& state) {
    Sounds s(SoundManager::kRate);
    for (auto _ : state) {
        uint32_t len = 0, extra = 0;
        benchmark::DoNotOptimize(CDHDCache::GetCacheItem(DataFile::SoundIdx, DataFile::Sound, forge::kRampSound, &len, &extra));
    }
}
}  // namespace
BENCHMARK(BM_SoundItemFromCache);
