/*
 * Keeps the land and item tile records in two fixed tables filled from one file image.
 * LoadTileData reads the file and LoadBytes resets both tables, decodes the land section and then
 * the item section, and registers the patch functions, which later overwrite single records in
 * place. Lookups go through IndexOf, which turns a graphic and an offset into a checked index, so
 * a bad graphic gives null or zero flags and a log line. Pointers handed out refer to the tables
 * themselves and see later patches and flag changes.
 */
#include "world/tile_data.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"

namespace TileData {
namespace {

// Filled at start-up, read-only afterwards (patches come before the world starts).
std::array<TileDataLand, kRecords> g_land{};
std::array<TileDataItem, kRecords> g_item{};

void ReadName(ByteReader& r, char (&name)[21]) {
    // Copies 20 bytes into 21, so a name that fills its field still ends in a zero.
    std::memset(name, 0, sizeof name);
    r.bytes(name, 20);
}

// Field order and widths follow the file record: 4 + 2 + 20 = 26 bytes. ReadSection and PatchLand
// check the length beforehand, so no check is made here.
void ReadLand(ByteReader& r, TileDataLand& t) {
    t.flags = r.u32le();
    t.texture = r.u16le();
    ReadName(r, t.name);
}

// Reads 4 + 1 + 1 + 4 + 2 + 2 + 2 + 1 + 20 = 37 bytes, again with the length checked by the
// caller.
void ReadItem(ByteReader& r, TileDataItem& t) {
    t.flags = r.u32le();
    t.weight = r.u8();
    t.quality = r.u8();
    t.extra = r.u32le();
    t.value1 = r.u16le();
    t.value2 = r.u16le();
    t.animId = r.u16le();
    t.height = r.u8();
    ReadName(r, t.name);
}

// The index of graphic + offset, or -1 (logged) outside the table.
int32_t IndexOf(const char* table, int32_t graphic, int32_t offset) {
    // Summed in 64 bits, so two large 32-bit values cannot overflow before the range test.
    const int64_t i = int64_t(graphic) + offset;
    if (i < 0 || i >= kRecords) {
        MVReport::warning("TileData::%s: index %lld (graphic %d%+d) is outside the table; skipped.\n", table,
                          static_cast<long long>(i), graphic, offset);
        return -1;
    }
    return static_cast<int32_t>(i);
}

template <class Record, size_t N, class Reader>
int32_t ReadSection(ByteReader& r, std::array<Record, N>& table, int32_t recordSize, Reader read) {
    // Returns the number of whole records read. A group header stands before each kGroupRecords
    // records, the first included, and is skipped; when a header or record is cut short, reading
    // stops and the rest of the table keeps its zeros.
    for (int32_t n = 0; n < kRecords; ++n) {
        if (n % kGroupRecords == 0 && !r.skip(kGroupHeaderSize)) return n;
        if (!r.has(static_cast<size_t>(recordSize))) return n;
        read(r, table[static_cast<size_t>(n)]);
    }
    return kRecords;
}

}  // namespace

const TileDataLand* Land(int32_t graphic, int32_t offset) {
    const int32_t i = IndexOf("Land", graphic, offset);
    return i < 0 ? nullptr : &g_land[static_cast<size_t>(i)];
}

const TileDataItem* Item(int32_t graphic, int32_t offset) {
    const int32_t i = IndexOf("Item", graphic, offset);
    return i < 0 ? nullptr : &g_item[static_cast<size_t>(i)];
}

// Zero means either no flags or a graphic outside the table; call Item to tell them apart.
uint32_t ItemFlags(int32_t graphic, int32_t offset) {
    const TileDataItem* t = Item(graphic, offset);
    return t ? t->flags : 0;
}

void SetItemFlags(int32_t graphic, int32_t offset, uint32_t flags) {
    const int32_t i = IndexOf("Item", graphic, offset);
    if (i >= 0) g_item[static_cast<size_t>(i)].flags = flags;
}

int32_t LoadBytes(const uint8_t* data, uint64_t size) {
    // Both tables are zeroed first, so records beyond the end of a short file do not keep values
    // from an earlier load.
    g_land = {};
    g_item = {};
    ByteReader r(data, static_cast<size_t>(size));
    int32_t land = ReadSection(r, g_land, kLandRecordSize, ReadLand);
    // The item section starts at a fixed offset even when the land section was cut short.
    int32_t items = 0;
    if (r.seek(static_cast<uint64_t>(kLandSectionSize))) items = ReadSection(r, g_item, kItemRecordSize, ReadItem);
    if (land < kRecords || items < kRecords)
        MVReport::warning("TileData: the file ends after %d land and %d item records of %d each.\n", land, items,
                          kRecords);
    // Registered after the sections are read, so patches land on loaded records and are not
    // overwritten by them.
    SetVersionPatcher(VersionPatchKind::LandTile, &PatchLand);
    SetVersionPatcher(VersionPatchKind::ItemTile, &PatchItem);
    return land + items;
}

void PatchLand(int record, ByteReader& bytes) {
    // The whole record must be there before any field is written, so a short patch leaves the old
    // record intact rather than half replaced.
    if (record < 0 || record >= kRecords || !bytes.has(kLandRecordSize)) {
        MVReport::warning("TileData: land patch %d is out of range or short; skipped.\n", record);
        return;
    }
    ReadLand(bytes, g_land[static_cast<size_t>(record)]);
}

void PatchItem(int record, ByteReader& bytes) {
    if (record < 0 || record >= kRecords || !bytes.has(kItemRecordSize)) {
        MVReport::warning("TileData: item patch %d is out of range or short; skipped.\n", record);
        return;
    }
    ReadItem(bytes, g_item[static_cast<size_t>(record)]);
}

void Clear() {
    g_land = {};
    g_item = {};
    // The patchers go too, so no patch fills single records of an emptied table.
    SetVersionPatcher(VersionPatchKind::LandTile, nullptr);
    SetVersionPatcher(VersionPatchKind::ItemTile, nullptr);
}

}  // namespace TileData

namespace CObjectManager {

void LoadTileData() {
    const char* name = "tiledata.mul";
    FileManager::Stream f = FileManager::open(name, "rb");
    if (!f) {
        MVReport::error("CObjectManager::SetItemTileData: cannot open '%s'.\n", name);
        // A missing file leaves zeroed tables: lookups within range still return a record, with no
        // flags and an empty name.
        TileData::Clear();
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(TileData::kFileSize));
    // Cut to the bytes really read, so LoadBytes sees where a short file ends instead of taking
    // the buffer's padding for records.
    bytes.resize(FileManager::read(bytes.data(), 1, bytes.size(), f));
    FileManager::close(f);
    TileData::LoadBytes(bytes.data(), bytes.size());
}

}  // namespace CObjectManager
