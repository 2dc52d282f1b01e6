#include "dialogs/server/dialog_windows.h"

#include "dialogs/server/generic_gump.h"

void DialogWindows::openGenericGump(const GenericGumpRecord& g) {
    new GenericGump(g.x, g.y, g.layout, g.lines, g.serial, g.gumpId);  // the gump list owns it
}

namespace {
DialogWindows g_dialogWindows;
}  // namespace

void InstallDialogWindows() {
    InstallGenericGumps();
    SetServerWindowSink(&g_dialogWindows);
}

void UninstallDialogWindows() { SetServerWindowSink(nullptr); }
