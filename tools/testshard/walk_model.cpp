/*
 * Decides from the install's map files whether a step can be taken and at which height. Open loads
 * the tile tables whole and leaves three streams open, from which BlockAt reads blocks of 8 by 8
 * cells on demand and keeps them. Surfaces turns a cell into a list of things to stand on or bump
 * into, TestCell picks a height from the lists of two cells, and Step adds the rule for diagonals.
 * They share surface_, which the cell stepped from fixes for the whole step, so Open comes first
 * and lookups within a step must run inside a SurfaceScope.
 */
#include "testshard/walk_model.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"

namespace testshard {

namespace {

// Indexed by direction: 0 is y - 1, 2 is x + 1, and the odd directions are the diagonals, which
// Step relies on when it tests the lowest bit.
constexpr int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

constexpr int32_t kTileRecords = 16384, kTileGroup = 32, kTileGroupHeader = 4;
constexpr int32_t kLandRecord = 26, kItemRecord = 37, kItemHeightAt = 16;
// A 4-byte header, then 64 cells of 3 bytes (a 16-bit id and a signed height): 196 bytes.
constexpr int64_t kMapBlockSize = 4 + 64 * 3;
constexpr int64_t kIndexRecord = 12, kStaticRecord = 7;
constexpr int32_t kBlockRows = WalkModel::kMapHeight / 8;

constexpr uint32_t kImpassable = 0x40, kSurfaceFlag = 0x200, kBridgeFlag = 0x400, kGhostPassable = 0x20000000;
constexpr uint16_t kGhostThrough[] = {1682, 1781, 1782, 2118, 2163};
constexpr int32_t kHeadRoom = 16, kReachBonus = 2, kMobileHeight = 16;
// Below or equal to any height a signed byte can hold, so std::max replaces it with the first real
// height.
constexpr int32_t kNone = -128;

// Land with these ids gives no surface at all in Surfaces: it neither blocks nor carries, and only
// the statics of the cell count.
bool SkippedLand(uint16_t id) { return id == 2 || (id >= 430 && id <= 437) || id == 475; }

bool OpenIn(std::ifstream& f, const std::string& dir, const char* name) {
    for (const std::string& where : {dir + "/" + name, dir + "/cd/client/" + name}) {
        f.open(where, std::ios::binary);
        if (f.is_open()) return true;
        f.clear();
    }
    return false;
}

// Reads n bytes at offset; false (nothing read) past the file's end.
bool ReadAt(std::ifstream& f, int64_t offset, uint8_t* out, int64_t n) {
    // A read that ran short leaves the stream in a failed state, and without this reset one bad
    // block would make every later seek fail too.
    f.clear();
    f.seekg(offset);
    if (!f) return false;
    f.read(reinterpret_cast<char*>(out), n);
    return f.gcount() == n;
}

}  // namespace

int32_t WalkModel::Dx(int32_t direction) { return kDx[direction & 7]; }
int32_t WalkModel::Dy(int32_t direction) { return kDy[direction & 7]; }

bool WalkModel::LookupCell(int32_t x, int32_t y, bool surface, int32_t* cx, int32_t* cy) {
    if (surface) {
        // The second modulo brings negative values into range, since % keeps the sign: -1 becomes
        // -1 + 5120 = 5119, and 5120 becomes 0.
        x = ((x % kWrapWidth) + kWrapWidth) % kWrapWidth;
        y = ((y % kMapHeight) + kMapHeight) % kMapHeight;
    }
    if (x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) return false;
    *cx = x;
    *cy = y;
    return true;
}

// The map, index and static streams stay open for BlockAt; only tiledata.mul is read whole. It
// holds 16384 land records followed by 16384 item records, so the two loops must run in this order
// on the same reader.
bool WalkModel::Open(const std::string& installDir, std::string* error) {
    auto fail = [&](const char* name) {
        if (error) *error = std::string("cannot open ") + name + " in " + installDir;
        return false;
    };
    if (!OpenIn(map_, installDir, "map0.mul")) return fail("map0.mul");
    if (!OpenIn(index_, installDir, "staidx0.mul")) return fail("staidx0.mul");
    if (!OpenIn(statics_, installDir, "statics0.mul")) return fail("statics0.mul");
    std::ifstream tiles;
    if (!OpenIn(tiles, installDir, "tiledata.mul")) return fail("tiledata.mul");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(tiles)), std::istreambuf_iterator<char>());
    ByteReader r(bytes.data(), bytes.size());
    landFlags_.assign(kTileRecords, 0);
    landTextured_.assign(kTileRecords, 0);
    itemFlags_.assign(kTileRecords, 0);
    itemHeight_.assign(kTileRecords, 0);
    for (int32_t i = 0; i < kTileRecords; ++i) {
        // A 4-byte header stands before each group of 32 records, so the position can't be
        // computed from the record number alone.
        if (i % kTileGroup == 0) r.skip(kTileGroupHeader);
        const size_t at = r.pos();
        landFlags_[size_t(i)] = r.u32le();
        landTextured_[size_t(i)] = r.u16le() != 0;
        // Seeking from the record's own start skips the fields not read here, whatever was read
        // before.
        r.seek(at + kLandRecord);
    }
    for (int32_t i = 0; i < kTileRecords; ++i) {
        if (i % kTileGroup == 0) r.skip(kTileGroupHeader);
        const size_t at = r.pos();
        itemFlags_[size_t(i)] = r.u32le();
        r.seek(at + kItemHeightAt);
        itemHeight_[size_t(i)] = r.u8();
        r.seek(at + kItemRecord);
    }
    // Checked once after both tables; a short file makes Open fail even though the tables are then
    // partly filled.
    if (r.error()) {
        if (error) *error = "tiledata.mul is short";
        return false;
    }
    return true;
}

