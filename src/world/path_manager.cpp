#include "world/path_manager.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/app/mv_report.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/walk_surfaces.h"

namespace {
// Every node a search can make: the start and eight per expansion, taken at start-up, so that a
// search never fails for want of memory.
constexpr int32_t kPoolNodes = PathManager::kMaxExpansions * 8 + 1;
constexpr uint32_t kNodeSlots = 1u << 17;  // the (x, y, z) hash, open addressing
constexpr uint32_t kCellSlots = 1u << 17;  // the surfaces of the cells a search reads

struct NodeSlot {
    uint32_t generation = 0;
    int32_t node = 0;
};
struct CellSlot {
    uint32_t generation = 0;
    int32_t x = 0, y = 0;
    int32_t first = 0, count = 0;  // in g_surfaces
};

std::vector<PathNode> g_pool;
int32_t g_used = 0;
std::vector<NodeSlot> g_nodeSlots;
std::vector<CellSlot> g_cellSlots;
std::vector<WalkRules::Surface> g_surfaces;
uint32_t g_generation = 1;
bool g_ghost = false;
std::vector<PathNode*> g_stack;  // the re-propagation stack
PathNode* g_open = nullptr;  // ascending f at insertion
PathNode* g_closed = nullptr;
int32_t g_expansions = 0;
ClientPathState g_path;

void EnsurePool() {
    if (!g_pool.empty()) return;
    g_pool.resize(kPoolNodes);
    g_nodeSlots.resize(kNodeSlots);
    g_cellSlots.resize(kCellSlots);
    g_surfaces.reserve(1u << 16);
    g_stack.reserve(1024);
}

uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
uint32_t HashCell(int32_t x, int32_t y, int32_t z) {
    return Mix(uint32_t(x) * 0x9E3779B1U ^ uint32_t(y) * 0x85EBCA77U ^ uint32_t(z) * 0xC2B2AE3DU);
}

NodeSlot* FindSlot(int32_t x, int32_t y, int32_t z) {
    for (uint32_t i = HashCell(x, y, z) & (kNodeSlots - 1);; i = (i + 1) & (kNodeSlots - 1)) {
        NodeSlot& s = g_nodeSlots[i];
        if (s.generation != g_generation) return &s;
        const PathNode& n = g_pool[s.node];
        if (n.x == x && n.y == y && n.z == z) return &s;
    }
}

// The surfaces of a cell, collected once per search and kept sorted.
const CellSlot& CellSurfaces(int32_t x, int32_t y) {
    uint32_t i = HashCell(x, y, 0x5bd1e995) & (kCellSlots - 1);
    for (;; i = (i + 1) & (kCellSlots - 1)) {
        CellSlot& s = g_cellSlots[i];
        if (s.generation != g_generation) break;
        if (s.x == x && s.y == y) return s;
    }
    static WalkRules::SurfaceList scratch;
    WalkRules::CollectSurfaces(x, y, g_ghost, &scratch);
    WalkRules::SortSurfaces(scratch.entries, scratch.count);
    CellSlot& s = g_cellSlots[i];
    s.generation = g_generation;
    s.x = x, s.y = y;
    s.first = int32_t(g_surfaces.size());
    s.count = scratch.count;
    g_surfaces.insert(g_surfaces.end(), scratch.entries, scratch.entries + scratch.count);
    return s;
}

// The cell test of a search: an installed test as the walk uses it, else the cached surfaces.
bool TestStep(const PathNode* p, int32_t d, int32_t* z) {
    const int32_t x = p->x + kPathDirX[d], y = p->y + kPathDirY[d];
    if (WalkTileTestInstalled()) return TestWalkTile(x, y, p->z, d, *z);
    const CellSlot back = CellSurfaces(p->x, p->y);
    const CellSlot target = CellSurfaces(x, y);
    return WalkRules::TestSorted(g_surfaces.data() + back.first, back.count, g_surfaces.data() + target.first,
                                 target.count, p->z, d, z);
}

float Distance(int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const double dx = double(gx) - x, dy = double(gy) - y, dz = double(gz) - z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

PathNode* TakeNode(int32_t x, int32_t y, int32_t z) {
    // The pool holds what 5000 expansions can make; a search stops before it runs out.
    PathNode* n = &g_pool[g_used++];
    *n = PathNode{};
    n->x = x, n->y = y, n->z = z;
    return n;
}

// Before the first node whose f is not lower: among equal f the newest comes first.
void InsertOpen(PathNode* n) {
    PathNode** at = &g_open;
    while (*at && (*at)->f < n->f) at = &(*at)->next;
    n->next = *at;
    *at = n;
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

void AddNeighbour(PathNode* p, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const float g = p->g + 1;
    NodeSlot* slot = FindSlot(x, y, z);
    if (slot->generation == g_generation) {
        PathNode* n = &g_pool[slot->node];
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
    PathNode* n = TakeNode(x, y, z);
    slot->generation = g_generation;
    slot->node = int32_t(n - g_pool.data());
    n->parent = p;
    n->g = g;
    n->h = Distance(x, y, z, gx, gy, gz);
    n->f = g + n->h;
    InsertOpen(n);
    RecordNeighbour(p, n);
}

void Expand(PathNode* p, int32_t gx, int32_t gy, int32_t gz) {
    // The straight answers first: a diagonal needs both of its sides, which are straight steps.
    bool open[8] = {};
    int32_t zs[8] = {};
    for (int32_t d = 0; d < 8; d += 2) {
        zs[d] = p->z;
        open[d] = TestStep(p, d, &zs[d]);
    }
    for (int32_t d = 1; d < 8; d += 2) {
        zs[d] = p->z;
        open[d] = open[d - 1] && open[(d + 1) & 7] && TestStep(p, d, &zs[d]);
    }
    for (int32_t d = 0; d < 8; ++d)
        if (open[d]) AddNeighbour(p, p->x + kPathDirX[d], p->y + kPathDirY[d], zs[d], gx, gy, gz);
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
    g_ghost = WalkRules::PlayerIsGhost();
    PathNode* start = TakeNode(sx, sy, sz);
    start->h = Distance(sx, sy, sz, gx, gy, gz);
    start->f = start->h;
    g_open = start;
    NodeSlot* slot = FindSlot(sx, sy, sz);
    slot->generation = g_generation;
    slot->node = 0;
    while (g_open) {
        PathNode* n = g_open;
        g_open = n->next;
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
    g_open = g_closed = nullptr;
    g_expansions = 0;
    g_surfaces.clear();
    // A new generation empties both hashes at once.
    if (++g_generation == 0) {
        for (NodeSlot& s : g_nodeSlots) s.generation = 0;
        for (CellSlot& s : g_cellSlots) s.generation = 0;
        g_generation = 1;
    }
}

int32_t ExpansionCount() { return g_expansions; }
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
    CPlayerMobile* p = pPlayerObject;
    if (!p) return false;
    PathNode* goal = PathManager::FindPath(p->locX, p->locY, p->z, x, y, z, kFollowLimit, 1);
    if (!goal) {
        EndPathWalk();
        return false;
    }
    return BeginPathWalk(goal, p->direction & 7);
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
    const bool moves = d == c->direction;
    // Only a step the walk took counts: a refused one would leave the walker ahead of the player.
    if (!RequestWalk(d + 1, -1)) {
        EndPathWalk();
        return;
    }
    PathNode* now = moves ? n : c;
    now->direction = d;
    g_path.current = now;
}
