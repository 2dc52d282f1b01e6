/*
 * Builds the world's test data in memory as fixed little-endian records and run-length art, and
 * writes two of the results, the tile data and the region table, to disk. The map is never held as
 * a whole: one function answers for a cell and another for a block's statics, both working from
 * the layout constants in the header. Scene, course and feature blocks lie inside or beside the
 * same square around the test spot, so the special cases are tested before the general ones. The
 * block test, the cell function, the statics function and the list of static blocks each state the
 * covered area separately and have to change together.
 */
#include "forge/world_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/files/byte_reader.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "core/files/tile_data_format.h"

namespace forge {
namespace {

constexpr uint32_t kRows = 512;  // block rows of the map

// TileSection writes the members in this order, 4 + 2 + 20 = 26 bytes a record.
struct LandRec {
    uint32_t flags = 0;
    uint16_t texture = 0;
    const char* name = "";
};
// Written in this order as 4 + 1 + 1 + 4 + 2 + 2 + 2 + 1 + 20 = 37 bytes. ItemTiles fills the
// record by position, so swapping two number members here would silently move values between
// fields.
struct ItemRec {
    uint32_t flags = 0;
    uint8_t weight = 1, quality = 0;
    uint32_t extra = 0;
    uint16_t value1 = 0, value2 = 0, animId = 0;
    uint8_t height = 0;
    const char* name = "";
};

// Fills the named graphics and leaves the other records at their defaults. The table is indexed by
// graphic without a check, so it must reach beyond the highest one used, 11000.
void ItemTiles(std::vector<ItemRec>& t) {
    using namespace TileFlags;
    // Replaces the whole record, so the last call for a graphic wins.
    auto set = [&](uint16_t g, ItemRec r) { t[g] = r; };
    set(kFloorGraphic, {Surface, 255, 0, 0, 0, 0, 0, 0, "floor"});
    set(kWallGraphic, {Wall | Impassable, 255, 0, 0, 0, 0, 0, kWallHeight, "wall"});
    set(kRoofGraphic, {Roof | Surface, 255, 0, 0, 0, 0, 0, 3, "roof"});
    set(kStairGraphic, {Surface | StairBack | StairRight, 255, 0, 0, 0, 0, 0, 5, "stairs"});
    set(kChairGraphic, {Background | Surface, 10, 0, 0, 0, 0, 0, 3, "chair"});
    set(kFoliageGraphic, {Foliage | Impassable, 255, 0, 0, 0, 0, 0, 20, "tree"});
    set(kLightGraphic, {LightSource | Background, 20, kLightId, 0, 0, 0, 0, 10, "lamp post"});
    set(kBridgeGraphic, {Bridge | Surface, 255, 0, 0, 0, 0, 0, 10, "bridge"});
    set(kTranslucentGraphic, {Translucent, 255, 0, 0, 0, 0, 0, 1, "glass"});
    set(kInternalGraphic, {Internal, 255, 0, 0, 0, 0, 0, 0, "nodraw"});
    set(kPartialHueGraphic, {PartialHue | ArticleA, 5, 0, 0, 0, 0, 0, 1, "cloak"});
    set(kAnimatedGraphic, {Animated, 255, 0, 0, 0, 0, 0, 2, "fountain"});
    set(kGhostPassableGraphic, {GhostPassable | Impassable, 255, 0, 0, 0, 0, 0, 20, "mist door"});
    set(kArticleAGraphic, {ArticleA, 2, 0, 0, 0, 0, 0, 1, "mug"});
    set(kArticleAnGraphic, {ArticleAn, 2, 0, 0, 0, 0, 0, 1, "apple"});
    set(kArticleTheGraphic, {ArticleThe, 2, 0, 0, 0, 0, 0, 1, "crown"});
    set(kStackableGraphic, {Stackable | ArticleA, 1, 0, 0, 0, 0, 0, 1, "loa%ves/f% of bread"});
    set(kWornGraphic, {Bit400000 | ArticleA, 3, kWornLayer, 0, 0, 0, kWornAnimId, 1, "helmet"});
    set(kFoliageOtherGroupGraphic, {Foliage, 255, 0, 0, 0, 0, 0, 20, "bush"});
    set(kMapGraphic, {Map | ArticleA, 1, 0, 0, 0, 0, 0, 0, "map"});
    set(kContainerGraphic, {Container | ArticleA, 3, 0, 0, 0, 0, 0, 2, "backpack"});
    for (uint16_t g : kSpellbookGraphics) set(g, {Container | ArticleA, 3, 0, 0, 0, 0, 0, 1, "spellbook"});
    for (uint16_t g : kOrderedContainerGraphics) set(g, {Container, 255, 0, 0, 0, 0, 0, 0, "shop box"});
    set(kCorpseGraphic, {Container | ArticleA, 255, 0, 0, 0, 0, 0, 2, "corpse"});
    for (uint16_t g : kAmountArtGraphics) set(g, {Stackable, 0, 0, 0, 0, 0, 0, 0, "coin%s%"});
    set(kSceneWallGraphic, {Wall | Impassable, 255, 0, 0, 0, 0, 0, kWallHeight, "stone wall"});
    set(kSceneWallYGraphic, {Wall | Impassable, 255, 0, 0, 0, 0, 0, kWallHeight, "stone wall"});
    set(kSceneRoofGraphic, {Roof, 255, 0, 0, 0, 0, 0, 3, "roof tiles"});
    set(kSceneFloorGraphic, {Surface, 255, 0, 0, 0, 0, 0, 0, "planks"});
    // Each frame's graphic (2560, 2561, 2562) gets the same record, so the torch stays a light
    // source whichever frame is looked up.
    for (int32_t f = 0; f < kTorchFrames; ++f)
        set(static_cast<uint16_t>(kTorchGraphic + f),
            {LightSource | Animated, 10, kTorchLightId, 0, 0, 0, 0, 10, "torch"});
    for (uint16_t g : kTreeGraphics) set(g, {Foliage | Impassable, 255, 0, 0, 0, 0, 0, 20, "tree"});
    set(kCourseStairGraphic, {Bridge | Surface | StairBack, 255, 0, 0, 0, 0, 0, kStairRise, "steps"});
    set(kGhostThroughGraphic, {Impassable, 255, 0, 0, 0, 0, 0, kWallHeight, "spirit gate"});
    set(kShirtGraphic, {Bit400000 | ArticleA, 2, 5, 0, 0, 0, 430, 1, "shirt"});
    set(kHairGraphic, {Bit400000, 0, 11, 0, 0, 0, 501, 0, "hair"});
    set(kMountGraphic, {Bit400000, 0, 25, 0, 0, 0, 200, 0, "horse"});
    for (uint16_t g : kChairGraphics) set(g, {Background | Surface, 10, 0, 0, 0, 0, 0, 3, "chair"});
    // A static's amount and hue come from the 4-byte field and the second value.
    t[kChairGraphic].extra = 0x00030007;
    // Both assignments patch the record stored for kChairGraphic near the top. They must stay
    // after that set call, which would put the two fields back to 0.
    t[kChairGraphic].value2 = 33;
}

// Writes one of the two sections, chosen by `land`; the other table is not read. The chosen table
// needs at least TileData::kRecords entries, because the loop runs over the record count and not
// over the table's size.
std::vector<uint8_t> TileSection(bool land, const std::vector<LandRec>& lands, const std::vector<ItemRec>& items) {
    ByteWriter w;
    for (int32_t i = 0; i < TileData::kRecords; ++i) {
        if (i % TileData::kGroupRecords == 0) w.u32le(0xDEADBEEF);  // the group header is skipped
        if (land) {
            const LandRec& r = lands[static_cast<size_t>(i)];
            w.u32le(r.flags);
            w.u16le(r.texture);
            w.fixedString(r.name, 20);
        } else {
            const ItemRec& r = items[static_cast<size_t>(i)];
            w.u32le(r.flags);
            w.u8(r.weight);
            w.u8(r.quality);
            w.u32le(r.extra);
            w.u16le(r.value1);
            w.u16le(r.value2);
            w.u16le(r.animId);
            w.u8(r.height);
            w.fixedString(r.name, 20);
        }
    }
    return w.take();
}

// Appends one region whose length depends on the layout: 58 bytes up to 64205, 103 for 64206 and
// 107 for 64207. The numbers derive from the index, so a misread field shows: region 3 has 31 to
// 36 in its six values, then 103, 203, 303, the byte 4 and 403. For index 9000 the casts wrap: the
// first value, 90001, is stored as 24465 and the byte as 41.
void RegionRecord(ByteWriter& w, uint16_t layout, const char* name, uint16_t index, const char* text) {
    w.fixedString(name, 40);
    w.u16le(index);
    for (uint16_t v = 1; v <= 6; ++v) w.u16le(static_cast<uint16_t>(index * 10 + v));
    w.u32le(0x11223344);
    if (layout <= 64205) return;
    w.fixedString(text, 40);
    w.u16le(static_cast<uint16_t>(index + 100));
    w.u16le(static_cast<uint16_t>(index + 200));
    if (layout > 64206) w.u16le(static_cast<uint16_t>(index + 300));
    w.u8(static_cast<uint8_t>(index + 1));
    if (layout > 64206) w.u16le(static_cast<uint16_t>(index + 400));
}

// Three blocks in an L around the test spot's own block (125, 125), which is left out and keeps
// its ordinary statics.
bool IsSceneBlock(uint32_t bx, uint32_t by) {
    return (bx == 124 && by == 124) || (bx == 125 && by == 124) || (bx == 124 && by == 125);
}

// The scene corner's statics of one of its blocks, by world cell.
std::vector<ForgedStatic> SceneStatics(uint32_t bx, uint32_t by) {
    // Every call walks the whole corner and keeps what falls into the asked block, so a group may
    // cross a block border without special care. Block (124, 125) comes out empty: it holds the
    // slopes, which are land.
    std::vector<ForgedStatic> s;
    // Takes world cells, which must not be negative. The second tree piece at (1002, 994) is kept
    // for block (125, 124) and stored at cell (2, 2).
    auto put = [&](int32_t x, int32_t y, uint16_t graphic, int32_t z) {
        if (static_cast<uint32_t>(x) / 8 != bx || static_cast<uint32_t>(y) / 8 != by) return;
        s.push_back({graphic, static_cast<uint8_t>(x % 8), static_cast<uint8_t>(y % 8), static_cast<int8_t>(z), 0});
    };
    const int32_t l = kHouseLeft, t = kHouseTop, n = kHouseSize;
    for (int32_t y = t; y < t + n; ++y)
        for (int32_t x = l; x < l + n; ++x) {
            // The roof starts at 25 in the south row (y 997) and reaches 40 in the north row (y
            // 994); the raised corner at (997, 994) is at 47.
            put(x, y, kSceneFloorGraphic, 0);
            put(x, y, kSceneFloorGraphic, kUpperFloorZ);
            // Rows rise by 5 to the north; the north-east corner stands 7 above its neighbour.
            const int32_t roof = kRoofZ + (t + n - 1 - y) * kRoofStep;
            put(x, y, kSceneRoofGraphic, x == l + n - 1 && y == t ? roof + kRoofLoneStep : roof);
        }
    for (int32_t x = l; x < l + n; ++x) {
        // The north and south rows run the full width and so do the side columns below, so each
        // corner cell receives both a wall along x and one along y. The gap for the door is at
        // (996, 997).
        put(x, t, kSceneWallGraphic, 0);
        if (x != l + 2) put(x, t + n - 1, kSceneWallGraphic, 0);  // the door
    }
    for (int32_t y = t; y < t + n; ++y) {
        put(l, y, kSceneWallYGraphic, 0);
        put(l + n - 1, y, kSceneWallYGraphic, 0);
    }
    // x grows while y shrinks, giving (1001, 995), (1002, 994) and (1003, 993).
    for (int32_t i = 0; i < 3; ++i) put(kTreeX + i, kTreeY - i, kTreeGraphics[i], 0);
    for (int32_t i = 0; i < 3; ++i) put(kChairX + 2 * i, kChairY, kChairGraphics[i], 0);
    for (const auto& c : kTorchCells) put(c[0], c[1], kTorchGraphic, 0);
    put(kBehindWallX + 1, kBehindWallY + 1, kSceneWallGraphic, 0);
    put(kBehindWallX + 2, kBehindWallY + 2, kSceneWallGraphic, 0);
    return s;
}

// ---- the scene corner's art ----

uint16_t Rgb(int r, int g, int b) {
    // Five bits a channel. Clamping keeps a shaded value above 31 or below 0 from spilling into
    // the neighbouring channel. Pure black gives 0, the value the pictures below return outside
    // their shape, so a lit pixel needs some colour.
    return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

// A wall through the cell's centre, 80 pixels tall: mortar every 8 rows and at staggered
// seams; `alongX` runs down to the right, else down to the left (and a shade darker).
std::vector<uint8_t> WallArt(bool alongX) {
    constexpr int kW = 44, kTall = 80, kH = kTall + 44;
    return EncodeRunLengthArt(kW, kH, [alongX](int x, int y) -> uint16_t {
        // `base` is the row of the wall's top edge in this column and base + kTall its foot. With
        // alongX, column 10 runs from row 10 to row 90. The last base is 43, so the lowest foot is
        // row 123, the last of the kH = 124 rows.
        const int base = alongX ? x : kW - 1 - x;
        if (y < base || y > base + kTall) return 0;
        const int row = base + kTall - y;  // height above the foot
        const int course = row / 8;
        // Seams repeat every 12 pixels and shift by 6 in odd courses, as in laid brick.
        const bool mortar = row % 8 == 0 || (x + (course % 2) * 6) % 12 == 0;
        const int lift = alongX ? 3 : 0;
        // Must come before the mortar colour: the top edge is row 80 above the foot, a multiple of
        // 8, and would be drawn as mortar.
        if (y == base) return Rgb(24, 22, 18);  // the top edge
        return mortar ? Rgb(10 + lift, 9 + lift, 8 + lift)
                      : Rgb(17 + lift + (x * 7 + course * 3) % 3, 15 + lift, 11 + lift);
    });
}

// The 44 x 44 diamond of a tile with a picture inside.
template <class Fn>
std::vector<uint8_t> DiamondArt(Fn inside) {
    // Half the row's width: 1 at y 0 (columns 21 and 22), growing to 22 at rows 21 and 22 (all 44
    // columns), then shrinking back to 1 at y 43. `inside` is called just for pixels within the
    // diamond and should not return 0, which would leave a hole.
    return EncodeRunLengthArt(44, 44, [inside](int x, int y) -> uint16_t {
        const int half = y < 22 ? y + 1 : 44 - y;
        if (x < 22 - half || x >= 22 + half) return 0;
        return inside(x, y);
    });
}

std::vector<uint8_t> RoofArt() {
    return DiamondArt([](int x, int y) {
        const bool ridge = (x + y) % 6 == 0;
        const int shade = y > 22 ? 4 : 0;
        // x - y can be as low as -43, and % keeps the sign in C++; adding 44 keeps the remainder
        // in 0 to 2.
        return ridge ? Rgb(12 - shade, 4, 3) : Rgb(24 - shade, 8 + (x - y + 44) % 3, 5);
    });
}

std::vector<uint8_t> FloorArt() {
    return DiamondArt([](int x, int y) { return (x - y + 44) % 8 == 0 ? Rgb(10, 6, 2) : Rgb(19, 12, 5); });
}

// A tree: a trunk under a round crown (the first piece), or a crown alone.
std::vector<uint8_t> TreeArt(bool trunk) {
    constexpr int w = 60;
    const int h = trunk ? 96 : 60;
    return EncodeRunLengthArt(w, h, [trunk, h](int x, int y) -> uint16_t {
        const int cx = w / 2, cy = 28;
        const int dx = x - cx, dy = y - cy;
        // The subtracted 0 to 39 varies from pixel to pixel and frays the edge of a circle of
        // radius 27. The crown is tested before the trunk, so it covers the trunk's upper end.
        if (dx * dx + dy * dy <= 27 * 27 - ((x * 13 + y * 7) % 40)) {
            // Falls as dx + dy grows, which lights the crown from the upper left: 17 to 20 at the
            // centre, less towards the lower right.
            const int light = 8 + (27 - (dx + dy) / 3) / 3 + ((x * 5 + y * 3) % 4);
            return Rgb(3, std::clamp(light, 6, 26), 3);
        }
        if (trunk && y > cy && std::abs(dx) <= 4 && y < h) return Rgb(12 + (y % 5 == 0 ? -3 : 0), 7, 3);
        return 0;
    });
}

// A wooden chair seen from the front: seat, back, legs; each of the three in its own wood.
std::vector<uint8_t> ChairArt(int kind) {
    const uint16_t wood = kind == 0 ? Rgb(20, 12, 5) : kind == 1 ? Rgb(14, 9, 4) : Rgb(22, 18, 10);
    const uint16_t dark = Rgb(8, 5, 2);
    return EncodeRunLengthArt(26, 40, [wood, dark](int x, int y) -> uint16_t {
        // Rows 0 to 19 are the back, a frame with rungs at rows 6, 12 and 18. Rows 20 to 24 are
        // the seat with a dark lower edge, and the rest is two legs three pixels wide.
        if (y < 20) return (x >= 4 && x < 22 && (y < 3 || x < 7 || x >= 19 || y % 6 == 0)) ? wood : 0;
        if (y < 25) return x >= 2 && x < 24 ? (y == 24 ? dark : wood) : 0;
        return (x >= 3 && x < 6) || (x >= 20 && x < 23) ? dark : 0;
    });
}

// A torch on a post, its flame in frame f (0..2).
std::vector<uint8_t> TorchArt(int f) {
    return EncodeRunLengthArt(12, 44, [f](int x, int y) -> uint16_t {
        // Later frames start a row lower and have more green, so the flame shrinks and turns
        // yellower from frame 0 to 2. It widens by one pixel a side every two rows: in frame 0, dx
        // may be 1 at row 2 and 6 at row 13.
        const int flameTop = 2 + f, dx = std::abs(x - 6);
        if (y < 14) {
            if (y < flameTop || dx > (y - flameTop) / 2 + 1) return 0;
            return dx <= 1 && y > 8 ? Rgb(31, 30, 18) : Rgb(31, 16 + 4 * f + y % 3, 2);
        }
        return dx <= 1 ? Rgb(11, 7, 3) : 0;
    });
}

}  // namespace

// Land art is stored under the land id itself and item art from 0x4000 up, so torch graphic 2560
// becomes id 18944. The list is not sorted by id (wall 26 precedes roof 21), which matters to a
// caller that needs ascending ids.
std::vector<IndexedItem> SceneArtItems() {
    auto art = [](uint32_t graphic) { return 0x4000 + graphic; };
    std::vector<IndexedItem> items;
    items.push_back({kMeadowLandId, LandArtBytes(Rgb(6, 18, 6)), 0});
    items.push_back({art(kSceneWallGraphic), WallArt(true), 0});
    items.push_back({art(kSceneWallYGraphic), WallArt(false), 0});
    items.push_back({art(kSceneRoofGraphic), RoofArt(), 0});
    items.push_back({art(kSceneFloorGraphic), FloorArt(), 0});
    for (int32_t f = 0; f < kTorchFrames; ++f)
        items.push_back({art(kTorchGraphic + static_cast<uint32_t>(f)), TorchArt(f), 0});
    for (size_t i = 0; i < 3; ++i) items.push_back({art(kTreeGraphics[i]), TreeArt(i == 0), 0});
    for (size_t i = 0; i < 3; ++i) items.push_back({art(kChairGraphics[i]), ChairArt(static_cast<int>(i)), 0});
    return items;
}

// Block column 129, rows 121 to 124. The divisions are exact because the course's corner and size
// are multiples of 8; other values would make this test disagree with the cell test in
// ForgedCellAt. IsForgedMapBlock must accept these blocks as well, which takes a kTestSpotRadius
// of at least 4.
bool IsCourseBlock(uint32_t bx, uint32_t by) {
    return bx >= uint32_t(kCourseLeft / 8) && bx < uint32_t((kCourseLeft + kCourseWidth) / 8) &&
           by >= uint32_t(kCourseTop / 8) && by < uint32_t((kCourseTop + kCourseHeight) / 8);
}

namespace {
// A course cell by its column (0 .. 15) and map row.
ForgedCell CourseCell(int32_t cx, int32_t y) {
    // The tests run from north to south and each relies on the ones before having taken the rows
    // above it. Rows 0 to 4 rise 4, 8, 12, 16, 20; rows 5 and 6 stay at 20; rows 7 and 8 drop to
    // 10; the rest is ground at 0 apart from the water and the two odd cells.
    const int32_t cy = y - kCourseTop;
    if (cy < kRampCells) return {kPlainLandId, static_cast<int8_t>(kRampRise * (cy + 1))};
    if (y < kCliffY) return {kPlainLandId, kRampZ};
    if (y < kCliffY + 2) return {kPlainLandId, kCliffZ};
    const int32_t x = kCourseLeft + cx;
    if (y == kWaterY && x >= kWaterLeft && x < kWaterLeft + kWaterCells) return {kWaterLandId, kWaterZ};
    if (y == kOddRowY && x == kSkippedLandX) return {kWrapLandId, 0};
    if (y == kOddRowY && x == kSkippedLand430X) return {430, 0};
    return {kPlainLandId, 0};
}

// Collects the whole course in world cells, then keeps the asked block's part in the same order.
// The wall, for example, stands at y 980 and so appears in block row 122 at cell row 4.
std::vector<ForgedStatic> CourseStatics(uint32_t bx, uint32_t by) {
    struct Placed {
        uint16_t graphic;
        int32_t x, y, z;
    };
    std::vector<Placed> all;
    for (int32_t i = 0; i < kCourseWallCells; ++i)
        if (kCourseWallLeft + i != kDoorwayX) all.push_back({kWallGraphic, kCourseWallLeft + i, kCourseWallY, 0});
    // The steps lie at z 0, 6, 12 and 18. A fifth would lie at 24, which is the platform's height,
    // so kPlatformZ has to follow kStairCount * kStairRise.
    for (int32_t i = 0; i < kStairCount; ++i)
        all.push_back({kCourseStairGraphic, kStairsLeft + i, kStairsY, i * kStairRise});
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t i = 0; i < kPlatformSize; ++i)
            all.push_back({kFloorGraphic, kPlatformLeft + i, kStairsY + dy, kPlatformZ});
    for (int32_t i = 0; i < kCourseBridgeCells; ++i)
        all.push_back({kBridgeGraphic, kWaterLeft + i, kWaterY, kCourseBridgeZ});
    all.push_back({kGhostPassableGraphic, kGhostPassableX, kOddRowY, 0});
    all.push_back({kGhostThroughGraphic, kGhostThroughX, kOddRowY, 0});
    std::vector<ForgedStatic> s;
    for (const Placed& p : all)
        if (uint32_t(p.x / 8) == bx && uint32_t(p.y / 8) == by)
            s.push_back({p.graphic, uint8_t(p.x % 8), uint8_t(p.y % 8), int8_t(p.z), 0});
    return s;
}
}  // namespace

// A square of blocks around the test spot, plus two rows of seam blocks. The radius is added to
// the left side instead of taken from cx, since an unsigned subtraction could wrap below zero.
bool IsForgedMapBlock(uint32_t bx, uint32_t by) {
    const uint32_t cx = kTestSpotX / 8, cy = kTestSpotY / 8;
    if (bx + kTestSpotRadius >= cx && bx <= cx + kTestSpotRadius && by + kTestSpotRadius >= cy &&
        by <= cy + kTestSpotRadius)
        return true;
    const bool seamColumn = bx == 0 || (bx >= 639 && bx <= 641);
    return seamColumn && by >= kSeamFirstRow && by < kSeamFirstRow + kSeamRows;
}

// Blocks that are not forged give the default cell at once, so the column tests that follow apply
// to seam blocks without checking the rows again. Block column 639, just west of the seam, matches
// no feature and ends as plain land.
ForgedCell ForgedCellAt(uint32_t x, uint32_t y) {
    if (!IsForgedMapBlock(x / 8, y / 8)) return {};
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (x / 8 == 0) return {kWrapLandId, 0};
    if (x >= 5120) return {kSeamLandId, 0};
    if (ix >= kCourseLeft && ix < kCourseLeft + kCourseWidth && iy >= kCourseTop && iy < kCourseTop + kCourseHeight)
        return CourseCell(ix - kCourseLeft, iy);
    if (ix == kBumpX && iy == kBumpY) return {kPlainLandId, kBumpZ};
    if (ix >= kHillLeft && ix < kHillLeft + kHillSize && iy >= kHillTop && iy < kHillTop + kHillSize)
        return {kPlainLandId, kHillZ};
    // Across x 992 to 999 the ridge reads 0, 4, 8, 12, 12, 8, 4, 0. The raised point (997, 1004)
    // gets 8 + 16 = 24, while the north corner of the tile at (996, 1003) is at 12.
    if (ix >= kSlopeLeft && ix < kSlopeLeft + 8 && iy >= kSlopeTop && iy < kSlopeTop + 8) {
        // A ridge along y, and one point far up that turns the tile north-west of it away.
        int32_t z = 4 * std::min(ix - kSlopeLeft, kSlopeLeft + 7 - ix);
        if (ix == kFacingAwayX + 1 && iy == kFacingAwayY + 1) z += 16;
        return {kMeadowLandId, static_cast<int8_t>(z)};
    }
    // A chequerboard of 0 and 7, so every cell differs in height from its direct neighbours.
    if (ix >= kUntexturedLeft && ix < kUntexturedLeft + 4 && iy >= kUntexturedTop && iy < kUntexturedTop + 4)
        return {kUntexturedLandId, static_cast<int8_t>((ix + iy) % 2 ? 7 : 0)};
    return {kPlainLandId, 0};
}

// The order of the tests matters: the scene and feature blocks also satisfy the test for the
// square around the spot, and would get the two filler statics if that test came first. A new
// special block belongs above it and must also be covered by ForgedStaticBlocks.
std::vector<ForgedStatic> ForgedStatics(uint32_t bx, uint32_t by) {
    const uint32_t cx = kTestSpotX / 8, cy = kTestSpotY / 8;
    std::vector<ForgedStatic> s;
    if (IsSceneBlock(bx, by)) return SceneStatics(bx, by);
    if (IsCourseBlock(bx, by)) return CourseStatics(bx, by);
    if (bx == kFeatureBlockX && by == kFeatureBlockY) {
        s.push_back({kWallGraphic, kWallX % 8, kWallY % 8, 0, 0});
        s.push_back({kFloorGraphic, 0, 0, 0, 0});
        s.push_back({kRoofGraphic, 0, 0, 20, 0});
        s.push_back({kStairGraphic, 6, 0, 0, 0});
        s.push_back({kChairGraphic, 6, 1, 0, 5});
        s.push_back({kFoliageGraphic, 7, 7, 0, 0});
        s.push_back({kLightGraphic, 5, 0, 0, 0});
        s.push_back({0x4005, 1, 7, 0, 0});  // an art id where a graphic belongs: becomes 1
        return s;
    }
    if (bx + kTestSpotRadius >= cx && bx <= cx + kTestSpotRadius && by + kTestSpotRadius >= cy &&
        by <= cy + kTestSpotRadius) {
        // Spreads graphics 1 to 8 over the square by diagonal: block (125, 125) has 250 % 8 = 2
        // and gets graphic 3.
        s.push_back({static_cast<uint16_t>(1 + (bx + by) % 8), 2, 3, 0, 0});
        s.push_back({kFloorGraphic, 6, 5, 5, 0});
        return s;
    }
    // Narrower than the seam's map blocks: the second seam row and block column 0 have land but no
    // statics.
    if (bx >= 639 && bx <= 641 && by == kSeamFirstRow) s.push_back({kWallGraphic, 4, 4, 0, 0});
    return s;
}

// Lists block numbers in ascending order without repeats, as long as the square ends west of
// column 639. A listed block may still have no statics, as (124, 125) does, so callers must accept
// an empty result from ForgedStatics.
std::vector<uint32_t> ForgedStaticBlocks() {
    std::vector<uint32_t> v;
    const uint32_t cx = kTestSpotX / 8, cy = kTestSpotY / 8;
    // The start of each range is an unsigned subtraction, so the radius must not exceed 125. Block
    // (126, 125) gets the number 126 * 512 + 125 = 64637.
    for (uint32_t bx = cx - kTestSpotRadius; bx <= cx + kTestSpotRadius; ++bx)
        for (uint32_t by = cy - kTestSpotRadius; by <= cy + kTestSpotRadius; ++by) v.push_back(bx * kRows + by);
    v.push_back(639 * kRows + kSeamFirstRow);
    v.push_back(640 * kRows + kSeamFirstRow);
    v.push_back(641 * kRows + kSeamFirstRow);
    return v;
}

// Seven bytes a static, with x and y as cells within the block. The cast keeps the bits of a
// negative z: the course bridge's -5 is stored as 0xFB. An empty list gives no bytes.
std::vector<uint8_t> StaticsBytes(const std::vector<ForgedStatic>& statics) {
    ByteWriter w;
    for (const ForgedStatic& s : statics) {
        w.u16le(s.graphic);
        w.u8(s.x);
        w.u8(s.y);
        w.u8(static_cast<uint8_t>(s.z));
        w.u16le(s.hue);
    }
    return w.take();
}

// Built on the first call and shared afterwards, so the reference stays valid. The object's own
// graphic must remain the first record. The chair at (5, 5) lies farther out than the stairs but
// has flags 3, so it must not widen the extent of 3.
const std::vector<ForgedMultiRecord>& HouseRecords() {
    static const std::vector<ForgedMultiRecord> house = {
        {kFloorGraphic, 0, 0, 0, 0},  // the multi object's own graphic
        {kFloorGraphic, 0, 0, 0, 1},  {kFloorGraphic, 1, 0, 0, 1},
        {kFloorGraphic, 0, 1, 0, 1},  {kFloorGraphic, 1, 1, 0, 1},
        {kWallGraphic, -1, -1, 0, 1}, {kWallGraphic, 2, -1, 0, 1},
        {kWallGraphic, -1, 2, 0, 1},  {kRoofGraphic, 0, 0, 20, 1},
        {kStairGraphic, 3, 0, 0, 1},  // the farthest component: extent 3
        {kLightGraphic, 1, 1, 5, 2},  // flags other than 1: no component
        {kChairGraphic, 5, 5, 0, 3},
    };
    return house;
}

// Twelve bytes a record, 144 for the house. Offsets are signed and go out as 16-bit two's
// complement, so the wall at x -1 is written as 0xFFFF.
std::vector<uint8_t> HouseBytes() {
    ByteWriter w;
    for (const ForgedMultiRecord& r : HouseRecords()) {
        w.u16le(static_cast<uint16_t>(r.graphic));
        w.u16le(static_cast<uint16_t>(r.x));
        w.u16le(static_cast<uint16_t>(r.y));
        w.u16le(static_cast<uint16_t>(r.z));
        w.u32le(r.flags);
    }
    return w.take();
}

// Both tables have full size, so ids not named here still get a record with default values; land
// 430 of the walking course is one of them. The land section must come first, with the item
// section directly behind it.
std::vector<uint8_t> TileDataBytes() {
    std::vector<LandRec> lands(TileData::kRecords);
    lands[kSeamLandId] = {0, 1, "seam"};
    lands[kWrapLandId] = {0, 2, "grass"};
    lands[kPlainLandId] = {0, 1, "dirt"};
    lands[kUntexturedLandId] = {0, 0, "cave floor"};
    lands[kMeadowLandId] = {0, 2, "meadow"};
    lands[580] = {TileFlags::Impassable, 0, "void"};
    lands[kWaterLandId] = {TileFlags::Impassable, 0, "water"};
    std::vector<ItemRec> items(TileData::kRecords);
    ItemTiles(items);
    std::vector<uint8_t> bytes = TileSection(true, lands, items);
    std::vector<uint8_t> itemBytes = TileSection(false, lands, items);
    bytes.insert(bytes.end(), itemBytes.begin(), itemBytes.end());
    return bytes;
}

// The same regions in whichever layout is asked: five records take 290 bytes for 64205, 517 for
// 64206 and 537 for 64207, the last two including the 2-byte header.
std::vector<uint8_t> RegionsBytes(uint16_t layout, bool hostile) {
    ByteWriter w;
    if (layout > 64205) w.u16le(layout);
    // Without a header the first name starts at offset 0: its first two bytes are the layout
    // value, so a plain file's first name must read as 64205 or less ("Br" = 0x7242).
    RegionRecord(w, layout, "Brightwater", 0, "town");
    RegionRecord(w, layout, "Old Mill", 1, "mill");
    RegionRecord(w, layout, "first two", 2, "field");
    // Stands between good records, so a loader that stops here instead of skipping it would miss
    // "Stonegate" and "second two".
    if (hostile) RegionRecord(w, layout, "Far Reach", 9000, "nowhere");
    RegionRecord(w, layout, "Stonegate", 3, "keep");
    // Shares its numbers with "first two", since they derive from the index; the name and the text
    // tell which record a loader kept.
    RegionRecord(w, layout, "second two", 2, "meadow");
    return w.take();
}

// Stops at the first failure, so `error` belongs to the file that failed. If the second write
// fails, the new "tiledata.mul" stays in the folder.
bool WriteWorldFiles(const std::string& installDir, bool hostile, std::string* error) {
    return WriteFile(Join(installDir, "tiledata.mul"), TileDataBytes(), error) &&
           WriteFile(Join(installDir, "regions.mul"), RegionsBytes(kInstalledRegionLayout, hostile), error);
}

}  // namespace forge
