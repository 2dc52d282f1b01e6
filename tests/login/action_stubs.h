// Stand-ins for the login road's button actions in the screens' tests: each records the gump it
// was called with, so a test sees which action a button, key or double click reached. Included
// by exactly one source of a test executable.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "login/login_actions.h"
#include "login/login_state.h"

namespace mvtest {
struct ActionCall {
    std::string action;
    CGump* gump;
};
inline std::vector<ActionCall>& ActionCalls() {
    static std::vector<ActionCall> calls;
    return calls;
}
inline void Record(const char* action, CGump* g) { ActionCalls().push_back({action, g}); }
}  // namespace mvtest

#define MV_STUB_ACTION(name) \
    void name(CGump* g) { mvtest::Record(#name, g); }
MV_STUB_ACTION(BtnAcctLoginOK)
MV_STUB_ACTION(BtnAcctLoginCancel)
MV_STUB_ACTION(BtnQuitProgram)
MV_STUB_ACTION(BtnReturnToMainMenu)
MV_STUB_ACTION(BtnOpenAccountPage)
MV_STUB_ACTION(BtnOpenPortalPage)
MV_STUB_ACTION(BtnOpenRegistrationPage)
MV_STUB_ACTION(BtnOpenSupportPage)
MV_STUB_ACTION(BtnShardSelectOK)
MV_STUB_ACTION(BtnShardSelectPreset)
MV_STUB_ACTION(BtnShardSelectCancel)
MV_STUB_ACTION(BtnShardSortByColumn1)
MV_STUB_ACTION(BtnShardSortByColumn2)
MV_STUB_ACTION(BtnShardSortByPing)
MV_STUB_ACTION(BtnCharSelectPlay)
MV_STUB_ACTION(BtnPlayCharOK)
MV_STUB_ACTION(BtnCharSelectNew)
MV_STUB_ACTION(BtnCharSelectDelete)
MV_STUB_ACTION(BtnDeleteCharConfirm)
MV_STUB_ACTION(BtnCharSelectBack)
MV_STUB_ACTION(ReconnectAndLogin)
MV_STUB_ACTION(BtnWaitingCancel)
MV_STUB_ACTION(BtnQuitDialogYes)
MV_STUB_ACTION(BtnQuitGameYes)
#undef MV_STUB_ACTION
void LogOutToMainMenu() { mvtest::Record("LogOutToMainMenu", nullptr); }
namespace Login {
void ReplaceMainMenu() { mvtest::Record("ReplaceMainMenu", nullptr); }
// The server choice as far as the screens see it: the id, and the shard gump closing.
inline std::vector<int32_t>& ChosenIds() {
    static std::vector<int32_t> ids;
    return ids;
}
void ChooseListedServer(int32_t id) {
    ChosenIds().push_back(id);
    DeleteScreen(state().shard);
}
void ConnectAndSendAccountLogin(CGump* owner) { mvtest::Record("ConnectAndSendAccountLogin", owner); }
}  // namespace Login