// A graphic past the table has no flags, so Surfaces drops it as something that neither blocks nor
// carries.
uint32_t WalkModel::ItemFlags(uint16_t graphic) const { return graphic < itemFlags_.size() ? itemFlags_[graphic] : 0; }
uint8_t WalkModel::ItemHeight(uint16_t graphic) const {
    return graphic < itemHeight_.size() ? itemHeight_[graphic] : 0;
}
uint32_t WalkModel::LandFlags(uint16_t id) const { return id < landFlags_.size() ? landFlags_[id] : 0; }

// Blocks are numbered down the columns, 512 to each: cell (1000, 2000) lies in block 125, 250,
// which is number 125 * 512 + 250 = 64250 and starts at byte 64250 * 196 = 12593000 of the map.
const WalkModel::Block& WalkModel::BlockAt(int32_t bx, int32_t by) {
    const uint32_t number = uint32_t(bx) * kBlockRows + uint32_t(by);
    auto found = blocks_.find(number);
    if (found != blocks_.end()) return found->second;
    // The entry is made before anything is read, so an unreadable block is kept as well, with
    // zeroed cells, and warned of once. References to map elements survive later insertions, so a
    // caller may hold one while other blocks load.
    Block& b = blocks_[number];
    uint8_t raw[kMapBlockSize] = {};
    if (ReadAt(map_, int64_t(number) * kMapBlockSize, raw, kMapBlockSize)) {
        ByteReader r(raw, sizeof raw);
        r.skip(4);
        for (Cell& c : b.cells) {
            c.id = r.u16le();
            c.z = r.s8();
        }
    } else {
        MVReport::warning("testshard: walk: map block %u unreadable\n", unsigned(number));
    }
    uint8_t entry[kIndexRecord];
    if (!ReadAt(index_, int64_t(number) * kIndexRecord, entry, kIndexRecord)) return b;
    ByteReader ir(entry, sizeof entry);
    const uint32_t offset = ir.u32le(), length = ir.u32le();
    // Either mark in the index means a block without statics.
    if (offset == 0xFFFFFFFFu || length == 0) return b;
    const int64_t count = int64_t(length) / kStaticRecord;
    // The length comes straight from the file; this limit keeps a corrupt index from asking for a
    // huge buffer.
    if (count > 4096) {
        MVReport::warning("testshard: walk: block %u claims %lld statics: skipped\n", unsigned(number),
                          static_cast<long long>(count));
        return b;
    }
    std::vector<uint8_t> data(size_t(count * kStaticRecord));
    if (!data.empty() && !ReadAt(statics_, offset, data.data(), int64_t(data.size()))) {
        MVReport::warning("testshard: walk: the statics of block %u run past the file\n", unsigned(number));
        return b;
    }
    ByteReader sr(data.data(), data.size());
    for (int64_t i = 0; i < count; ++i) {
        Static s;
        s.graphic = sr.u16le();
        // The mask keeps the position inside the block's 8 by 8 cells.
        s.x = sr.u8() & 7;
        s.y = sr.u8() & 7;
        s.z = sr.s8();
        sr.u16le();  // hue
        b.statics.push_back(s);
    }
    return b;
}

WalkModel::Cell WalkModel::CellAt(int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    if (!Lookup(x, y, &cx, &cy)) return {};
    // Cells are stored row by row: (1000, 2003) is cell 3 * 8 + 0 = 24 of its block.
    return BlockAt(cx / 8, cy / 8).cells[(cy % 8) * 8 + cx % 8];
}

