// 100,000 random reads of cached items through CDHDCache::GetCacheItem (art index installed, art
// data on the CD, every item already in the block cache) beside the same reads straight from the
// mapped files: the index record parsed from the index view and the bytes taken from the data view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "demo/demo_support.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kItems = 2000;
constexpr int kReads = 100000;

// Each run forges its own install and stops everything it started, so that no benchmark after it
// finds the file layer in a removed folder.
struct Install {
    std::string dir;
    std::string oldRegistry;
    bool hadRegistry = false;
    fs::path oldCwd;
    std::vector<uint32_t> ids;

    Install() {
        std::mt19937 rng(99);
        // A folder of its own: the normal and the sanitizer builds' benchmarks may run at once.
        dir = demo::FreshTempFolder("mv-dhd-bench-");
        forge::Options o;
        o.cdLayout = true;
        std::string err;
        if (dir.empty() || !forge::WriteInstall(dir, o, &err)) std::abort();
        std::vector<forge::IndexedItem> items;
        for (uint32_t id = 0; id < kItems; ++id)
            items.push_back({id, std::vector<uint8_t>(100 + rng() % 4000, static_cast<uint8_t>(id)), id});
        std::vector<uint8_t> index, data;
        forge::BuildIndexed(kItems, items, index, data);
        forge::WriteFile(dir + "/artidx.mul", index, nullptr);
        forge::WriteFile(dir + "/cd/client/art.mul", data, nullptr);
        oldCwd = fs::current_path();
        fs::current_path(dir);
        if (const char* r = std::getenv("MORAVEL_REGISTRY")) oldRegistry = r, hadRegistry = true;
        ::setenv("MORAVEL_REGISTRY", (dir + "/registry.txt").c_str(), 1);
        g_settings.HdUsage = 0;
        g_settings.CacheSize = 8;
        g_settings.UseVerData = true;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
        for (uint32_t id = 0; id < kItems; ++id)
            CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, id, nullptr, nullptr);
        for (int i = 0; i < kReads; ++i) ids.push_back(rng() % kItems);
    }
    ~Install() {
        CDHDCache::shutdown();
        FileManager::shutdown();
        MVReport::stop();
        g_settings = Settings{};
        if (hadRegistry)
            ::setenv("MORAVEL_REGISTRY", oldRegistry.c_str(), 1);
        else
            ::unsetenv("MORAVEL_REGISTRY");
        std::error_code ec;
        fs::current_path(oldCwd, ec);
        fs::remove_all(dir, ec);
    }
};

void BM_GetCacheItemCached(benchmark::State& state) {
    Install in;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t id : in.ids) {
            uint32_t len = 0;
            const uint8_t* p = CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, id, &len, nullptr);
            sum += p[len - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_MappedFilesDirect(benchmark::State& state) {
    Install in;
    uint64_t idxSize = 0, dataSize = 0;
    const uint8_t* idx = CDHDCache::FileView(DataFile::ArtIdx, &idxSize);
    const uint8_t* data = CDHDCache::FileView(DataFile::Art, &dataSize);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t id : in.ids) {
            ByteReader r(idx + static_cast<size_t>(id) * 12, 12);
            uint32_t off = r.u32le(), len = r.u32le();
            if (static_cast<uint64_t>(off) + len > dataSize) continue;
            sum += data[off + len - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

}  // namespace

BENCHMARK(BM_GetCacheItemCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappedFilesDirect)->Unit(benchmark::kMillisecond);
