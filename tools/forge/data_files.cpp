/*
 * Makes small synthetic game data files and can extend them afterwards. WriteDataFiles() drives
 * the work: it writes the sparse map, then builds each kind of item as a list of IndexedItem,
 * which BuildIndexed() lays out as an index and a data file, and ends with the patch file.
 * IsCdOnlyFile() decides for each name whether it goes to the CD folder or the install folder, and
 * the append functions follow the same rule to find the files again. Those functions edit files in
 * place, so they can run only after WriteDataFiles() has made them.
 */
#include "forge/data_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"
#include "forge/art_files.h"
#include "forge/forge.h"
#include "forge/scene_land_files.h"
#include "forge/world_files.h"

namespace fs = std::filesystem;

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// A 40-byte name field, then a square wave of 16-bit samples that flips every 25: samples 0 to 24
// are -2000, 25 to 49 are 2000. With 1100 samples the item is 2240 bytes long.
std::vector<uint8_t> SoundItem(int samples) {
    ByteWriter w;
    w.fixedString("forged.wav", 40);
    for (int i = 0; i < samples; ++i) w.u16le(static_cast<uint16_t>(((i / 25) & 1) ? 2000 : -2000));
    return w.take();
}

// The name list is indexed unchecked, so n must be 0 to 48. Even skills set flag bit 0, which
// makes the flags of skill 8 equal 3, and the name ends at a zero byte with no length stored.
std::vector<uint8_t> SkillsItem(int n) {
    ByteWriter w;
    w.u8(uint8_t((n % 2 == 0 ? 1 : 0) | (n == 8 ? 2 : 0)));  // skill 8: a wider click area
    const std::string& name = SkillNameList()[static_cast<size_t>(n)];
    w.bytes(name.data(), name.size());
    w.u8(0);
    return w.take();
}

// recordSize only chooses the layout; the fields written here must add up to it by themselves, 37
// bytes for an item record and 26 for a land one.
std::vector<uint8_t> TileGroup(uint32_t recordSize, const char* name) {
    ByteWriter w;
    w.u32le(0);  // group header
    for (int i = 0; i < 32; ++i) {
        w.u32le(0);  // flags
        if (recordSize == VersionData::kItemTileRecordSize) {
            w.u8(1);  // weight
            w.u8(0);  // quality
            w.u32le(0);  // the 4-byte field
            w.u16le(0);
            w.u16le(0);
            w.u16le(0);
            w.u8(1);  // height
        } else {
            w.u16le(0);  // texture
        }
        w.fixedString(name, 20);
    }
    return w.take();
}

std::vector<uint8_t> AnimDataGroup() {
    ByteWriter w;
    w.u32le(0);
    for (int r = 0; r < 8; ++r) {
        for (int f = 0; f < 64; ++f) w.u8(static_cast<uint8_t>(f < 4 ? f : 0));
        w.u8(0);  // kept after the frames
        w.u8(4);  // frame count
        w.u8(1);  // interval
        w.u8(0);  // start delay
    }
    return w.take();
}

std::vector<uint8_t> HueGroup() {
    ByteWriter w;
    w.u32le(0);
    for (int h = 0; h < 8; ++h) {
        for (int c = 0; c < 32; ++c) w.u16le(Rgb(c, c / 2, 31 - c));
        // These two words repeat the ends of the ramp: c = 0 gives Rgb(0, 0, 31) and c = 31 gives
        // Rgb(31, 15, 0).
        w.u16le(Rgb(0, 0, 31));
        w.u16le(Rgb(31, 15, 0));
        w.fixedString("patched hue " + std::to_string(h), 20);
    }
    return w.take();
}

// Unlike the tile, animation and hue groups, this has no leading 32-bit header. Each character
// takes 3 bytes and 60 two-byte pixels, 123 bytes in all.
std::vector<uint8_t> FontPatch() {
    // 224 characters of 6 x 10 with a frame of pixels, so a patched font is visibly drawn.
    ByteWriter w;
    for (int c = 0; c < 224; ++c) {
        w.u8(6);
        w.u8(10);
        w.u8(0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x) w.u16le((x == 0 || y == 0 || x == 5 || y == 9) ? Rgb(31, 31, 31) : 0);
    }
    return w.take();
}

bool WriteIndexedPair(const std::string& idxPath, const std::string& dataPath, uint32_t records,
                      const std::vector<IndexedItem>& items, std::string* error) {
    std::vector<uint8_t> index, data;
    BuildIndexed(records, items, index, data);
    return WriteFile(idxPath, index, error) && WriteFile(dataPath, data, error);
}

}  // namespace

