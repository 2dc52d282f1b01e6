/*
 * Keeps live objects in a table of slots that never shrinks; freed slots are chained by index, and
 * the last one freed is reused first.
 */
#include "world/obj_handle.h"

#include <vector>

namespace {
struct Slot {
    CObj* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
// Slot 0 is never used: index 0 is the empty handle.
std::vector<Slot> g_slots(1);
uint32_t g_freeHead = 0;
size_t g_live = 0;
}  // namespace

CObj* ObjHandle::get() const {
    if (index_ == 0 || index_ >= g_slots.size()) return nullptr;
    const Slot& s = g_slots[index_];
    return s.generation == generation_ ? s.object : nullptr;
}

namespace ObjHandles {
uint32_t Acquire(CObj* object) {
    uint32_t index;
    if (g_freeHead) {
        index = g_freeHead;
        g_freeHead = g_slots[index].nextFree;
    } else {
        index = uint32_t(g_slots.size());
        g_slots.emplace_back();
    }
    g_slots[index].object = object;
    g_slots[index].nextFree = 0;
    ++g_live;
    return index;
}
void Release(uint32_t index) {
    // A repeated release stops here on the null object; otherwise the slot would be chained twice
    // and handed to two objects.
    if (index == 0 || index >= g_slots.size() || !g_slots[index].object) return;
    Slot& s = g_slots[index];
    s.object = nullptr;
    // A handle holding generation 1 stops matching once this makes it 2, even after the slot is
    // reused.
    ++s.generation;
    s.nextFree = g_freeHead;
    g_freeHead = index;
    --g_live;
}
uint32_t Generation(uint32_t index) { return index < g_slots.size() ? g_slots[index].generation : 0; }
size_t LiveCount() { return g_live; }
}  // namespace ObjHandles
