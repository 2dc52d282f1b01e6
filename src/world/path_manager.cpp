#include "world/path_manager.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/app/mv_report.h"
#include "world/mobile.h"
#include "world/player_movement.h"

namespace {
// Every node of the last search; the open and closed lists run through them by `next`.
std::vector<std::unique_ptr<PathNode>> g_nodes;
std::unordered_map<uint64_t, PathNode*> g_byCell;
PathNode* g_open = nullptr;  // ascending f
PathNode* g_closed = nullptr;
int32_t g_expansions = 0;
ClientPathState g_path;

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    return uint64_t(uint32_t(x) & 0xFFFFF) << 40 | uint64_t(uint32_t(y) & 0xFFFFF) << 20 | (uint32_t(z) & 0xFFFFF);
}

float Distance(int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const double dx = double(gx) - x, dy = double(gy) - y, dz = double(gz) - z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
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
    std::vector<PathNode*> stack{from};
    while (!stack.empty()) {
        PathNode* n = stack.back();
        stack.pop_back();
        for (PathNode* m : n->neighbours) {
            if (!m || m->g <= n->g + 1) continue;
            m->parent = n;
            m->g = n->g + 1;
            m->f = m->g + m->h;
            stack.push_back(m);
        }
    }
}

void AddNeighbour(PathNode* p, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
    const float g = p->g + 1;
    const auto it = g_byCell.find(CellKey(x, y, z));
    if (it != g_byCell.end()) {
        PathNode* n = it->second;
        RecordNeighbour(p, n);
        if (g < n->g) {
            n->parent = p;
            n->g = g;
            n->f = g + n->h;
            if (n->closed) Propagate(n);
        }
        return;
    }
    auto node = std::make_unique<PathNode>();
    PathNode* n = node.get();
    n->x = x, n->y = y, n->z = z;
    n->parent = p;
    n->g = g;
    n->h = Distance(x, y, z, gx, gy, gz);
    n->f = g + n->h;
    g_nodes.push_back(std::move(node));
    g_byCell.emplace(CellKey(x, y, z), n);
    InsertOpen(n);
    RecordNeighbour(p, n);
}

void Expand(PathNode* p, int32_t gx, int32_t gy, int32_t gz) {
    for (int32_t d = 0; d < 8; ++d) {
        int32_t z = p->z;
        if (!TestWalkTile(p->x + kPathDirX[d], p->y + kPathDirY[d], p->z, d, z)) continue;
        if (d & 1) {
            // A diagonal needs both sides open too.
            const int32_t l = (d + 7) & 7, r = (d + 1) & 7;
            int32_t ignored = 0;
            if (!TestWalkTile(p->x + kPathDirX[l], p->y + kPathDirY[l], p->z, l, ignored)) continue;
            if (!TestWalkTile(p->x + kPathDirX[r], p->y + kPathDirY[r], p->z, r, ignored)) continue;
        }
        AddNeighbour(p, p->x + kPathDirX[d], p->y + kPathDirY[d], z, gx, gy, gz);
    }
}
}  // namespace

namespace PathManager {
void startup() {
    MVReport::outputText("PathManager::startup: begin.\n");
    FreeNodes();
}
void shutdown() {
    MVReport::outputText("PathManager::shutdown: begin.\n");
    FreeNodes();
}

PathNode* FindPath(int32_t sx, int32_t sy, int32_t sz, int32_t gx, int32_t gy, int32_t gz, int32_t limit,
                   int32_t tolerance) {
    FreeNodes();
    auto start = std::make_unique<PathNode>();
    start->x = sx, start->y = sy, start->z = sz;
    start->h = Distance(sx, sy, sz, gx, gy, gz);
    start->f = start->h;
    g_open = start.get();
    g_byCell.emplace(CellKey(sx, sy, sz), start.get());
    g_nodes.push_back(std::move(start));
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
    g_byCell.clear();
    g_nodes.clear();
    g_open = g_closed = nullptr;
    g_expansions = 0;
}

int32_t ExpansionCount() { return g_expansions; }
}  // namespace PathManager

PathNode* RelinkPathNodes(PathNode* goal) {
    if (!goal) return nullptr;
    PathNode* n = goal;
    n->nextOnPath = nullptr;
    // The parent chain has no cycle (g falls strictly toward the start), but a damaged one must
    // not hang the tick: it ends after as many links as there are nodes.
    for (size_t guard = 0; n->parent && guard <= g_nodes.size(); ++guard) {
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
