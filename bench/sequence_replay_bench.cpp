// A replay of a full recording (4,096 records, each an effect on an object that has gone) for 255
// repeats, which skips every record in one loop, beside walking the same records as often and
// reading each one's serial with ByteReader.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/files/byte_reader.h"
#include "core/text/sequence.h"
#include "dialogs/sequence/effect_sequence.h"
#include "gumps/missile_gump.h"
#include "world/mobile.h"

namespace {

constexpr uint8_t kRepeats = 255;

void Fill(CSequence& s) {
    for (uint32_t i = 0; i < SequenceReplay::kRecordLimit; ++i) {
        ByteWriter w;
        w.u32le(0x00700000 + i);  // no such object
        w.u16le(3000);
        w.u32le(0x01020304);
        s.Append(EffectRecord::kOnObject, w.buffer().data(), w.size());
    }
}

void BM_SequenceReplayOfVanishedObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SequenceReplay::BeginRecording();
        Fill(*RecordingSequence());
        state.ResumeTiming();
        SequenceReplay::PlayRecording(kRepeats);
    }
    if (SequenceReplay::LiveCount()) state.SkipWithError("a sequence outlived its replay");
    state.SetItemsProcessed(int64_t(state.iterations()) * SequenceReplay::kRecordLimit * kRepeats);
}
BENCHMARK(BM_SequenceReplayOfVanishedObjects)->Unit(benchmark::kMillisecond);

void BM_SequenceReplayReference_ReadEveryRecord(benchmark::State& state) {
    CSequence s;
    Fill(s);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int r = 0; r < kRepeats; ++r)
            for (const CSequence::Node* n = s.first(); n; n = n->next.get()) {
                ByteReader in(n->data.get(), n->length);
                sum += in.u32le();
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SequenceReplay::kRecordLimit * kRepeats);
}
BENCHMARK(BM_SequenceReplayReference_ReadEveryRecord)->Unit(benchmark::kMillisecond);

}  // namespace
