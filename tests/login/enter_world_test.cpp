/*
 * Feeds the messages that place the player in the world straight into the client connection and
 * checks the world, the login state and the requests sent in answer. The fixture installs the
 * painters and window hooks the world calls, makes a player object and registers the handlers
 * before any message is injected. Outgoing traffic is checked in two ways: against a scripted
 * shard on the loopback address, or by reading the bytes still queued in the client. Player,
 * connection, settings and walk state are globals, so the tests set them beforehand and clear them
 * afterwards.
 */
#include "login/enter_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/gfx/main_window.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/text_manager.h"
#include "gumps/object_window_gumps.h"
#include "input/world_mouse.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "scene/item_painter.h"
#include "support/bark_fonts.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "testshard/login_replies.h"
#include "testshard/test_shard.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/player_movement.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace testshard;

constexpr uint32_t kSerial = 0x00001234;

testshard::EnterWorldFields Spot() {
    testshard::EnterWorldFields f;
    f.serial = kSerial;
    // Cut to its lower 14 bits, 0xC190 gives 0x0190, which is the graphic the tests expect on the
    // player.
    f.body = 0xC190;  // the top two bits are not the body's
    f.x = 1000;
    f.y = 1001;
    f.z = 5;
    f.direction = 3;
    f.mapId = 0;
    f.areaX = 0;
    f.areaY = 0;
    f.areaWidth = 6144;
    f.areaHeight = 4096;
    return f;
}

// Members are built in the order they are declared and destroyed in reverse, so the hooks stand
// before the forged world is made and are removed after it has gone.
class EnterWorldTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    // Holds a reference to the member above, which therefore has to be declared first.
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    // The names set here are what the window title is later checked for. The message handlers are
    // installed before the connection is made, so an injected message finds them.
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        Login::ResetStateForTest();
        Login::state().playerName = "Tamsin";
        Login::state().chosenServerName = "Moravel Test";
        InstallEnterWorldMessages();
        g_connected = false;
        g_clientSock = std::make_unique<CClientSock>();
    }
    // The connection goes first and the poll after it finishes its removal, so no message can
    // arrive while objects are deleted. The player pointer is set to null after the delete because
    // it is a global that outlives the test.
    void TearDown() override {
        g_clientSock.reset();
        PollClientConnection();
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        MapManager::SetPlayerPlaced(false);
        DrawManager::clearMap();
        CApp::state().inWorld = 0;
        Login::ResetStateForTest();
    }
    // Polls until done holds (five seconds at most).
    static bool PollUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            g_clientSock->socketReadyForTest(5);
            PollClientConnection();
        }
        return true;
    }
    // Skips the network: the bytes are treated as if the socket had just received them.
    static void Inject(const Bytes& message) { g_clientSock->injectReceivedForTest(message.data(), message.size()); }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

// What the first message of the game phase sends, by the two settings; a second one in the same
// connection resets the world and sends the same again.
TEST_F(EnterWorldTest, SendsTheFirstRequestsOfTheGamePhaseEachTime) {
    struct Case {
        bool tips, messenger;
        std::vector<uint8_t> ids;
    };
    const Case cases[] = {
        {false, false, {0x34, 0xBD}},
        {true, true, {0xA7, 0xBB, 0x34, 0xBD}},
        {true, false, {0xA7, 0x34, 0xBD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tips " << c.tips << " messenger " << c.messenger);
        g_settings.ShowTips = c.tips;
        g_settings.EnableMessenger = c.messenger;
        g_settings.LastTip = 7;
        // The shard expects the whole list twice, once per injected message, and then reads on
        // until the client closes.
        ShardScript script{Accept()};
        for (int round = 0; round < 2; ++round)
            for (uint8_t id : c.ids) script.push_back(Expect(id));
        script.push_back(DrainUntilClosed());
        TestShard shard(script);
        ASSERT_TRUE(shard.start());
        g_connected = true;
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x0A000001u), 1);
        Inject(BuildEnterWorld(Spot()));
        ASSERT_EQ(PlayerSerial(), kSerial);
        EXPECT_EQ(pPlayerObject->graphic, 0x0190);
        // A walk in flight is forgotten by the second one.
        Walk().count = 2;
        Inject(BuildEnterWorld(Spot()));
        EXPECT_EQ(Walk().count, 0);
        // Waits for both rounds before closing, or requests still queued could be lost. With tips
        // and messenger on, that is 8 messages.
        ASSERT_TRUE(PollUntil([&] { return shard.received().size() >= 2 * c.ids.size(); }));
        g_connected = false;
        g_clientSock->close();
        // The script ends only when the connection closes, so joining before the close above would
        // wait on it.
        const ShardResult result = shard.join();
        EXPECT_TRUE(result.ok) << result.error;
        std::vector<uint8_t> got;
        for (const ShardMessage& m : shard.received()) got.push_back(m.id());
        std::vector<uint8_t> want = c.ids;
        want.insert(want.end(), c.ids.begin(), c.ids.end());
        // Compares the complete list, since a surplus message would be taken in by the final drain
        // without failing the script.
        EXPECT_EQ(got, want);
        for (const ShardMessage& m : shard.received()) {
            if (m.id() != 0x34) continue;
            auto status = ReadStatusRequest(m.bytes);
            ASSERT_TRUE(status);
            EXPECT_EQ(status->pattern, kPlayPattern);
            EXPECT_EQ(status->type, 5);
            EXPECT_EQ(status->serial, kSerial);
        }
        // The closed connection is not used again; the next case starts on a new one.
        g_clientSock = std::make_unique<CClientSock>();
    }
}

