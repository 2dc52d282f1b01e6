#include "core/files/dhd_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "platform/file_system.h"
#include "platform/mapped_file.h"

namespace DataFile {
const Info kTable[Count] = {
    {Map0, 1, kMapBlockSize, "map0.mul"},
    {StaIdx0, 4096, kIndexRecordSize, "staidx0.mul"},
    {Statics0, 1, 0, "statics0.mul"},
    {ArtIdx, 4096, kIndexRecordSize, "artidx.mul"},
    {Art, 1, 0, "art.mul"},
    {AnimIdx, 4096, kIndexRecordSize, "anim.idx"},
    {Anim, 1, 0, "anim.mul"},
    {SoundIdx, 4096, kIndexRecordSize, "soundidx.mul"},
    {Sound, 1, 0, "sound.mul"},
    {TexIdx, 4096, kIndexRecordSize, "texidx.mul"},
    {TexMaps, 1, 0, "texmaps.mul"},
    {GumpIdx, 4096, kIndexRecordSize, "gumpidx.mul"},
    {GumpArt, 1, 0, "gumpart.mul"},
    {MultiIdx, 4096, kIndexRecordSize, "multi.idx"},
    {Multi, 1, 0, "multi.mul"},
    {SkillsIdx, 256, kIndexRecordSize, "skills.idx"},
    {Skills, 1, 0, "skills.mul"},
};
}  // namespace DataFile

