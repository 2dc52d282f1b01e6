// 100,000 world messages through CObjectManager::HandleMove for 500 items moving around the
// player (each move takes the item out of its sorted cell list and inserts it again, after the
// linear serial lookup) beside the same count of plain position writes into an array of 500.
// Then a teleport that leaves n items out of range, all released in one walk of the world's lists,
// at two sizes: the time per item stays level when the walk is linear in n.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/object_manager.h"

namespace {

constexpr int32_t kObjects = 500;
constexpr int32_t kUpdates = 100000;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kFirstSerial = 0x40000001;

struct Update {
    int32_t index;
    int16_t x, y, z;
};

const std::vector<Update>& Updates() {
    static const std::vector<Update> updates = [] {
        std::mt19937 rng(12);
        std::vector<Update> v;
        v.reserve(kUpdates);
        for (int32_t i = 0; i < kUpdates; ++i)
            v.push_back({static_cast<int32_t>(rng() % kObjects), static_cast<int16_t>(kCentre - 15 + rng() % 31),
                         static_cast<int16_t>(kCentre - 15 + rng() % 31), static_cast<int16_t>(rng() % 40)});
        return v;
    }();
    return updates;
}

void BM_HandleMove500(benchmark::State& state) {
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    MapManager::startup();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    const std::vector<Update>& updates = Updates();
    for (int32_t i = 0; i < kObjects; ++i)
        CObjectManager::HandleMove(kFirstSerial + i, 100, 0, 1, kCentre, kCentre, 0, 0, 0, 0);
    for (auto _ : state) {
        for (const Update& u : updates)
            CObjectManager::HandleMove(kFirstSerial + u.index, 100, 0, 1, u.x, u.y, u.z, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    CObjectManager::DeleteAllObjects();
    MapManager::Reset();
    DrawManager::clearMap();
    state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_HandleMove500)->Unit(benchmark::kMillisecond);

// The reference: the same updates as plain writes of a position array.
void BM_PlainArrayUpdates500(benchmark::State& state) {
    struct Position {
        int16_t x, y, z;
    };
    std::vector<Position> positions(kObjects, Position{kCentre, kCentre, 0});
    const std::vector<Update>& updates = Updates();
    for (auto _ : state) {
        for (const Update& u : updates) {
            positions[u.index] = {u.x, u.y, u.z};
            benchmark::DoNotOptimize(positions.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_PlainArrayUpdates500)->Unit(benchmark::kMillisecond);

// The centre jumps away from n items lying around it: one walk releases them all.
void BM_TeleportReleases(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    MapManager::startup();
    for (auto _ : state) {
        state.PauseTiming();
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        for (int32_t i = 0; i < n; ++i)
            CObjectManager::HandleMove(kFirstSerial + i, 100, 0, 1, kCentre - 15 + i % 31, kCentre - 15 + i / 31 % 31,
                                       0, 0, 0, 0);
        MapManager::SetCenter(kCentre + 100, kCentre, 0, 0);
        state.ResumeTiming();
        CObjectManager::UpdateMovement();
        benchmark::ClobberMemory();
    }
    CObjectManager::DeleteAllObjects();
    MapManager::Reset();
    DrawManager::clearMap();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TeleportReleases)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
