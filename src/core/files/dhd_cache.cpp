/*
 * Serves index records and items of the data files as pointers, from patch data, from the mapping
 * of an installed file, or from a block cache filled out of the CD's files. startup resets the
 * state, Init or InitInMemory then sets up the cache and the views, and shutdown reports the
 * repeated warnings and releases it all. The public readers wrap their work in BeginCall and
 * Publish, which in sanitizer builds poison the result handed out before. AddVersionedItem goes
 * the other way and writes an item into the installed files.
 */
#include "core/files/dhd_cache.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "platform/file_system.h"
#include "platform/mapped_file.h"

namespace {

using DataFile::FileOf;
using DataFile::kTable;

BlockCache g_blocks;
std::unique_ptr<CMMF_Wr> g_cacheMap;  // the cache file; null for a cache in memory
// Chosen by startup from the instance number; Init makes the file and shutdown removes it.
std::string g_cacheName;
// Lets Init or InitInMemory do its work once per start; startup and shutdown clear it.
bool g_initDone = false;

// The result handed out last and the one poisoned at the call after it (sanitizer builds only:
// elsewhere the three calls per read are skipped).
struct Region {
    const uint8_t* p = nullptr;
    size_t n = 0;
};
Region g_lastResult, g_poisoned;
const bool g_poisoning = platform::MemoryPoisoningAvailable();

bool UseVerData() { return g_settings.UseVerData; }
// With HdUsage 1 the data files are all read from the install folder, and no block cache is made.
bool MaxInstall() { return g_settings.HdUsage == 1; }

int CacheUnits() {
    int n = g_settings.CacheSize;
    if (n < CDHDCache::kMinCacheSize) n = CDHDCache::kMinCacheSize;
    if (n > CDHDCache::kMaxCacheSize) n = CDHDCache::kMaxCacheSize;
    return n;
}

// Comes before the reading itself: the region poisoned at the previous call may be the very bytes
// that this call reads or a block that it refills, so it must be accessible again.
void BeginCall() {
    if (!g_poisoning) return;
    if (g_poisoned.p) platform::UnpoisonMemory(g_poisoned.p, g_poisoned.n);
    g_poisoned = {};
}

// Poisons the previous result, so that a caller still using it is caught, and only then unpoisons
// the new one, since the two may be the same bytes. For reads A, B and C: B's Publish poisons A,
// C's BeginCall frees A again, and C's Publish poisons B. A null result retires the previous one
// too.
const uint8_t* Publish(const uint8_t* p, size_t n) {
    if (!g_poisoning) return p;
    if (g_lastResult.p) {
        platform::PoisonMemory(g_lastResult.p, g_lastResult.n);
        g_poisoned = g_lastResult;
    }
    if (p) platform::UnpoisonMemory(p, n);
    g_lastResult = {p, p ? n : 0};
    return p;
}

// Called before blocks, mappings or patches are replaced, so that no later call poisons or
// unpoisons an address that no longer belongs to a result.
void ForgetResults() {
    BeginCall();
    g_lastResult = {};
}

// A bad index is asked for again at every frame: a warning about one item of one file is logged
// the first time, later ones are only counted, and shutdown gives the counts. The table of items
// is bounded too, so that a hostile index cannot make it grow without limit.
struct RepeatKey {
    // This is a view and not a copy, so the text must outlive g_repeats; the callers pass string
    // literals.
    std::string_view what;  // the kind of line, in words
    int file;
    uint32_t item;
    bool operator==(const RepeatKey& o) const { return item == o.item && file == o.file && what == o.what; }
    // The report's order: by item, then file, then kind.
    bool operator<(const RepeatKey& o) const {
        if (item != o.item) return item < o.item;
        if (file != o.file) return file < o.file;
        return what < o.what;
    }
};
// Hashed: a missing art file is looked up item by item at every frame, and each lookup passes here.
// The kinds of line differ in length, so the length stands for the words in the hash.
struct RepeatKeyHash {
    size_t operator()(const RepeatKey& k) const {
        // The item sits from bit 16 up, the file from bit 8 and the length below: item 1 of file 3
        // with the 15 characters of "is past the end" gives 65536 ^ 768 ^ 15 = 66319. Kinds of
        // equal length would share a hash but stay apart through operator==.
        return std::hash<uint64_t>{}((uint64_t(k.item) << 16) ^ (uint64_t(uint32_t(k.file)) << 8) ^ k.what.size());
    }
};
std::unordered_map<RepeatKey, uint64_t, RepeatKeyHash> g_repeats;  // each line logged, with how often it came again
uint64_t g_unlisted = 0;  // lines about further items once the table was full
constexpr size_t kMaxRepeatKeys = 1024;

// True when the line is to be logged now: its first time for this file and item.
bool FirstTime(std::string_view what, int file, uint32_t item) {
    const RepeatKey key{what, file, item};
    if (auto it = g_repeats.find(key); it != g_repeats.end()) {
        ++it->second;
        return false;
    }
    // Tested after the search, so that lines already in the table go on being counted once it is
    // full.
    if (g_repeats.size() >= kMaxRepeatKeys) {
        // The notice appears for the first line turned away only, and the increment counts that
        // line as well.
        if (g_unlisted++ == 0)
            MVReport::warning(
                "CDHDCache: warnings about %zu items are logged; those about further items are only "
                "counted.\n",
                kMaxRepeatKeys);
        return false;
    }
    // The value counts the repeats after the logged line, so a line that came 5 times ends at 4.
    g_repeats.emplace(key, 0);
    return true;
}

const char* FileName(int file) { return DataFile::Valid(file) ? kTable[file].name : "?"; }

void ReportRepeats() {
    // A hash map has no useful order, so the entries are copied out and sorted to give a stable
    // report.
    std::vector<std::pair<RepeatKey, uint64_t>> repeats(g_repeats.begin(), g_repeats.end());
    std::sort(repeats.begin(), repeats.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, n] : repeats)
        if (n)
            MVReport::warning("CDHDCache: '%.*s' for item %u of '%s' came %llu more times; logged once.\n",
                              static_cast<int>(key.what.size()), key.what.data(), key.item, FileName(key.file),
                              static_cast<unsigned long long>(n));
    if (g_unlisted)
        MVReport::warning("CDHDCache: %llu warnings about further items were not logged.\n",
                          static_cast<unsigned long long>(g_unlisted));
    g_repeats.clear();
    g_unlisted = 0;
}

