// The table of versioned-item ranges: where each data kind starts in the one numbering of
// versioned data items that the loaders and the server's editor messages share.
#pragma once
#include <cstdint>

namespace CVersionManager {
constexpr uint32_t kArt = 299592;
constexpr uint32_t kTileData = 365128;
constexpr uint32_t kAnimData = 366152;
constexpr uint32_t kMessage44 = 368200;
constexpr uint32_t kRegions = 368328;
constexpr uint32_t kMessage94 = 376520;
constexpr uint32_t kMessage92 = 376570;
constexpr uint32_t kMessages40And3F = 380666;
void startup();
void shutdown();
}  // namespace CVersionManager
