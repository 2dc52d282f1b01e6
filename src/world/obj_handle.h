// A checked reference to a world object: a slot index and the generation the slot had when the
// handle was made. Every CObj takes a slot while it lives (statics included) and frees it when
// it is released or destroyed; the slot's generation then moves on, so an old handle answers
// null. Windows, effects and anything else kept across ticks hold these (or a serial), never a
// pointer.
#pragma once
#include <cstddef>
#include <cstdint>

class CObj;

class ObjHandle {
  public:
    ObjHandle() = default;
    ObjHandle(const CObj* object);  // null gives the empty handle
    CObj* get() const;  // the live object, or null
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjHandle& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    void reset() { index_ = 0, generation_ = 0; }

  private:
    uint32_t index_ = 0;  // 0: empty
    uint32_t generation_ = 0;
};

// True for the player's own mobile (gumps ask without knowing the object classes).
bool IsPlayerObject(const CObj* object);

namespace ObjHandles {
// A new slot for a live object, and its release (the generation moves on).
uint32_t Acquire(CObj* object);
void Release(uint32_t index);
uint32_t Generation(uint32_t index);
size_t LiveCount();
}  // namespace ObjHandles
