// The cursor table's kinds, arts and entries: what the mouse manager's halves and their callers
// share about the cursor pictures.
#pragma once
#include <cstdint>

#include "gumps/gump_mouse.h"

namespace MouseManager {
// The kinds a window asks for (0 to 22; the framework names them); 23 to 45 are the same in the
// peace set.
constexpr int kCursorArrow = CursorKind::kArrow;  // automatic: an arrow toward the mouse, or the pointer
constexpr int kCursorPointer = CursorKind::kPointer;
constexpr int kCursorTarget = CursorKind::kTarget;
constexpr int kCursorWait = CursorKind::kWait;
constexpr int kRequestableKinds = 23;
constexpr int kPeaceKindOffset = 23;
constexpr int kCursorKinds = 46;
// Kinds 0-7 the far arrows (the player runs), 8-15 the near ones (walks).
constexpr int kNearArrowOffset = 8;
// The cursor arts (item art of the art files) and the hot-spot marker pixel in them.
constexpr int32_t kFirstCursorArt = 24659;
constexpr int32_t kCursorArtCount = 39;
constexpr uint16_t kHotSpotMarker = 992;
// The near-centre ellipse: 9 dx^2 + 16 dy^2 <= this (half axes about 213 and 160 pixels).
constexpr int64_t kNearCentreLimit = 409600;

// One entry of the cursor table: its arts (first is drawn, the others count for the hot spot and
// the size), hot spot, the largest size of its arts and whether it was loaded.
struct CursorEntry {
    int32_t firstArt = -1, lastArt = -1;
    uint8_t hotX = 0, hotY = 0;
    int32_t width = 0, height = 0;
    int32_t loaded = 0;
};
}  // namespace MouseManager
