/*
 * Hands out one process-wide recursive mutex, built on the first call.
 */
#include "platform/display_lock.h"

namespace platform {
std::recursive_mutex& DisplayLock() {
    static std::recursive_mutex lock;
    return lock;
}
}  // namespace platform
