// The layout of "tiledata.mul": its record counts and sizes and its flag bits. The world reads the
// file (world/tile_data.h), the forge writes it; both take the layout from here.
#pragma once
#include <cstdint>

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
}  // namespace TileData
