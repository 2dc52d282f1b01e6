/*
 * Keeps the double-click time in one relaxed atomic, as no other data is ordered by it; storing 0
 * stores 500.
 */
#include "platform/double_click.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<uint32_t> g_doubleClickMs{kDefaultDoubleClickTimeMs};
}
uint32_t GetDoubleClickTime() { return g_doubleClickMs.load(std::memory_order_relaxed); }
void SetDoubleClickTime(uint32_t ms) {
    g_doubleClickMs.store(ms ? ms : kDefaultDoubleClickTimeMs, std::memory_order_relaxed);
}
}  // namespace platform
