// Macro playback inside the whole game tick over a stepped clock: one action per tick that runs
// (the 76 ms floor holds), and the arm/disarm delay counted down by the tick.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_macro_hooks.h"
#include "app/app_startup.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/yes_no_gump.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "net/client_sock.h"
#include "platform/keyboard.h"
#include "support/test_env.h"

TEST(MacroTick, ActionsGoOutOnePerRunningTickWithTheDelayInTicks) {
    mvtest::ScopedSteppedClock sc;
    ResetMacrosForTest();
    g_settings = Settings{};
    TextManager::startup();
    g_clientSock = std::make_unique<CClientSock>();
    CApp::State& s = CApp::state();
    s.inWorld = 1;
    s.lastFullRun = sc.clock.TickCount();
    s.lastKeepAlive = sc.clock.MonotonicSeconds();

    Macro m;
    m.key = platform::vk::F1;
    m.keyData = 0x3Bu << 16;
    m.actionCount = 3;
    m.actions[0].type = MacroAction::Bow;
    m.actions[1].type = MacroAction::Delay;
    m.actions[1].text = "2";
    m.actions[2].type = MacroAction::Salute;
    Macros() = {m};
    PlayMacro(0);
    g_macroActionDelay = 5;

    // Every 40 ms: only every second step is a tick (76 ms floor). Record the time of each sent
    // text command.
    std::vector<uint32_t> sentAt;
    for (int i = 0; i < 40; ++i) {
        sc.clock.Advance(40);
        CApp::Update(1);
        for (uint8_t b : g_clientSock->pendingSend())
            if (b == 0x12) sentAt.push_back(sc.clock.TickCount());
        g_clientSock->clearPendingForTest();
    }
    // Ticks at 80, 160, ...: bow at the first, delay at the second, held 3 ticks, salute at the 6th.
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_EQ(sentAt[1] - sentAt[0], 5u * 80u);
    EXPECT_EQ(PlayingMacro(), -1);
    EXPECT_EQ(g_macroActionDelay, 0);

    s.inWorld = 0;
    g_clientSock = nullptr;
    ResetMacrosForTest();
}

// The program's quit question: one modal dialog at a time; its no closes it.
TEST(MacroTick, TheQuitQuestionIsOneModalDialog) {
    AppMacroHooks& hooks = TheAppMacroHooks();
    hooks.AskQuit();
    auto* dialog = dynamic_cast<CYesNoGump*>(CGumpManager::GetModal());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "Quit         Moravel?");
    hooks.AskQuit();
    int dialogs = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) dialogs += dynamic_cast<CYesNoGump*>(g) != nullptr;
    EXPECT_EQ(dialogs, 1);
    dialog->noButton()->callback(dialog);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
}