namespace {

using DataFile::kTable;

struct FileSlot {
    std::unique_ptr<CMMF> map;
    const uint8_t* view = nullptr;
    uint64_t size = 0;
    bool onHD = false;
    std::string path;
};
FileSlot g_files[DataFile::Count];

struct Patch {
    uint32_t offset, length, extra;
};
// Keyed by block: a later entry of the file replaces an earlier one, so the later one wins.
std::unordered_map<uint32_t, Patch> g_patches[DataFile::Count];
std::unique_ptr<CMMF> g_verdata;
VersionPatcher g_patchers[static_cast<int>(VersionPatchKind::Count)] = {};

// The block cache. Its headers live in the cache file in the layout of the system; the lookup
// table is in memory.
std::unique_ptr<CMMF_Wr> g_cacheMap;
uint8_t* g_cache = nullptr;
int g_numHeaders = 0;
uint64_t g_dataStart = 0, g_dataSize = 0;
std::string g_cacheName;
bool g_initDone = false;

struct Node {
    int file = -1;
    uint32_t item = 0;
    int header = -1;
    int next = -1, prev = -1;
};
std::vector<Node> g_nodes;
std::vector<int> g_buckets;
std::vector<int> g_nodeOfHeader;
int g_freeNode = -1;

// The result handed out last and the one poisoned at the call after it (sanitizer builds).
struct Region {
    const uint8_t* p = nullptr;
    size_t n = 0;
};
Region g_lastResult, g_poisoned;

enum Slot { kUsedHead, kUsedTail, kFreeHead, kFreeTail, kSpareHead, kSpareTail };
enum Field { kSize, kFile, kOffset, kNext, kPrev, kItem };
struct List {
    Slot head, tail;
};
constexpr List kUsed{kUsedHead, kUsedTail}, kFree{kFreeHead, kFreeTail}, kSpare{kSpareHead, kSpareTail};

bool ValidHeader(int h) { return g_cache && h >= 0 && h < g_numHeaders; }

int32_t Word(uint64_t at) {
    ByteReader r(g_cache + at, 4);
    return r.s32le();
}
void SetWord(uint64_t at, int32_t v) {
    ByteWriter w(g_cache + at, 4);
    w.u32le(static_cast<uint32_t>(v));
}
uint64_t FieldAt(int h, Field f) {
    return CDHDCache::kCacheHeaderSize + static_cast<uint64_t>(h) * CDHDCache::kBlockHeaderSize + f * 4u;
}
int32_t H(int h, Field f) { return ValidHeader(h) ? Word(FieldAt(h, f)) : -1; }
void SetH(int h, Field f, int32_t v) {
    if (ValidHeader(h)) SetWord(FieldAt(h, f), v);
}
int32_t L(Slot s) { return Word(static_cast<uint64_t>(s) * 4); }
void SetL(Slot s, int32_t v) { SetWord(static_cast<uint64_t>(s) * 4, v); }

void Unlink(List l, int h) {
    int p = H(h, kPrev), n = H(h, kNext);
    if (p >= 0)
        SetH(p, kNext, n);
    else
        SetL(l.head, n);
    if (n >= 0)
        SetH(n, kPrev, p);
    else
        SetL(l.tail, p);
    SetH(h, kNext, -1);
    SetH(h, kPrev, -1);
}
// Insert h in front of `before` (-1: at the end).
void InsertBefore(List l, int h, int before) {
    int p = before >= 0 ? H(before, kPrev) : L(l.tail);
    SetH(h, kPrev, p);
    SetH(h, kNext, before);
    if (p >= 0)
        SetH(p, kNext, h);
    else
        SetL(l.head, h);
    if (before >= 0)
        SetH(before, kPrev, h);
    else
        SetL(l.tail, h);
}
void PushFront(List l, int h) { InsertBefore(l, h, L(l.head)); }
void ToSpare(int h) {
    SetH(h, kFile, -1);
    SetH(h, kSize, 0);
    PushFront(kSpare, h);
}

int Bucket(int file, uint32_t item) { return file * static_cast<int>(CDHDCache::kLookupBuckets) + (item & 4095u); }

int FindNode(int file, uint32_t item) {
    if (g_buckets.empty()) return -1;
    for (int n = g_buckets[Bucket(file, item)]; n >= 0; n = g_nodes[n].next)
        if (g_nodes[n].file == file && g_nodes[n].item == item) return n;
    return -1;
}

void InsertNode(int file, uint32_t item, int h) {
    int n = g_freeNode;
    if (n < 0) {
        MVReport::error("CDHDCache: lookup node pool exhausted.\n");
        return;
    }
    g_freeNode = g_nodes[n].next;
    int b = Bucket(file, item);
    g_nodes[n] = {file, item, h, g_buckets[b], -1};
    if (g_buckets[b] >= 0) g_nodes[g_buckets[b]].prev = n;
    g_buckets[b] = n;
    g_nodeOfHeader[h] = n;
}

void RemoveNodeOfHeader(int h) {
    if (!ValidHeader(h)) return;
    int n = g_nodeOfHeader[h];
    if (n < 0) return;
    Node& node = g_nodes[n];
    if (node.prev >= 0)
        g_nodes[node.prev].next = node.next;
    else
        g_buckets[Bucket(node.file, node.item)] = node.next;
    if (node.next >= 0) g_nodes[node.next].prev = node.prev;
    node = Node{};
    node.next = g_freeNode;
    g_freeNode = n;
    g_nodeOfHeader[h] = -1;
}

bool ValidFile(int file) { return file >= 0 && file < DataFile::Count; }
bool IsIndexFile(int file) { return ValidFile(file) && kTable[file].recordSize == DataFile::kIndexRecordSize; }
bool IsItemFile(int file) { return ValidFile(file) && kTable[file].recordSize == 0; }
bool UseVerData() { return g_settings.UseVerData; }
bool MaxInstall() { return g_settings.HdUsage == 1; }

int CacheUnits() {
    int n = g_settings.CacheSize;
    if (n < CDHDCache::kMinCacheSize) n = CDHDCache::kMinCacheSize;
    if (n > CDHDCache::kMaxCacheSize) n = CDHDCache::kMaxCacheSize;
    return n;
}

const Patch* FindPatch(int file, uint32_t block) {
    if (!UseVerData() || !g_verdata || !g_verdata->view()) return nullptr;
    auto it = g_patches[file].find(block);
    return it == g_patches[file].end() ? nullptr : &it->second;
}

void BeginCall() {
    if (g_poisoned.p) platform::UnpoisonMemory(g_poisoned.p, g_poisoned.n);
    g_poisoned = {};
}

const uint8_t* Publish(const uint8_t* p, size_t n) {
    if (g_lastResult.p) {
        platform::PoisonMemory(g_lastResult.p, g_lastResult.n);
        g_poisoned = g_lastResult;
    }
    if (p) platform::UnpoisonMemory(p, n);
    g_lastResult = {p, p ? n : 0};
    return p;
}

void ForgetResults() {
    BeginCall();
    g_lastResult = {};
}

int EvictOldest() {
    int t = L(kUsedTail);
    if (t < 0) return -1;
    RemoveNodeOfHeader(t);
    Unlink(kUsed, t);
    return CDHDCache::FreeBlock(t);
}

int FirstFit(int64_t size) {
    int guard = g_numHeaders;
    for (int h = L(kFreeHead); h >= 0 && guard-- > 0; h = H(h, kNext))
        if (H(h, kSize) >= size) return h;
    return -1;
}

const uint8_t* CacheInChecked(int file, uint32_t record) {
    if (!g_cache) {
        MVReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n");
        return nullptr;
    }
    const FileSlot& slot = g_files[file];
    uint64_t rs = kTable[file].recordSize, chunk = kTable[file].chunk;
    uint64_t start = record - record % chunk;
    uint64_t blockSize = chunk * rs;
    int h = CDHDCache::GetCacheSpace(file, static_cast<uint32_t>(start), static_cast<int64_t>(blockSize));
    if (h < 0) return nullptr;
    uint8_t* dst = g_cache + static_cast<uint32_t>(H(h, kOffset));
    uint64_t from = start * rs;
    uint64_t avail = slot.size > from ? slot.size - from : 0;
    if (avail > blockSize) avail = blockSize;
    if (avail) std::memcpy(dst, slot.view + from, static_cast<size_t>(avail));
    if (avail < blockSize) std::memset(dst + avail, 0, static_cast<size_t>(blockSize - avail));
    InsertNode(file, static_cast<uint32_t>(start), h);
    return dst + (record - start) * rs;
}

const uint8_t* ReadIndexEntryChecked(int file, uint32_t record) {
    if (!ValidFile(file) || kTable[file].recordSize == 0) {
        MVReport::error("CDHDCache::ReadIndexEntry: file %d has no fixed-size records.\n", file);
        return nullptr;
    }
    const uint64_t rs = kTable[file].recordSize;
    if (const Patch* p = FindPatch(file, record)) {
        if (p->length == 0) return nullptr;
        if (p->length < rs) {
            MVReport::warning("CDHDCache::ReadIndexEntry: patch of record %u of '%s' is %u bytes, not %u; ignored.\n",
                              record, kTable[file].name, p->length, static_cast<unsigned>(rs));
            return nullptr;
        }
        return g_verdata->view() + p->offset;
    }
    const FileSlot& slot = g_files[file];
    if (!slot.view) return nullptr;
    uint64_t at = static_cast<uint64_t>(record) * rs;
    if (at + rs > slot.size) {
        MVReport::warning("CDHDCache::ReadIndexEntry: record %u is past the end of '%s'.\n", record, kTable[file].name);
        return nullptr;
    }
    if (slot.onHD) return slot.view + at;
    uint64_t chunk = kTable[file].chunk;
    uint32_t start = static_cast<uint32_t>(record - record % chunk);
    int n = FindNode(file, start);
    if (n >= 0) {
        int h = g_nodes[n].header;
        CDHDCache::TouchBlock(h);
        return g_cache + static_cast<uint32_t>(H(h, kOffset)) + (record - start) * rs;
    }
    return CacheInChecked(file, record);
}

const uint8_t* GetItem(int indexFile, int dataFile, uint32_t item, uint32_t& len, uint32_t& ext) {
    len = ext = 0;
    if (IsShutdownSequenceStarted()) {
        MVReport::error(
            "CDHDCache::GetCacheItem: 'shutdownSequenceStarted'. program would probably crash if we did not set "
            "'*size = 0' and 'return NULL'!");
        return nullptr;
    }
    if (!IsIndexFile(indexFile) || !IsItemFile(dataFile)) {
        MVReport::error("CDHDCache::GetCacheItem: no items of file %d through file %d.\n", dataFile, indexFile);
        return nullptr;
    }
    if (const Patch* p = FindPatch(dataFile, item)) {
        if (p->length == 0) return nullptr;
        len = p->length;
        ext = p->extra;
        return g_verdata->view() + p->offset;
    }
    const FileSlot& idx = g_files[indexFile];
    const FileSlot& data = g_files[dataFile];
    const uint8_t* rec = nullptr;
    if (idx.onHD && data.onHD) {
        if (!idx.view) {
            MVReport::warning("CDHDCache::GetCacheItem(1): code would have crashed. returning 0 instead.\n");
            return nullptr;
        }
        uint64_t at = static_cast<uint64_t>(item) * DataFile::kIndexRecordSize;
        if (at + DataFile::kIndexRecordSize > idx.size) {
            MVReport::warning("CDHDCache::GetCacheItem: item %u is past the end of '%s'.\n", item,
                              kTable[indexFile].name);
            return nullptr;
        }
        rec = idx.view + at;
    } else {
        rec = ReadIndexEntryChecked(indexFile, item);
        if (!rec) {
            MVReport::warning("CDHDCache::GetCacheItem(2): code would have crashed. returning 0 instead.\n");
            return nullptr;
        }
    }
    ByteReader r(rec, DataFile::kIndexRecordSize);
    int32_t offset = r.s32le();
    uint32_t length = r.u32le();
    uint32_t extra = r.u32le();
    if (offset < 0 || length == 0) return nullptr;
    if (static_cast<int32_t>(length) < 0 || static_cast<uint64_t>(offset) + length > data.size || !data.view) {
        MVReport::warning(
            "CDHDCache::GetCacheItem: item %u of '%s' (%u bytes at %d) lies outside the file (%llu bytes).\n", item,
            kTable[dataFile].name, length, offset, static_cast<unsigned long long>(data.size));
        return nullptr;
    }
    if (data.onHD) {
        len = length;
        ext = extra;
        return data.view + offset;
    }
    int n = FindNode(dataFile, item);
    if (n >= 0) {
        int h = g_nodes[n].header;
        if (static_cast<uint32_t>(H(h, kSize)) >= length) {
            CDHDCache::TouchBlock(h);
            len = length;
            ext = extra;
            return g_cache + static_cast<uint32_t>(H(h, kOffset));
        }
        CDHDCache::DiscardBlock(h);
    }
    int h = CDHDCache::GetCacheSpace(dataFile, item, length);
    if (h < 0) return nullptr;
    uint8_t* dst = g_cache + static_cast<uint32_t>(H(h, kOffset));
    std::memcpy(dst, data.view + offset, length);
    InsertNode(dataFile, item, h);
    len = length;
    ext = extra;
    return dst;
}

// The file's full name in a folder, found ignoring case; "" when it is not there or unreadable.
std::string Locate(const std::string& folder, const char* name) {
    std::string found = platform::fs::FindIgnoringCase(folder, name);
    if (found.empty()) return "";
    return FileManager::IsReadableDataFile(found) ? found : "";
}

void MapFile(int file, const std::string& path, bool onHD) {
    FileSlot& slot = g_files[file];
    slot.map = std::make_unique<CMMF>(path.c_str());
    slot.view = slot.map->Open();
    slot.size = slot.view ? slot.map->size() : 0;
    slot.onHD = onHD;
    slot.path = path;
}

void CloseFiles() {
    for (FileSlot& slot : g_files) slot = FileSlot{};
}

bool MakeCache() {
    int units = CacheUnits();
    if (units != g_settings.CacheSize)
        MVReport::warning("CDHDCache::Init(): CacheSize %d is outside %d..%d; using %d.\n", g_settings.CacheSize,
                          CDHDCache::kMinCacheSize, CDHDCache::kMaxCacheSize, units);
    uint64_t bytes = static_cast<uint64_t>(units) * CDHDCache::kBytesPerUnit;
    g_numHeaders = static_cast<int>(static_cast<uint64_t>(units) * CDHDCache::kHeadersPerUnit);
    g_dataStart = CDHDCache::kCacheHeaderSize + static_cast<uint64_t>(g_numHeaders) * CDHDCache::kBlockHeaderSize;
    g_dataSize = bytes - g_dataStart;
    g_nodes.assign(static_cast<size_t>(g_numHeaders), Node{});
    for (int i = 0; i < g_numHeaders; ++i) g_nodes[i].next = i + 1 < g_numHeaders ? i + 1 : -1;
    g_freeNode = 0;
    g_buckets.assign(static_cast<size_t>(DataFile::Count) * CDHDCache::kLookupBuckets, -1);
    g_nodeOfHeader.assign(static_cast<size_t>(g_numHeaders), -1);
    MVReport::outputText("CDHDCache::Init(): making a cache of size %llu bytes.\n",
                         static_cast<unsigned long long>(bytes));
    MVReport::outputText("CDHDCache::Init(): creating cache...\n");
    MVReport::outputText("CDHDCache::Init(): opening cache...\n");
    // The mapping makes the file its full size with its space reserved; the bytes read as zeros.
    g_cacheMap = std::make_unique<CMMF_Wr>(g_cacheName.c_str(), bytes);
    g_cache = g_cacheMap->Open();
    if (!g_cache) {
        MVReport::error("CDHDCache::Init(): cannot make the cache file '%s'; files on the CD are not readable.\n",
                        g_cacheName.c_str());
        g_cacheMap.reset();
        g_numHeaders = 0;
        g_nodes.clear();
        g_buckets.clear();
        g_nodeOfHeader.clear();
        return false;
    }
    MVReport::outputText("CDHDCache::Init(): re-interpreting cache memory...\n");
    MVReport::outputText("CDHDCache::Init(): copying data into cache memory...\n");
    SetL(kUsedHead, -1);
    SetL(kUsedTail, -1);
    SetL(kFreeHead, 0);
    SetL(kFreeTail, 0);
    SetH(0, kSize, static_cast<int32_t>(g_dataSize));
    SetH(0, kFile, -1);
    SetH(0, kOffset, static_cast<int32_t>(g_dataStart));
    SetH(0, kNext, -1);
    SetH(0, kPrev, -1);
    SetH(0, kItem, -1);
    MVReport::outputText("12. numBlockHeaders=%d\n", g_numHeaders);
    SetL(kSpareHead, g_numHeaders > 1 ? 1 : -1);
    SetL(kSpareTail, g_numHeaders > 1 ? g_numHeaders - 1 : -1);
    for (int h = 1; h < g_numHeaders; ++h) {
        SetH(h, kSize, 0);
        SetH(h, kFile, -1);
        SetH(h, kOffset, 0);
        SetH(h, kNext, h + 1 < g_numHeaders ? h + 1 : -1);
        SetH(h, kPrev, h > 1 ? h - 1 : -1);
        SetH(h, kItem, -1);
    }
    MVReport::outputText("CDHDCache::Init(): building cache lookup table...\n");
    return true;
}

void ApplyRecords(VersionPatchKind kind, ByteReader& r, uint64_t first, uint32_t count, uint32_t recordSize,
                  uint64_t tableSize, int& skipped) {
    VersionPatcher patcher = g_patchers[static_cast<int>(kind)];
    if (!r.skip(VersionData::kGroupHeaderSize)) {
        MVReport::warning("LoadVersionFile(): patch of %d records has no group header; skipped.\n", count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t index = first + i;
        if (index >= tableSize) {
            MVReport::warning("LoadVersionFile(): record %llu is past the table of %llu records; skipped.\n",
                              static_cast<unsigned long long>(index), static_cast<unsigned long long>(tableSize));
            return;
        }
        const uint8_t* p = r.peek(recordSize);
        if (!p) {
            MVReport::warning("LoadVersionFile(): patch ends before record %llu; the rest is skipped.\n",
                              static_cast<unsigned long long>(index));
            return;
        }
        r.skip(recordSize);
        if (!patcher) {
            ++skipped;
            continue;
        }
        ByteReader one(p, recordSize);
        patcher(static_cast<int>(index), one);
    }
}

void ApplyDirectPatch(uint32_t fileId, uint32_t block, ByteReader& r, int& skipped) {
    using namespace VersionData;
    switch (fileId) {
        case kTileData:
            if (block >= 512)
                ApplyRecords(VersionPatchKind::ItemTile, r, (static_cast<uint64_t>(block) - 512) * 32, 32,
                             kItemTileRecordSize, kTileRecords, skipped);
            else
                ApplyRecords(VersionPatchKind::LandTile, r, static_cast<uint64_t>(block) * 32, 32, kLandTileRecordSize,
                             kTileRecords, skipped);
            break;
        case kAnimData:
            ApplyRecords(VersionPatchKind::AnimData, r, static_cast<uint64_t>(block) * 8, 8, kAnimDataRecordSize,
                         kAnimDataRecords, skipped);
            break;
        case kHues:
            ApplyRecords(VersionPatchKind::Hue, r, static_cast<uint64_t>(block) * 8, 8, kHueRecordSize, kHueRecords,
                         skipped);
            break;
        case kFonts:
            if (block >= kFontCount) {
                MVReport::warning("LoadVersionFile(): there is no font %u; patch skipped.\n", block);
            } else if (VersionPatcher p = g_patchers[static_cast<int>(VersionPatchKind::Font)]) {
                p(static_cast<int>(block), r);
            } else {
                ++skipped;
            }
            break;
        default:
            break;
    }
}

}  // namespace

void SetVersionPatcher(VersionPatchKind kind, VersionPatcher patcher) {
    int k = static_cast<int>(kind);
    if (k >= 0 && k < static_cast<int>(VersionPatchKind::Count)) g_patchers[k] = patcher;
}

namespace CDHDCache {

void startup() {
    MVReport::message("CDHDCache::startup(): begin.\n");
    ForgetResults();
    g_buckets.clear();
    g_nodes.clear();
    g_nodeOfHeader.clear();
    g_freeNode = -1;
    CloseFiles();
    if (UseVerData()) {
        for (auto& m : g_patches) m.clear();
        g_verdata.reset();
    }
    int instance = MVReport::getInstance();
    if (instance != 0 && instance != 1)
        MVReport::fatal("CDHDCache::startup: currently no support for running >2 god clients.\n");
    g_cacheName = CApp::get_HDpath(instance == 0 ? "cache0.mv" : "cache1.mv");
    g_initDone = false;
}

void Init() {
    if (g_initDone) return;
    g_initDone = true;
    MVReport::outputText("CDHDCache::Init(): begin.\n");
    const std::string hd = FileManager::getHDPath();
    if (MaxInstall()) {
        MVReport::outputText("CDHDCache::Init(): CApp::hdConfig == MaxHD.\n");
        std::string paths[DataFile::Count];
        for (int i = 0; i < DataFile::Count; ++i) {
            paths[i] = Locate(hd, kTable[i].name);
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
        for (int i = 0; i < DataFile::Count; ++i) MapFile(i, paths[i], true);
        return;
    }
    MakeCache();
    MVReport::outputText("CDHDCache::Init(): memory-mapping CD files...\n");
    const std::string cd = FileManager::getCDPath();
    for (int i = 0; i < DataFile::Count; ++i) {
        MVReport::outputText("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n",
                             CApp::get_HDpath(kTable[i].name).c_str());
        std::string path = Locate(hd, kTable[i].name);
        if (!path.empty()) {
            MapFile(i, path, true);
            continue;
        }
        path = Locate(cd, kTable[i].name);
        if (!path.empty()) {
            MapFile(i, path, false);
            continue;
        }
        CloseFiles();
        MVReport::fatal(
            "CDHDCache::Init(): cannot find the data file '%s' in the install folder or on the CD. Please insert "
            "the game CD and try again. If the problem persists, please reinstall the game.\n",
            kTable[i].name);
    }
}

void shutdown() {
    MVReport::outputText("CDHDCache::shutdown: shutting down...\n");
    ForgetResults();
    g_nodes.clear();
    g_buckets.clear();
    g_nodeOfHeader.clear();
    g_freeNode = -1;
    bool hadCache = g_cacheMap != nullptr;
    g_cacheMap.reset();  // flushes and unmaps
    g_cache = nullptr;
    g_numHeaders = 0;
    g_dataStart = g_dataSize = 0;
    CloseFiles();
    if (UseVerData() || g_verdata) {
        for (auto& m : g_patches) m.clear();
        g_verdata.reset();
    }
    if (!g_cacheName.empty()) {
        MVReport::outputText("CDHDCache::shutdown: removing cache file '%s'\n", g_cacheName.c_str());
        if (hadCache) platform::fs::RemoveFile(g_cacheName);
    }
    g_initDone = false;
    MVReport::outputText("CDHDCache::shutdown: shut down\n");
}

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
    return Publish(p, ValidFile(file) ? kTable[file].recordSize : 0);
}

const uint8_t* CacheIn(int file, uint32_t record) {
    BeginCall();
    if (!ValidFile(file) || kTable[file].recordSize == 0 || !g_files[file].view ||
        static_cast<uint64_t>(record) * kTable[file].recordSize + kTable[file].recordSize > g_files[file].size)
        return Publish(nullptr, 0);
    return Publish(CacheInChecked(file, record), kTable[file].recordSize);
}

int GetCacheSpace(int file, uint32_t item, int64_t size) {
    if (!g_cache) {
        MVReport::warning("CDHDCache::GetCacheSpace: code would have crashed. returning 0 instead.\n");
        return -1;
    }
    // One item larger than the whole data area would evict everything and still not fit.
    if (size <= 0 || static_cast<uint64_t>(size) > g_dataSize) {
        MVReport::error("CDHDCache::GetCacheSpace: an item of %lld bytes cannot be cached in %llu bytes; not read.\n",
                        static_cast<long long>(size), static_cast<unsigned long long>(g_dataSize));
        return -1;
    }
    int block = -1;
    for (;;) {
        int h = FirstFit(size);
        while (h < 0) {
            int freed = EvictOldest();
            if (freed < 0) break;
            if (H(freed, kSize) >= size) h = freed;
        }
        if (h < 0) break;
        if (H(h, kSize) == size) {
            Unlink(kFree, h);
            block = h;
            break;
        }
        if (L(kSpareHead) < 0) {
            if (EvictOldest() < 0) break;
            continue;
        }
        block = L(kSpareHead);
        Unlink(kSpare, block);
        SetH(block, kOffset, H(h, kOffset) + H(h, kSize) - static_cast<int32_t>(size));
        SetH(h, kSize, H(h, kSize) - static_cast<int32_t>(size));
        break;
    }
    if (block < 0) {
        MVReport::error(
            "CDHDCache::GetCacheSpace: Cache is entirely filled with versioned data.  Please increase your cache "
            "size, or buy an updated cd.\n");
        return -1;
    }
    SetH(block, kSize, static_cast<int32_t>(size));
    SetH(block, kFile, file);
    SetH(block, kItem, static_cast<int32_t>(item));
    PushFront(kUsed, block);
    return block;
}

int FreeBlock(int header) {
    if (!ValidHeader(header)) return -1;
    int32_t off = H(header, kOffset);
    int next = L(kFreeHead);
    int guard = g_numHeaders;
    while (next >= 0 && H(next, kOffset) < off && guard-- > 0) next = H(next, kNext);
    int prev = next >= 0 ? H(next, kPrev) : L(kFreeTail);
    SetH(header, kFile, -1);
    SetH(header, kItem, -1);
    InsertBefore(kFree, header, next);
    int h = header;
    if (prev >= 0 && H(prev, kOffset) + H(prev, kSize) == off) {
        SetH(prev, kSize, H(prev, kSize) + H(h, kSize));
        Unlink(kFree, h);
        ToSpare(h);
        h = prev;
        if (next >= 0 && H(h, kOffset) + H(h, kSize) == H(next, kOffset)) {
            SetH(h, kSize, H(h, kSize) + H(next, kSize));
            Unlink(kFree, next);
            ToSpare(next);
        }
    } else if (next >= 0 && off + H(h, kSize) == H(next, kOffset)) {
        SetH(next, kOffset, off);
        SetH(next, kSize, H(next, kSize) + H(h, kSize));
        Unlink(kFree, h);
        ToSpare(h);
        h = next;
    }
    return h;
}

void TouchBlock(int header) {
    if (!ValidHeader(header) || L(kUsedHead) == header) return;
    Unlink(kUsed, header);
    PushFront(kUsed, header);
}

void DiscardBlock(int header) {
    if (!ValidHeader(header) || H(header, kFile) < 0) return;
    RemoveNodeOfHeader(header);
    Unlink(kUsed, header);
    FreeBlock(header);
}

void DiscardCachedItem(int file, uint32_t item) {
    if (!ValidFile(file) || g_files[file].onHD || !g_cache) return;
    uint32_t start = item - item % kTable[file].chunk;
    int n = FindNode(file, start);
    if (n >= 0) DiscardBlock(g_nodes[n].header);
}

const uint8_t* AddVersionedItem(int indexFile, int dataFile, uint32_t item, uint32_t extra, const void* data,
                                int64_t length) {
    BeginCall();
    Publish(nullptr, 0);
    if (!IsIndexFile(indexFile) || !IsItemFile(dataFile)) return nullptr;
    DiscardCachedItem(dataFile, item);
    FileSlot& idx = g_files[indexFile];
    FileSlot& dat = g_files[dataFile];
    if (!dat.onHD || !idx.onHD || idx.path.empty() || dat.path.empty()) return nullptr;
    DiscardCachedItem(indexFile, item);
    uint64_t at = static_cast<uint64_t>(item) * DataFile::kIndexRecordSize;
    if (at + DataFile::kIndexRecordSize > idx.size || length < 0 || (length > 0 && !data) ||
        dat.size + static_cast<uint64_t>(length) > 0x7fffffffu) {
        MVReport::error("CDHDCache::AddVersionedItem: item %u of %lld bytes does not fit '%s'; not written.\n", item,
                        static_cast<long long>(length), kTable[indexFile].name);
        return nullptr;
    }
    std::string idxPath = idx.path, datPath = dat.path;
    idx = FileSlot{};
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
    if (oldLength < 0) oldLength = 0;
    int32_t newOffset = -1;
    bool writeData = false;
    bool inPlace = oldOffset >= 0 && static_cast<uint64_t>(oldOffset) + static_cast<uint64_t>(length) <= dat.size;
    if (ok && length > 0 && (length > oldLength || !inPlace)) {
        newOffset = static_cast<int32_t>(dat.size);
        writeData = true;
    } else if (ok && length > 0) {
        newOffset = oldOffset;
        writeData = true;
    }
    if (ok && writeData) {
        dat = FileSlot{};
        std::FILE* fd = std::fopen(datPath.c_str(), "r+b");
        if (!fd) {
            MVReport::error("CDHDCache::AddVersionedItem: failed to open file '%s' with mode 'r+b'.\n",
                            datPath.c_str());
            ok = false;
        } else {
            ok = std::fseek(fd, newOffset, SEEK_SET) == 0 &&
                 std::fwrite(data, 1, static_cast<size_t>(length), fd) == static_cast<size_t>(length);
            ok = std::fclose(fd) == 0 && ok;
        }
        MapFile(dataFile, datPath, true);
    }
    if (ok) {
        uint8_t rec[DataFile::kIndexRecordSize];
        ByteWriter w(rec, sizeof rec);
        w.u32le(static_cast<uint32_t>(length > 0 ? newOffset : -1));
        w.u32le(static_cast<uint32_t>(length > 0 ? length : 0));
        w.u32le(extra);
        ok = std::fseek(fi, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(rec, 1, sizeof rec, fi) == sizeof rec;
    }
    if (std::fclose(fi) != 0) ok = false;
    if (!ok) MVReport::error("CDHDCache::AddVersionedItem: item %u was not written.\n", item);
    MapFile(indexFile, idxPath, true);
    return ok ? idx.view : nullptr;
}

bool IsOnHD(int file) { return ValidFile(file) && g_files[file].onHD; }

const uint8_t* FileView(int file, uint64_t* size) {
    if (!ValidFile(file)) return nullptr;
    if (size) *size = g_files[file].size;
    return g_files[file].view;
}

bool HasCache() { return g_cache != nullptr; }
std::string CacheFileName() { return g_cacheName; }
uint64_t CacheDataSize() { return g_dataSize; }

const uint8_t* BlockData(int header, uint32_t* size) {
    if (!ValidHeader(header) || H(header, kFile) < 0) return nullptr;
    if (size) *size = static_cast<uint32_t>(H(header, kSize));
    return g_cache + static_cast<uint32_t>(H(header, kOffset));
}

namespace {
int CountList(List l) {
    int n = 0, guard = g_numHeaders + 1;
    for (int h = L(l.head); h >= 0 && guard-- > 0; h = H(h, kNext)) ++n;
    return n;
}
}  // namespace

int UsedBlockCount() { return g_cache ? CountList(kUsed) : 0; }
int FreeBlockCount() { return g_cache ? CountList(kFree) : 0; }
int LeastRecentlyUsedBlock() { return g_cache ? L(kUsedTail) : -1; }

bool IsCached(int file, uint32_t item) {
    return ValidFile(file) && FindNode(file, item - item % kTable[file].chunk) >= 0;
}

bool CheckInvariants(std::string* problem) {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    if (!g_cache) return fail("no cache");
    std::vector<int> seen(static_cast<size_t>(g_numHeaders), 0);
    struct Span {
        uint64_t off, size;
    };
    std::vector<Span> spans;
    const List lists[3] = {kUsed, kFree, kSpare};
    const char* names[3] = {"used", "free", "spare"};
    int usedCount = 0;
    for (int li = 0; li < 3; ++li) {
        int prev = -1, steps = 0;
        for (int h = L(lists[li].head); h >= 0; h = H(h, kNext)) {
            if (!ValidHeader(h)) return fail(std::string(names[li]) + " list holds a bad header number");
            if (++steps > g_numHeaders) return fail(std::string(names[li]) + " list has a cycle");
            if (seen[h]++) return fail("header " + std::to_string(h) + " is in more than one place");
            if (H(h, kPrev) != prev) return fail(std::string(names[li]) + " list has a broken back link");
            if (li < 2) {
                int64_t off = H(h, kOffset), size = H(h, kSize);
                if (size <= 0 || off < static_cast<int64_t>(g_dataStart) ||
                    static_cast<uint64_t>(off + size) > g_dataStart + g_dataSize)
                    return fail("header " + std::to_string(h) + " lies outside the data area");
                spans.push_back({static_cast<uint64_t>(off), static_cast<uint64_t>(size)});
            }
            if (li == 0) {
                ++usedCount;
                int n = g_nodeOfHeader[h];
                if (n < 0 || g_nodes[n].header != h || g_nodes[n].file != H(h, kFile) ||
                    g_nodes[n].item != static_cast<uint32_t>(H(h, kItem)))
                    return fail("used block " + std::to_string(h) + " has no matching lookup entry");
            }
            if (li == 1 && prev >= 0) {
                if (H(prev, kOffset) >= H(h, kOffset)) return fail("free list is not sorted by offset");
                if (H(prev, kOffset) + H(prev, kSize) == H(h, kOffset)) return fail("free neighbours not merged");
            }
            prev = h;
        }
        if (L(lists[li].tail) != prev) return fail(std::string(names[li]) + " list tail is wrong");
    }
    for (int h = 0; h < g_numHeaders; ++h)
        if (!seen[h]) return fail("header " + std::to_string(h) + " is in no list");
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.off < b.off; });
    uint64_t at = g_dataStart;
    for (const Span& s : spans) {
        if (s.off != at) return fail("blocks overlap or leave a gap");
        at += s.size;
    }
    if (at != g_dataStart + g_dataSize) return fail("blocks do not cover the data area");
    int nodes = 0;
    for (int b : g_buckets)
        for (int n = b; n >= 0; n = g_nodes[n].next) ++nodes;
    if (nodes != usedCount) return fail("lookup entries and used blocks differ in number");
    return true;
}

}  // namespace CDHDCache