// The match is exact and per file, so a pair can be split: "art.mul" is listed but "artidx.mul" is
// not.
bool IsCdOnlyFile(const std::string& name) {
    static const char* const kCdOnly[] = {"map0.mul",    "staidx0.mul", "statics0.mul", "art.mul",
                                          "gumpidx.mul", "gumpart.mul", "skills.idx",   "skills.mul"};
    for (const char* n : kCdOnly)
        if (name == n) return true;
    return false;
}

// Numbered as the profession file's skill names map (the client's table of those names): a
// profession's "Carpentry" is skill 11 and shows as "Carpentry".
const std::vector<std::string>& SkillNameList() {
    // The position is the skill number, and the 49 names match kSkillRecords. Inserting a name
    // shifts the number of each one after it, and so which skills are usable.
    static const std::vector<std::string> names = {
        "Alchemy",       "Anatomy",       "Animal Lore",           "Item ID",         "Arms Lore",
        "Parrying",      "Begging",       "Blacksmith",            "Bowcraft",        "Peacemaking",
        "Camping",       "Carpentry",     "Cartography",           "Cooking",         "Detect Hidden",
        "Enticement",    "Evaluate Intelligence", "Healing",       "Fishing",         "Forensic Evaluation",
        "Herding",       "Hiding",        "Provocation",           "Inscription",     "Lockpicking",
        "Magery",        "Resisting Spells", "Tactics",            "Snooping",        "Musicianship",
        "Poisoning",     "Archery",       "Spirit Speak",          "Stealing",        "Tailoring",
        "Animal Taming", "Taste Identification", "Tinkering",      "Tracking",        "Veterinary",
        "Swordsmanship", "Mace Fighting", "Fencing",               "Wrestling",       "Lumberjacking",
        "Mining",        "Meditation",    "Stealth",               "Disarm"};
    return names;
}

namespace {
// The art of art_files.h and that of the scene corner's graphics.
std::vector<IndexedItem> AllArtItems() {
    std::vector<IndexedItem> items = ArtItems();
    for (IndexedItem& item : SceneArtItems()) items.push_back(std::move(item));
    return items;
}
}  // namespace

// Searches a list built once, on the first call, and returns a copy. Items added to the files by
// AppendArtItems() are not found here.
std::vector<uint8_t> ForgedArt(uint32_t id) {
    static const std::vector<IndexedItem> items = AllArtItems();
    for (const IndexedItem& it : items)
        if (it.id == id) return it.bytes;
    return {};
}

std::vector<uint8_t> PatchedArt() { return SolidRunLengthArt(3, 5, Rgb(31, 0, 31)); }

namespace {
bool AppendIndexedItems(const std::string& indexDir, const char* indexName, const std::string& dataDir,
                        const char* dataName, const std::vector<IndexedItem>& items, std::string* error);
}  // namespace

bool AppendGumpArtItems(const std::string& installDir, const std::string& cdClientDir,
                        const std::vector<IndexedItem>& items, std::string* error) {
    // One lookup serves both files, since the gump index and data are both on the CD-only list.
    const std::string dir = !cdClientDir.empty() && IsCdOnlyFile("gumpart.mul") ? cdClientDir : installDir;
    return AppendIndexedItems(dir, "gumpidx.mul", dir, "gumpart.mul", items, error);
}

bool AppendArtItems(const std::string& installDir, const std::string& cdClientDir,
                    const std::vector<IndexedItem>& items, std::string* error) {
    // Asked for each file: with a CD folder, the index stays in installDir while the data lies in
    // the CD folder.
    auto dirOf = [&](const char* name) {
        return !cdClientDir.empty() && IsCdOnlyFile(name) ? cdClientDir : installDir;
    };
    return AppendIndexedItems(dirOf("artidx.mul"), "artidx.mul", dirOf("art.mul"), "art.mul", items, error);
}

namespace {
bool AppendIndexedItems(const std::string& indexDir, const char* indexName, const std::string& dataDir,
                        const char* dataName, const std::vector<IndexedItem>& items, std::string* error) {
    return AppendIndexedFile(Join(indexDir, indexName), Join(dataDir, dataName), items, error);
}
}  // namespace

