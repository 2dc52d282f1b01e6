// What the sources of the mouse manager share: the cursor kinds (mouse_manager.cpp), the buttons
// (mouse_buttons.cpp) and the software cursor (software_cursor.cpp). Private to src/input; the
// guard of each field is written beside it (lock order: display, position, kind, image).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/gfx/geometry.h"
#include "input/cursor_table.h"

namespace MouseManager::detail {

struct CursorState {
    std::mutex positionLock, kindLock, imageLock;
    Point cursorPos;  // top-left of the drawn image; position lock
    CursorEntry table[kCursorKinds];  // position lock
    int shownKind = -1;  // kind lock
    int32_t imageArt = -1;  // image lock
    Size imageSize;  // image lock
    std::atomic<int> requestedKind{0};
    std::atomic<bool> changed{false};
    std::atomic<bool> enabled{false};
    // Published by the main thread (PublishViewState) for the cursor thread.
    std::atomic<bool> peace{true};
    std::atomic<bool> quiet{false};
    std::atomic<bool> mouseThread{false};
    std::atomic<uint64_t> offset{0};  // game-area offset, x high, y low (32 bits each)
    std::atomic<uint64_t> view{0};  // game-view size, width high, height low
};
CursorState& State();

// What a drawing path works from, taken under the position, kind and image locks at once.
struct CursorSnapshot {
    Point pos;  // top-left
    int kind = -1;
    int32_t art = -1;
    Size size;
};
CursorSnapshot TakeSnapshot();

// The cursor position from a mouse (hot-spot) position; both locks taken here.
void StorePosition(int x, int y);

// The software cursor's images and bitmaps go (shutdown; display lock taken here).
void FreeCursorImages();
// The buttons' state goes: no capture, no button held (startup, shutdown).
void ResetButtons();

inline uint64_t PackPair(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }
inline int32_t PairHigh(uint64_t v) { return int32_t(uint32_t(v >> 32)); }
inline int32_t PairLow(uint64_t v) { return int32_t(uint32_t(v)); }

}  // namespace MouseManager::detail
