// The 8-bit fonts: loading, measuring and drawing.
#pragma once

namespace FontManager {
void startup();
void shutdown();
}  // namespace FontManager