// The tip request follows what the last session's tip window saved, into the character's copy of
// the settings, which the start of the game (0x55) reads only after this message: "Don't show
// again" asks for no tip, and the next tip follows the last one shown.
TEST_F(EnterWorldTest, TheTipRequestSeesWhatTheCharactersSettingsSaved) {
    namespace fs = std::filesystem;
    // The settings files are named by relative paths, so the whole test depends on this folder.
    fs::current_path(mvtest::MakeTempDir("tips"));
    ASSERT_TRUE(mvtest::WriteFile("mv.cfg", "ShowTips=yes\r\nLastTip=3\r\n"));
    fs::create_directories("Desktop/acct/Shard/Hero");
    // Account, server and player name form the folder of the character's copy,
    // Desktop/acct/Shard/Hero.
    g_settings.AcctID = "acct";
    g_login.serverName = "Shard";
    g_settings.PlayerName = "Hero";
    platform::TcpListener server;
    // Port 0 lets the system pick a free port. The test never accepts: the listening socket is
    // enough for the connect to succeed.
    ASSERT_TRUE(server.listen({platform::kLoopback, 0}));
    g_connected = true;
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, server.port(), 0x0A000001u), 1);
    // Keeps the queued bytes as they were built, so that the ids and numbers can be read from them
    // directly.
    g_clientSock->setLoginStreamSuppressed(true);
    struct Case {
        const char* copy;  // the character's copy; null: none
        bool asked;
        uint16_t number;
    };
    // The main settings say yes and 3 on each pass. The first copy turns the tip off, the second
    // raises the number to 9, and without a copy the 3 stands.
    for (const Case& c : {Case{"ShowTips=no\r\n", false, 0}, Case{"LastTip=9\r\n", true, 9}, Case{nullptr, true, 3}}) {
        SCOPED_TRACE(c.copy ? c.copy : "no copy");
        // Removing a file that does not exist is no error, which matters on the first pass.
        fs::remove("Desktop/acct/Shard/Hero/mv.cfg");
        if (c.copy) {
            ASSERT_TRUE(mvtest::WriteFile("Desktop/acct/Shard/Hero/mv.cfg", c.copy));
        }
        g_settings.ShowTips = true;  // as the main file was read at the start
        g_settings.LastTip = 3;
        // Otherwise the first byte looked at below would belong to the previous pass.
        g_clientSock->clearPendingForTest();
        Inject(BuildEnterWorld(Spot()));
        const auto sent = g_clientSock->pendingSend();
        ASSERT_FALSE(sent.empty());
        // Only the first message is examined, as a tip request goes out ahead of the others. When
        // none is asked for, another id stands there.
        EXPECT_EQ(sent[0] == 0xA7, c.asked);
        if (c.asked && sent.size() >= 4) {
            // The number is sent high byte first: 9 arrives as 0 and 9, and 0 << 8 | 9 gives 9
            // again.
            EXPECT_EQ(uint16_t(sent[1] << 8 | sent[2]), c.number);
            EXPECT_EQ(sent[3], 1);
        }
    }
    g_connected = false;
    g_clientSock->close();
    // TearDown does not restore the settings, the server name or the folder, so the test does it
    // here.
    g_settings = Settings{};
    g_login.serverName.clear();
    fs::current_path(mvtest::WorkFolder());
}

