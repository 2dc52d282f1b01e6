// A checked reference to a window: the id the window registry gave the window when it was made.
// The registry withdraws the id when the window closes, so an old handle answers null; ids count
// up and are never reused. World objects, the held item and the targeting state keep their
// windows by these (the windows themselves are above the world: gumps/gump.h registers every
// gump here and includes this header). Main thread only.
#pragma once
#include <cstdint>

class CGump;

// A weak reference to a gump: null once the gump has been closed. Ids are never reused.
class GumpHandle {
  public:
    GumpHandle() = default;
    GumpHandle(const CGump* gump);  // null (or a gump the registry does not know) gives the empty handle
    // The handle of a registered id (the window's own, as CGump::handle hands it out).
    static GumpHandle FromId(uint32_t id);
    CGump* get() const;  // the live gump, or null
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const GumpHandle& o) const { return id_ == o.id_; }
    uint32_t id() const { return id_; }
    void reset() { id_ = 0; }

  private:
    uint32_t id_ = 0;
};

namespace GumpHandles {
// A new id for a gump being made (the gump stores it). 0 is never handed out.
uint32_t Register(const CGump* gump);
// The gump closed: handles to it go null (its id still names it until Forget).
void Unlink(uint32_t id);
// The gump's memory goes: the pointer no longer names it.
void Forget(const CGump* gump);
}  // namespace GumpHandles
