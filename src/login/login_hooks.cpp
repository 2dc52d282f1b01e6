#include "login/login_hooks.h"

#include "controls/scroll_choice_gump.h"
#include "core/app/mv_report.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "input/speech_throttle.h"
#include "login/login_actions.h"
#include "login/login_connect.h"
#include "login/login_state.h"
#include "login/shard_gump.h"
#include "net/client_sock.h"
#include "world/held_item.h"

namespace Login {

namespace {

constexpr char kConnectionLost[] = "Connection lost";

class ChoiceListHooks final : public ScrollChoice::LoginHooks {
  public:
    void SortByColumn1(CScrollChoiceGump* list) override { BtnShardSortByColumn1(list); }
    void SortByColumn2(CScrollChoiceGump* list) override { BtnShardSortByColumn2(list); }
    void SortByPing(CScrollChoiceGump* list) override { BtnShardSortByPing(list); }
    void OnListChoice(CScrollChoiceGump* list, CGump* owner, int32_t id, const char* text) override {
        if (auto* shard = dynamic_cast<CShardGump*>(owner)) {
            shard->OnListChoice(id, text);
            return;
        }
        // The older combined list has no server window: its choice is the server choice, and
        // the list closes chosen.
        ChooseListedServer(id);
        if (list && !list->IsClosed()) {
            list->cancelled = 0;
            list->Close();
        }
        GumpHandle& connecting = ScrollChoice::ConnectingMessage();
        if (CGump* box = connecting.get(); box && state().waiting.get() != box) ReplaceWaitingGump(box);
        connecting.reset();
    }
    void BackToMainMenu() override {
        State& s = state();
        if (!s.mainMenu) ReplaceMainMenu();
        g_connected = false;
        s.gamePhase = false;
        s.backToMenu = true;
    }
    void ShowConnecting() override {
        // The box links itself as a top-level gump.
        auto* box = new CWaitingGump(-1, -1, ScrollChoice::kConnectingText, nullptr, 0, 0, 0, nullptr);
        CGumpManager::SetModal(box);
        box->HideButton();
        ScrollChoice::ConnectingMessage() = GumpHandle(box);
    }
};

class LossSink final : public ConnectionLossSink {
  public:
    void dropHeldPicture() override { DeleteHeldPicture(); }
    void showConnectionLost() override {
        // Lines typed by this character are not spoken after the connection comes back.
        EmptySpeechQueue("connection lost");
        state().creation.sent = false;  // the creation's answer is lost with the connection
        if (WaitingGump()) return;
        ReplaceWaitingGump(CGumpManager::ShowMessage(kConnectionLost, nullptr, 1, 1, nullptr));
    }
    void reconnect(CClientSock& fresh) override {
        State& s = state();
        // Back at the menu the road has ended: nothing logs in behind it.
        if (s.backToMenu) return;
        ChooseServer(0);
        const ChosenLoginServer& c = ChosenLogin();
        if (!c.valid || fresh.connect(c.address, c.port) != 1) {
            MVReport::outputText("ConnectionLossSink::reconnect: the login server did not answer.\n");
            return;
        }
        g_connected = true;
        SendAccountLogin(s.account.c_str(), s.password.c_str(), s.keyByte);
    }
};

class WaitingHooks final : public WaitingGumpHooks {
  public:
    void OnButton(CWaitingGump* box) override { BtnWaitingCancel(box); }
};

}  // namespace

void InstallLoginHooks() {
    static ChoiceListHooks lists;
    static LossSink loss;
    static WaitingHooks waiting;
    ScrollChoice::SetLoginHooks(&lists);
    SetConnectionLossSink(&loss);
    SetWaitingGumpHooks(&waiting);
}

}  // namespace Login
