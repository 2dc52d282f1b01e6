// The data-file cache: the 17 large data files mapped from the install folder or, when a file was
// not installed, from the CD, with what is read from the CD kept in a block cache inside a mapped
// cache file on the hard disk. Every item read goes through here and sees the patch data of
// "verdata.mul" first. Patches of tables that other modules own (tile data, animation data,
// hues, fonts) are handed to the patchers those modules register.
//
// Lifetime of returned bytes: a pointer from GetCacheItem or ReadIndexEntry is valid only until
// the next call into this module. Copy or use the bytes at once. The sanitizer build poisons the
// previous result at the next call, so a caller that keeps one is caught by the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader;

namespace DataFile {
// File ids: the row numbers of the data-file table.
enum : int {
    Map0 = 0,
    StaIdx0 = 1,
    Statics0 = 2,
    ArtIdx = 3,
    Art = 4,
    AnimIdx = 5,
    Anim = 6,
    SoundIdx = 7,
    Sound = 8,
    TexIdx = 9,
    TexMaps = 10,
    GumpIdx = 11,
    GumpArt = 12,
    MultiIdx = 13,
    Multi = 14,
    SkillsIdx = 15,
    Skills = 16,
    Count = 17
};

struct Info {
    int id;
    uint32_t chunk;  // records cached together when read from the CD
    uint32_t recordSize;  // 0: variable-sized items reached through an index file
    const char* name;
};
extern const Info kTable[Count];

constexpr uint32_t kIndexRecordSize = 12;  // offset (signed; negative: absent), length, extra
constexpr uint32_t kMapBlockSize = 196;  // 4-byte header, 64 cells of tile id (16) and height (8)
constexpr uint32_t kMapWidth = 6144, kMapHeight = 4096;
constexpr uint32_t kMapBlocks = (kMapWidth / 8) * (kMapHeight / 8);
}  // namespace DataFile

namespace CDHDCache {

// Cache layout (all words 32-bit signed little-endian), in units of CacheSize.
constexpr uint64_t kBytesPerUnit = 1000000;
constexpr uint64_t kHeadersPerUnit = 4000;
constexpr uint64_t kCacheHeaderSize = 24;
constexpr uint64_t kBlockHeaderSize = 24;
constexpr int kMinCacheSize = 1, kMaxCacheSize = 2000;  // offsets must stay below 2^31
constexpr uint32_t kLookupBuckets = 4096;

void startup();
void Init();
void shutdown();

// The bytes of item `item` of dataFile as indexed by indexFile, with its length and extra word;
// null with length 0 when it is absent, damaged, or shutdown has started.
const uint8_t* GetCacheItem(int indexFile, int dataFile, uint32_t item, uint32_t* length, uint32_t* extra);
// A fixed-size record: a 12-byte index record, or a 196-byte map block. Null when absent.
const uint8_t* ReadIndexEntry(int file, uint32_t record);

// Write an item into the installed files (only when both files are on the hard disk); the index
// file's new view, or null. No network path reaches this: server data never changes the install.
const uint8_t* AddVersionedItem(int indexFile, int dataFile, uint32_t item, uint32_t extra, const void* data,
                                int64_t length);

// The block cache's own steps, on header numbers (-1: none).
const uint8_t* CacheIn(int file, uint32_t record);
int GetCacheSpace(int file, uint32_t item, int64_t size);
int FreeBlock(int header);
void TouchBlock(int header);
void DiscardCachedItem(int file, uint32_t item);
// Unlink a used block and free it (with its lookup entry): what eviction does to the oldest.
void DiscardBlock(int header);

// State for tests and the benchmark.
bool IsOnHD(int file);
const uint8_t* FileView(int file, uint64_t* size);
bool HasCache();
std::string CacheFileName();
uint64_t CacheDataSize();
const uint8_t* BlockData(int header, uint32_t* size);
int UsedBlockCount();
int FreeBlockCount();
int LeastRecentlyUsedBlock();
bool IsCached(int file, uint32_t item);
// Every list well formed: the free list sorted by offset with no two neighbours touching, each
// header in exactly one list, used and free space adding up to the data area, one lookup entry
// per used block. On failure `problem` says what is wrong.
bool CheckInvariants(std::string* problem);

}  // namespace CDHDCache

// Patches of tables kept by other modules. Each patcher gets the record number and a reader over
// exactly one record; numbers are already checked against the table sizes below.
enum class VersionPatchKind { LandTile, ItemTile, AnimData, Hue, Font, Count };
using VersionPatcher = void (*)(int record, ByteReader& bytes);
void SetVersionPatcher(VersionPatchKind kind, VersionPatcher patcher);

namespace VersionData {
constexpr uint32_t kEntrySize = 20;
constexpr uint32_t kTileData = 30, kAnimData = 31, kHues = 32, kFonts = 33;
constexpr uint32_t kLandTileRecordSize = 26, kItemTileRecordSize = 37, kTileRecords = 16384;
constexpr uint32_t kAnimDataRecordSize = 68, kAnimDataRecords = 16384;
constexpr uint32_t kHueRecordSize = 88, kHueRecords = 3000;
constexpr uint32_t kFontCount = 25;
constexpr uint32_t kGroupHeaderSize = 4;
}  // namespace VersionData

// Read the patch table of "verdata.mul" (when UseVerData is on) and apply the direct patches.
void LoadVersionFile();
