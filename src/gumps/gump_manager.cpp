// PLACEHOLDER bodies: the gump manager is being built.
#include "gumps/gump_manager.h"

#include "core/app/mv_report.h"

namespace CGumpManager {
namespace {
Singletons g_singles;
Point g_cascade{16, 16};
}  // namespace
void startup() { MVReport::outputText("CGumpManager::startup(): begin.\n"); }
void shutdown() { MVReport::outputText("CGumpManager::shutdown(): begin.\n"); }
void Update() {}
void UpdateDesktopRestore() {}
// The desktop layout file comes with the gumps it describes; until then there is nothing to save.
void SaveDesktop() {}
Singletons& Singles() { return g_singles; }
CGump* GetGumpAt(int32_t, int32_t, CGump*, bool) { return nullptr; }
void StackBarks() {}
Point& CascadePosition() { return g_cascade; }
void DrawAllGumps(const Rect&, int) {}
void RecreateDrawContext() {}
bool DrawContextReady() { return false; }
CGump* PassTooltip() { return nullptr; }
void ClearPassTooltip(CGump*) {}
bool AddSaveUnder(const Rect&) { return false; }
const DrawTarget& CurrentDrawTarget() {
    static DrawTarget none;
    return none;
}
}  // namespace CGumpManager

bool RectsIntersect(const Rect& a, const Rect& b) {
    return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}
Rect ClipScreenRect(const Rect& a, const Rect& b) { return a.intersect(b); }
