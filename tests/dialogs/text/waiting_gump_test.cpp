#include "dialogs/text/waiting_gump.h"

#include <gtest/gtest.h>

#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

class InGameHost : public PresentationHost {
  public:
    bool isInGame() override { return true; }
};

class WaitingGumpTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
    }
    void TearDown() override {
        SetPresentationHost(nullptr);
        g_gameAreaOffset = {0, 0};
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

TEST_F(WaitingGumpTest, CentresOnTheLoginScreenOrOnTheGameView) {
    auto* box = new CWaitingGump(-1, -1, "Connecting...", nullptr, 0, 0, 0, nullptr);
    CGumpManager::AddGump(box);
    EXPECT_EQ(box->x, (640 - box->width) / 2);
    EXPECT_EQ(box->y, (480 - box->height) / 2);

    InGameHost host;
    SetPresentationHost(&host);
    g_gameAreaOffset = {100, 50};
    const Size view = GetGameViewSize();
    auto* inGame = new CWaitingGump(-1, -1, "Lost", nullptr, 0, 1, 0, nullptr);
    CGumpManager::AddGump(inGame);
    EXPECT_EQ(inGame->x, 100 + (view.width - inGame->width) / 2);
    EXPECT_EQ(inGame->y, 50 + (view.height - inGame->height) / 2);

    auto* placed = new CWaitingGump(5, 7, "Here", nullptr, 0, 1, 0, nullptr);
    CGumpManager::AddGump(placed);
    EXPECT_EQ(placed->x, 5);
    EXPECT_EQ(placed->y, 7);
}

TEST_F(WaitingGumpTest, TakesTheFocusAndGivesItBackWhenItCloses) {
    auto* entry = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(entry);
    CGumpManager::SetFocus(entry);
    auto* owner = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(owner);
    owner->visible = 0;

    CGump* box = CGumpManager::ShowMessage("Web browser not found!", owner, 1, 0, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CGumpManager::GetFocus(), box);
    auto* waiting = static_cast<CWaitingGump*>(box);
    const Rect b = waiting->buttonRect();
    ASSERT_FALSE(b.empty());

    box->HandleLButtonUp(b.left - 1, b.top);  // beside the button: nothing
    EXPECT_EQ(CGumpManager::GetModal(), box);
    box->HandleLButtonUp(b.left, b.top);
    EXPECT_EQ(owner->visible, 1);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    EXPECT_EQ(CGumpManager::GetFocus(), entry);
    CGumpManager::FlushClosedGumps();

    // With the remembered window gone, closing leaves no focus.
    box = CGumpManager::ShowMessage("Again", nullptr, 1, 0, nullptr);
    CGumpManager::DeleteGump(entry);
    CGumpManager::DeleteGump(box);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
}

}  // namespace
