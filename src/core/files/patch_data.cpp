/*
 * Reads the entry table of a patch file and sends each entry one of two ways. Entries for the data
 * files are indexed by block in g_patches, with a bit set in g_filter, and are served later
 * through Find and BytesOf. Entries for tile data, animation data, hues and fonts go at once to
 * the registered patchers, so those must be set before loading. The index stores offsets, not
 * bytes, so the mapping or the caller's memory behind g_view must last until Clear.
 */
#include "core/files/patch_data.h"

#include <memory>
#include <unordered_map>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/data_files.h"
#include "core/files/mmf.h"

namespace PatchData {

// The header writes 17 as a plain number in the filter and in Find; a new data file must change
// both there.
static_assert(DataFile::Count == 17, "the filter in the header has a row per data file");
uint64_t g_filter[DataFile::Count][kFilterBits / 64];

namespace {

// Keyed by block: a later entry of the file replaces an earlier one, so the later one wins.
std::unordered_map<uint32_t, Patch> g_patches[DataFile::Count];
// Owns the mapping when LoadFile was used; bytes given straight to LoadBytes stay the caller's.
std::unique_ptr<CMMF> g_file;
const uint8_t* g_view = nullptr;
uint64_t g_size = 0;

VersionPatcher g_patchers[static_cast<int>(VersionPatchKind::Count)] = {};

void ApplyRecords(VersionPatchKind kind, ByteReader& r, uint64_t first, uint32_t count, uint32_t recordSize,
                  uint64_t tableSize, int& skipped) {
    // May be null when the owning module has registered nothing; the loop then only checks and
    // counts the records.
    VersionPatcher patcher = g_patchers[static_cast<int>(kind)];
    if (!r.skip(VersionData::kGroupHeaderSize)) {
        MVReport::warning("LoadVersionFile(): patch of %d records has no group header; skipped.\n", count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t index = first + i;
        // Indexes only rise, so once one is past the table the rest of the group is too. Hue block
        // 374 covers records 2992 to 2999; block 375 would start at 3000 and is refused.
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
        // The patcher gets a reader of its own, so however much it reads, the next record still
        // starts in the right place.
        ByteReader one(p, recordSize);
        patcher(static_cast<int>(index), one);
    }
}

void ApplyDirectPatch(uint32_t fileId, uint32_t block, ByteReader& r, int& skipped) {
    using namespace VersionData;
    switch (fileId) {
        case kTileData:
            // Blocks 0 to 511 hold land tiles and later ones item tiles, 32 to a block: block 513
            // starts at item record 32.
            if (block >= 512)
                ApplyRecords(VersionPatchKind::ItemTile, r, (static_cast<uint64_t>(block) - 512) * 32, 32,
                             kItemTileRecordSize, kTileRecords, skipped);
            else
                ApplyRecords(VersionPatchKind::LandTile, r, static_cast<uint64_t>(block) * 32, 32, kLandTileRecordSize,
                             kTileRecords, skipped);
            break;
        // The product is taken in 64 bits: block 536870912 times 8 is 2^32, which would wrap to
        // record 0 in 32 bits and pass the table check.
        case kAnimData:
            ApplyRecords(VersionPatchKind::AnimData, r, static_cast<uint64_t>(block) * 8, 8, kAnimDataRecordSize,
                         kAnimDataRecords, skipped);
            break;
        case kHues:
            ApplyRecords(VersionPatchKind::Hue, r, static_cast<uint64_t>(block) * 8, 8, kHueRecordSize, kHueRecords,
                         skipped);
            break;
        // A font is passed on whole, with no group header and no fixed record size, so its patcher
        // must respect the reader's end.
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

// Ends the life of every Patch pointer and patch byte handed out. Registered patchers stay, and
// records they have already received are not undone.
void Clear() {
    for (int f = 0; f < DataFile::Count; ++f) {
        g_patches[f].clear();
        for (uint64_t& w : g_filter[f]) w = 0;
    }
    g_view = nullptr;
    g_size = 0;
    g_file.reset();
}

bool LoadFile(const std::string& path) {
    Clear();
    g_file = std::make_unique<CMMF>(path.c_str());
    const uint8_t* view = g_file->Open();
    if (!view) {
        g_file.reset();
        return false;
    }
    LoadBytes(view, g_file->size());
    return true;
}

void LoadBytes(const uint8_t* view, uint64_t size) {
    for (int f = 0; f < DataFile::Count; ++f) {
        g_patches[f].clear();
        for (uint64_t& w : g_filter[f]) w = 0;
    }
    g_view = view;
    g_size = view ? size : 0;
    if (!view) return;
    ByteReader r(view, static_cast<size_t>(size));
    uint64_t count = r.u32le();
    // Whole entries that fit after the 4-byte count: 64 bytes hold (64 - 4) / 20 = 3. Under 4
    // bytes it is 0, so nothing is read whatever the count says.
    uint64_t fits = size >= 4 ? (size - 4) / VersionData::kEntrySize : 0;
    if (count > fits) {
        MVReport::warning("LoadVersionFile(): the count %llu runs past the end of the file; reading %llu entries.\n",
                          static_cast<unsigned long long>(count), static_cast<unsigned long long>(fits));
        count = fits;
    }
    int skipped = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // All five fields are read, in file order, before any test, so that a skipped entry still
        // leaves the reader at the next one.
        uint32_t fileId = r.u32le(), block = r.u32le(), offset = r.u32le(), length = r.u32le(), extra = r.u32le();
        bool known = fileId < DataFile::Count || (fileId >= VersionData::kTileData && fileId <= VersionData::kFonts);
        if (!known) continue;
        // The sum is taken in 64 bits so it cannot wrap. Length 0 marks a deletion and passes with
        // any offset, so test a patch's length before using its bytes.
        if (static_cast<int32_t>(length) < 0 || (length > 0 && static_cast<uint64_t>(offset) + length > size)) {
            MVReport::warning(
                "LoadVersionFile(): entry %llu (file %u, block %u: %u bytes at %u) lies outside the "
                "file; skipped.\n",
                static_cast<unsigned long long>(i), fileId, block, length, offset);
            continue;
        }
        if (fileId < DataFile::Count) {
            g_patches[fileId][block] = {offset, length, extra};
            // Blocks 1024 apart share a bit: 2 and 1026 both set bit 2 of word 0. A set bit
            // therefore means only "perhaps", and FindSlow settles it.
            uint32_t bit = block % kFilterBits;
            g_filter[fileId][bit / 64] |= uint64_t{1} << (bit % 64);
            continue;
        }
        ByteReader data(view + offset, length);
        ApplyDirectPatch(fileId, block, data, skipped);
    }
    if (skipped)
        MVReport::outputText("LoadVersionFile(): %d patched records belong to tables not loaded; left as they are.\n",
                             skipped);
}

const Patch* FindSlow(int file, uint32_t block) {
    // UseVerData is read on each lookup, so changing it takes effect without loading again.
    if (!g_view || !DataFile::Valid(file) || !g_settings.UseVerData) return nullptr;
    auto it = g_patches[file].find(block);
    return it == g_patches[file].end() ? nullptr : &it->second;
}

const uint8_t* BytesOf(const Patch& patch) { return g_view ? g_view + patch.offset : nullptr; }

}  // namespace PatchData

// A patcher set after a load receives nothing until the next one. Null removes the patcher, and a
// kind outside the table is ignored.
void SetVersionPatcher(VersionPatchKind kind, VersionPatcher patcher) {
    int k = static_cast<int>(kind);
    if (k >= 0 && k < static_cast<int>(VersionPatchKind::Count)) PatchData::g_patchers[k] = patcher;
}
