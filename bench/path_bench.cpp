// 1,000 path searches of 20 to 40 cells over a course in the scene's cell lists (ground, a wall
// with a gap, two short walls, a ramp rising 4 a cell to a plateau at 20), through FindPath with
// the walk's own cell test, beside a plain A* (binary heap, closed bitmap, the same heuristic and
// corner rule) over a walkable grid of that area with its heights.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <vector>

#include "core/files/byte_reader.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_pools.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/tile_data.h"

namespace {

// The course covers map cells 1000 to 1047 both ways. Helpers and searches use course-relative
// cells from 0 to 47; the origin is added only when calling the world code.
constexpr int32_t kLeft = 1000, kTop = 1000, kSize = 48;
constexpr int32_t kRampX = 30, kPlateauX = 35;  // course-relative
constexpr uint16_t kWall = 101;
constexpr int32_t kSearches = 1000;

// The long wall fills rows 0 to 43 of column 12, so crossing from one side to the other must go
// through rows 44 to 47. The other two walls can be passed at either end.
bool IsWall(int32_t cx, int32_t cy) {
    if (cx == 12 && cy < kSize - 4) return true;  // the long wall, open at the south end
    if (cy == 20 && cx >= 16 && cx < 26) return true;
    if (cx == 22 && cy >= 30 && cy < 44) return true;
    return false;
}
// On the ramp this is the height at the middle of the cell: column 30 gives 2, column 34 gives 18,
// and the plateau starts at 20. Both benchmarks take their heights from here.
int32_t StandZ(int32_t cx) { return cx < kRampX ? 0 : cx < kPlateauX ? 4 * (cx - kRampX) + 2 : 20; }

// Fills the shared map and tile table and keeps every item it made, so that the destructor can
// take them out again. It clears what was there before, so two courses must not exist at once.
struct Course {
    std::vector<CDrawItem*> items;
    Course() {
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        TileData::Clear();
        uint8_t r[TileData::kItemRecordSize] = {TileFlags::Impassable};
        r[16] = 20;
        ByteReader bytes(r, sizeof r);
        // Has to follow TileData::Clear, which would otherwise wipe the wall's record, and comes
        // before the statics that use it.
        TileData::PatchItem(kWall, bytes);
        for (int32_t cy = 0; cy < kSize; ++cy)
            for (int32_t cx = 0; cx < kSize; ++cx) {
                const int32_t x = kLeft + cx, y = kTop + cy;
                CDrawItem* land = nullptr;
                if (cx >= kRampX && cx < kPlateauX) {
                    const int8_t w = int8_t(4 * (cx - kRampX)), e = int8_t(w + 4);
                    // The two sides of a ramp tile differ by 4: column 32 has corners 8, 12, 12,
                    // 8. Each tile's high side equals the next one's low side, and the last ends
                    // at 20, level with the plateau.
                    const int8_t c[4] = {w, e, e, w};
                    land = NewStretchedLandTile(3, x, y, c);
                } else {
                    land = NewLandTile(3, x, y, cx < kRampX ? 0 : 20);
                }
                land->AddToDrawList();
                items.push_back(land);
                if (IsWall(cx, cy)) {
                    CObj* o = NewStaticObj(kWall);
                    // All walls lie in columns below 30, where the ground is at 0, so a fixed z of
                    // 0 puts them on the land.
                    o->locX = int16_t(x), o->locY = int16_t(y), o->z = 0;
                    o->AddToDrawList();
                    items.push_back(o);
                }
            }
    }
    ~Course() {
        for (CDrawItem* i : items) {
            // Unlinked first, so that the draw list does not keep a pointer to an item already
            // released.
            i->RemoveFromDrawList();
            i->Release();
        }
    }
};

struct Search {
    int32_t sx, sy, gx, gy;
};
// Pairs 20 to 40 cells apart (the larger of |dx| and |dy|) on walkable cells.
const std::vector<Search>& Searches() {
    static const std::vector<Search> searches = [] {
        // The fixed seed and the static list give both benchmarks the same searches in the same
        // order.
        std::mt19937 rng(108);
        std::uniform_int_distribution<int32_t> cell(0, kSize - 1);
        std::vector<Search> v;
        while (int32_t(v.size()) < kSearches) {
            const Search s{cell(rng), cell(rng), cell(rng), cell(rng)};
            // A diagonal covers one cell in both directions, so this is the fewest steps possible
            // without walls. From (2, 5) to (25, 15) it is 23, which is kept; a way round a wall
            // may be longer than 40.
            const int32_t d = std::max(std::abs(s.gx - s.sx), std::abs(s.gy - s.sy));
            if (d < 20 || d > 40 || IsWall(s.sx, s.sy) || IsWall(s.gx, s.gy)) continue;
            v.push_back(s);
        }
        return v;
    }();
    return searches;
}

void BM_FindPathCourse(benchmark::State& state) {
    Course course;
    SetWalkTileTest(nullptr);
    PathManager::startup();
    int64_t found = 0;
    for (auto _ : state) {
        for (const Search& s : Searches()) {
            PathNode* goal = PathManager::FindPath(kLeft + s.sx, kTop + s.sy, StandZ(s.sx), kLeft + s.gx, kTop + s.gy,
                                                   StandZ(s.gx), PathManager::kMaxExpansions, 0);
            found += goal != nullptr;
            benchmark::DoNotOptimize(goal);
        }
    }
    // Runs before the course is destroyed at the end of the function, so the path manager is shut
    // down while the map is still filled.
    PathManager::shutdown();
    // Searches solved per pass, out of 1,000. The grid benchmark reports the same counter, so a
    // difference shows that the two disagree on what is walkable or reachable.
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_FindPathCourse)->Unit(benchmark::kMillisecond);

// The reference: A* over a grid of walkable flags and heights, a binary heap of (f, index) and a
// closed bitmap; straight and diagonal steps cost 1, a diagonal needs both sides open.
void BM_PlainAStarGrid(benchmark::State& state) {
    std::vector<uint8_t> open(kSize * kSize);
    std::vector<int32_t> height(kSize * kSize);
    for (int32_t cy = 0; cy < kSize; ++cy)
        for (int32_t cx = 0; cx < kSize; ++cx) {
            open[cy * kSize + cx] = !IsWall(cx, cy);
            height[cy * kSize + cx] = StandZ(cx);
        }
    // The directions go round in a circle: even ones are straight, odd ones diagonal. The two
    // straight neighbours of a diagonal are therefore the entries just before and after it.
    static constexpr int32_t kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    std::vector<float> g(kSize * kSize);
    std::vector<uint8_t> closed(kSize * kSize);
    std::vector<int32_t> parent(kSize * kSize);
    int64_t found = 0;
    for (auto _ : state) {
        for (const Search& s : Searches()) {
            // The arrays are allocated once and refilled for each search; 1e30 stands for a cell
            // not reached yet.
            std::fill(g.begin(), g.end(), 1e30f);
            std::fill(closed.begin(), closed.end(), 0);
            const int32_t goal = s.gy * kSize + s.gx, gz = height[goal];
            // Straight-line distance including height. A diagonal step costs 1 but spans about
            // 1.41, so the estimate can exceed the real cost and the path found need not be the
            // shortest.
            auto h = [&](int32_t i) {
                const double dx = s.gx - i % kSize, dy = s.gy - i / kSize, dz = gz - height[i];
                return float(std::sqrt(dx * dx + dy * dy + dz * dz));
            };
            using Item = std::pair<float, int32_t>;
            // std::greater puts the smallest f on top; equal values are taken in order of cell
            // index.
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
            const int32_t start = s.sy * kSize + s.sx;
            g[start] = 0;
            heap.push({h(start), start});
            bool reached = false;
            while (!heap.empty()) {
                const int32_t at = heap.top().second;
                heap.pop();
                // A cell reached more cheaply is pushed again instead of having its old entry
                // changed, so later copies of a closed cell are dropped here.
                if (closed[at]) continue;
                closed[at] = 1;
                if (at == goal) {
                    reached = true;
                    break;
                }
                const int32_t x = at % kSize, y = at / kSize;
                bool side[8] = {};
                for (int32_t d = 0; d < 8; d += 2) {
                    const int32_t nx = x + kDX[d], ny = y + kDY[d];
                    // The bounds are tested before the index is used, so a cell outside the grid
                    // counts as blocked.
                    side[d] = nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && open[ny * kSize + nx];
                }
                for (int32_t d = 0; d < 8; ++d) {
                    const int32_t nx = x + kDX[d], ny = y + kDY[d];
                    if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize || !open[ny * kSize + nx]) continue;
                    // Direction 1 needs sides 0 and 2; direction 7 needs 6 and, through the mask,
                    // 0.
                    if ((d & 1) && !(side[d - 1] && side[(d + 1) & 7])) continue;
                    const int32_t n = ny * kSize + nx;
                    if (closed[n] || g[at] + 1 >= g[n]) continue;
                    g[n] = g[at] + 1;
                    parent[n] = at;
                    heap.push({g[n] + h(n), n});
                }
            }
            found += reached;
            benchmark::DoNotOptimize(parent.data());
        }
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_PlainAStarGrid)->Unit(benchmark::kMillisecond);

}  // namespace