// Copies the whole chunk that holds the record into a cache block and returns the record's place
// in it. The caller must have checked that the file has fixed-size records and that the record
// lies inside the view.
const uint8_t* CacheInChecked(int file, uint32_t record) {
    if (!g_blocks.Ready()) {
        if (FirstTime("code would have crashed", file, record))
            MVReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead. (record %u of '%s')\n",
                              record, FileName(file));
        return nullptr;
    }
    const DataFile::View& slot = FileOf(file);
    uint64_t rs = kTable[file].recordSize, chunk = kTable[file].chunk;
    // With chunks of 4096 records of 12 bytes, record 5000 has start 4096: the block takes 49152
    // bytes from offset 49152 of the file, and the record lies (5000 - 4096) * 12 = 10848 bytes
    // into it. The block is filed under start, the number ReadIndexEntryChecked searches for.
    uint64_t start = record - record % chunk;
    uint64_t blockSize = chunk * rs;
    int h = CDHDCache::GetCacheSpace(file, static_cast<uint32_t>(start), static_cast<int64_t>(blockSize));
    if (h < 0) return nullptr;
    uint8_t* dst = g_blocks.Data(h);
    uint64_t from = start * rs;
    uint64_t avail = slot.size > from ? slot.size - from : 0;
    if (avail > blockSize) avail = blockSize;
    if (avail) std::memcpy(dst, slot.data + from, static_cast<size_t>(avail));
    // The last chunk of a file can be shorter than its block. The rest is zeroed, because a reused
    // block may still hold bytes of another item.
    if (avail < blockSize) std::memset(dst + avail, 0, static_cast<size_t>(blockSize - avail));
    return dst + (record - start) * rs;
}

