// The large radar's whole Redraw around the forged test spot beside its reference: the same cells
// and statics read beforehand into flat arrays, coloured, shaded and laid in the same way; and the
// course map's density picture (320 x 256 over the whole world) beside a bare decode of the same
// runs into counts.
#include <benchmark/benchmark.h>

#include <vector>

#include "started_install.h"
#include "charwin/course_gump.h"
#include "charwin/radar_gump.h"
#include "core/files/mmf.h"
#include "core/files/file_manager.h"
#include "gumps/gump_manager.h"
#include "scene/light_manager.h"
#include "world/map_manager.h"

namespace {
// Used for both x and y of the map centre, so the two radar benchmarks work around the same spot.
constexpr int32_t kSpot = 1000;

void BM_RadarRedrawLarge(benchmark::State& state) {
    bench::StartedInstall install("moravel-radar-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    MapManager::SetCenter(kSpot, kSpot, 0, 0);
    auto* r = new CRadarGump(0, 0, CRadarGump::kLargeArt);
    CGumpManager::AddGump(r);
    for (auto _ : state) {
        CRadarGump::Redraw(r);
        benchmark::DoNotOptimize(r->windowPicture.pixels.data());
    }
    state.counters["cells"] = double(r->pictureWidth) * r->pictureHeight;
}
BENCHMARK(BM_RadarRedrawLarge);

// The land cells and statics are gathered before the timed loop, so the time holds the colouring,
// the height test and the window picture, but no map reads.
void BM_RadarFlatReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-radar-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    MapManager::SetCenter(kSpot, kSpot, 0, 0);
    auto* r = new CRadarGump(0, 0, CRadarGump::kLargeArt);
    CGumpManager::AddGump(r);
    const int32_t pw = r->pictureWidth, ph = r->pictureHeight, x0 = r->cornerX, y0 = r->cornerY;
    std::vector<MapManager::LandCell> cells(size_t(pw) * size_t(ph));
    // Stored row by row with the picture's width as stride, so one index serves the cells, the
    // heights and the picture's pixels below.
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw; ++x) cells[size_t(y) * size_t(pw) + size_t(x)] = MapManager::ReadLandCell(x0 + x, y0 + y);
    std::vector<MapManager::StaticObject> statics, block;
    // Statics come in blocks of 8 x 8 cells and both bounds are inclusive: columns 1003 to 1022
    // need blocks 125 to 127. The outer blocks can reach past the picture.
    for (int32_t by = y0 / 8; by <= (y0 + ph - 1) / 8; ++by)
        for (int32_t bx = x0 / 8; bx <= (x0 + pw - 1) / 8; ++bx)
            if (MapManager::ReadBlockStatics(bx, by, block)) statics.insert(statics.end(), block.begin(), block.end());
    std::vector<uint8_t> heights(cells.size());
    const int32_t level = thelightthingie::LightLevel();
    for (auto _ : state) {
        Bitmap16& pic = *r->frames[0];
        for (size_t i = 0; i < cells.size(); ++i) {
            pic.pixels[i] = r->LandColour(cells[i].id, level);
            // The shift by 128 keeps negative heights in order in an unsigned byte: a z of -5 is
            // stored as 123. Writing every cell here also wipes the heights the statics left in
            // the previous iteration.
            heights[i] = uint8_t(cells[i].z + 128);
        }
        for (const MapManager::StaticObject& o : statics) {
            const int32_t c = o.x - x0, row = o.y - y0;
            // Drops the statics of the outer blocks that lie beyond the picture's edges.
            if (c < 0 || row < 0 || c >= pw || row >= ph) continue;
            uint8_t& h = heights[size_t(row) * size_t(pw) + size_t(c)];
            // Only a strictly lower static is hidden. On equal height the later one wins, so a
            // static at z 0 covers land at z 0 (128 against 128).
            if (o.z + 128 < h) continue;
            h = uint8_t(o.z + 128);
            pic.pixels[size_t(row) * size_t(pw) + size_t(c)] = r->ItemColour(o.graphic, o.hue, level);
        }
        r->BuildWindowPicture();
        benchmark::DoNotOptimize(r->windowPicture.pixels.data());
    }
    // Counts what was gathered, including statics outside the picture.
    state.counters["statics"] = double(statics.size());
}
BENCHMARK(BM_RadarFlatReference);

void BM_CourseDensityPicture(benchmark::State& state) {
    bench::StartedInstall install("moravel-course-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    auto* w = new CCourseGump(0, 0, CourseArt::kDensityPicture, nullptr, 0, 0, 5120, 4096, 320, 256);
    CGumpManager::AddGump(w);
    for (auto _ : state) {
        CCourseGump::Redraw(w);
        benchmark::DoNotOptimize(w->frames[0]->pixels.data());
    }
}
BENCHMARK(BM_CourseDensityPicture);

void BM_CourseRunDecodeReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-course-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    const std::vector<uint8_t> file = FileManager::load(CCourseGump::kDensityFile);
    if (file.size() < 8) return state.SkipWithError("no density file");
    const int32_t W = int32_t(file[0] | file[1] << 8), H = int32_t(file[4] | file[5] << 8);
    std::vector<uint8_t> counts(320 * 256);
    for (auto _ : state) {
        std::fill(counts.begin(), counts.end(), uint8_t(0));
        int64_t at = 0;
        // Ends at the last byte or once W x H cells are covered. A zero width or height gives no
        // pass, so the divisions below are never reached with it.
        for (size_t p = 8; p < file.size() && at < int64_t(W) * H; ++p) {
            // The low seven bits are the run's length and the high bit marks cells to count: 0x85
            // counts five cells, 0x05 passes over five.
            const int32_t n = file[p] & 0x7F;
            if (file[p] & 0x80)
                for (int32_t i = 0; i < n; ++i) {
                    // Runs go on across row ends: with W at 5120, cell 5121 is x 1 of row 1.
                    const int64_t x = (at + i) % W, y = (at + i) / W;
                    uint8_t& c = counts[size_t(y * 256 / H) * 320 + size_t(x * 320 / W)];
                    // Stops at 255 because a 5120 x 4096 world puts 16 x 16 = 256 cells into one
                    // count, which would wrap a byte to 0.
                    if (c < 255) ++c;
                }
            at += n;
        }
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_CourseRunDecodeReference);

}  // namespace
