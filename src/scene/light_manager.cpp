/*
 * Darkens the drawn scene by the light level and brightens it again around light sources. For each
 * rectangle it gathers the listed sources that reach it, builds a map of darkness values block by
 * block, subtracts each source's light image from the map, and shades the target's pixels through
 * a table. Locate decides where a source's light falls, both for this pass and for marking the
 * view dirty when a source comes or goes. The light images and the global level are shared state:
 * until startup or UseBytes has supplied the image bytes, no source gives light, but the level
 * still darkens.
 */
#include "scene/light_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "scene/view_buffer.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

// Level 0 leaves a channel as it is and level 31 makes it 0. In between it scales down and rounds
// down: channel 31 at level 16 is 31 * 16 / 32 = 15.
constexpr ShadeTableType BuildShade() {
    ShadeTableType t{};
    for (int32_t l = 0; l < kShadeLevels; ++l)
        for (int32_t c = 0; c < 32; ++c) t[size_t(l)][size_t(c)] = static_cast<uint8_t>(c * (32 - l) / 32);
    return t;
}
constexpr ShadeTableType kShade = BuildShade();

// The same shades already shifted to their place in a 5-5-5 pixel, so a pixel can be put together
// from three lookups without shifting.
constexpr RadarShadeTables BuildRadar() {
    RadarShadeTables t{};
    for (int32_t l = 0; l < kShadeLevels; ++l)
        for (int32_t c = 0; c < 32; ++c) {
            const uint32_t v = kShade[size_t(l)][size_t(c)];
            t.plain[l][c] = v;
            t.red[l][c] = v << 10;
            t.green[l][c] = v << 5;
        }
    return t;
}
constexpr RadarShadeTables kRadar = BuildRadar();