const uint8_t* ReadIndexEntryChecked(int file, uint32_t record) {
    if (!DataFile::Valid(file) || kTable[file].recordSize == 0) {
        MVReport::error("CDHDCache::ReadIndexEntry: file %d has no fixed-size records.\n", file);
        return nullptr;
    }
    const uint64_t rs = kTable[file].recordSize;
    // A patch stands in for the record completely: an empty or too short one gives null and does
    // not fall back to the file.
    if (const PatchData::Patch* p = PatchData::Find(file, record)) {
        if (p->length == 0) return nullptr;
        if (p->length < rs) {
            if (FirstTime("the patch is too short", file, record))
                MVReport::warning(
                    "CDHDCache::ReadIndexEntry: patch of record %u of '%s' is %u bytes, not %u; ignored.\n", record,
                    kTable[file].name, p->length, static_cast<unsigned>(rs));
            return nullptr;
        }
        return PatchData::BytesOf(*p);
    }
    const DataFile::View& slot = FileOf(file);
    if (!slot.data) return nullptr;
    // Widened before the multiplication, so that a huge record number cannot wrap around and pass
    // the range check.
    uint64_t at = static_cast<uint64_t>(record) * rs;
    if (at + rs > slot.size) {
        if (FirstTime("is past the end", file, record))
            MVReport::warning("CDHDCache::ReadIndexEntry: record %u is past the end of '%s'.\n", record,
                              kTable[file].name);
        return nullptr;
    }
    // An installed file is read straight from its mapping; only the others are copied into the
    // cache.
    if (slot.onHD) return slot.data + at;
    uint64_t chunk = kTable[file].chunk;
    uint32_t start = static_cast<uint32_t>(record - record % chunk);
    int h = g_blocks.Find(file, start);
    if (h >= 0) {
        g_blocks.Touch(h);
        return g_blocks.Data(h) + (record - start) * rs;
    }
    return CacheInChecked(file, record);
}

