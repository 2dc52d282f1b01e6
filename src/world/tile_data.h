// The two tile-data tables of "tiledata.mul" (16384 land and 16384 item records, read once at
// start-up; the patch data may then replace records) and their flag bits. Every lookup goes
// through one bounded accessor per table: the index is a graphic plus a signed offset (the
// server's graphic increment), and an index outside the table is logged and answers null.
#pragma once
#include <cstdint>

#include "core/files/tile_data_format.h"

class ByteReader;


struct TileDataLand {
    uint32_t flags = 0;
    uint16_t texture = 0;  // 0: the land is drawn flat from its art
    char name[21] = {};  // NUL-terminated (the file's 20 characters need not be)
};

struct TileDataItem {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t quality = 0;  // light id of a light source; layer of a worn item
    uint32_t extra = 0;  // its first 16 bits seed a static object's amount
    uint16_t value1 = 0;
    uint16_t value2 = 0;  // seeds a static object's hue
    uint16_t animId = 0;  // animation of the worn item
    uint8_t height = 0;
    char name[21] = {};
};

namespace TileData {

// THE ways to the tables. Null (and a log line naming the index) outside 0..16383.
const TileDataLand* Land(int32_t graphic, int32_t offset = 0);
const TileDataItem* Item(int32_t graphic, int32_t offset = 0);
// The item record's flags, 0 when the index is outside the table (logged as above).
uint32_t ItemFlags(int32_t graphic, int32_t offset = 0);
// Replace the item record's flags (nothing outside the table): the scene marks culled foliage
// translucent for the length of one draw and puts the flags back.
void SetItemFlags(int32_t graphic, int32_t offset, uint32_t flags);

// Read the tables from the bytes of a tile-data file: a short file fills what it holds and
// leaves the rest zero. Returns the records read (land + item).
int32_t LoadBytes(const uint8_t* data, uint64_t size);
// The patchers of one record (26 or 37 bytes); registered by the load.
void PatchLand(int record, ByteReader& bytes);
void PatchItem(int record, ByteReader& bytes);
// Empty (zero) tables and no patchers.
void Clear();
}  // namespace TileData

namespace CObjectManager {
// Read "tiledata.mul" through the file manager into both tables; a file that cannot be opened
// is logged and leaves the tables zero-filled.
void LoadTileData();
}  // namespace CObjectManager
