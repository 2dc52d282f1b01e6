// The data-file table: the 17 large files that every caller names by row number, their 12-byte
// index records, and the view through which each file is read (mapped from the install folder or
// the CD; bytes in memory for the fuzz target). The block cache and the patch data sit above.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

inline bool Valid(int file) { return file >= 0 && file < Count; }
inline bool IsIndexFile(int file) { return Valid(file) && kTable[file].recordSize == kIndexRecordSize; }
inline bool IsItemFile(int file) { return Valid(file) && kTable[file].recordSize == 0; }

struct IndexRecord {
    int32_t offset;  // negative: the item does not exist
    uint32_t length;
    uint32_t extra;
};
// The record in the 12 bytes at p, which the caller has checked to lie inside the view. Inline
// and without a reader: every item read parses one, and the reader's byte loop spilled and
// reloaded a partial word (a stalled store forwarding) that cost a third of a cached read.
inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline IndexRecord ParseIndexRecord(const uint8_t* p) {
    return {static_cast<int32_t>(LoadLE32(p)), LoadLE32(p + 4), LoadLE32(p + 8)};
}

// Where a file is read from. The view stays valid until the file is mapped again or closed.
struct View {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    bool onHD = false;  // from the install folder (or given as installed)
};
extern View g_views[Count];  // read through FileOf; changed only by the functions below
inline const View& FileOf(int file) { return g_views[file]; }
// The full name under which the file was mapped; "" for bytes in memory or a closed file.
const std::string& PathOf(int file);

// The file's full name in a folder, found ignoring case; "" when it is not there or unreadable.
std::string Locate(const std::string& folder, const char* name);
// Map the file read-only (a failure leaves an empty view; the mapping reports it).
void Map(int file, const std::string& path, bool onHD);
// Read the file from bytes that the caller keeps alive until CloseAll.
void Attach(int file, const uint8_t* data, uint64_t size, bool onHD);
void Close(int file);
void CloseAll();

}  // namespace DataFile
