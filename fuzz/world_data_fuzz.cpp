// Feeds arbitrary bytes to the readers of the world's data files: the first byte picks the
// format (tile data, statics of a block, a multi item, the region file), the rest is the file.
// Every record is checked against the bytes and the tables; nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/app/mv_report.h"
#include "fuzz_fatal.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/region_manager.h"
#include "world/tile_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    if (size < 1) return 0;
    // An exact copy, so that a read one byte past the input is caught.
    std::vector<uint8_t> copy(data + 1, data + size);
    try {
        switch (data[0] % 4) {
            case 0: {
                TileData::LoadBytes(copy.data(), copy.size());
                for (int32_t g : {0, 1, 16383, 16384})
                    if (const TileDataItem* t = TileData::Item(g, -1)) (void)t->name[20];
                break;
            }
            case 1: {
                std::vector<MapManager::StaticObject> statics;
                const int32_t bx = copy.empty() ? 0 : copy[0] % 768;
                MapManager::ParseStatics(bx, 5, copy.data(), copy.size(), &statics);
                for (const MapManager::StaticObject& o : statics)
                    if (o.x < bx * 8 || o.x > bx * 8 + 7 || o.y < 40 || o.y > 47 || o.graphic >= 0x4000) std::abort();
                break;
            }
            case 2: {
                std::vector<MultiRecord> records;
                if (MdariVunager::ParseMulti(copy.data(), copy.size(), &records) != copy.size() / kMultiRecordSize)
                    std::abort();
                break;
            }
            default: {
                RegionManager::Clear();
                RegionManager::LoadBytes(copy.data(), copy.size());
                for (int64_t i : {int64_t(-1), int64_t(0), int64_t(8191), int64_t(8192)})
                    if (const RegionRecord* r = RegionManager::Region(i)) (void)r->name[40];
                break;
            }
        }
    } catch (const fuzzing::FatalReport&) {}
    return 0;
}
