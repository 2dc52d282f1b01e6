// Path finding and the client-side path walker. PathManager searches a walkable path between two
// cells (A* over the eight directions, each step costing 1) with the walk code's cell test; the
// search returns the goal node and the caller links the chain forward (RelinkPathNodes) to step
// along it. The walker (StepAlongPath, once per game tick) requests one step at a time toward
// the next node: the game view's walk-to-click and the follow mode start it.
//
// The nodes come from a pool taken once (enough for 5000 expansions) and are found by cell through
// a hash; they stay valid until the next search or FreeNodes, which also ends the walk, so the
// walker's current node never outlives its node. A search reads each cell's surfaces once.
// Main thread only.
#pragma once
#include <cstdint>

struct PathNode {
    float f = 0, h = 0, g = 0;
    int32_t x = 0, y = 0, z = 0;
    PathNode* parent = nullptr;  // toward the start
    PathNode* neighbours[8] = {};
    PathNode* next = nullptr;  // open or closed list
    // Filled by RelinkPathNodes: toward the goal.
    PathNode* nextOnPath = nullptr;
    // The walker's facing slot: the direction the player faces when standing on this node.
    int32_t direction = 0;
    bool closed = false;
};

namespace PathManager {
// The searches' caps: the callers' limits and the hard one.
constexpr int32_t kClickLimit = 500;
constexpr int32_t kMaxExpansions = 5000;
// The goal's height tolerance.
constexpr int32_t kGoalZTolerance = 8;

void startup();
void shutdown();
// The goal node of a path from start to within `tolerance` cells (and 8 in z) of the goal, or
// null when none is found within `limit` expansions (never more than 5000). The nodes of an
// earlier search are freed first. While the view is on the surface a goal across its seam is
// taken at its copy nearest the start, in the start's continuous cells.
PathNode* FindPath(int32_t startX, int32_t startY, int32_t startZ, int32_t goalX, int32_t goalY, int32_t goalZ,
                   int32_t limit, int32_t tolerance);
// Frees every node of the last search and ends a path walk that stood on them.
void FreeNodes();
// How many nodes the last search expanded.
int32_t ExpansionCount();
// How many nodes the last search made (never more than the pool: the start and 8 per expansion).
int32_t NodeCount();
}  // namespace PathManager

// Links the chain from the start to `goal` forward (nextOnPath) and returns the start node (the
// end of the parent chain). Null for null.
PathNode* RelinkPathNodes(PathNode* goal);

// The client-side path walk (global, as the game view, the follow mode and the server's path
// request share it).
struct ClientPathState {
    bool active = false;
    PathNode* current = nullptr;  // one of PathManager's nodes while active
    int32_t startX = 0, startY = 0, startZ = 0;
};
ClientPathState& ClientPath();
// Starts walking the path that ends at goal (from FindPath): the current node is its start,
// facing `facing`. False (nothing started) for null.
bool BeginPathWalk(PathNode* goal, int32_t facing);
// Ends the walk and frees the nodes.
void EndPathWalk();
// The follow mode's walk: a path from the player to within one cell of (x, y, z), searched with
// the follow limit and walked; false (and no walk) when none is found.
constexpr int32_t kFollowLimit = 100;
bool StartFollowPath(int32_t x, int32_t y, int32_t z);

// Map direction of each cell offset: index d gives (dx, dy).
constexpr int32_t kPathDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kPathDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// The direction of (dx, dy), -1 when it is not one step.
int32_t PathDirectionOf(int32_t dx, int32_t dy);

// The next step along a walking path, once per game tick.
void StepAlongPath();
