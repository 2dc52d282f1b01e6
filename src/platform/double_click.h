// The desktop's double-click time: the longest gap between two presses that still counts as a
// double click. 500 ms unless a test sets another; read on the main thread.
#pragma once
#include <cstdint>

namespace platform {
constexpr uint32_t kDefaultDoubleClickTimeMs = 500;
uint32_t GetDoubleClickTime();
// For tests; 0 puts the default back.
void SetDoubleClickTime(uint32_t ms);
}  // namespace platform
