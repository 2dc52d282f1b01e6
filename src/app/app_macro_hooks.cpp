/*
 * Carries macro requests to the clipboard, the target bar and a quit dialog whose two callbacks
 * both delete it.
 */
#include "app/app_macro_hooks.h"

#include "charwin/target_gump.h"
#include "core/gfx/main_window.h"
#include "dialogs/text/yes_no_gump.h"
#include "gumps/gump_manager.h"
#include "input/window_routing.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {
void QuitYes(CGump* dialog) {
    CGumpManager::DeleteGump(dialog);
    // Posted rather than handled here, so this callback returns before the window closes.
    PostWindowMessage(MakeMessage(WindowMessageKind::Close));
}
void QuitNo(CGump* dialog) { CGumpManager::DeleteGump(dialog); }
}  // namespace

void AppMacroHooks::Paste() { PasteClipboardText(); }

void AppMacroHooks::ShowTarget(uint32_t serial) {
    // An unknown serial, or one that is no mobile, does nothing.
    CObj* o = CObjectManager::FindObject(serial);
    if (o && o->IsMobile()) CTargetGump::ShowTarget(static_cast<CMobile*>(o));
}

void AppMacroHooks::AskQuit() {
    // Dropped while a modal gump is open.
    if (CGumpManager::GetModal()) return;
    CGumpManager::AddGump(new CYesNoGump(kQuitQuestion, QuitYes, QuitNo, nullptr));
}

AppMacroHooks& TheAppMacroHooks() {
    static AppMacroHooks hooks;
    return hooks;
}
