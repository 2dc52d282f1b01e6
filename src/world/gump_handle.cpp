#include "world/gump_handle.h"

#include <unordered_map>

namespace {
// Every live gump by its id (withdrawn at the close), and every gump not yet freed by its address
// (so that a handle made from the pointer of a closed gump still carries its id and compares
// equal to the handles taken while it was open).
struct Registry {
    std::unordered_map<uint32_t, CGump*> live;
    std::unordered_map<const CGump*, uint32_t> ids;
    uint32_t nextId = 1;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

GumpHandle::GumpHandle(const CGump* gump) {
    if (!gump) return;
    const Registry& r = TheRegistry();
    auto it = r.ids.find(gump);
    if (it != r.ids.end()) id_ = it->second;
}

GumpHandle GumpHandle::FromId(uint32_t id) {
    GumpHandle h;
    h.id_ = id;
    return h;
}

CGump* GumpHandle::get() const {
    if (id_ == 0) return nullptr;
    const Registry& r = TheRegistry();
    auto it = r.live.find(id_);
    return it == r.live.end() ? nullptr : it->second;
}

namespace GumpHandles {
uint32_t Register(const CGump* gump) {
    Registry& r = TheRegistry();
    const uint32_t id = r.nextId++;
    if (r.nextId == 0) r.nextId = 1;  // after four billion gumps; 0 is the empty handle
    r.live[id] = const_cast<CGump*>(gump);
    r.ids[gump] = id;
    return id;
}

void Unlink(uint32_t id) { TheRegistry().live.erase(id); }

void Forget(const CGump* gump) { TheRegistry().ids.erase(gump); }
}  // namespace GumpHandles
