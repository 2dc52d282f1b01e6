// The fighting style window: the start values, the exclusive toggles, the arrows that move only
// shown sliders, and the bytes of Apply and OK.
#include "charwin/fighting_gump.h"

#include <gtest/gtest.h>

#include <vector>

#include "charwin/character_desktop.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/fighting_style.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/war_mode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The style values and the war mode are globals that end up in the sent message, so both are reset
// before a test, and the style once more afterwards. The socket is never connected; what is sent
// stays in its queue.
class FightingGumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
        FightingStyle() = FightingStyleValues{};
        g_clientSock = std::make_unique<CClientSock>();
        ResetWarModeForTest();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::shutdown();
        g_clientSock.reset();
        FightingStyle() = FightingStyleValues{};
    }
    // The window belongs to the manager once added, so tests don't delete it. The cast relies on
    // MakeFightingWindow returning this kind of window, which the first test asserts.
    CFightingGump* Make() {
        CGump* g = MakeFightingWindow(40, 50);
        CGumpManager::AddGump(g);  // as the desktop does
        return static_cast<CFightingGump*>(g);
    }
    // A full click, down and up at the same point inside the button, as a toggle would get it from
    // the mouse.
    static void Press(CButtonGump* b) {
        b->HandleLButtonDown(1, 1);
        b->HandleLButtonUp(1, 1);
    }
    // Gives the queue as one run of bytes, not split into messages, and empties it.
    Bytes Sent() {
        auto s = g_clientSock->pendingSend();
        Bytes out(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return out;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

TEST_F(FightingGumpTest, StartValuesChooseTheSecondStyleWithSlidersHidden) {
    CFightingGump* w = Make();
    ASSERT_TRUE(w->IsFightingGump());
    EXPECT_EQ(CGumpManager::Singles().fighting.get(), w);
    EXPECT_EQ(w->SecondToggle()->state(), 1);
    EXPECT_EQ(w->FirstToggle()->state(), 0);
    EXPECT_FALSE(w->SlidersShown());
    // A hidden slider's arrows do nothing; Apply sends style 0 and the values as they stand.
    const int32_t x = w->SliderA()->x;
    BtnFightingSliderARight(w);
    EXPECT_EQ(w->SliderA()->x, x);
    BtnFightingApply(w);
    EXPECT_EQ(Sent(), (Bytes{0x72, 0, 0, 0, 0}));
    EXPECT_EQ(FightingStyle().style, 0);
}

TEST_F(FightingGumpTest, TogglesAreExclusiveAndTheChosenOneStaysOn) {
    // In order: style, value A, value B. Style 1 turns the first toggle on and shows the sliders.
    FightingStyle() = {1, 50, 100};
    CFightingGump* w = Make();
    EXPECT_TRUE(w->SlidersShown());
    EXPECT_EQ(CFightingGump::SliderValue(w->SliderA()), 50);
    EXPECT_EQ(CFightingGump::SliderValue(w->SliderB()), 100);
    Press(w->FirstToggle());  // the chosen one clicked again
    EXPECT_EQ(w->FirstToggle()->state(), 1);
    EXPECT_TRUE(w->SlidersShown());
    Press(w->SecondToggle());
    EXPECT_EQ(w->SecondToggle()->state(), 1);
    EXPECT_EQ(w->FirstToggle()->state(), 0);
    EXPECT_FALSE(w->SlidersShown());
    Press(w->FirstToggle());
    EXPECT_TRUE(w->SlidersShown());
    // Choosing the second style through its handler must have the same effect as clicking its
    // toggle.
    BtnFightingSelect(w);
    EXPECT_FALSE(w->SlidersShown());
    EXPECT_EQ(w->FirstToggle()->state(), 0);
}

TEST_F(FightingGumpTest, ArrowsMoveShownSlidersWithinTheirTrackAndOKSendsAndCloses) {
    FightingStyle() = {1, 0, 100};
    CFightingGump* w = Make();
    const int32_t left = w->SliderA()->x;
    BtnFightingSliderALeft(w);  // at the lower end already
    EXPECT_EQ(w->SliderA()->x, left);
    // Far more steps than the track needs, so the value must stop at 100.
    for (int i = 0; i < 400; ++i) BtnFightingSliderARight(w);
    EXPECT_EQ(CFightingGump::SliderValue(w->SliderA()), 100);
    BtnFightingSliderBLeft(w);
    EXPECT_LT(CFightingGump::SliderValue(w->SliderB()), 100);
    RequestWarMode(1);
    // Read before OK closes the window. How far one arrow step moves is left open; the message
    // just has to match the slider.
    const int32_t b = CFightingGump::SliderValue(w->SliderB());
    BtnFightingOK(w);
    // War mode 1 and style 1 give the two ones, followed by slider A and slider B.
    EXPECT_EQ(Sent(), (Bytes{0x72, 1, 1, 100, uint8_t(b)}));
    EXPECT_TRUE(w->IsClosed());
    EXPECT_EQ(FightingStyle().valueA, 100);
    // A second window replaces the first.
    CFightingGump* one = Make();
    CFightingGump* two = Make();
    // A closed window stays readable until it is flushed, so the old pointer can still be asked.
    EXPECT_TRUE(one->IsClosed());
    EXPECT_FALSE(two->IsClosed());
}

}  // namespace
