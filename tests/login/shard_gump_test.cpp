/*
 * Checks the server choice window: which row it offers as the preset, which id each way of
 * choosing sends, and what a choice leaves behind. Open fills the login state's server table and
 * the saved last server, builds the gump and stores its handle in the login state. The tests then
 * call the gump's handlers directly and read the result through Chosen. The login state, the
 * settings, the hooks and the gump manager are global, so SetUp and TearDown reset them around
 * each test.
 */
#include "login/shard_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/scroll_choice_gump.h"
#include "core/files/config.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "login/login_actions.h"
#include "login/login_hooks.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

class ShardGumpTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        std::filesystem::current_path(mvtest::MakeTempDir("shard_gump"));  // LastServerID is saved
        CGumpManager::startup();
        Login::ResetStateForTest();
        Login::InstallLoginHooks();  // the list's "Connecting... " box is the login flow's
    }
    void TearDown() override {
        CGumpManager::KillFocus();
        // Closed gumps wait for the flush, so both calls come before the manager shuts down.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        // The hooks are process-wide: left set, they would still act in whatever test runs next.
        ScrollChoice::SetLoginHooks(nullptr);
        SetConnectionLossSink(nullptr);
        SetWaitingGumpHooks(nullptr);
        ScrollChoice::ConnectingMessage().reset();
        Login::ResetStateForTest();
        g_settings.LastServerID = 0;
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // The server the last choice sent (none: nothing was chosen since the last call).
    static std::optional<int32_t> Chosen() {
        // Reading takes the choice away: the sentinel replaces the id, so a second call gives
        // nullopt until something is chosen again.
        const uint16_t id = Login::state().chosenServerId;
        Login::state().chosenServerId = kNone;
        if (id == kNone) return std::nullopt;
        return id;
    }
    // Means "no choice". Zero would not do, because the empty table's preset is 0 and Enter sends
    // it.
    static constexpr uint16_t kNone = 0xBEEF;
    // The table and LastServerID are set before the gump is made, so they are there whenever it
    // works out its preset. The gump manager holds the gump; callers only borrow the pointer.
    static CShardGump* Open(std::vector<Login::ServerRow> rows, int32_t lastServer) {
        Login::state().servers = std::move(rows);
        g_settings.LastServerID = lastServer;
        auto* g = new CShardGump();
        CGumpManager::AddGump(g);
        Login::state().shard = GumpHandle(g);
        return g;
    }
    static Login::ServerRow Row(uint16_t id, const char* name) {
        Login::ServerRow r;
        r.id = id;
        r.name = name;
        return r;
    }
    mvtest::ScopedSteppedClock clock_;
};

TEST_F(ShardGumpTest, ThePresetIsTheNamedRowLastServerIdNamesElseTheFirstRow) {
    const struct {
        const char* what;
        std::vector<Login::ServerRow> rows;
        int32_t lastServer;
        int32_t preset;
        const char* name;
        bool presetButtonChooses;
    } cases[] = {
        {"a listed row", {Row(3, "Alpha"), Row(7, "Beta"), Row(9, "Gamma")}, 7, 7, "Beta", true},
        {"none listed", {Row(3, "Alpha"), Row(7, "Beta")}, 42, 3, "Alpha", true},
        // The unnamed row with the id is passed over; the first row is the preset then.
        {"unnamed", {Row(5, "First"), Row(8, "")}, 8, 5, "First", true},
        {"unnamed first row", {Row(8, ""), Row(5, "Named")}, 12, 8, "", false},
        {"empty table", {}, 3, 0, "", false},
    };
    for (const auto& c : cases) {
        CShardGump* g = Open(c.rows, c.lastServer);
        // Called only to plant the sentinel, so that an id already in the state is not taken for a
        // choice.
        Chosen();
        EXPECT_EQ(g->presetIndex, c.preset) << c.what;
        EXPECT_EQ(g->presetName, c.name) << c.what;
        EXPECT_EQ(CGumpManager::GetFocus(), g) << c.what;
        g->SelectServer();
        if (c.presetButtonChooses) {
            EXPECT_EQ(Chosen(), c.preset) << c.what;
            // The choice is remembered as well: with none listed, the setting goes from 42 to 3.
            EXPECT_EQ(g_settings.LastServerID, c.preset) << c.what;
            EXPECT_FALSE(Login::state().shard) << c.what;
        } else {
            // An empty preset name stops the button, both for the unnamed row 8 and for the empty
            // table.
            EXPECT_FALSE(Chosen().has_value()) << c.what << ": the preset button does nothing";
            // The arrow and Enter still send the preset id.
            g->OnKey(13);
            EXPECT_EQ(Chosen(), c.preset) << c.what;
        }
        CGumpManager::DeleteGump(g);
    }
}

