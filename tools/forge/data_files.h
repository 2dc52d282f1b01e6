// Writers of the 17 files of the data-file table and of the patch file "verdata.mul": valid,
// non-empty files whose index files cover every id the client reads (absent items as offset -1),
// with a few small items of each kind. The map covers the whole world as a sparse file with real
// blocks only around the test spot and at the surface's seam (world_files.h has their contents).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// The cell around which the map and statics hold real blocks (kTestSpotRadius blocks each way).
constexpr uint32_t kTestSpotX = 1000, kTestSpotY = 1000;
constexpr uint32_t kTestSpotRadius = 4;

// Records of each index file (the id ranges the client reads).
constexpr uint32_t kArtRecords = 0x8000;  // land art 0..0x3FFF, item art 0x4000 + graphic
constexpr uint32_t kAnimRecords = 144200;  // bodies up to 1023 by the group-index rule
constexpr uint32_t kSoundRecords = 0x1000;
constexpr uint32_t kTextureRecords = 0x1000;
constexpr uint32_t kGumpRecords = 0x10000;
constexpr uint32_t kMultiRecords = 0x4000;
constexpr uint32_t kSkillRecords = 49;

// Items present in the forged files.
constexpr uint32_t kLandArtIds[] = {1, 2, 3, 4};  // and land art 0, the default; more in art_files.h
constexpr uint32_t kItemArtFirst = 0x4001, kItemArtCount = 8;  // 4 x 4 run-length art
constexpr uint32_t kGumpIds[] = {0, 1, 2, 3, 100};  // 8 x 8 solid gump art
constexpr uint32_t kTextureIds[] = {1, 2};  // 64 and 128 texels square (scene_land_files.h)
constexpr uint32_t kSoundIds[] = {0, 1};
constexpr uint32_t kMultiIds[] = {0, 5};  // the house of world_files.h
// The animation items: anim_files.h.

// What "verdata.mul" patches: an art item replaced, one deleted (length 0), and one group each
// of land and item tile data, animation data, hues and one font.
constexpr uint32_t kPatchedArtId = 0x4001;
constexpr uint32_t kDeletedArtId = 0x4002;
constexpr uint32_t kPatchedLandTileBlock = 511, kPatchedItemTileBlock = 1023;
constexpr uint32_t kPatchedAnimDataBlock = 2047, kPatchedHueBlock = 374, kPatchedFont = 24;

// Files that the CD layout keeps only in the CD folder.
bool IsCdOnlyFile(const std::string& name);

// The forged skill names, by skill number; usable when the number is even.
const std::vector<std::string>& SkillNameList();

// The bytes of item `id` as the forge writes it into the data file (before patches); empty when
// the forge writes no such item.
std::vector<uint8_t> ForgedArt(uint32_t id);
std::vector<uint8_t> PatchedArt();

struct IndexedItem {
    uint32_t id;
    std::vector<uint8_t> bytes;
    uint32_t extra;
};
// An index file of `records` records (absent ones offset -1, length 0) and its data file.
void BuildIndexed(uint32_t records, const std::vector<IndexedItem>& items, std::vector<uint8_t>& index,
                  std::vector<uint8_t>& data);
// Appends the items to an existing index and data file pair and points their index records at
// them.
bool AppendIndexedFile(const std::string& idxPath, const std::string& dataPath, const std::vector<IndexedItem>& items,
                       std::string* error);

// Adds items to the gump art files of an install already written (in cdClientDir when the art
// lies on the CD there): each item's bytes go to the end of the data file and its index record
// is written over the old one.
bool AppendGumpArtItems(const std::string& installDir, const std::string& cdClientDir,
                        const std::vector<IndexedItem>& items, std::string* error);
// The same for the item and land art files ("artidx.mul", "art.mul").
bool AppendArtItems(const std::string& installDir, const std::string& cdClientDir,
                    const std::vector<IndexedItem>& items, std::string* error);

// One "verdata.mul" entry and a whole file of them with their data.
struct VersionEntry {
    uint32_t file, block;
    std::vector<uint8_t> bytes;
    uint32_t extra;
};
std::vector<uint8_t> BuildVersionFile(const std::vector<VersionEntry>& entries);

// A map block of the test area: 4-byte header, 64 cells of tile id and height.
std::vector<uint8_t> MapBlockBytes(uint32_t blockX, uint32_t blockY);
bool WriteSparseMap(const std::string& path, std::string* error);

// Write the 17 data files and "verdata.mul" into installDir; with a CD folder, the CD-only files
// go there instead.
bool WriteDataFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
