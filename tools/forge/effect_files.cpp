#include "forge/effect_files.h"

#include <fstream>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

std::vector<IndexedItem> EffectArtItems() {
    std::vector<IndexedItem> items;
    const int w = kEffectMissileWidth, h = kEffectMissileHeight;
    items.push_back({0x4000u + kEffectMissileGraphic,
                     EncodeRunLengthArt(w, h,
                                        [w, h](int x, int y) {
                                            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                                                return kEffectBorderColour;
                                            return x == w - 2 ? kEffectNoseColour : kEffectFillColour;
                                        }),
                     0});
    for (uint16_t g : kEffectExplosionGraphics)
        items.push_back(
            {0x4000u + g, SolidRunLengthArt(kEffectExplosionSize, kEffectExplosionSize, kEffectExplosionColour), 0});
    return items;
}

std::vector<IndexedItem> LightningItems() {
    std::vector<IndexedItem> items;
    for (uint32_t f = 0; f < kLightningFrames; ++f)
        items.push_back({kLightningFirst + f,
                         EncodeGumpArt(kLightningWidth, kLightningHeight,
                                       [f](int x, int) {
                                           return x == 0 || x == kLightningWidth - 1 ? uint16_t(0) : LightningColour(f);
                                       }),
                         static_cast<uint32_t>(kLightningWidth) << 16 | static_cast<uint32_t>(kLightningHeight)});
    return items;
}

// Appends the items to a data file and points their index records at them.
bool AppendItems(const std::string& idxPath, const std::string& dataPath, const std::vector<IndexedItem>& items,
                 std::string* error) {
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
    idx.close();
    data.close();
    if (!idx || !data) {
        if (error) *error = "short write to " + idxPath + " or " + dataPath;
        return false;
    }
    return true;
}

// Each file lies where the data files put it (some only in the CD folder).
std::string PathOf(const std::string& file, const std::string& installDir, const std::string& cdClientDir) {
    return Join(!cdClientDir.empty() && IsCdOnlyFile(file) ? cdClientDir : installDir, file);
}

}  // namespace

bool WriteEffectArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    auto path = [&](const char* file) { return PathOf(file, installDir, cdClientDir); };
    return AppendItems(path("artidx.mul"), path("art.mul"), EffectArtItems(), error) &&
           AppendItems(path("gumpidx.mul"), path("gumpart.mul"), LightningItems(), error);
}

}  // namespace forge