// A patch of the data file answers alone; otherwise the index record gives offset and length, and
// the bytes come from the mapping or a cached copy. len and ext start at 0 and are filled just
// before a result is returned.
const uint8_t* GetItem(int indexFile, int dataFile, uint32_t item, uint32_t& len, uint32_t& ext) {
    len = ext = 0;
    if (IsShutdownSequenceStarted()) {
        MVReport::error(
            "CDHDCache::GetCacheItem: 'shutdownSequenceStarted'. program would probably crash if we did not set "
            "'*size = 0' and 'return NULL'!\n");
        return nullptr;
    }
    if (!DataFile::IsIndexFile(indexFile) || !DataFile::IsItemFile(dataFile)) {
        MVReport::error("CDHDCache::GetCacheItem: no items of file %d through file %d.\n", dataFile, indexFile);
        return nullptr;
    }
    // The patch carries its own length and extra value, so the index is not consulted. An empty
    // patch hides the item even if the data file has it.
    if (const PatchData::Patch* p = PatchData::Find(dataFile, item)) {
        if (p->length == 0) return nullptr;
        len = p->length;
        ext = p->extra;
        return PatchData::BytesOf(*p);
    }
    const DataFile::View& idx = FileOf(indexFile);
    const DataFile::View& data = FileOf(dataFile);
    const uint8_t* rec = nullptr;
    if (idx.onHD && data.onHD) {
        if (!idx.data) {
            if (FirstTime("code would have crashed", indexFile, item))
                MVReport::warning(
                    "CDHDCache::GetCacheItem(1): code would have crashed. returning 0 instead. (item %u of '%s')\n",
                    item, FileName(indexFile));
            return nullptr;
        }
        uint64_t at = static_cast<uint64_t>(item) * DataFile::kIndexRecordSize;
        if (at + DataFile::kIndexRecordSize > idx.size) {
            if (FirstTime("is past the end", indexFile, item))
                MVReport::warning("CDHDCache::GetCacheItem: item %u is past the end of '%s'.\n", item,
                                  kTable[indexFile].name);
            return nullptr;
        }
        rec = idx.data + at;
    } else {
        // The common case of an installed index, unpatched, in range, without the general path.
        uint64_t at = static_cast<uint64_t>(item) * DataFile::kIndexRecordSize;
        if (idx.onHD && idx.data && at + DataFile::kIndexRecordSize <= idx.size && !PatchData::Find(indexFile, item))
            rec = idx.data + at;
        else
            rec = ReadIndexEntryChecked(indexFile, item);
        if (!rec) {
            if (FirstTime("code would have crashed", indexFile, item))
                MVReport::warning(
                    "CDHDCache::GetCacheItem(2): code would have crashed. returning 0 instead. (item %u of '%s')\n",
                    item, FileName(indexFile));
            return nullptr;
        }
    }
    // Parsed into a copy before any space is requested: rec may itself point into a cache block,
    // and making room for the item can evict that block.
    const DataFile::IndexRecord r = DataFile::ParseIndexRecord(rec);
    // A negative offset is how an index marks an absent item, so this is an ordinary answer and is
    // not logged.
    if (r.offset < 0 || r.length == 0) return nullptr;
    // Lengths with the top bit set are refused, and the sum is made in 64 bits so that it cannot
    // wrap. In a file of 1200 bytes, offset 1000 with length 200 still passes and length 201 does
    // not.
    if (static_cast<int32_t>(r.length) < 0 || static_cast<uint64_t>(r.offset) + r.length > data.size || !data.data) {
        if (FirstTime("lies outside the file", dataFile, item))
            MVReport::warning(
                "CDHDCache::GetCacheItem: item %u of '%s' (%u bytes at %d) lies outside the file (%llu bytes).\n", item,
                kTable[dataFile].name, r.length, r.offset, static_cast<unsigned long long>(data.size));
        return nullptr;
    }
    if (data.onHD) {
        len = r.length;
        ext = r.extra;
        return data.data + r.offset;
    }
    // Item files have chunk 1 in the table, so the item's number is itself the block's key, as
    // IsCached and DiscardCachedItem compute it.
    int h = g_blocks.Find(dataFile, item);
    if (h >= 0) {
        // A block at least as long as the record says serves the request, with the length taken
        // from the record. A shorter one cannot hold the item, so it is dropped and the item is
        // read again.
        if (g_blocks.Size(h) >= r.length) {
            g_blocks.Touch(h);
            len = r.length;
            ext = r.extra;
            return g_blocks.Data(h);
        }
        g_blocks.Discard(h);
    }
    h = CDHDCache::GetCacheSpace(dataFile, item, r.length);
    if (h < 0) return nullptr;
    uint8_t* dst = g_blocks.Data(h);
    std::memcpy(dst, data.data + r.offset, r.length);
    len = r.length;
    ext = r.extra;
    return dst;
}

// Format the cache over its area, logged as the system does; false leaves no cache.
bool FormatCache(uint8_t* area, uint64_t bytes, int units) {
    int headers = static_cast<int>(static_cast<uint64_t>(units) * CDHDCache::kHeadersPerUnit);
    MVReport::outputText("CDHDCache::Init(): re-interpreting cache memory...\n");
    MVReport::outputText("CDHDCache::Init(): copying data into cache memory...\n");
    MVReport::outputText("12. numBlockHeaders=%d\n", headers);
    bool ok = g_blocks.Format(area, bytes, headers);
    MVReport::outputText("CDHDCache::Init(): building cache lookup table...\n");
    return ok;
}

// Only the returned value is clamped; the setting keeps what the user wrote, and the warning names
// both.
int CheckedUnits() {
    int units = CacheUnits();
    if (units != g_settings.CacheSize)
        MVReport::warning("CDHDCache::Init(): CacheSize %d is outside %d..%d; using %d.\n", g_settings.CacheSize,
                          CDHDCache::kMinCacheSize, CDHDCache::kMaxCacheSize, units);
    return units;
}

bool MakeCache() {
    int units = CheckedUnits();
    uint64_t bytes = static_cast<uint64_t>(units) * CDHDCache::kBytesPerUnit;
    MVReport::outputText("CDHDCache::Init(): making a cache of size %llu bytes.\n",
                         static_cast<unsigned long long>(bytes));
    MVReport::outputText("CDHDCache::Init(): creating cache...\n");
    MVReport::outputText("CDHDCache::Init(): opening cache...\n");
    // The mapping makes the file its full size with its space reserved; the bytes read as zeros.
    g_cacheMap = std::make_unique<CMMF_Wr>(g_cacheName.c_str(), bytes);
    uint8_t* area = g_cacheMap->Open();
    if (!area) {
        MVReport::error("CDHDCache::Init(): cannot make the cache file '%s'; files on the CD are not readable.\n",
                        g_cacheName.c_str());
        g_cacheMap.reset();
        return false;
    }
    return FormatCache(area, bytes, units);
}

}  // namespace

