// The patch data of "verdata.mul": items and fixed-size records of the data files that it
// replaces or deletes (length 0), looked up before every read of the cache, and the patches of
// tables that other modules own (tile data, animation data, hues, fonts), handed to the patchers
// those modules register.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader;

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

namespace PatchData {

struct Patch {
    uint32_t offset, length, extra;  // offset and length are checked against the patch file
};

// Forget every patch and unmap the patch file.
void Clear();
// Map the patch file and read its patches; false (and no patches) when it cannot be mapped.
bool LoadFile(const std::string& path);
// Read patches from `size` bytes at `view`, which the caller keeps alive until Clear (the fuzz
// target's bytes in memory). Entries that lie outside the bytes are logged and skipped.
void LoadBytes(const uint8_t* view, uint64_t size);

// The patch of item or record `block` of data file `file` (the latest entry wins), or null when
// UseVerData is off or there is none.
inline const Patch* Find(int file, uint32_t block);
// The patch's bytes in the patch file.
const uint8_t* BytesOf(const Patch& patch);

}  // namespace PatchData

// Find is inline so that the common unpatched read costs one bit test: a bit per low 10 bits of
// the patched blocks of each file (all clear when there are no patches).
namespace PatchData {
constexpr uint32_t kFilterBits = 1024;
extern uint64_t g_filter[17][kFilterBits / 64];
const Patch* FindSlow(int file, uint32_t block);
inline const Patch* Find(int file, uint32_t block) {
    if (file < 0 || file >= 17) return nullptr;
    uint32_t bit = block % kFilterBits;
    if (!(g_filter[file][bit / 64] >> (bit % 64) & 1)) return nullptr;
    return FindSlow(file, block);
}
}  // namespace PatchData