// The curves weaken a light value of 0 to 31 and cut off its faint edge: A gives nothing below 8,
// B nothing below 16, C nothing below 24. At 31 they give 27, 28 and 8.
constexpr int32_t kCurveA[32] = {0, 0, 0, 0, 0, 0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27};
constexpr int32_t kCurveB[32] = {0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
constexpr int32_t kCurveC[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Graphic ranges and their blend variant, tested in order; a later match replaces an earlier.
struct VariantRange {
    // Both ends belong to the range.
    int32_t first, last, variant;
};
constexpr VariantRange kVariants[] = {
    {4012, 4012, 7},   {4017, 4017, 10},  {5703, 5703, 11},  {6587, 6587, 9},   {7979, 7979, 9},   {2555, 2580, 7},
    {2581, 2601, 1},   {2842, 2856, 1},   {3553, 3562, 8},   {6217, 6224, 11},  {6227, 6234, 11},  {6522, 6569, 10},
    {6571, 6582, 10},  {7885, 7890, 4},   {8148, 8148, 3},   {3948, 3948, 3},   {3629, 3632, 2},   {3633, 3635, 9},
    {3676, 3690, 6},   {4846, 4941, 8},   {12394, 12955, 8}, {13371, 13420, 8}, {13639, 13644, 8}, {14612, 14633, 4},
    {14662, 14692, 6}, {14695, 14714, 6}, {14732, 14751, 8}, {15874, 15883, 4}, {15911, 15930, 8},
};

// The block size bounds the darkness map that LightRect keeps on the stack: 64 * 48 * 3 = 9216
// bytes with colour.
constexpr int32_t kBlockWidth = 64, kBlockHeight = 48;
constexpr int32_t kMapWidthCells = 6144;
constexpr uint32_t kNoShadowFlag = 0x4;  // tile flag: an object that does not block light

// After startup, index and images own the mappings that the byte pointers look into; after
// UseBytes they are null and the bytes are the caller's. Assigning a fresh LightFiles drops the
// mappings, and with them every LightImage taken from them.
struct LightFiles {
    std::unique_ptr<CMMF> index, images;
    const uint8_t* indexBytes = nullptr;
    uint64_t indexSize = 0;
    const uint8_t* imageBytes = nullptr;
    uint64_t imageSize = 0;
};
LightFiles g_files;
int32_t g_globalLevel = 0;

inline uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns the owner of the mapping and fills bytes and size. On any failure it returns null with
// bytes null and size 0, which Image takes as having no lights.
std::unique_ptr<CMMF> MapFile(const char* name, const uint8_t** bytes, uint64_t* size) {
    *bytes = nullptr;
    *size = 0;
    FileManager::Stream probe = FileManager::open(name, "rb");
    if (!probe) {
        MVReport::error("thelightthingie::startup: cannot open '%s'; no light images.\n", name);
        return nullptr;
    }
    // Map the file the search found (CD folder, other letter case), not a guessed name.
    const std::string path = FileManager::actualName(probe);
    FileManager::close(probe);
    if (path.empty()) return nullptr;
    auto map = std::make_unique<CMMF>(path.c_str());
    const uint8_t* view = map->Open();
    if (!view) return nullptr;
    *bytes = view;
    *size = map->size();
    return map;
}

bool IsHeld(CObj* o) { return o->IsDynamic() && static_cast<CItemObj*>(o)->parent != nullptr; }

// The object whose position places the light: the holder of a held item, else the object.
CObj* PositionObject(CObj* o) { return IsHeld(o) ? static_cast<CItemObj*>(o)->parent : o; }

// An item lying in the world has its light id in direction; a held one takes it from the quality
// of its tile data, or -1 when there is no record.
int32_t LightIdOf(CObj* o) {
    if (!IsHeld(o)) return o->direction;
    const TileDataItem* t = TileData::Item(o->graphic, o->graphicOffset);
    return t ? t->quality : -1;
}

// The light's centre in view pixels (before the image's own offsets).
Point LightCentre(CObj* at, Point corner) {
    // The map width keeps the column from going negative: at x 1000, y 900 it is (100 + 6144) * 22
    // = 137368, and the row is 1900 * 22 = 41800.
    const int32_t column = (int32_t(at->locX) - at->locY + kMapWidthCells) * 22;
    const int32_t row = (int32_t(at->locX) + at->locY) * 22;
    if (at->IsMobile()) {
        // The mobile's anchor as its picture is drawn: anchor x, and the frame base below the
        // anchor row, both with the step's offsets (the player's run the other way).
        CMobile* m = static_cast<CMobile*>(at);
        const int32_t sign = at->IsPlayer() ? 1 : -1;
        const int32_t x = column + sign * m->stepOffsetX + 1;
        const int32_t y = row - 4 * m->drawZ + 20 + sign * m->stepOffsetY;
        return {x - corner.x, y - corner.y};
    }
    return {column - corner.x, row - 4 * at->z - corner.y + 43};
}

// The cell in front of the source holds a higher object that is not transparent to light.
bool Blocked(CObj* at) {
    const int32_t fx = at->locX + 1, fy = at->locY + 1;
    // The table is 64 x 64 cells and is indexed by the low six bits, so cell 64 shares the list of
    // cell 0.
    for (CDrawItem* d = DrawMapThingie::table[fy & 63][fx & 63]; d; d = d->nextDraw) {
        if (d->IsMobile() || d->IsBigMobComponent()) continue;
        // Only something more than 4 above the source can block: for a source at z 10, z 14 does
        // not and z 15 does.
        if (d->z <= at->z + 4) continue;
        if (d->IsCulled()) continue;
        // Land of that height blocks whatever its flags; an object blocks unless its tile has
        // kNoShadowFlag.
        if (d->IsLand() || !(d->GetTileFlags() & kNoShadowFlag)) return true;
    }
    return false;
}

// rect is in view pixels and has the image's size, so a pixel's place in rect is also its place in
// the image. The image's pixels are borrowed from g_files.
struct ActiveSource {
    Rect rect;
    thelightthingie::LightImage image;
    int32_t variant = 1;
};

// Every source that lights part of `area` (view pixels), in list order.
void CollectSources(const Rect& area, bool coloured, std::vector<ActiveSource>* out) {
    out->clear();
    for (CObj* o = Lists().lightHead; o; o = o->nextLight) {
        CObj* at = PositionObject(o);
        // For a held item it is the holder that must be listed and visible, since the light is
        // placed at the holder.
        if (!at || !at->inList || at->IsCulled()) continue;
        const thelightthingie::SourceLight s = thelightthingie::Locate(o, coloured);
        if (s.lightId < 0 || s.blocked || s.rect.intersect(area).empty()) continue;
        const thelightthingie::LightImage image = thelightthingie::Image(s.lightId);
        out->push_back({s.rect, image, s.variant});
    }
}

inline uint8_t Clamp31(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 31 ? 31 : v); }

// The drawn part of rect in view pixels: inside the target's surface and its clip.
bool TargetArea(const Rect& rect, const SceneTarget& target, Rect* area) {
    if (!target.surface.valid()) return false;
    // The surface's clip is in surface pixels; adding the origin makes it comparable with rect.
    const Rect clip = target.surface.clip.intersect(target.surface.bounds()).offset(target.origin);
    *area = rect.intersect(clip);
    return !area->empty();
}

// Each 5-bit channel is shaded by its own darkness. Bit 15 of the pixel comes out clear.
inline uint16_t ShadePixel(uint16_t p, uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(kShade[r][(p >> 10) & 31] << 10 | kShade[g][(p >> 5) & 31] << 5 | kShade[b][p & 31]);
}

// Each variant takes a different share of the light value from each channel, which gives the light
// its colour. Variant 7 with v 20 takes 20 from red, 10 from green and nothing from blue, so
// darkness 25, 25, 25 becomes 5, 15, 25. Variant 2 takes CurveA(20) = 9 from all three.
void ApplyVariant(uint8_t* px, int32_t variant, int32_t v) {
    // px: red, green, blue darkness; every subtraction stops at 0 (and a negative light value,
    // which darkens, at 31).
    const int32_t half = v >> 1;
    // The curves clamp a negative value to 0, so the variants built only on them ignore it, while
    // those using v or half darken.
    const int32_t a = thelightthingie::CurveA(v), b = thelightthingie::CurveB(v), c = thelightthingie::CurveC(v);
    int32_t dr = 0, dg = 0, db = 0;
    switch (variant) {
        case 2:
            dr = dg = db = a;
            break;
        case 3:
            dr = half, dg = half, db = v;
            break;
        case 4:
            dg = b;
            break;
        case 6:
            dr = c, db = b;
            break;
        case 7:
            dr = v, dg = half;
            break;
        case 8:
            dr = b, dg = b >> 1;
            break;
        case 9:
            dr = v;
            break;
        case 10:
            dr = dg = b;
            break;
        case 11:
            dr = dg = a;
            break;
        default:
            dr = dg = db = v;
            break;
    }
    px[0] = Clamp31(px[0] - dr);
    px[1] = Clamp31(px[1] - dg);
    px[2] = Clamp31(px[2] - db);
}

// One body serves both modes: plain light keeps one darkness per pixel and ignores variants,
// coloured light keeps three.
template <bool Coloured>
void LightRect(const Rect& rect) {
    const SceneTarget& target = SceneView::CurrentTarget();
    Rect area;
    if (!TargetArea(rect, target, &area)) return;
    // Static so that its storage is reused from one rectangle to the next; the contents are
    // gathered anew at every call that gets this far.
    static std::vector<ActiveSource> sources;
    CollectSources(area, Coloured, &sources);
    const uint8_t level = Clamp31(thelightthingie::LightLevel());
    constexpr int32_t kChannels = Coloured ? 3 : 1;
    uint8_t map[kBlockWidth * kBlockHeight * kChannels];

    for (int32_t by = area.top; by < area.bottom; by += kBlockHeight)
        for (int32_t bx = area.left; bx < area.right; bx += kBlockWidth) {
            // Blocks at the right and bottom edges are cut to the area. Map rows are packed to the
            // cut width w, not to kBlockWidth, so every index into map must use w.
            const Rect block{bx, by, std::min(bx + kBlockWidth, area.right), std::min(by + kBlockHeight, area.bottom)};
            const int32_t w = block.width(), h = block.height();
            std::fill(map, map + size_t(w) * size_t(h) * kChannels, level);
            for (const ActiveSource& s : sources) {
                // Cutting to both the source and the block keeps the reads inside the image and
                // the writes inside the map. A source whose left is 100, met in a block starting
                // at 128, is read from image column 28.
                const Rect o = s.rect.intersect(block);
                if (o.empty()) continue;
                for (int32_t y = o.top; y < o.bottom; ++y) {
                    const int8_t* src =
                        s.image.pixels + size_t(y - s.rect.top) * size_t(s.image.width) + (o.left - s.rect.left);
                    uint8_t* m = map + (size_t(y - by) * size_t(w) + size_t(o.left - bx)) * kChannels;
                    for (int32_t x = 0; x < o.width(); ++x) {
                        if constexpr (Coloured)
                            ApplyVariant(m + 3 * x, s.variant, src[x]);
                        else
                            m[x] = Clamp31(m[x] - src[x]);
                    }
                }
            }
            // Daylight, or wholly lit: the block stays as drawn.
            bool dark = false;
            // Tested on the finished map rather than on the level, because a negative light value
            // can darken a block even at level 0.
            for (size_t i = 0, n = size_t(w) * size_t(h) * kChannels; i < n && !dark; ++i) dark = map[i] != 0;
            if (!dark) continue;
            for (int32_t y = 0; y < h; ++y) {
                const Point p = target.FromView({bx, by + y});
                uint16_t* px = target.surface.row(p.y) + p.x;
                const uint8_t* m = map + size_t(y) * size_t(w) * kChannels;
                for (int32_t x = 0; x < w; ++x) {
                    if constexpr (Coloured)
                        px[x] = ShadePixel(px[x], m[3 * x], m[3 * x + 1], m[3 * x + 2]);
                    else
                        px[x] = ShadePixel(px[x], m[x], m[x], m[x]);
                }
            }
        }
}

}  // namespace