TEST_F(ShardGumpTest, EnterAndOkChooseThePresetAListClickItsRow) {
    CShardGump* g = Open({Row(3, "Alpha"), Row(7, "Beta")}, 7);
    Chosen();
    g->OnKey('x');
    EXPECT_FALSE(Chosen().has_value());
    g->OnOK();
    EXPECT_EQ(Chosen(), 7);
    EXPECT_EQ(Login::state().chosenServerName, "Beta");
    CGumpManager::FlushClosedGumps();

    // The first choice closed its gump and the flush dropped it, so the list click needs a new
    // one.
    g = Open({Row(3, "Alpha"), Row(7, "Beta")}, 7);
    // The clicked row wins over the preset: 3 is sent although 7 is preset.
    g->OnListChoice(3, "Alpha");
    EXPECT_EQ(Chosen(), 3);
    EXPECT_EQ(Login::state().chosenServerName, "Alpha");
    EXPECT_EQ(g->nextArrow->callback, &BtnShardSelectOK);
    EXPECT_EQ(g->backArrow->callback, &BtnShardSelectCancel);
    EXPECT_EQ(g->presetButton->callback, &BtnShardSelectPreset);
}

TEST_F(ShardGumpTest, TheListIsTheLoginFormAndItsConnectingBoxGoesIntoTheSlot) {
    CShardGump* g = Open({Row(3, "Alpha")}, 3);
    CScrollChoiceGump* list = g->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parent, g);
    EXPECT_EQ(list->loginList, 1);
    EXPECT_EQ(list->closesOnRightClick, 0);
    EXPECT_EQ(list->Owner(), g);
    EXPECT_EQ(list->x, 150);
    EXPECT_EQ(list->y, 90);

    g->OnListChoice(3, "Alpha");
    CGump* box = Login::WaitingGump();
    ASSERT_NE(box, nullptr) << "the list's box is the road's progress box";
    EXPECT_EQ(static_cast<CWaitingGump*>(box)->text, ScrollChoice::kConnectingText);
    EXPECT_TRUE(static_cast<CWaitingGump*>(box)->buttonRect().empty()) << "it only waits";
    EXPECT_EQ(CGumpManager::GetModal(), box);
    EXPECT_FALSE(ScrollChoice::ConnectingMessage()) << "moved into the road's slot";
    EXPECT_FALSE(Login::state().shard);
}

TEST_F(ShardGumpTest, ItsHitAreaReachesPastTheFrame) {
    CShardGump* g = Open({Row(3, "Alpha")}, 3);
    // The area is 840 by 630 from the gump's origin, with the far edges outside: x 839 hits, x 840
    // does not.
    EXPECT_TRUE(g->HitTest(0, 0));
    EXPECT_TRUE(g->HitTest(839, 629));
    EXPECT_FALSE(g->HitTest(840, 10));
    EXPECT_FALSE(g->HitTest(10, 630));
    EXPECT_FALSE(g->HitTest(-1, 10));
}

}  // namespace
