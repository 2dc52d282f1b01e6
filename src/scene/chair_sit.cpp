// The seated picture: body and worn items composed in a standing pose into 64 x 128 pixels
// (anchor at column 32, row 80), then remapped per facing so that the body sits lower and the
// legs bend over the seat.
#include "scene/chair_sit.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/files/data_files.h"
#include "core/gfx/hue_manager.h"
#include "scene/anim_frames.h"
#include "scene/mobile_pose.h"
#include "scene/view_buffer.h"
#include "world/draw_map.h"
#include "world/mobile.h"

using namespace MobilePose;

namespace ChairSitRenderer {
namespace {

constexpr int32_t kW = kPictureWidth, kH = kPictureHeight;
constexpr int32_t kAnchorColumn = 32, kAnchorRow = 80;
// A flag in a chair's facings, beside the bits 1, 2, 4 and 8 for facings 0, 2, 4 and 6. A value of
// 26 is 16 + 8 + 2: facings 2 and 6, and the mobile must be at rest.
constexpr uint8_t kStillOnly = 16;

// One row of the table: graphics that share the same facings, vertical offsets in pixels (positive
// is lower) and overlap, the columns past the chair's centre that are still redrawn over the
// sitter.
struct ChairGroup {
    std::vector<uint16_t> graphics;
    uint8_t facings;
    int8_t eastSouth, northWest;
    uint8_t overlap;
};

const std::vector<Chair>& Chairs() {
    static const std::vector<Chair> kChairs = [] {
        const ChairGroup groups[] = {
            {{2862, 2961, 2962}, 4, 6, 6, 0},
            {{2863, 2963, 2964}, 2, 6, 6, 0},
            {{2894, 2898, 2867, 5415}, 2, 0, 0, 0},
            {{2895, 2899, 2866}, 4, 0, 0, 0},
            {{2902, 4633}, 2, 4, 4, 0},
            {{2903, 4632}, 4, 4, 4, 0},
            {{2906}, 2, 8, 8, 0},
            {{2907}, 4, 8, 8, 0},
            {{2896, 2900}, 1, 0, 0, 1},
            {{2905, 2908}, 1, 0, 8, 1},
            {{2897, 2901}, 8, 0, 0, 1},
            {{2904, 2909}, 8, 0, 8, 1},
            {{4634}, 1, 0, 8, 3},
            {{4635}, 8, 0, 8, 3},
            {{1113, 1115, 2861, 15871}, 5, 2, 2, 0},
            {{1114, 1116, 2860, 15872}, 10, 2, 2, 0},
            {{2911, 2912, 2913}, 10, 3, 14, 0},
            {{2914, 2915, 2916, 7623, 7624, 7625, 7629, 7630, 7631, 7634}, 10, 3, 10, 0},
            {{2917, 2918, 2919, 2920, 2921, 2922, 7626, 7627, 7628, 7632, 7633}, 5, 3, 10, 0},
            {{4604}, 15, 2, 7, 0},
            {{2602}, 15, -4, -4, 0},
            {{2603}, 15, -8, -8, 0},
            {{3315, 3316}, 26, 2, 8, 0},
            {{3318, 3319}, 21, 2, 8, 0},
            {{6001, 6006, 6009}, 31, 0, 0, 0},
        };
        // The groups are flattened once, at the first call. The vector is not changed afterwards,
        // so pointers to its elements, such as g_chair, stay valid.
        std::vector<Chair> chairs;
        for (const ChairGroup& g : groups)
            for (uint16_t graphic : g.graphics)
                chairs.push_back({graphic, g.facings, g.eastSouth, g.northWest, g.overlap});
        return chairs;
    }();
    return kChairs;
}

// The current chair (set by IsSeated) and its object.
const Chair* g_chair = nullptr;

// The picture, and the remap tables for facings 0, 2, 4, 6 (source index per output pixel).
std::array<uint16_t, kW * kH> g_picture{};
struct Remaps {
    std::array<std::array<uint16_t, kW * kH>, 4> table{};
    Remaps() {
        for (int32_t f = 0; f < 4; ++f)
            for (int32_t r = 0; r < kH; ++r)
                for (int32_t c = 0; c < kW; ++c) {
                    int32_t sr = 0, sc = 0;
                    // Rows 56 to 71 are where facings 2 and 4 bend. At row 60, k is 4: the source
                    // row is 44 + 4 + 1 = 49 and the column moves by 2. At row 71 the source is 62
                    // with a shift of 7, and row 72 goes on at 64 with the full shift of 8.
                    const int32_t k = r - 56;
                    switch (f) {
                        case 0:
                            // Output row r reads source row r - 26, so the whole picture comes out
                            // 26 rows lower and 3 columns to the right, with no bend.
                            sr = r - 26, sc = c - 3;
                            break;
                        case 3:
                            sr = r - 26, sc = c + 3;
                            break;
                        default: {
                            const int32_t sign = f == 1 ? -1 : 1;  // east bends left, south right
                            if (r < 56)
                                sr = r - 12, sc = c;
                            else if (r < 72)
                                sr = 44 + k + k / 4, sc = c + sign * (k / 2);
                            else
                                sr = r - 8, sc = c + sign * 8;
                        }
                    }
                    // Output rows whose source lies above the picture read pixel 0, the top left
                    // corner, which is empty unless a frame reaches it. Columns are clamped
                    // instead, so an edge column can repeat. The largest index is 128 * 64 - 1 =
                    // 8191, which fits 16 bits.
                    uint16_t index = 0;
                    if (sr >= 0) index = uint16_t(std::clamp(sr, 0, kH - 1) * kW + std::clamp(sc, 0, kW - 1));
                    table[size_t(f)][size_t(r * kW + c)] = index;
                }
    }
};
const Remaps& RemapTables() {
    static const Remaps kRemaps;
    return kRemaps;
}

// Layers from back to front, since a later one overwrites the pixels of an earlier one. Entry 0 is
// skipped by the loop that reads the table. The place of layer 2 varies: before 20 for facings 0
// and 6, between 20 and 6 for facing 2, and after 6 for facing 4.
const uint8_t* SeatedOrder(int32_t facing) {
    static constexpr uint8_t k0[25] = {25, 5,  4,  3,  24, 19, 13, 8, 9, 14, 15, 7, 23,
                                       17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6};
    static constexpr uint8_t k12[25] = {25, 5,  4,  3,  24, 19, 13, 8, 9,  14, 15, 7, 23,
                                        17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 2,  6};
    static constexpr uint8_t k3[25] = {25, 20, 5,  4,  3,  24, 19, 13, 8, 9, 14, 15, 7,
                                       23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2,  21};
    static constexpr uint8_t k45[25] = {25, 5,  4,  3,  24, 19, 13, 8, 9,  14, 15, 7, 23,
                                        17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 6,  2};
    static constexpr uint8_t k67[25] = {25, 5,  4,  3,  24, 19, 13, 8, 9, 14, 15, 7, 23,
                                        17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6};
    switch (facing & 7) {
        case 0:
            return k0;
        case 1:
        case 2:
            return k12;
        case 3:
            return k3;
        case 4:
        case 5:
            return k45;
        default:
            return k67;
    }
}

// Odd facings are refused whatever the chair's bits say, so a diagonal direction has to be turned
// to an even one first.
bool FacingAllowed(const Chair& chair, int32_t facing) {
    switch (facing & 7) {
        case 0:
            return chair.facings & 1;
        case 2:
            return chair.facings & 2;
        case 4:
            return chair.facings & 4;
        case 6:
            return chair.facings & 8;
        default:
            return false;
    }
}

Pick PoseOf(int32_t animId, int32_t facing) {
    Pick p;
    // Action 25 exists just in the body range from 400 up; for a lower body GroupIndex gives -1
    // and nothing is composed. Body 400 at facing 0 uses stored facing 3 mirrored, group 35000 +
    // 125 + 3 = 35128; at facing 4 it uses action 4, stored facing 1, group 35021.
    const int32_t action = (facing == 0 || facing == 6) ? 25 : 4;
    const AnimFrames::Facing f = AnimFrames::FacingOf(facing);
    p.group = AnimFrames::GroupIndex(animId, action, f.stored);
    p.frame = 0;
    p.mirrored = f.mirrored;
    return p;
}

bool IsGrey(uint16_t p) {
    const uint16_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return r == g && g == b;
}

uint16_t Hued(uint16_t src, uint32_t hueFlags) {
    src &= 0x7FFF;
    const HueManager::HueEntry* h = HueManager::Hue(hueFlags & 0x3FFF);
    if (!h) return src;
    // A partial hue recolours the grey pixels and leaves coloured ones as they are.
    if ((hueFlags & kPartialHueBit) && !IsGrey(src)) return src;
    // The red channel, 0 to 31, selects the shade. For a grey pixel all three channels are equal,
    // so it stands for the brightness.
    return h->colours[(src >> 10) & 31] & 0x7FFF;
}

// One frame's runs into the picture: rows -80..47 and columns -32..31 of the anchor.
void Compose(const Pick& pick, uint32_t hue) {
    AnimFrames::Frame f;
    // A missing or damaged frame leaves the picture as the earlier layers made it.
    if (!AnimFrames::Fetch(pick.group, pick.frame, &f)) return;
    const uint8_t* p = f.runs.data;
    size_t at = 0;
    while (at + 4 <= f.runs.size) {
        const uint32_t h = DataFile::LoadLE32(p + at);
        if (h == DrawManager::kRunListEnd) break;
        at += 4;
        const int32_t length = int32_t(h & 0xFFF);
        if (size_t(length) > f.runs.size - at) break;
        // Sign-extends a 10-bit field: 0x3FF becomes 1023 - 1024 = -1. The row sits in bits 12 to
        // 21 of the header and the column in bits 22 to 31, both relative to the anchor.
        auto s10 = [](uint32_t v) { return int32_t(v & 0x3FF) - ((v & 0x200) ? 0x400 : 0); };
        const int32_t row = s10(h >> 12) + kAnchorRow, column = s10(h >> 22);
        // Ends the whole frame, not just this run, so it relies on the runs coming from top to
        // bottom.
        if (row >= kH) break;
        if (row >= 0)
            for (int32_t i = 0; i < length; ++i) {
                // The mirror axis lies between columns 31 and 32: a pixel at column 0 goes to 32,
                // or to 31 when mirrored, and one at -5 goes to 27 or 36.
                const int32_t c = pick.mirrored ? kAnchorColumn - column - 1 - i : kAnchorColumn + column + i;
                // Skips the pixel rather than the rest of the run, which may start outside the
                // picture and enter it further on.
                if (c < 0 || c >= kW) continue;
                const uint16_t px = Hued(f.palette[p[at + size_t(i)]], hue);
                g_picture[size_t(row * kW + c)] = px;
            }
        // Also reached for runs above the picture: their pixels must be passed over to find the
        // next header.
        at += size_t(length);
    }
}

// Facings 0, 2, 4 and 6 use tables 0 to 3; an odd facing shares the table of the even one below
// it.
int32_t RemapIndex(int32_t facing) { return (facing & 7) / 2; }

// Rows added to the seated picture's position. Drawing, hit test and rectangle all use it, so that
// they agree on where the sitter is.
int32_t ChairOffset(int32_t facing) {
    if (!g_chair) return 0;
    return (facing == 2 || facing == 4) ? g_chair->offsetEastSouth : g_chair->offsetNorthWest;
}

bool GhostMismatch(CMobile* m) { return pPlayerObject && pPlayerObject->IsGhost() != m->IsGhost(); }

int32_t WornAnim(CMobile* m, CItemObj* item) {
    int32_t id = AnimIdOf(item);
    if (id == 538 && m->graphic == 401) id = 986;
    return id;
}

// The body and its worn items in the seated pose of the facing.
void ComposeMobile(CMobile* m, int32_t facing, bool highlight) {
    // The picture is one buffer shared by all mobiles and by drawing and hit test, so it is
    // cleared and composed anew before each reading.
    g_picture.fill(0);
    const bool mismatch = GhostMismatch(m);
    // -1 stands for no highlight. The ghost mismatch below wins over the highlight, and the
    // highlight over the mobile's or item's own hue.
    const int32_t hl = highlight && Hooks().OnMobile() == m ? GetNotorietyHue(m) : -1;
    auto hueOf = [&](uint32_t own) -> uint32_t {
        if (mismatch) return kHiddenHue;
        return hl >= 0 ? uint32_t(hl) : own;
    };
    // The body goes in first, so that worn items overwrite it.
    Compose(PoseOf(DrawnBody(m->graphic), facing), hueOf(m->hue));
    const bool ordinary =
        (m->layers[13] && AnimIdOf(m->layers[13]) == 538) || (m->layers[19] && AnimIdOf(m->layers[19]) == 528);
    // Either of the two items above switches the whole mobile to the standing layer order.
    const uint8_t* order = ordinary ? LayerOrder(facing) : SeatedOrder(facing);
    CItemObj* const* layers = m->layers;
    for (int32_t pos = 1; pos < kLayerPositions; ++pos) {
        const int32_t layer = order[pos];
        CItemObj* item = layer == 21 ? nullptr : m->Layer(layer);
        if (!item || IsLayerCovered(layer, layers, CMobile::kLayers)) continue;
        if (layers[22] && layers[22]->graphic == 8270 && IsHairOrBeard(item)) continue;
        const int32_t id = WornAnim(m, item);
        if (id < kFirstHumanBody || id >= kFirstNonDrawnBody) continue;
        Compose(PoseOf(id, facing), hueOf(ItemHue(item)));
    }
}

CObj* ChairObjectOf(CMobile* m) {
    if (!g_chair) return nullptr;
    for (CDrawItem* d = DrawManager::getFirstInCell(m->locX, m->locY); d; d = d->nextDraw) {
        // The cell's list can hold objects of other tiles, so the exact location is compared as
        // well.
        if (!d->IsObj() || d->IsMobile() || d->locX != m->locX || d->locY != m->locY) continue;
        auto* o = static_cast<CObj*>(d);
        if (o->graphic == g_chair->graphic && std::abs(o->z - m->z) <= 1) return o;
    }
    return nullptr;
}

}  // namespace

const Chair* FindChair(int32_t graphic) {
    for (const Chair& c : Chairs())
        if (c.graphic == graphic) return &c;
    return nullptr;
}

// Besides answering, this sets g_chair, which the facing, rectangle, drawing and hit test
// functions read. They must follow a true result for the same mobile: a false result does not
// clear g_chair, which may then belong to another sitter.
bool IsSeated(CMobile* m) {
    if (!m || !m->inList || m->graphic < kFirstHumanBody || m->graphic >= kFirstNonDrawnBody || m->IsGhost() ||
        m->moving || m->layers[kMountLayer])
        return false;
    if (m->IsPlayer() && static_cast<CPlayerMobile*>(m)->stepInProgress) return false;
    for (CDrawItem* d = DrawManager::getFirstInCell(m->locX, m->locY); d; d = d->nextDraw) {
        if (!d->IsObj() || d->IsMobile() || d->locX != m->locX || d->locY != m->locY) continue;
        auto* o = static_cast<CObj*>(d);
        if (std::abs(o->z - m->z) > 1) continue;
        const Chair* c = FindChair(o->graphic);
        if (!c || !c->facings) continue;
        g_chair = c;
        // The first chair found decides. If it requires rest and the mobile is not at rest, the
        // answer is false without looking at further objects.
        return !(c->facings & kStillOnly) || m->atRest;
    }
    return false;
}

int32_t NearestChairFacing(const Chair& chair, int32_t direction) {
    const int32_t d = direction & 7;
    // Tries the nearest facings first, and the higher direction wins a tie. Direction 1 on a chair
    // with all four facings gives 2, not 0; direction 3 on a chair with facings 2 and 6 tries 4 in
    // vain and then takes 2.
    for (int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
        const int32_t f = (d + step + 8) & 7;
        if (FacingAllowed(chair, f)) return f;
    }
    // The opposite direction is the one left untested: a chair that allows just facing 0 gives 0
    // for direction 4.
    return (d + 4) & 7;
}

int32_t NearestChairFacing(int32_t direction) {
    if (!g_chair) return direction & 7;
    return NearestChairFacing(*g_chair, direction);
}

Rect SeatedRect(CMobile* m) {
    const Anchor a = AnchorOf(m);
    const Rect none{a.x, a.baseY, a.x, a.baseY};
    if (!m->IsPlayer() && (m->serverFlags & kHiddenFlag)) return none;
    const int32_t facing = NearestChairFacing(m->direction);
    Rect r = FrameRect(PoseOf(DrawnBody(m->graphic), facing), a);
    for (int32_t layer = 1; layer < kMountLayer; ++layer) {
        CItemObj* item = layer == 21 ? nullptr : m->Layer(layer);
        const int32_t id = WornAnim(m, item);
        if (!item || id < kFirstHumanBody || id >= kFirstNonDrawnBody) continue;
        const Rect ir = FrameRect(PoseOf(id, facing), a);
        // An empty rectangle must not enter the union, where its position would still stretch the
        // result.
        if (ir.empty()) continue;
        r = r.empty() ? ir
                      : Rect{std::min(r.left, ir.left), std::min(r.top, ir.top), std::max(r.right, ir.right),
                             std::max(r.bottom, ir.bottom)};
    }
    // The remap lowers the picture by up to 26 rows (north and west; 12 east and south) and the
    // chair's offset adds to that: 32 rows below are not always enough, and a pixel drawn outside
    // the rectangle would stay on the screen after the sitter leaves.
    const int32_t lowered = ((facing == 0 || facing == 6) ? 26 : 12) + ChairOffset(facing);
    // With an offset of 14 at facing 0 the picture comes down 26 + 14 = 40 rows, so 40 replaces
    // the usual 32. The 16 columns at each side cover the sideways shift of the bend, at most 8.
    r = {r.left - 16, r.top - 16, r.right + 16, r.bottom + std::max(32, lowered)};
    m->cellShift = 0;
    return Hooks().GrowForEffects(m, r);
}

void SeatedDraw(CMobile* m, const Rect& clip) {
    if (!m || (m->serverFlags & kHiddenFlag)) return;
    const int32_t facing = NearestChairFacing(m->direction);
    const Anchor a = AnchorOf(m);
    const Point corner = DrawManager::ViewCorner();
    ComposeMobile(m, facing, true);

    const SceneTarget& t = SceneView::CurrentTarget();
    if (t.surface.valid()) {
        // Position of the picture's left column relative to the surface's corner; the anchor is
        // column 32, row 80 of the picture.
        const int64_t x = int64_t(a.x) - t.corner.x - kAnchorColumn;
        const int64_t y = int64_t(a.baseY) - t.corner.y - kAnchorRow + ChairOffset(facing);
        // The clip in the surface's coordinates.
        const Rect c = clip.offset({-t.origin.x, -t.origin.y}).intersect(t.surface.clip);
        const auto& remap = RemapTables().table[size_t(RemapIndex(facing))];
        for (int32_t r = 0; r < kH; ++r) {
            const int64_t sy = y + r - t.origin.y;
            if (sy < c.top || sy >= c.bottom) continue;
            uint16_t* row = t.surface.row(int32_t(sy));
            for (int32_t col = 0; col < kW; ++col) {
                const int64_t sx = x + col - t.origin.x;
                if (sx < c.left || sx >= c.right) continue;
                // The remap runs from output to source, so each output pixel is looked up once and
                // the bend leaves no holes. A value of 0 is transparent.
                const uint16_t px = g_picture[remap[size_t(r * kW + col)]];
                if (px) row[sx] = px;
            }
        }
    }
    // At these facings part of the chair belongs in front of the sitter, so it is drawn again over
    // the picture, clipped near its centre. With the centre at 100 and an overlap of 3, facing 6
    // redraws from column 97 to the right, and facing 0 up to column 103.
    if ((facing == 0 || facing == 6) && g_chair && g_chair->overlap) {
        if (CObj* chair = ChairObjectOf(m)) {
            const Chair* keep = g_chair;
            const int32_t centre = (chair->screenRect.left + chair->screenRect.right) / 2 - corner.x;
            Rect narrowed = clip;
            if (facing == 6)
                narrowed.left = std::max(narrowed.left, centre - keep->overlap);
            else
                narrowed.right = std::min(narrowed.right, centre + keep->overlap);
            if (!narrowed.empty()) chair->DrawClip(narrowed);
            // Restores the sitter's chair, whatever drawing the chair did to the shared pointer.
            g_chair = keep;
        }
    }
    // Comes last, so that effects lie over both the sitter and the redrawn chair.
    Hooks().DrawEffects(m, clip);
}

bool SeatedHitTest(CMobile* m, int32_t x, int32_t y) {
    if (!m) return false;
    const int32_t facing = NearestChairFacing(m->direction);
    const Anchor a = AnchorOf(m);
    // Composed without the highlight, since the test asks whether a pixel is set and not which
    // colour it has.
    ComposeMobile(m, facing, false);
    const int64_t c = int64_t(x) - (int64_t(a.x) - kAnchorColumn);
    // The inverse of the placement used for drawing, with the same anchor, offset and remap, so a
    // hit follows the bent picture and not the standing one.
    const int64_t r = int64_t(y) - (int64_t(a.baseY) - kAnchorRow + ChairOffset(facing));
    if (c < 0 || c >= kW || r < 0 || r >= kH) return false;
    return g_picture[RemapTables().table[size_t(RemapIndex(facing))][size_t(r * kW + c)]] != 0;
}

}  // namespace ChairSitRenderer
