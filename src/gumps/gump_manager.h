// The gump manager: windows opened, stacked, drawn, updated and closed.
#pragma once

namespace CGumpManager {
void startup();
void shutdown();
void Update();
void UpdateDesktopRestore();
}  // namespace CGumpManager