TEST_F(EnterWorldTest, PlacesThePlayerAndEndsTheLoginScreens) {
    mvtest::ScopedBlockFont welcomeFont;  // the welcome line is a bark in font 3
    TextManager::startup();  // which hands the barks' lines to the journal
    // Flag and selection window are planted so that the message has something to clear.
    Login::state().backToMenu = true;
    auto* selection = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(selection);
    Login::state().charSelect = GumpHandle(selection);

    Inject(BuildEnterWorld(Spot()));

    EXPECT_EQ(pPlayerObject->serial, kSerial);
    EXPECT_EQ(pPlayerObject->locX, 1000);
    EXPECT_EQ(pPlayerObject->locY, 1001);
    EXPECT_EQ(pPlayerObject->z, 5);
    EXPECT_EQ(pPlayerObject->direction, 3);
    EXPECT_EQ(pPlayerObject->strength, -1);
    EXPECT_FALSE(pPlayerObject->notPlaced);
    EXPECT_EQ(MapManager::CenterX(), 1000);
    EXPECT_EQ(CurrentMapArea().width, 6144);
    EXPECT_EQ(CApp::state().inWorld, 1u);
    EXPECT_FALSE(Login::state().backToMenu);
    EXPECT_FALSE(Login::state().charSelect);
    EXPECT_NE(GetMainWindowTitle().find("Tamsin (Moravel Test)"), std::string::npos) << GetMainWindowTitle();
    // The whole journal is searched, since the welcome line may stand at any position among other
    // lines.
    bool welcomed = false;
    for (size_t i = 0; i < TextManager::journalCount(); ++i)
        welcomed |= TextManager::journalAt(i).text.find(Login::kWelcomeText) != std::string::npos;
    EXPECT_TRUE(welcomed);
    CGumpManager::FlushClosedGumps();
}

TEST_F(EnterWorldTest, PlayerUpdateMovesOnlyThePlayer) {
    Inject(BuildEnterWorld(Spot()));
    testshard::PlayerUpdateFields u;
    u.serial = kSerial + 1;  // another object: logged and ignored
    u.body = 0x0191;
    u.x = 1010;
    u.y = 1011;
    u.z = -3;
    {
        // Records message boxes within this block only, to show that an update for a foreign
        // serial passes without one.
        mvtest::ScopedMessageBoxRecorder boxes;
        Inject(BuildPlayerUpdate(u));
        EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_EQ(pPlayerObject->locX, 1000);
    EXPECT_EQ(pPlayerObject->graphic, 0x0190);

    u.serial = kSerial;
    // Both walk fields are set beforehand, so the cleared values below show that a server position
    // ends the walk under way.
    Walk().count = 1;
    Walk().refuse = true;
    Inject(BuildPlayerUpdate(u));
    EXPECT_EQ(pPlayerObject->locX, 1010);
    EXPECT_EQ(pPlayerObject->locY, 1011);
    // The negative height has to come through the message with its sign.
    EXPECT_EQ(pPlayerObject->z, -3);
    EXPECT_EQ(pPlayerObject->graphic, 0x0191);
    EXPECT_EQ(Walk().count, 0);
    EXPECT_FALSE(Walk().refuse);

    testshard::ServerChangeFields change;
    change.mapId = 0;
    change.areaWidth = 100;
    change.areaHeight = 200;
    // Cleared first, so the 1 below must come from the server change.
    CApp::state().inWorld = 0;
    Inject(BuildServerChange(change));
    EXPECT_EQ(CurrentMapArea().width, 100);
    EXPECT_EQ(CurrentMapArea().height, 200);
    EXPECT_EQ(CApp::state().inWorld, 1u);
    // The centre stays where the player update put it, although 1010 lies beyond the new width of
    // 100.
    EXPECT_EQ(MapManager::CenterX(), 1010);
}

}  // namespace
