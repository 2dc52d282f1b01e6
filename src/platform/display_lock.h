// The display lock guards the display surfaces (presentation, mode switches) and the stopping of
// the cursor timer. It is recursive: presentation re-takes it through the cursor drawing.
// Lock order: display, then mouse position, cursor kind, cursor image.
#pragma once
#include <mutex>

namespace platform {
std::recursive_mutex& DisplayLock();
}
