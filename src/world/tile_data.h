// The two tile-data tables of "tiledata.mul" (16384 land and 16384 item records, read once at
// start-up; the patch data may then replace records) and their flag bits. Every lookup goes
// through one bounded accessor per table: the index is a graphic plus a signed offset (the
// server's graphic increment), and an index outside the table is logged and answers null.
#pragma once
#include <cstdint>

class ByteReader;

// Tile-data flag bits, one name per bit; bits without a use in the client keep their value as name.
namespace TileFlags {
constexpr uint32_t Background = 0x1;
constexpr uint32_t Bit2 = 0x2;
constexpr uint32_t Bit4 = 0x4;
constexpr uint32_t Translucent = 0x8;
constexpr uint32_t Wall = 0x10;
constexpr uint32_t Bit20 = 0x20;
constexpr uint32_t Impassable = 0x40;
constexpr uint32_t Bit80 = 0x80;
constexpr uint32_t Bit100 = 0x100;
constexpr uint32_t Surface = 0x200;
constexpr uint32_t Bridge = 0x400;  // top is z + height / 2
constexpr uint32_t Stackable = 0x800;
constexpr uint32_t Bit1000 = 0x1000;
constexpr uint32_t Bit2000 = 0x2000;
constexpr uint32_t ArticleA = 0x4000;
constexpr uint32_t ArticleAn = 0x8000;
constexpr uint32_t ArticleThe = ArticleA | ArticleAn;
constexpr uint32_t Internal = 0x10000;  // never drawn
constexpr uint32_t Foliage = 0x20000;
constexpr uint32_t PartialHue = 0x40000;
constexpr uint32_t Bit80000 = 0x80000;
constexpr uint32_t Map = 0x100000;
constexpr uint32_t Container = 0x200000;
constexpr uint32_t Bit400000 = 0x400000;
constexpr uint32_t LightSource = 0x800000;
constexpr uint32_t Animated = 0x1000000;
constexpr uint32_t Bit2000000 = 0x2000000;
constexpr uint32_t Bit4000000 = 0x4000000;
constexpr uint32_t Bit8000000 = 0x8000000;
constexpr uint32_t Roof = 0x10000000;
constexpr uint32_t GhostPassable = 0x20000000;
constexpr uint32_t StairBack = 0x40000000;
constexpr uint32_t StairRight = 0x80000000;
}  // namespace TileFlags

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
constexpr int32_t kRecords = 16384;
constexpr int32_t kGroupRecords = 32;
constexpr int32_t kGroupHeaderSize = 4;
constexpr int32_t kLandRecordSize = 26, kItemRecordSize = 37;
constexpr int64_t kLandSectionSize =
    int64_t(kRecords / kGroupRecords) * (kGroupHeaderSize + kGroupRecords * kLandRecordSize);
constexpr int64_t kItemSectionSize =
    int64_t(kRecords / kGroupRecords) * (kGroupHeaderSize + kGroupRecords * kItemRecordSize);
constexpr int64_t kFileSize = kLandSectionSize + kItemSectionSize;  // 1,036,288 bytes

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