namespace thelightthingie {

void startup() {
    MVReport::outputText("thelightthingie::startup: begin.\n");
    g_files = LightFiles{};
    g_files.index = MapFile("lightidx.mul", &g_files.indexBytes, &g_files.indexSize);
    g_files.images = MapFile("light.mul", &g_files.imageBytes, &g_files.imageSize);
}

void shutdown() {
    MVReport::outputText("thelightthingie::shutdown: begin.\n");
    g_files = LightFiles{};
}

// Nothing is copied: the caller must keep the bytes alive until they are replaced or dropped. A
// null pointer gets size 0.
void UseBytes(const uint8_t* index, uint64_t indexSize, const uint8_t* images, uint64_t imagesSize) {
    g_files = LightFiles{};
    g_files.indexBytes = index;
    g_files.indexSize = index ? indexSize : 0;
    g_files.imageBytes = images;
    g_files.imageSize = images ? imagesSize : 0;
}

// An index record holds the offset at byte 0, the length at 4, the width at 8 and the height at
// 10. An id out of range, a record beyond the index, an empty image or one that reaches past its
// length or the file gives an empty LightImage. The pixels point into the loaded bytes.
LightImage Image(int32_t lightId) {
    if (lightId < 0 || lightId >= kLightIds || !g_files.indexBytes || !g_files.imageBytes) return {};
    const uint64_t at = uint64_t(lightId) * kIndexRecordSize;
    if (at + kIndexRecordSize > g_files.indexSize) return {};
    const uint8_t* r = g_files.indexBytes + at;
    const uint32_t offset = LE32(r), length = LE32(r + 4);
    const uint16_t width = LE16(r + 8), height = LE16(r + 10);
    const uint64_t bytes = uint64_t(width) * height;
    // The sum is done in 64 bits, as a 32-bit offset near its limit would wrap and pass the test.
    if (bytes == 0 || bytes > length || uint64_t(offset) + bytes > g_files.imageSize) return {};
    LightImage image;
    image.pixels = reinterpret_cast<const int8_t*>(g_files.imageBytes + offset);
    image.width = width;
    image.height = height;
    return image;
}

void SetGlobalLightLevel(int32_t level) { g_globalLevel = level; }
int32_t GlobalLightLevel() { return g_globalLevel; }

// A ghost sees no darkness. Otherwise personal light is taken off the global level within 0 to 31:
// 20 less 5 is 15, and 10 less 25 is 0.
int32_t LightLevel() {
    int32_t personal = 0;
    if (pPlayerObject) {
        if (pPlayerObject->IsGhost()) return 0;
        personal = pPlayerObject->personalLight;
    }
    const int64_t level = int64_t(g_globalLevel) - personal;
    return static_cast<int32_t>(std::clamp<int64_t>(level, 0, 31));
}

// Neither this nor RemoveSource touches the light list; both only mark the lit area for redrawing.
// The area is worked out from the object's present position, so RemoveSource has to be called
// while the object is still where its light shone.
void AddSource(CObj* object) { DirtyLightRect(object); }
void RemoveSource(CObj* object) { DirtyLightRect(object); }

// lightId is set only after an image was found, so callers can take a negative id to mean no light
// and otherwise rely on the rectangle and the image.
SourceLight Locate(CObj* object, bool coloured) {
    SourceLight s;
    if (!object) return s;
    CObj* at = PositionObject(object);
    if (!at) return s;
    int32_t id = LightIdOf(object);
    // Coloured light gives these graphics one light of their own whatever their id says.
    const int32_t g = object->graphic;
    // Only an id that is already valid is replaced, so an object without a light does not gain
    // one.
    if (coloured && id >= 0 && id < kLightIds && ((g >= 15874 && g <= 15883) || (g >= 14612 && g <= 14633))) id = 2;
    const LightImage image = Image(id);
    if (!image) return s;
    const Point c = LightCentre(at, DrawManager::ViewCorner());
    // The image is centred on the point and then raised by 22. For a centre of (300, 200) and a
    // 128 x 128 image the rectangle is left 236, top 114, right 364, bottom 242.
    s.rect.left = c.x - image.width / 2;
    s.rect.top = c.y - image.height / 2 - 22;
    s.rect.right = s.rect.left + image.width;
    s.rect.bottom = s.rect.top + image.height;
    s.lightId = id;
    s.variant = VariantForGraphic(object->graphic);
    s.blocked = Blocked(at);
    return s;
}

// The loop runs through the whole table without stopping, which is what lets a later range win.
// Graphic 2560 gives 7; one in no range gives 1.
int32_t VariantForGraphic(int32_t graphic) {
    int32_t variant = 1;
    for (const VariantRange& r : kVariants)
        if (graphic >= r.first && graphic <= r.last) variant = r.variant;
    return variant;
}

int32_t CurveA(int32_t value) { return kCurveA[std::clamp(value, 0, 31)]; }
int32_t CurveB(int32_t value) { return kCurveB[std::clamp(value, 0, 31)]; }
int32_t CurveC(int32_t value) { return kCurveC[std::clamp(value, 0, 31)]; }

void ResetForTest() {
    g_files = LightFiles{};
    g_globalLevel = 0;
}

}  // namespace thelightthingie

void InitShadeTables() {
    // The tables are built with the program (constant); nothing is left to do at start.
}

const ShadeTableType& ShadeTable() { return kShade; }
const RadarShadeTables& RadarShadeTable() { return kRadar; }

// The two arguments are treated differently: a level outside 0 to 31 goes to the nearest end,
// while a channel keeps only its low five bits, so 33 becomes 1.
uint8_t ShadeChannel(int32_t level, int32_t channel) {
    return kShade[size_t(std::clamp(level, 0, 31))][size_t(channel & 31)];
}

void LightRectPlain(const Rect& rect) { LightRect<false>(rect); }
void LightRectColoured(const Rect& rect) { LightRect<true>(rect); }

void DirtyLightRect(CObj* object) {
    // Uses the colour setting because it can change the light id, and with it the size of the
    // area.
    const thelightthingie::SourceLight s = thelightthingie::Locate(object, g_settings.ColoredLighting);
    // A blocked source still dirties its area, since blocked is not looked at here.
    if (s.lightId < 0 || s.rect.empty()) return;
    SceneView::DirtyRect(s.rect);
}
