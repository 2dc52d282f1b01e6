#include "world/path_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/app/mv_report.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/walk_surfaces.h"

namespace {
// Every node a search can make: the start and eight per expansion, taken at start-up, so that a
// search never fails for want of memory.
constexpr int32_t kPoolNodes = PathManager::kMaxExpansions * 8 + 1;
// What a search knows of a cell: its sorted surfaces (count -1 until collected) and the first of
// its nodes (one per standing height, chained through g_atCell). The cells round the start
// sit in a square window read by position; the few a long search reaches beyond it go to a hash.
struct CellRecord {
    uint32_t generation = 0;
    int32_t node = -1;
    int32_t first = 0, count = -1;  // in g_surfaces
};
struct HashedCell {
    int32_t x = 0, y = 0;
    CellRecord record;
};
constexpr int32_t kWindowBits = 7, kWindow = 1 << kWindowBits;
constexpr uint32_t kHashSlots = 1u << 17;  // more than the pool's nodes: open addressing never fills

// The open list in list order, cut into chunks of up to kChunk nodes. Each chunk keeps a bound
// on the f of its nodes: f only falls after insertion (an improved node keeps its place), so a
// chunk whose bound is below a new node's f holds no node the insertion could stop at, and is
// passed whole. The order is exactly the plain list's.
constexpr int32_t kChunk = 64;
struct OpenChunk {
    int32_t next = -1;  // the following chunk, -1 at the end
    int32_t begin = 0, end = 0;  // the nodes in use, [begin, end)
    float bound = 0;  // no node here has a higher f
    PathNode* nodes[kChunk];
};
std::vector<OpenChunk> g_chunks;
std::vector<int32_t> g_freeChunks;
int32_t g_openHead = -1;

std::vector<PathNode> g_pool;
// Per pool node: its height and the next node of the same cell (-1 at the end), read together
// when a cell's nodes are searched by height.
struct CellLink {
    int32_t next = -1, z = 0;
};
std::vector<CellLink> g_atCell;
int32_t g_used = 0;
std::vector<CellRecord> g_window;
int32_t g_windowX = 0, g_windowY = 0;  // its north-west cell
std::vector<HashedCell> g_hashed;
std::vector<WalkRules::Surface> g_surfaces;
uint32_t g_generation = 1;
bool g_ghost = false;
bool g_installedTest = false;  // a test stands in for the cell lists during this search
std::vector<PathNode*> g_stack;  // the re-propagation stack
PathNode* g_closed = nullptr;
int32_t g_expansions = 0;
ClientPathState g_path;

void ClearOpen();

void EnsurePool() {
    if (!g_pool.empty()) return;
    g_pool.resize(kPoolNodes);
    g_atCell.resize(kPoolNodes);
    g_window.resize(size_t(kWindow) * kWindow);
    g_hashed.resize(kHashSlots);
    g_surfaces.reserve(1u << 16);
    g_stack.reserve(1024);
    // Enough chunks for every node of the pool in half-full chunks, and one more.
    g_chunks.resize(kPoolNodes / (kChunk / 2) + 2);
    ClearOpen();
}

uint32_t HashCell(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1U ^ uint32_t(y) * 0x85EBCA77U;
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    return h;
}

// The record of cell (x, y) in this search, made empty on first use.
CellRecord* RecordOf(int32_t x, int32_t y) {
    const uint32_t wx = uint32_t(x) - uint32_t(g_windowX), wy = uint32_t(y) - uint32_t(g_windowY);
    CellRecord* r = nullptr;
    if (wx < uint32_t(kWindow) && wy < uint32_t(kWindow)) {
        r = &g_window[(wy << kWindowBits) | wx];
    } else {
        for (uint32_t i = HashCell(x, y) & (kHashSlots - 1);; i = (i + 1) & (kHashSlots - 1)) {
            HashedCell& s = g_hashed[i];
            if (s.record.generation != g_generation) {
                s.x = x, s.y = y;
                r = &s.record;
                break;
            }
            if (s.x == x && s.y == y) return &s.record;
        }
    }
    if (r->generation != g_generation) *r = CellRecord{g_generation, -1, 0, -1};
    return r;
}

// The node standing at height z on the cell, or null.
PathNode* NodeAt(const CellRecord* r, int32_t z) {
    for (int32_t i = r->node; i >= 0; i = g_atCell[i].next)
        if (g_atCell[i].z == z) return &g_pool[i];
    return nullptr;
}

// The surfaces of a cell, collected once per search and kept sorted.
void CollectOnce(CellRecord* r, int32_t x, int32_t y) {
    if (r->count >= 0) return;
    static WalkRules::SurfaceList scratch;
    WalkRules::CollectSurfaces(x, y, g_ghost, &scratch);
    WalkRules::SortSurfaces(scratch.entries, scratch.count);
    r->first = int32_t(g_surfaces.size());
    r->count = scratch.count;
    g_surfaces.insert(g_surfaces.end(), scratch.entries, scratch.entries + scratch.count);
}

// The cell test of a search: an installed test as the walk uses it, else the cached surfaces.
// `back` is the record of p's cell, `target` that of the cell in direction d.
bool TestStep(const PathNode* p, CellRecord* back, CellRecord* target, int32_t d, int32_t* z) {
    const int32_t x = p->x + kPathDirX[d], y = p->y + kPathDirY[d];
    if (g_installedTest) return TestWalkTile(x, y, p->z, d, *z);
    CollectOnce(target, x, y);
    return WalkRules::TestSorted(g_surfaces.data() + back->first, back->count, g_surfaces.data() + target->first,
                                 target->count, p->z, d, z);
}

// The goal seen from the start: while the view is on the surface, which wraps, a goal given
// wrapped (the server's 5117 for the scene's -3 beside a start at 2) is moved by whole turns to
// the nearest copy, so that the search, which keeps cells continuous, can stand on it.
int32_t NearestCopy(int32_t goal, int32_t start, int32_t size) {
    const int64_t delta = (int64_t(goal) - start) % size;
    const int64_t near = delta >= size / 2 ? delta - size : delta < -size / 2 ? delta + size : delta;
    return int32_t(start + near);
}

float Distance(int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const double dx = double(gx) - x, dy = double(gy) - y, dz = double(gz) - z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

PathNode* TakeNode(CellRecord* r, int32_t x, int32_t y, int32_t z) {
    // The pool holds what 5000 expansions can make; a search stops before it runs out.
    const int32_t i = g_used++;
    PathNode* n = &g_pool[i];
    *n = PathNode{};
    n->x = x, n->y = y, n->z = z;
    g_atCell[i] = CellLink{r->node, z};
    r->node = i;
    return n;
}

int32_t NewChunk() {
    const int32_t c = g_freeChunks.back();
    g_freeChunks.pop_back();
    OpenChunk& k = g_chunks[c];
    k.next = -1, k.begin = k.end = 0, k.bound = 0;
    return c;
}

void ClearOpen() {
    g_freeChunks.clear();
    for (int32_t c = int32_t(g_chunks.size()) - 1; c >= 0; --c) g_freeChunks.push_back(c);
    g_openHead = -1;
}

// Puts n at index i (begin <= i <= end) of chunk c, splitting a full chunk in two.
void PutInChunk(int32_t c, int32_t i, PathNode* n) {
    OpenChunk* k = &g_chunks[c];
    if (k->end == kChunk && k->begin > 0) {
        // Room at the front: move the nodes down first.
        const int32_t shift = k->begin;
        std::copy(k->nodes + k->begin, k->nodes + k->end, k->nodes);
        k->begin = 0, k->end -= shift, i -= shift;
    }
    if (k->end == kChunk) {
        const int32_t c2 = NewChunk();
        k = &g_chunks[c];  // (the chunks never move: they are taken at start-up)
        OpenChunk& k2 = g_chunks[c2];
        const int32_t half = kChunk / 2;
        std::copy(k->nodes + half, k->nodes + kChunk, k2.nodes);
        k2.end = kChunk - half;
        k2.next = k->next;
        k->next = c2;
        k->end = half;
        float b = k->nodes[0]->f, b2 = k2.nodes[0]->f;
        for (int32_t j = 1; j < k->end; ++j) b = std::max(b, k->nodes[j]->f);
        for (int32_t j = 1; j < k2.end; ++j) b2 = std::max(b2, k2.nodes[j]->f);
        k->bound = b, k2.bound = b2;
        if (i > half) {
            k = &k2;
            i -= half;
        }
    }
    std::copy_backward(k->nodes + i, k->nodes + k->end, k->nodes + k->end + 1);
    k->nodes[i] = n;
    ++k->end;
    k->bound = std::max(k->bound, n->f);
}

// Before the first node whose f is not lower: among equal f the newest comes first.
void InsertOpen(PathNode* n) {
    const float f = n->f;
    int32_t last = -1;
    for (int32_t c = g_openHead; c >= 0; last = c, c = g_chunks[c].next) {
        OpenChunk& k = g_chunks[c];
        if (k.bound < f) continue;
        float seen = -1e30f;
        for (int32_t i = k.begin; i < k.end; ++i) {
            if (k.nodes[i]->f >= f) {
                PutInChunk(c, i, n);
                return;
            }
            seen = std::max(seen, k.nodes[i]->f);
        }
        k.bound = seen;  // every node here is lower: the bound tightens
    }
    if (last < 0) {
        g_openHead = NewChunk();
        last = g_openHead;
    }
    PutInChunk(last, g_chunks[last].end, n);
}

// The first node of the open list, taken out; null when it is empty.
PathNode* TakeFirstOpen() {
    while (g_openHead >= 0) {
        OpenChunk& k = g_chunks[g_openHead];
        if (k.begin < k.end) return k.nodes[k.begin++];
        g_freeChunks.push_back(g_openHead);
        g_openHead = k.next;
    }
    return nullptr;
}

void RecordNeighbour(PathNode* p, PathNode* n) {
    for (PathNode*& slot : p->neighbours) {
        if (slot == n) return;
        if (!slot) {
            slot = n;
            return;
        }
    }
}

// A closed node got cheaper: its neighbours that can be reached more cheaply through it follow.
void Propagate(PathNode* from) {
    g_stack.clear();
    g_stack.push_back(from);
    while (!g_stack.empty()) {
        PathNode* n = g_stack.back();
        g_stack.pop_back();
        for (PathNode* m : n->neighbours) {
            if (!m || m->g <= n->g + 1) continue;
            m->parent = n;
            m->g = n->g + 1;
            m->f = m->g + m->h;
            g_stack.push_back(m);
        }
    }
}

void AddNeighbour(PathNode* p, CellRecord* r, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const float g = p->g + 1;
    if (PathNode* n = NodeAt(r, z)) {
        RecordNeighbour(p, n);
        if (g < n->g) {
            // It keeps its place in the open list.
            n->parent = p;
            n->g = g;
            n->f = g + n->h;
            if (n->closed) Propagate(n);
        }
        return;
    }
    PathNode* n = TakeNode(r, x, y, z);
    n->parent = p;
    n->g = g;
    n->h = Distance(x, y, z, gx, gy, gz);
    n->f = g + n->h;
    InsertOpen(n);
    RecordNeighbour(p, n);
}

void Expand(PathNode* p, int32_t gx, int32_t gy, int32_t gz) {
    CellRecord* back = RecordOf(p->x, p->y);
    if (!g_installedTest) CollectOnce(back, p->x, p->y);
    CellRecord* cells[8];
    for (int32_t d = 0; d < 8; ++d) cells[d] = RecordOf(p->x + kPathDirX[d], p->y + kPathDirY[d]);
    // The straight answers first: a diagonal needs both of its sides, which are straight steps.
    bool open[8] = {};
    int32_t zs[8] = {};
    for (int32_t d = 0; d < 8; d += 2) {
        zs[d] = p->z;
        open[d] = TestStep(p, back, cells[d], d, &zs[d]);
    }
    for (int32_t d = 1; d < 8; d += 2) {
        zs[d] = p->z;
        open[d] = open[d - 1] && open[(d + 1) & 7] && TestStep(p, back, cells[d], d, &zs[d]);
    }
    for (int32_t d = 0; d < 8; ++d)
        if (open[d]) AddNeighbour(p, cells[d], p->x + kPathDirX[d], p->y + kPathDirY[d], zs[d], gx, gy, gz);
}
}  // namespace

namespace PathManager {
void startup() {
    MVReport::outputText("PathManager::startup: begin.\n");
    EnsurePool();
    FreeNodes();
}
void shutdown() {
    MVReport::outputText("PathManager::shutdown: begin.\n");
    FreeNodes();
}

PathNode* FindPath(int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz, int32_t limit,
                   int32_t tolerance) {
    FreeNodes();
    EnsurePool();
    if (MapManager::CenterX() < MapManager::kSurfaceWidth) {
        gx = NearestCopy(gx, sx, MapManager::kSurfaceWidth);
        gy = NearestCopy(gy, sy, MapManager::kSurfaceHeight);
    }
    g_ghost = WalkRules::PlayerIsGhost();
    g_installedTest = WalkTileTestInstalled();
    g_windowX = sx - kWindow / 2, g_windowY = sy - kWindow / 2;
    PathNode* start = TakeNode(RecordOf(sx, sy), sx, sy, sz);
    start->h = Distance(sx, sy, sz, gx, gy, gz);
    start->f = start->h;
    InsertOpen(start);
    while (PathNode* n = TakeFirstOpen()) {
        n->next = g_closed;
        n->closed = true;
        g_closed = n;
        if (++g_expansions > limit || g_expansions > kMaxExpansions) return nullptr;
        if (std::abs(int64_t(gx) - n->x) <= tolerance && std::abs(int64_t(gy) - n->y) <= tolerance &&
            std::abs(int64_t(gz) - n->z) <= kGoalZTolerance)
            return n;
        Expand(n, gx, gy, gz);
    }
    return nullptr;
}

void FreeNodes() {
    g_path.active = false;
    g_path.current = nullptr;
    g_used = 0;
    g_closed = nullptr;
    if (!g_chunks.empty()) ClearOpen();
    g_expansions = 0;
    g_surfaces.clear();
    // A new generation empties the window and the hash at once.
    if (++g_generation == 0) {
        for (CellRecord& r : g_window) r.generation = 0;
        for (HashedCell& s : g_hashed) s.record.generation = 0;
        g_generation = 1;
    }
}

int32_t ExpansionCount() { return g_expansions; }
int32_t NodeCount() { return g_used; }
}  // namespace PathManager

PathNode* RelinkPathNodes(PathNode* goal) {
    if (!goal) return nullptr;
    PathNode* n = goal;
    n->nextOnPath = nullptr;
    // The parent chain has no cycle (g falls strictly toward the start), but a damaged one must
    // not hang the tick: it ends after as many links as there are nodes.
    for (int32_t guard = 0; n->parent && guard <= g_used; ++guard) {
        n->parent->nextOnPath = n;
        n = n->parent;
    }
    return n;
}

ClientPathState& ClientPath() { return g_path; }

bool BeginPathWalk(PathNode* goal, int32_t facing) {
    PathNode* start = RelinkPathNodes(goal);
    if (!start) return false;
    g_path.active = true;
    g_path.current = start;
    g_path.startX = start->x, g_path.startY = start->y, g_path.startZ = start->z;
    start->direction = facing & 7;
    return true;
}

void EndPathWalk() { PathManager::FreeNodes(); }

bool StartFollowPath(int32_t x, int32_t y, int32_t z) {
    if (!pPlayerObject) return false;
    // From where the next step starts (the player's shown cell lags behind the queued steps).
    int32_t sx = 0, sy = 0, sz = 0;
    WalkStart(&sx, &sy, &sz);
    PathNode* goal = PathManager::FindPath(sx, sy, sz, x, y, z, kFollowLimit, 1);
    if (!goal) {
        EndPathWalk();
        return false;
    }
    return BeginPathWalk(goal, WalkFacing());
}

int32_t PathDirectionOf(int32_t dx, int32_t dy) {
    for (int32_t d = 0; d < 8; ++d)
        if (kPathDirX[d] == dx && kPathDirY[d] == dy) return d;
    return -1;
}

void StepAlongPath() {
    if (!g_path.active) return;
    // The walk waits while three steps are unanswered, or the queue is full.
    if (UnacknowledgedSteps() >= 3 || Walk().count >= WalkState::kQueue) return;
    PathNode* c = g_path.current;
    PathNode* n = c ? c->nextOnPath : nullptr;
    if (!n) {
        EndPathWalk();
        return;
    }
    const int32_t d = PathDirectionOf(n->x - c->x, n->y - c->y);
    if (d < 0) {
        // The next node is not a neighbour: nothing can be requested toward it.
        MVReport::warning("StepAlongPath: the next node (%d, %d) is not next to (%d, %d); the path ends.\n", n->x, n->y,
                          c->x, c->y);
        EndPathWalk();
        return;
    }
    // Only a step the walk took counts: a refused one would leave the walker ahead of the player.
    if (!RequestWalk(d + 1, -1)) {
        EndPathWalk();
        return;
    }
    // What was queued decides where the walker stands: a move toward the node goes there, a turn
    // toward it stays; a step that slid elsewhere has left the path, which ends.
    const StepQueueEntry& queued = Walk().entries[Walk().count - 1];
    if (queued.direction != d) {
        EndPathWalk();
        return;
    }
    PathNode* now = queued.isMove() ? n : c;
    now->direction = d;
    g_path.current = now;
}
