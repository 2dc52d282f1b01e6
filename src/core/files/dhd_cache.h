// The data-file cache: the 17 large data files mapped from the install folder or, when a file was
// not installed, from the CD, with what is read from the CD kept in a block cache inside a mapped
// cache file on the hard disk. Every item read goes through here and sees the patch data of
// "verdata.mul" first. The parts are modules of their own: the file table and views
// (data_files.h), the block cache (block_cache.h), the patch data and table patchers
// (patch_data.h); this header includes them, so callers need only this one.
//
// Lifetime of returned bytes: a pointer from GetCacheItem or ReadIndexEntry is valid only until
// the next call into this module. Copy or use the bytes at once. The sanitizer build poisons the
// previous result at the next call, so a caller that keeps one is caught by the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/block_cache.h"
#include "core/files/data_files.h"
#include "core/files/patch_data.h"

namespace CDHDCache {

// Cache layout (all words 32-bit signed little-endian), in units of CacheSize.
constexpr uint64_t kBytesPerUnit = 1000000;
constexpr uint64_t kHeadersPerUnit = 4000;
constexpr uint64_t kCacheHeaderSize = BlockCache::kCacheHeaderSize;
constexpr uint64_t kBlockHeaderSize = BlockCache::kBlockHeaderSize;
constexpr int kMinCacheSize = 1, kMaxCacheSize = 2000;  // offsets must stay below 2^31

void startup();
void Init();
void shutdown();

// Init over bytes in memory in place of the 17 mapped files and the cache file (the fuzz
// target): file ids index `files`; the cache (when HdUsage is not "max") is laid over
// `cacheArea`, which must hold CacheSize units. Nothing is owned; all must outlive shutdown.
struct MemoryInstall {
    DataFile::View files[DataFile::Count];
    uint8_t* cacheArea = nullptr;
    uint64_t cacheBytes = 0;
};
void InitInMemory(const MemoryInstall& install);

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

// Read the patch table of "verdata.mul" (when UseVerData is on) and apply the direct patches.
void LoadVersionFile();
