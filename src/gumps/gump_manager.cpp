#include "gumps/gump_manager.h"

#include "core/app/mv_report.h"

namespace CGumpManager {
namespace {
KeyFocus* g_focus = nullptr;
}  // namespace
void startup() { MVReport::outputText("CGumpManager::startup(): begin.\n"); }
void shutdown() {
    MVReport::outputText("CGumpManager::shutdown(): begin.\n");
    g_focus = nullptr;
}
void Update() {}
void UpdateDesktopRestore() {}
// The desktop layout file comes with the gumps it describes; until then there is nothing to save.
void SaveDesktop() {}
KeyFocus* GetFocus() { return g_focus; }
void SetFocus(KeyFocus* control) { g_focus = control; }
}  // namespace CGumpManager
