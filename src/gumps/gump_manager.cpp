#include "gumps/gump_manager.h"

#include "core/app/mv_report.h"

FocusKind GumpManagerHooks::FocusKindOf(CGump* gump) {
    if (!gump) return FocusKind::None;
    if (gump->IsInputControlGump() || gump->IsUnicodeInputControlGump()) return FocusKind::InputLine;
    return FocusKind::OtherControl;
}

namespace CGumpManager {
namespace {
CGump* g_focus = nullptr;
GumpManagerHooks g_defaultHooks;
GumpManagerHooks* g_hooks = &g_defaultHooks;
}  // namespace
void startup() { MVReport::outputText("CGumpManager::startup(): begin.\n"); }
void shutdown() {
    MVReport::outputText("CGumpManager::shutdown(): begin.\n");
    g_focus = nullptr;
}
void SetHooks(GumpManagerHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
GumpManagerHooks& Hooks() { return *g_hooks; }
void Update() {}
void UpdateDesktopRestore() {}
// The desktop layout file comes with the gumps it describes; until then there is nothing to save.
void SaveDesktop() {}
CGump* GetFocus() { return g_focus; }
void SetFocus(CGump* gump) { g_focus = gump; }
FocusKind FocusKindOfFocus() { return g_hooks->FocusKindOf(g_focus); }
}  // namespace CGumpManager