// Neighbours are looked up with unwrapped coordinates, so that surface_ decides whether x + 1 =
// 5120 means column 0 or column 5120. Off the map the list is empty, and TestCell then finds no
// place to stand.
std::vector<WalkSurface> WalkModel::Surfaces(int32_t x, int32_t y, bool ghost) {
    std::vector<WalkSurface> out;
    int32_t cx = 0, cy = 0;
    if (!Lookup(x, y, &cx, &cy)) return out;
    const Cell land = CellAt(x, y);
    if (!SkippedLand(land.id)) {
        WalkSurface s;
        s.land = true;
        // Impassable land still blocks, but with neither of the other two flags it can't be chosen
        // as a place to stand.
        s.flags = (LandFlags(land.id) & kImpassable) ? kBlocks : kBlocks | kSurface | kBridge;
        // Corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1); untextured land lies
        // flat at its own height.
        int32_t c[4] = {land.z, land.z, land.z, land.z};
        if (land.id < landTextured_.size() && landTextured_[land.id]) {
            c[1] = CellAt(x + 1, y).z;
            c[2] = CellAt(x + 1, y + 1).z;
            c[3] = CellAt(x, y + 1).z;
        }
        const int32_t d02 = std::abs(c[0] - c[2]), d13 = std::abs(c[1] - c[3]);
        // The middle height comes from the diagonal whose ends differ less. Corners 0, 10, 4, 2
        // differ by 4 and by 8, so top is (0 + 4) >> 1 = 2, z is 0 and height 2. The shift rounds
        // down for negative sums as well, where a division would round toward zero.
        s.top = d13 >= d02 ? (c[0] + c[2]) >> 1 : (c[1] + c[3]) >> 1;
        s.z = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
        s.height = s.top - s.z;
        // In direction order: a straight direction takes the mean of the two corners on that side,
        // a diagonal the corner itself. The corners above give 5, 10, 7, 4, 3, 2, 1, 0.
        const int32_t edge[8] = {(c[0] + c[1]) >> 1, c[1], (c[1] + c[2]) >> 1, c[2],
                                 (c[2] + c[3]) >> 1, c[3], (c[3] + c[0]) >> 1, c[0]};
        std::copy(edge, edge + 8, s.edge);
        out.push_back(s);
    }
    const Block& b = BlockAt(cx / 8, cy / 8);
    for (const Static& st : b.statics) {
        if (st.x != cx % 8 || st.y != cy % 8) continue;
        const uint32_t flags = ItemFlags(st.graphic);
        WalkSurface s;
        const bool impassable = (flags & kImpassable) != 0;
        if (flags & (kImpassable | kSurfaceFlag)) s.flags |= kBlocks;
        if (!impassable && (flags & kSurfaceFlag)) s.flags |= kSurface;
        if (!impassable && (flags & kBridgeFlag)) s.flags |= kBridge;
        // A ghost loses only the blocking; a surface or bridge flag stays, so it can still stand
        // on such an item.
        if (ghost &&
            (std::find(std::begin(kGhostThrough), std::end(kGhostThrough), st.graphic) != std::end(kGhostThrough) ||
             (flags & kGhostPassable)))
            s.flags &= ~kBlocks;
        if (s.flags == 0) continue;
        const int32_t height = ItemHeight(st.graphic);
        s.z = st.z;
        // One stands halfway up a bridge item: at z 10 with height 10 its top is 15, while height
        // keeps the full 10 for the reach in TestCell.
        s.top = (flags & kBridgeFlag) ? st.z + height / 2 : st.z + height;
        s.height = height;
        out.push_back(s);
    }
    if (!ghost && obstaclesBlock_)
        for (const WalkObstacle& o : obstacles_) {
            int32_t ox = 0, oy = 0;
            // Both positions are compared after the lookup, so an obstacle given in unwrapped
            // coordinates still matches its cell.
            if (!Lookup(o.x, o.y, &ox, &oy) || ox != cx || oy != cy) continue;
            WalkSurface s;
            s.flags = kBlocks;
            s.z = o.z;
            s.top = o.z + kMobileHeight;
            s.height = kMobileHeight;
            out.push_back(s);
        }
    return out;
}

// Sets the wrap of one step's lookups for the scope (unless a step already set it).
class WalkModel::SurfaceScope {
  public:
    // Only the outermost scope decides: Step sets the value from its starting x, and the scopes in
    // the TestCell calls it makes find it set and leave it. Each one puts back what it found.
    SurfaceScope(int32_t& surface, int32_t fromX) : surface_(surface), saved_(surface) {
        if (surface_ < 0) surface_ = fromX < kWrapWidth ? 1 : 0;
    }
    ~SurfaceScope() { surface_ = saved_; }
    SurfaceScope(const SurfaceScope&) = delete;
    SurfaceScope& operator=(const SurfaceScope&) = delete;

  private:
    int32_t& surface_;
    int32_t saved_;
};

