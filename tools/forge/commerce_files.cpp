/*
 * Adds the tile records, item arts and gump arts that the shop, trade and dye windows use.
 * WriteCommerceFiles overwrites records inside tiledata.mul, then appends to the art files and
 * last to the gump files, stopping at the first step that fails. Art colours are computed from the
 * art's number, so a caller can work out the expected colour without a table.
 */
#include "forge/commerce_files.h"

#include <fstream>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "core/files/tile_data_format.h"
#include "forge/art_files.h"
#include "forge/forge.h"

namespace forge {

namespace {
// Keeps the low five bits of each channel; the formulas below stay within 0..31, so nothing wraps.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }
uint16_t Grey(int v) { return Rgb(v, v, v); }

IndexedItem Gump(uint32_t id, int w, int h, const PixelFn& px) {
    return {id, EncodeGumpArt(w, h, px), static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)};
}

// A framed panel with a light border.
PixelFn Panel(uint32_t art, int w, int h) {
    // Captures by value, because the returned function outlives this call. The outer two pixels on
    // each side are the border, the rest is the art's own colour.
    return [art, w, h](int x, int y) {
        if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(26, 24, 18);
        return CommerceArtColour(art);
    };
}
PixelFn Solid(uint32_t art) {
    return [art](int, int) { return CommerceArtColour(art); };
}

struct TileDesc {
    uint16_t graphic;
    uint32_t flags;
    const char* name;
};
const TileDesc kTiles[] = {
    {kStockShortGraphic, 0, "loaf"},
    {kStockTallGraphic, 0, "banner"},
    {kDyeTubGraphic, TileFlags::PartialHue, "dye tub"},
};

bool WriteCommerceTiles(const std::string& path, std::string* error) {
    // Opening for both reading and writing keeps the existing content and fails when the file is
    // missing, so tiledata.mul must have been written before.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    for (const TileDesc& d : kTiles) {
        // Item records lie in groups, each with its own header. With groups of 32, for example,
        // graphic 70 would be group 2, slot 6.
        const int64_t group = d.graphic / TileData::kGroupRecords, slot = d.graphic % TileData::kGroupRecords;
        // Skips the land section, the whole groups before this one, this group's header and the
        // slots before the record.
        const int64_t at = TileData::kLandSectionSize +
                           group * (TileData::kGroupHeaderSize + TileData::kGroupRecords * TileData::kItemRecordSize) +
                           TileData::kGroupHeaderSize + slot * TileData::kItemRecordSize;
        // The fields add up to 37 bytes. The record size used for the offset has to agree, or a
        // write would reach into the next record.
        ByteWriter w;
        w.u32le(d.flags);
        w.u8(1);  // weight
        w.u8(0);
        w.u32le(0);
        w.u16le(0);
        w.u16le(0);
        w.u16le(0);
        w.u8(2);
        w.fixedString(d.name, 20);
        const std::vector<uint8_t> bytes = w.take();
        f.seekp(static_cast<std::streamoff>(at));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Chooses the folder file by file: the CD client's only when one is given and the file is CD-only.
std::string PathOf(const std::string& file, const std::string& installDir, const std::string& cdClientDir) {
    return Join(!cdClientDir.empty() && IsCdOnlyFile(file) ? cdClientDir : installDir, file);
}
}  // namespace

// The remainders keep red in 6..24, green in 4..20 and blue in 8..20, so no art is black. Art 57
// gives 6, 5 and 13. Different arts may still share a colour.
uint16_t CommerceArtColour(uint32_t art) {
    const int r = 6 + static_cast<int>(art * 5u % 19u);
    const int g = 4 + static_cast<int>(art * 3u % 17u);
    return Rgb(r, g, 8 + static_cast<int>(art % 13u));
}

// Red lies in 10..28 and green is red plus 9, wrapped at 32, so the two always differ and the
// result is never a grey.
uint16_t CommerceItemColour(uint16_t graphic) {
    const int r = 10 + static_cast<int>(graphic * 7u % 19u);
    return Rgb(r, (r + 9) % 32, 3 + static_cast<int>(graphic % 11u));
}

std::vector<IndexedItem> CommerceGumpItems() {
    std::vector<IndexedItem> items;
    for (uint32_t art : {2160u, 2162u}) items.push_back(Gump(art, kShopWidth, kShopHeight, Panel(art, kShopWidth, kShopHeight)));
    for (uint32_t art : {2161u, 2163u}) items.push_back(Gump(art, kBillWidth, kBillHeight, Panel(art, kBillWidth, kBillHeight)));
    // The separator's two ends, 57 and 59, share one size; 58 is the middle piece with its own
    // width.
    items.push_back(Gump(57, kSeparatorEnd, kSeparatorHeight, Solid(57)));
    items.push_back(Gump(58, kSeparatorMiddle, kSeparatorHeight, Solid(58)));
    items.push_back(Gump(59, kSeparatorEnd, kSeparatorHeight, Solid(59)));
    items.push_back(Gump(55, 16, 14, Solid(55)));  // + of a bill line
    items.push_back(Gump(56, 16, 14, Solid(56)));  // -
    items.push_back(Gump(2150, kTradeWidth, kTradeHeight, Panel(2150, kTradeWidth, kTradeHeight)));
    for (uint32_t art = 2151; art <= 2154; ++art) items.push_back(Gump(art, 16, 16, Solid(art)));
    items.push_back(Gump(2310, kHuePickerWidth, kHuePickerHeight, Panel(2310, kHuePickerWidth, kHuePickerHeight)));
    for (uint32_t art = 2311; art <= 2313; ++art) items.push_back(Gump(art, 40, 20, Solid(art)));
    return items;
}

std::vector<IndexedItem> CommerceArtItems() {
    std::vector<IndexedItem> items;
    auto item = [&](uint16_t graphic, int w, int h) {
        // Item arts follow the 0x4000 land entries in the art index, so graphic 3873 would be
        // entry 20257.
        items.push_back({0x4000u + graphic, EncodeRunLengthArt(w, h, [graphic, w, h](int x, int y) {
                             const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                             // The left half is grey and the right half coloured, which lets a
                             // partial hue, applied to grey pixels only, show on one half. The
                             // inner greys run from 12 to 27, so neither the border's 8 nor a 0
                             // appears among them.
                             if (x < w / 2) return Grey(border ? 8 : 12 + (x + y) % 16);
                             return border ? Grey(6) : CommerceItemColour(graphic);
                         }),
                         0});
    };
    item(kStockShortGraphic, kStockWidth, kStockShortHeight);
    item(kStockTallGraphic, kStockWidth, kStockTallHeight);
    item(kDyeTubGraphic, kDyeTubWidth, kDyeTubHeight);
    return items;
}

bool WriteCommerceFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    auto path = [&](const char* file) { return PathOf(file, installDir, cdClientDir); };
    // The tile data is always taken from the install folder, while the art and gump files go
    // through PathOf.
    return WriteCommerceTiles(Join(installDir, "tiledata.mul"), error) &&
           AppendIndexedFile(path("artidx.mul"), path("art.mul"), CommerceArtItems(), error) &&
           AppendIndexedFile(path("gumpidx.mul"), path("gumpart.mul"), CommerceGumpItems(), error);
}

}  // namespace forge
