// The death fade with its windows: the darkening of the view, the text half way and the death
// menu at the end, or the ghost's answer to the server.
#include "dialogs/text/death_menu_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/bark_gump.h"
#include "gumps/gump.h"
#include "net/client_sock.h"
#include "platform/tcp_socket.h"
#include "scene/death_fade.h"
#include "scene/view_buffer.h"
#include "support/text_window_installer.h"
#include "testshard/test_shard.h"

namespace {

using namespace testshard;

int g_redraws = 0;
void CountingPainter(const Rect&) { ++g_redraws; }

std::vector<std::string> BarkTexts() {
    std::vector<std::string> texts;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsBarkGump()) texts.push_back(static_cast<CBarkGump*>(g)->text);
    return texts;
}

class DeathFadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A small ring whose start lies mid-row, so that the view's rows wrap at its end.
        g_frame.size = {40, 30};
        g_frame.surface = OwnedSurface16(g_frame.size);
        g_frame.ringStart = 40 * 12 + 17;
        std::fill(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count(), uint16_t{0x7FFF});
        SceneView::ResetForTest();
        SceneView::SetRectPainter(CountingPainter);
        g_redraws = 0;
        g_settings = Settings{};
    }
    void TearDown() override {
        DeathFade::CloseDeathMenu();
        DeathFade::ResetForTest();
        CGumpManager::SetModal(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_clientSock.reset();
        SceneView::ResetForTest();
        ResetPresentationForTest();
        GraphicManager::ResetForTest();
        g_settings = Settings{};
    }
    // Every pixel of the ring holds the same grey level (the view is the whole small frame).
    static int32_t UniformLevel() {
        const uint16_t first = g_frame.surface.data()[0];
        for (size_t i = 0; i < g_frame.surface.count(); ++i)
            if (g_frame.surface.data()[i] != first) return -1;
        return first & 31;
    }
    mvtest::ScopedTextWindows windows_;
};

TEST_F(DeathFadeTest, ThirtyOneDarkeningsOneBarkThenTheMenu) {
    g_settings.AssumePlayAsGhost = false;
    DeathFade::Start();
    EXPECT_TRUE(SceneView::DrawingSuspended());
    for (int tick = 1; tick <= 31; ++tick) {
        SCOPED_TRACE(tick);
        SceneView::DirtyRect({0, 0, 10, 10});  // held back while the view fades
        SceneView::InvalidateView();
        DeathFade::DrawScene();
        if (tick < 31) {
            EXPECT_EQ(UniformLevel(), 31 - tick);
            EXPECT_EQ(BarkTexts().size(), tick >= 15 ? 1u : 0u);
            EXPECT_TRUE(SceneView::DrawingSuspended());
            EXPECT_EQ(SceneView::DirtyCount(), 0);
        }
    }
    EXPECT_EQ(g_redraws, 0);
    EXPECT_EQ(BarkTexts(), (std::vector<std::string>{"You are dead."}));
    // Step 32: the fade ends, the whole view is queued again and the menu opens as the modal window.
    EXPECT_EQ(DeathFade::Step(), 0);
    EXPECT_FALSE(SceneView::DrawingSuspended());
    EXPECT_TRUE(SceneView::ViewInvalidated());
    ASSERT_NE(DeathFade::DeathMenu(), nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), DeathFade::DeathMenu());
    EXPECT_EQ(DeathFade::DeathMenu()->width, CDeathMenuGump::kWidth);

    DeathFade::DrawScene();  // no fade: the scene is drawn again
    EXPECT_EQ(g_redraws, 1);
    DeathFade::CloseDeathMenu();
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

// The test server sees the ghost's answer at the end of a fade, and nothing when the player
// chooses from the menu.
TEST_F(DeathFadeTest, TheServerGetsTheGhostChoiceOnlyWhenAssumed) {
    for (const bool ghost : {true, false}) {
        SCOPED_TRACE(ghost);
        ShardScript script{Accept()};
        if (ghost)
            script.push_back(Expect(0x2C));
        else
            script.push_back(DrainUntilClosed());
        TestShard shard(script);
        ASSERT_TRUE(shard.start());
        g_clientSock = std::make_unique<CClientSock>();
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x01020304u), 1);

        g_settings.AssumePlayAsGhost = ghost;
        DeathFade::Start();
        for (int tick = 0; tick < 31; ++tick) DeathFade::DrawScene();
        EXPECT_EQ(DeathFade::DeathMenu() != nullptr, !ghost);
        g_clientSock->flush();
        g_clientSock.reset();  // closes: the drain ends
        const ShardResult result = shard.join();
        EXPECT_TRUE(result.ok) << result.error;
        std::vector<std::vector<uint8_t>> deathStatus;
        for (const ShardMessage& m : shard.received())
            if (m.id() == 0x2C) deathStatus.push_back(m.bytes);
        using Messages = std::vector<std::vector<uint8_t>>;
        const Messages expected = ghost ? Messages{{0x2C, 0x02}} : Messages{};
        EXPECT_EQ(deathStatus, expected);
        DeathFade::CloseDeathMenu();
        CGumpManager::SetModal(nullptr);
    }
}

}  // namespace