void LoadVersionFile() {
    MVReport::outputText("LoadVersionFile(): begin.\n");
    if (!g_settings.UseVerData) return;
    ForgetResults();
    FileManager::Stream s = FileManager::open("verdata.mul", "rb");
    if (!s) return;
    std::string path = FileManager::fileInfo("verdata.mul").actualName;
    FileManager::close(s);
    for (auto& m : g_patches) m.clear();
    MVReport::outputText("LoadVersionFile(): mapping file '%s'.\n", path.c_str());
    g_verdata = std::make_unique<CMMF>(path.c_str());
    const uint8_t* view = g_verdata->Open();
    if (!view) {
        g_verdata.reset();
        return;
    }
    const uint64_t size = g_verdata->size();
    ByteReader r(view, static_cast<size_t>(size));
    uint64_t count = r.u32le();
    uint64_t fits = size >= 4 ? (size - 4) / VersionData::kEntrySize : 0;
    if (count > fits) {
        MVReport::warning("LoadVersionFile(): the count %llu runs past the end of the file; reading %llu entries.\n",
                          static_cast<unsigned long long>(count), static_cast<unsigned long long>(fits));
        count = fits;
    }
    int skipped = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t fileId = r.u32le(), block = r.u32le(), offset = r.u32le(), length = r.u32le(), extra = r.u32le();
        bool known = fileId < DataFile::Count || (fileId >= VersionData::kTileData && fileId <= VersionData::kFonts);
        if (!known) continue;
        if (static_cast<int32_t>(length) < 0 || (length > 0 && static_cast<uint64_t>(offset) + length > size)) {
            MVReport::warning(
                "LoadVersionFile(): entry %llu (file %u, block %u: %u bytes at %u) lies outside the "
                "file; skipped.\n",
                static_cast<unsigned long long>(i), fileId, block, length, offset);
            continue;
        }
        if (fileId < DataFile::Count) {
            g_patches[fileId][block] = {offset, length, extra};
            continue;
        }
        ByteReader data(view + offset, length);
        ApplyDirectPatch(fileId, block, data, skipped);
    }
    if (skipped)
        MVReport::outputText("LoadVersionFile(): %d patched records belong to tables not loaded; left as they are.\n",
                             skipped);
}