namespace CDHDCache {

// Must run before Init, which needs the cache file's name and the cleared g_initDone. Results are
// forgotten before the blocks and views they may point into are dropped.
void startup() {
    MVReport::message("CDHDCache::startup(): begin.\n");
    ForgetResults();
    g_blocks.Clear();
    DataFile::CloseAll();
    if (UseVerData()) PatchData::Clear();
    int instance = MVReport::getInstance();
    if (instance != 0 && instance != 1)
        MVReport::fatal("CDHDCache::startup: currently no support for running >2 god clients.\n");
    // Each of the two possible instances gets a cache file of its own, so that they do not
    // overwrite each other's blocks.
    g_cacheName = CApp::get_HDpath(instance == 0 ? "cache0.mv" : "cache1.mv");
    g_repeats.clear();
    g_unlisted = 0;
    g_initDone = false;
}

// Finds and maps each data file. A maximum install accepts the install folder only; otherwise each
// file may also come from the CD, through the cache. A file found nowhere is fatal in both cases.
void Init() {
    if (g_initDone) return;
    g_initDone = true;
    MVReport::outputText("CDHDCache::Init(): begin.\n");
    const std::string hd = FileManager::getHDPath();
    if (MaxInstall()) {
        MVReport::outputText("CDHDCache::Init(): CApp::hdConfig == MaxHD.\n");
        std::string paths[DataFile::Count];
        // All paths are looked up in a first pass, before the first file is mapped.
        for (int i = 0; i < DataFile::Count; ++i) {
            paths[i] = DataFile::Locate(hd, kTable[i].name);
            if (paths[i].empty()) {
                std::string full = CApp::get_HDpath(kTable[i].name);
                MVReport::error("CDHDCache::Init(): cannot open file '%s'.\n", full.c_str());
                MVReport::fatal(
                    "Failed to open '%s' from HD using a maximum install. Either this file is not readable, your "
                    "system needs to be rebooted, or the file does not exist and you either need to reinstall or "
                    "switch to a non-maximum install.\n",
                    full.c_str());
            }
        }
        for (int i = 0; i < DataFile::Count; ++i) DataFile::Map(i, paths[i], true);
        return;
    }
    // The result is not examined: without a cache, installed files can still be read through their
    // mappings, while a read that needs a block gives null and a logged line.
    MakeCache();
    MVReport::outputText("CDHDCache::Init(): memory-mapping CD files...\n");
    const std::string cd = FileManager::getCDPath();
    for (int i = 0; i < DataFile::Count; ++i) {
        MVReport::outputText("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n",
                             CApp::get_HDpath(kTable[i].name).c_str());
        // The install folder is preferred, since its files need no cache. The choice is made file
        // by file, so an index can be installed while its data stays on the CD; GetItem copes with
        // such a mix.
        std::string path = DataFile::Locate(hd, kTable[i].name);
        if (!path.empty()) {
            DataFile::Map(i, path, true);
            continue;
        }
        path = DataFile::Locate(cd, kTable[i].name);
        if (!path.empty()) {
            DataFile::Map(i, path, false);
            continue;
        }
        DataFile::CloseAll();
        MVReport::fatal(
            "CDHDCache::Init(): cannot find the data file '%s' in the install folder or on the CD. Please insert "
            "the game CD and try again. If the problem persists, please reinstall the game.\n",
            kTable[i].name);
    }
}

// The caller owns the cache area and the file bytes and must keep them alive until shutdown.
// Attach records no path, so AddVersionedItem returns null for these files without writing.
void InitInMemory(const MemoryInstall& install) {
    if (g_initDone) return;
    g_initDone = true;
    if (!MaxInstall()) {
        int units = CheckedUnits();
        uint64_t bytes = static_cast<uint64_t>(units) * kBytesPerUnit;
        if (install.cacheArea && install.cacheBytes >= bytes)
            FormatCache(install.cacheArea, bytes, units);
        else
            MVReport::error("CDHDCache::InitInMemory: the cache area holds less than %d units; no cache.\n", units);
    }
    for (int i = 0; i < DataFile::Count; ++i)
        DataFile::Attach(i, install.files[i].data, install.files[i].size, install.files[i].onHD);
}

void shutdown() {
    MVReport::outputText("CDHDCache::shutdown: shutting down...\n");
    ReportRepeats();
    // The blocks lie in the memory of the cache mapping, so the results are forgotten and the
    // block cache is cleared before that mapping is released.
    ForgetResults();
    g_blocks.Clear();
    // Noted before the reset, after which the pointer no longer tells whether there is a file to
    // remove. A cache in memory leaves the disk alone.
    bool hadCacheFile = g_cacheMap != nullptr;
    g_cacheMap.reset();  // flushes and unmaps
    DataFile::CloseAll();
    PatchData::Clear();
    if (!g_cacheName.empty()) {
        MVReport::outputText("CDHDCache::shutdown: removing cache file '%s'\n", g_cacheName.c_str());
        // Done after the unmapping, because Windows refuses to delete a file that is still mapped.
        if (hadCacheFile) platform::fs::RemoveFile(g_cacheName);
    }
    g_initDone = false;
    MVReport::outputText("CDHDCache::shutdown: shut down\n");
}

// length and extra may be null, and both read 0 when the result is null. The caller should be done
// with the pointer before the next read, which may evict the block it points into.
const uint8_t* GetCacheItem(int indexFile, int dataFile, uint32_t item, uint32_t* length, uint32_t* extra) {
    BeginCall();
    uint32_t len = 0, ext = 0;
    const uint8_t* p = GetItem(indexFile, dataFile, item, len, ext);
    if (!p) len = ext = 0;
    if (length) *length = len;
    if (extra) *extra = ext;
    return Publish(p, len);
}

const uint8_t* ReadIndexEntry(int file, uint32_t record) {
    BeginCall();
    const uint8_t* p = ReadIndexEntryChecked(file, record);
    return Publish(p, DataFile::Valid(file) ? kTable[file].recordSize : 0);
}

// Makes the checks that CacheInChecked leaves to its caller and answers null, without a log line,
// when one fails. Patches are not consulted.
const uint8_t* CacheIn(int file, uint32_t record) {
    BeginCall();
    if (!DataFile::Valid(file) || kTable[file].recordSize == 0 || !FileOf(file).data ||
        static_cast<uint64_t>(record) * kTable[file].recordSize + kTable[file].recordSize > FileOf(file).size)
        return Publish(nullptr, 0);
    return Publish(CacheInChecked(file, record), kTable[file].recordSize);
}

// Returns the number of a block for the item, or -1 when there is no cache, the size is out of
// range or no room can be made. The readers fill the block themselves.
int GetCacheSpace(int file, uint32_t item, int64_t size) {
    if (!g_blocks.Ready()) {
        if (FirstTime("code would have crashed", file, item))
            MVReport::warning(
                "CDHDCache::GetCacheSpace: code would have crashed. returning 0 instead. (item %u of '%s')\n", item,
                FileName(file));
        return -1;
    }
    // One item larger than the whole data area would evict everything and still not fit.
    if (size <= 0 || static_cast<uint64_t>(size) > g_blocks.dataSize()) {
        if (FirstTime("cannot be cached", file, item))
            MVReport::error(
                "CDHDCache::GetCacheSpace: an item of %lld bytes cannot be cached in %llu bytes; not read.\n",
                static_cast<long long>(size), static_cast<unsigned long long>(g_blocks.dataSize()));
        return -1;
    }
    int block = g_blocks.Allocate(file, item, size);
    if (block < 0)
        MVReport::error(
            "CDHDCache::GetCacheSpace: Cache is entirely filled with versioned data.  Please increase your cache "
            "size, or buy an updated cd.\n");
    return block;
}

int FreeBlock(int header) { return g_blocks.Free(header); }

void TouchBlock(int header) {
    if (g_blocks.ValidHeader(header)) g_blocks.Touch(header);
}

void DiscardBlock(int header) { g_blocks.Discard(header); }

void DiscardCachedItem(int file, uint32_t item) {
    if (!DataFile::Valid(file) || FileOf(file).onHD || !g_blocks.Ready()) return;
    // For an index file the whole chunk goes: item 5000 drops the block that starts at record
    // 4096.
    uint32_t start = item - item % kTable[file].chunk;
    g_blocks.Discard(g_blocks.Find(file, start));
}

// Writes the item into the installed data file and then its index record, closing each mapping
// while its file is changed and mapping it again afterwards. Both files must be installed and have
// a path. A length of 0 marks the item as absent. Success returns the start of the newly mapped
// index, not the item's bytes.
const uint8_t* AddVersionedItem(int indexFile, int dataFile, uint32_t item, uint32_t extra, const void* data,
                                int64_t length) {
    BeginCall();
    Publish(nullptr, 0);
    if (!DataFile::IsIndexFile(indexFile) || !DataFile::IsItemFile(dataFile)) return nullptr;
    DiscardCachedItem(dataFile, item);
    const DataFile::View& idx = FileOf(indexFile);
    const DataFile::View& dat = FileOf(dataFile);
    // These are copies on purpose: PathOf returns a reference to the stored path, which Close
    // empties, and both paths are needed after that.
    const std::string idxPath = DataFile::PathOf(indexFile), datPath = DataFile::PathOf(dataFile);
    if (!dat.onHD || !idx.onHD || idxPath.empty() || datPath.empty()) return nullptr;
    DiscardCachedItem(indexFile, item);
    uint64_t at = static_cast<uint64_t>(item) * DataFile::kIndexRecordSize;
    // The record is overwritten and not appended, so it must already exist in the index. The data
    // file may not grow past 0x7fffffff bytes, because the index holds offsets as signed 32-bit
    // numbers.
    if (at + DataFile::kIndexRecordSize > idx.size || length < 0 || (length > 0 && !data) ||
        dat.size + static_cast<uint64_t>(length) > 0x7fffffffu) {
        MVReport::error("CDHDCache::AddVersionedItem: item %u of %lld bytes does not fit '%s'; not written.\n", item,
                        static_cast<long long>(length), kTable[indexFile].name);
        return nullptr;
    }
    const uint64_t dataSize = dat.size;
    DataFile::Close(indexFile);
    std::FILE* fi = std::fopen(idxPath.c_str(), "r+b");
    if (!fi)
        MVReport::fatal(
            "CDHDCache::AddVersionedItem: failed to open file '%s' with mode 'r+b'. check file attributes. file "
            "should be writable. old error message said 'You are using a maximum install, but do not have your "
            "CdRomDataPath set to the installed directory in your mv.cfg file. With a maximum install, this should "
            "not point to your cdrom drive, but instead to the location where the files are installed.'\n",
            idxPath.c_str());
    uint8_t old[DataFile::kIndexRecordSize] = {};
    bool ok = std::fseek(fi, static_cast<long>(at), SEEK_SET) == 0 && std::fread(old, 1, sizeof old, fi) == sizeof old;
    ByteReader r(old, sizeof old);
    int32_t oldOffset = r.s32le();
    int32_t oldLength = r.s32le();
    // A negative old length counts as no room, so an item with content is then appended.
    if (oldLength < 0) oldLength = 0;
    int32_t newOffset = -1;
    bool writeData = false;
    // False for an absent item, whose offset is negative, and where the new bytes would run past
    // the present end of the data file.
    bool inPlace = oldOffset >= 0 && static_cast<uint64_t>(oldOffset) + static_cast<uint64_t>(length) <= dataSize;
    // The old place is reused when the item fits, otherwise the item goes to the end. With 100 old
    // bytes at offset 500 of a 1000-byte file, 80 new bytes are written at 500 and 120 at 1000.
    // The index record then points away from the old bytes, which stay in the file.
    if (ok && length > 0 && (length > oldLength || !inPlace)) {
        newOffset = static_cast<int32_t>(dataSize);
        writeData = true;
    } else if (ok && length > 0) {
        newOffset = oldOffset;
        writeData = true;
    }
    if (ok && writeData) {
        DataFile::Close(dataFile);
        std::FILE* fd = std::fopen(datPath.c_str(), "r+b");
        if (!fd) {
            MVReport::error("CDHDCache::AddVersionedItem: failed to open file '%s' with mode 'r+b'.\n",
                            datPath.c_str());
            ok = false;
        } else {
            ok = std::fseek(fd, newOffset, SEEK_SET) == 0 &&
                 std::fwrite(data, 1, static_cast<size_t>(length), fd) == static_cast<size_t>(length);
            // fclose stands first so that the file is closed even after a failed write. Its own
            // result counts too, since buffered bytes may reach the disk only here.
            ok = std::fclose(fd) == 0 && ok;
        }
        // Mapped again after a failure as well, so that the data file stays readable.
        DataFile::Map(dataFile, datPath, true);
    }
    // The index record is written only once the data has been, so a failed data write leaves the
    // old record in force.
    if (ok) {
        uint8_t rec[DataFile::kIndexRecordSize];
        ByteWriter w(rec, sizeof rec);
        w.u32le(static_cast<uint32_t>(length > 0 ? newOffset : -1));
        w.u32le(static_cast<uint32_t>(length > 0 ? length : 0));
        w.u32le(extra);
        // The seek is needed for more than the position: C requires one between reading and
        // writing on the same stream.
        ok = std::fseek(fi, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(rec, 1, sizeof rec, fi) == sizeof rec;
    }
    // Closed before the index is mapped again, so that the new view shows the buffered record.
    if (std::fclose(fi) != 0) ok = false;
    if (!ok) MVReport::error("CDHDCache::AddVersionedItem: item %u was not written.\n", item);
    DataFile::Map(indexFile, idxPath, true);
    return ok ? FileOf(indexFile).data : nullptr;
}

bool IsOnHD(int file) { return DataFile::Valid(file) && FileOf(file).onHD; }

// For an invalid file size is left untouched, so the caller should test the pointer first.
const uint8_t* FileView(int file, uint64_t* size) {
    if (!DataFile::Valid(file)) return nullptr;
    if (size) *size = FileOf(file).size;
    return FileOf(file).data;
}

bool HasCache() { return g_blocks.Ready(); }
std::string CacheFileName() { return g_cacheName; }
uint64_t CacheDataSize() { return g_blocks.dataSize(); }

// Gives null and leaves size alone unless the header names a block in use. The block is not
// touched, so looking at it does not count as a use.
const uint8_t* BlockData(int header, uint32_t* size) {
    if (!g_blocks.IsUsed(header)) return nullptr;
    if (size) *size = g_blocks.Size(header);
    return g_blocks.Data(header);
}

int UsedBlockCount() { return g_blocks.UsedCount(); }
int FreeBlockCount() { return g_blocks.FreeCount(); }
int LeastRecentlyUsedBlock() { return g_blocks.Oldest(); }

bool IsCached(int file, uint32_t item) {
    // An index record counts as cached when its chunk is: records 4096 to 8191 of an index share
    // one block.
    return DataFile::Valid(file) && g_blocks.Find(file, item - item % kTable[file].chunk) >= 0;
}

bool CheckInvariants(std::string* problem) { return g_blocks.CheckInvariants(problem); }

}  // namespace CDHDCache

// Loads the patches of verdata.mul if the setting asks for them. When the file cannot be opened,
// the patch data stays as it was.
void LoadVersionFile() {
    MVReport::outputText("LoadVersionFile(): begin.\n");
    if (!g_settings.UseVerData) return;
    ForgetResults();
    FileManager::Stream s = FileManager::open("verdata.mul", "rb");
    if (!s) return;
    // The stream serves only to find the file and its real name; it is closed before the patch
    // data loads the file by that path.
    std::string path = FileManager::fileInfo("verdata.mul").actualName;
    FileManager::close(s);
    MVReport::outputText("LoadVersionFile(): mapping file '%s'.\n", path.c_str());
    PatchData::LoadFile(path);
}
