/*
 * Answers the paperdoll's log-out request with a yes / no dialog, leaving each outcome to the
 * callback handed to it.
 */
#include "app/app_paperdoll_hooks.h"

#include "dialogs/text/yes_no_gump.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "login/login_actions.h"

void AppPaperdollHooks::AskLogOut() {
    CGumpManager::AddGump(new CYesNoGump(kLogOutQuestion, &BtnQuitDialogYes, &BtnCloseGump, nullptr));
}

AppPaperdollHooks& TheAppPaperdollHooks() {
    static AppPaperdollHooks hooks;
    return hooks;
}
