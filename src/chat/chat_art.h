// The gump arts of the chat window and its dialog beside the chat controls' own (ChatArt):
// the minimised picture and its new-message mark, the grips and the header buttons.
#pragma once
#include <cstdint>

namespace ChatWindowArt {
constexpr int32_t kMinimised = 2642, kMinimisedMark = 2643;
constexpr int32_t kGrip = 2703, kClose = 2708, kClosePressed = 2709, kMinimise = 2710, kMinimisePressed = 2711;
constexpr int32_t kOk = 2714, kOkPressed = 2715;
constexpr int32_t kHeaderArrow = 252, kHeaderArrowPressed = 253, kArrowBacking = 256;
}  // namespace ChatWindowArt