// Replaced items keep their old bytes in the data file, merely no longer pointed at. If that file
// holds 1000 bytes, new items of 80 and 50 bytes get offsets 1000 and 1080. For an id given twice
// the later item wins. A failure part way does not undo what was already written.
bool AppendIndexedFile(const std::string& idxPath, const std::string& dataPath, const std::vector<IndexedItem>& items,
                       std::string* error) {
    // Opening with in and out neither creates nor empties a file, so both must exist. The ate flag
    // puts the data stream at its end, which makes tellp() the file size and thus the first new
    // offset.
    std::fstream idx(idxPath, std::ios::in | std::ios::out | std::ios::binary);
    std::fstream data(dataPath, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
    if (!idx || !data) {
        if (error) *error = "cannot open " + idxPath + " or " + dataPath;
        return false;
    }
    uint64_t at = static_cast<uint64_t>(data.tellp());
    for (const IndexedItem& it : items) {
        uint8_t record[DataFile::kIndexRecordSize];
        ByteWriter w(record, sizeof record);
        w.u32le(static_cast<uint32_t>(at));
        w.u32le(static_cast<uint32_t>(it.bytes.size()));
        w.u32le(it.extra);
        idx.seekp(static_cast<std::streamoff>(it.id) * DataFile::kIndexRecordSize);
        idx.write(reinterpret_cast<const char*>(record), sizeof record);
        data.write(reinterpret_cast<const char*>(it.bytes.data()), static_cast<std::streamsize>(it.bytes.size()));
        at += it.bytes.size();
    }
    // Closing flushes the buffers, so the streams are tested afterwards; an earlier test could
    // miss a write that fails only at the flush.
    idx.close();
    data.close();
    if (!idx || !data) {
        if (error) *error = "short write to " + idxPath + " or " + dataPath;
        return false;
    }
    return true;
}

// Data follows id order, not list order: given item 3 (10 bytes) and then item 1 (6 bytes), item 1
// lands at offset 0 and item 3 at 6. Ids at or above records are dropped, and for a repeated id
// only the last item is stored.
void BuildIndexed(uint32_t records, const std::vector<IndexedItem>& items, std::vector<uint8_t>& index,
                  std::vector<uint8_t>& data) {
    // Every record absent first (offset -1, length 0, extra 0), then the present ones written over.
    const size_t rs = DataFile::kIndexRecordSize;
    index.assign(static_cast<size_t>(records) * rs, 0);
    for (size_t at = 0; at < index.size(); at += rs) std::memset(index.data() + at, 0xFF, 4);
    std::vector<const IndexedItem*> byId(records, nullptr);
    for (const IndexedItem& it : items)
        if (it.id < records) byId[it.id] = &it;
    ByteWriter d;
    for (uint32_t i = 0; i < records; ++i) {
        const IndexedItem* it = byId[i];
        if (!it) continue;
        ByteWriter w(index.data() + static_cast<size_t>(i) * rs, rs);
        w.u32le(static_cast<uint32_t>(d.size()));
        w.u32le(static_cast<uint32_t>(it->bytes.size()));
        w.u32le(it->extra);
        d.bytes(it->bytes.data(), it->bytes.size());
    }
    data = d.take();
}

// Offsets count from the start of the file, so the first data byte comes after the count and the
// whole entry table. The five 32-bit fields of an entry must therefore come to kEntrySize.
std::vector<uint8_t> BuildVersionFile(const std::vector<VersionEntry>& entries) {
    ByteWriter w;
    w.u32le(static_cast<uint32_t>(entries.size()));
    uint32_t at = 4 + static_cast<uint32_t>(entries.size()) * VersionData::kEntrySize;
    for (const VersionEntry& e : entries) {
        w.u32le(e.file);
        w.u32le(e.block);
        // An entry without bytes gets offset 0 and length 0 and leaves the running offset alone,
        // so the entries after it still point at their own data.
        w.u32le(e.bytes.empty() ? 0 : at);
        w.u32le(static_cast<uint32_t>(e.bytes.size()));
        w.u32le(e.extra);
        at += static_cast<uint32_t>(e.bytes.size());
    }
    for (const VersionEntry& e : entries) w.bytes(e.bytes.data(), e.bytes.size());
    return w.take();
}

// Cells go row by row, x fastest, at 3 bytes each, so a block is 4 + 64 * 3 = 196 bytes.
std::vector<uint8_t> MapBlockBytes(uint32_t blockX, uint32_t blockY) {
    ByteWriter w;
    w.u32le(0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const ForgedCell c = ForgedCellAt(blockX * 8 + x, blockY * 8 + y);
            w.u16le(c.id);
            w.u8(static_cast<uint8_t>(c.z));
        }
    return w.take();
}

bool WriteSparseMap(const std::string& path, std::string* error) {
    const uint64_t size = static_cast<uint64_t>(DataFile::kMapBlocks) * DataFile::kMapBlockSize;
    if (!WriteFile(path, nullptr, 0, error)) return false;
    std::error_code ec;
    fs::resize_file(path, size, ec);  // holes read as zero blocks and take no disk space
    if (ec) {
        if (error) *error = "cannot size " + path;
        return false;
    }
    // Needs in as well as out, since out alone would empty the file that was just sized.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const uint32_t rows = DataFile::kMapHeight / 8;
    for (uint32_t bx = 0; bx < DataFile::kMapWidth / 8; ++bx)
        for (uint32_t by = 0; by < rows; ++by) {
            if (!IsForgedMapBlock(bx, by)) continue;
            std::vector<uint8_t> block = MapBlockBytes(bx, by);
            // Blocks are stored column by column: block (2, 3) is number 2 * rows + 3.
            f.seekp(static_cast<std::streamoff>((static_cast<uint64_t>(bx) * rows + by) * DataFile::kMapBlockSize));
            f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        }
    f.close();
    if (!f) {
        if (error) *error = "short write to " + path;
        return false;
    }
    return true;
}

// Stops at the first failure and leaves the files written so far.
bool WriteDataFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    auto place = [&](const char* name) {
        return Join(!cdClientDir.empty() && IsCdOnlyFile(name) ? cdClientDir : installDir, name);
    };
    if (!WriteSparseMap(place("map0.mul"), error)) return false;

    std::vector<IndexedItem> statics;
    const uint32_t rows = DataFile::kMapHeight / 8;
    // Takes the block number apart by the map's column-first rule: number / rows is x and number %
    // rows is y.
    for (uint32_t block : ForgedStaticBlocks())
        statics.push_back({block, StaticsBytes(ForgedStatics(block / rows, block % rows)), 0});
    if (!WriteIndexedPair(place("staidx0.mul"), place("statics0.mul"), DataFile::kMapBlocks, statics, error))
        return false;

    if (!WriteIndexedPair(place("artidx.mul"), place("art.mul"), kArtRecords, AllArtItems(), error)) return false;

    std::vector<IndexedItem> sounds;
    for (uint32_t id : kSoundIds) sounds.push_back({id, SoundItem(1100 + static_cast<int>(id) * 100), 0});
    if (!WriteIndexedPair(place("soundidx.mul"), place("sound.mul"), kSoundRecords, sounds, error)) return false;

    if (!WriteIndexedPair(place("texidx.mul"), place("texmaps.mul"), kTextureRecords, SceneTextureItems(), error))
        return false;

    if (!WriteIndexedPair(place("gumpidx.mul"), place("gumpart.mul"), kGumpRecords, GumpItems(), error)) return false;

    std::vector<IndexedItem> multis;
    for (uint32_t id : kMultiIds) multis.push_back({id, HouseBytes(), 0});
    if (!WriteIndexedPair(place("multi.idx"), place("multi.mul"), kMultiRecords, multis, error)) return false;

    std::vector<IndexedItem> skills;
    for (uint32_t n = 0; n < kSkillRecords; ++n) skills.push_back({n, SkillsItem(static_cast<int>(n)), 0});
    if (!WriteIndexedPair(place("skills.idx"), place("skills.mul"), kSkillRecords, skills, error)) return false;

    // The art entry with empty bytes is the deletion; BuildVersionFile() gives it length 0.
    std::vector<VersionEntry> patches = {
        {DataFile::Art, kPatchedArtId, PatchedArt(), 0},
        {DataFile::Art, kDeletedArtId, {}, 0},
        {VersionData::kTileData, kPatchedLandTileBlock, TileGroup(VersionData::kLandTileRecordSize, "patched land"), 0},
        {VersionData::kTileData, kPatchedItemTileBlock, TileGroup(VersionData::kItemTileRecordSize, "patched item"), 0},
        {VersionData::kAnimData, kPatchedAnimDataBlock, AnimDataGroup(), 0},
        {VersionData::kHues, kPatchedHueBlock, HueGroup(), 0},
        {VersionData::kFonts, kPatchedFont, FontPatch(), 0},
    };
    // Does not go through place(), so the patch file lands in installDir even when there is a CD
    // folder.
    return WriteFile(Join(installDir, "verdata.mul"), BuildVersionFile(patches), error);
}

}  // namespace forge