// Works in two passes. The surfaces of the cell left give the floor and the reach; then the
// surfaces of the cell entered are searched for the reachable place nearest to the present height
// with 16 units of free room above it. zOut is written only on success.
bool WalkModel::TestCell(int32_t x, int32_t y, int32_t z, int32_t direction, bool ghost, int32_t* zOut) {
    direction &= 7;
    SurfaceScope scope(surface_, x - kDx[direction]);
    // Where the step starts: the floor stood on and how high a step can reach.
    int32_t floor = kNone, reach = z;
    for (const WalkSurface& s : Surfaces(x - kDx[direction], y - kDy[direction], ghost)) {
        if (s.z > z) continue;
        if (s.land) {
            if (s.top <= z) {
                // On sloping land the edge crossed counts, not the middle, so walking uphill
                // raises the reach along with the ground.
                floor = std::max(floor, s.edge[direction]);
                reach = std::max(reach, s.edge[direction]);
            }
            continue;
        }
        if ((s.flags & kBlocks) && s.top <= z) floor = std::max(floor, s.top);
        if ((s.flags & kBridge) && s.top == z) {
            // Standing on a bridge item lets the step reach its upper end and lowers the floor to
            // its foot. At height 15 on the item with z 10 and height 10, reach becomes 20, then
            // 22 with the bonus, and floor at most 10.
            reach = std::max(reach, s.z + s.height);
            floor = std::min(floor, s.z);
        }
    }
    reach += kReachBonus;

    std::vector<WalkSurface> target = Surfaces(x, y, ghost);
    // The search below needs blockers in rising order, so that everything before index i starts no
    // higher than blocker i.
    std::stable_sort(target.begin(), target.end(), [](const WalkSurface& a, const WalkSurface& b) {
        return a.z != b.z ? a.z < b.z : a.height < b.height;
    });
    WalkSurface ceiling;
    ceiling.flags = kBlocks;
    ceiling.z = ceiling.top = ceiling.height = 128;
    // Without this last blocker, the open space above the topmost real one would never be
    // examined.
    target.push_back(ceiling);

    const int32_t current = std::max(z, floor);
    int32_t best = 1000000, result = kNone, highest = kNone, level = floor;
    bool found = false;
    for (size_t i = 0; i < target.size(); ++i) {
        const WalkSurface& blocker = target[i];
        if (!(blocker.flags & kBlocks)) continue;
        // A gap counts only if it leaves 16 units between the highest top so far, or the floor,
        // and this blocker. On flat land at 0 the land itself opens no gap; the ceiling does,
        // since 128 >= 0 + 16, and the land is taken at height 0.
        if (blocker.z >= level + kHeadRoom && i > 0) {
            for (size_t j = 0; j < i; ++j) {
                const WalkSurface& place = target[j];
                if (!(place.flags & (kSurface | kBridge))) continue;
                // A place below the top of a blocker already passed is buried. A solid surface of
                // height 6 on that land hides it and, with a reach of 2, is itself too high, so
                // the step fails.
                if (place.top < highest || blocker.z - place.top < kHeadRoom) continue;
                // A surface is reached by its top, a bridge by its foot: with a reach of 2, a
                // bridge item at z 0 with height 10 can be stepped on and gives height 5.
                const bool reachable =
                    ((place.flags & kSurface) && place.top <= reach) || ((place.flags & kBridge) && place.z <= reach);
                if (!reachable) continue;
                const int32_t distance = std::abs(place.top - current);
                if (distance < best) {
                    best = distance;
                    result = place.top;
                    found = true;
                }
            }
        }
        level = std::max(level, blocker.top);
        highest = std::max(highest, blocker.top);
    }
    if (found && zOut) *zOut = result;
    return found;
}

bool WalkModel::Step(int32_t x, int32_t y, int32_t z, int32_t direction, bool ghost, int32_t* nx, int32_t* ny,
                     int32_t* nz) {
    direction &= 7;
    SurfaceScope scope(surface_, x);
    const int32_t tx = x + kDx[direction], ty = y + kDy[direction];
    int32_t tz = 0;
    if (!TestCell(tx, ty, z, direction, ghost, &tz)) return false;
    // Odd directions are diagonals. Direction 1 also needs the cells toward 0 and 2, each tested
    // from the starting height; their own heights are dropped.
    if (direction & 1) {
        for (int32_t side : {(direction + 7) & 7, (direction + 1) & 7}) {
            int32_t sz = 0;
            if (!TestCell(x + kDx[side], y + kDy[side], z, side, ghost, &sz)) return false;
        }
    }
    // Still inside the scope, so the starting cell decides: a step in direction 2 from x 5119 ends
    // at x 0, while off the wrapping area the target is given as it is.
    if (surface_ == 0 || !LookupCell(tx, ty, true, nx, ny)) {
        *nx = tx;
        *ny = ty;
    }
    *nz = tz;
    return true;
}

}  // namespace testshard
