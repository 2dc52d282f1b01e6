// The login road against the scripted server on loopback: the real connection, the real
// handlers and screens on this thread, the server on its own. The test plays the player's part
// with the builders (the buttons are the actions' tests).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "controls/scroll_choice_gump.h"
#include "core/app/app.h"
#include "core/app/hardware_profile.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "input/world_mouse.h"
#include "login/enter_world.h"
#include "login/login_connect.h"
#include "login/login_gump.h"
#include "login/login_hooks.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "login/shard_gump.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/video_headless.h"
#include "scene/item_painter.h"
#include "support/forged_art.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "testshard/default_script.h"
#include "testshard/login_replies.h"
#include "testshard/test_shard.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace testshard;

constexpr uint32_t kLoginSeed = 0x0A000207u;
constexpr uint32_t kGameKey = 0x5EED1234u;
constexpr uint32_t kSerial = 0x00000ABC;

class LoginRoadSession : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    void SetUp() override {
        ASSERT_TRUE(art_.ok());
        platform::SetVideoBackend(&video_);
        Login::ResetStateForTest();
        Login::state().account = "tester";
        Login::state().password = "hunter2";
        InstallLoginMessages();
        // A saved profile equal to this machine's: no SystemInfo comes between the road's messages.
        HardwareProfile profile;
        ASSERT_TRUE(GatherHardwareProfile(profile));
        SaveHardwareProfile(profile);
        g_connected = false;
        g_clientSock = std::make_unique<CClientSock>();
    }
    void TearDown() override {
        g_connected = false;
        g_clientSock.reset();
        PollClientConnection();
        shutdownSequenceStarted = 1;
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        shutdownSequenceStarted = 0;
        Login::ResetStateForTest();
        g_inGame = false;
        CApp::state().inWorld = 0;
        platform::SetVideoBackend(nullptr);
    }
    // The main loop's network step until done holds (five seconds at most).
    static bool PollUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            if (g_clientSock) g_clientSock->socketReadyForTest(5);
            PollClientConnection();
            CGumpManager::FlushClosedGumps();
        }
        return true;
    }
    static void LogIn(const TestShard& shard) {
        g_connected = true;
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), kLoginSeed), 1);
        uint8_t m[128];
        const size_t n = PacketManager::buildAccountLogin(m, sizeof m, "tester", "hunter2", 0);
        ASSERT_TRUE(g_clientSock->sendPacket(m, n));
    }
    static void SelectServer(uint16_t id) {
        uint8_t m[16];
        g_clientSock->sendPacket(m, PacketManager::buildSelectServer(m, sizeof m, id));
    }

    mvtest::ForgedArt art_;
    platform::HeadlessVideo video_;
    mvtest::ScopedSteppedClock clock_;
};

// The relay to a game server on another address, and to this machine's loopback on another
// port: both get a new connection whose seed is the key, and the game login goes out enciphered
// on it with the key, the account and the password.
TEST_F(LoginRoadSession, RelayToAnotherPeerConnectsAnew) {
    for (uint32_t gameAddress : {kRelayLoopback, platform::kLoopback}) {
        SCOPED_TRACE(gameAddress);
        uint32_t gameLoginKey = 0;
        bool passwordMatched = false;
        ShardOptions options;
        options.gameAddress = gameAddress;
        TestShard shard({Accept(), Expect(0x80), Send(BuildServerList(3, {{1, "Wend", 0, 0, gameAddress}})),
                         Expect(0xA0), Relay(kGameKey),
                         Expect(0x91, kDefaultTimeoutMs,
                                [&](const ShardMessage& m) {
                                    if (auto f = ReadGameLogin(m.bytes)) {
                                        gameLoginKey = f->key;
                                        passwordMatched = f->password.matches("hunter2");
                                    }
                                }),
                         Send(BuildCharacterList({{"Tamsin", ""}}, {})), Hold()},
                        options);
        ASSERT_TRUE(shard.start());
        LogIn(shard);
        ASSERT_TRUE(PollUntil([] { return bool(Login::state().shard); }));
        SelectServer(1);
        CClientSock* login = g_clientSock.get();
        const bool listed = PollUntil([] { return bool(Login::state().charSelect); });
        if (!listed) {
            shard.release();
            const ShardResult r = shard.join();
            FAIL() << r.error;
        }
        EXPECT_NE(g_clientSock.get(), login);
        EXPECT_TRUE(g_clientSock->gameMode());
        EXPECT_TRUE(Login::state().gamePhase);
        shard.release();
        const ShardResult result = shard.join();
        EXPECT_TRUE(result.ok) << result.error;
        ASSERT_EQ(shard.seeds().size(), 2u);
        EXPECT_EQ(shard.seeds()[1], kGameKey);
        EXPECT_EQ(gameLoginKey, kGameKey);
        EXPECT_TRUE(passwordMatched);
        TearDown();
        SetUp();
    }
}

// A relay to the very peer of the login connection keeps that connection and turns it to game
// mode: nothing new is connected.
TEST_F(LoginRoadSession, RelayToTheLoginPeerItselfKeepsTheConnection) {
    TestShard shard({Accept(), Expect(0x80), Hold()});
    ASSERT_TRUE(shard.start());
    LogIn(shard);
    ASSERT_TRUE(PollUntil([&] { return shard.received().size() >= 1; }));
    CClientSock* login = g_clientSock.get();
    const Bytes relay = BuildRelay(platform::kLoopback, shard.loginPort(), kGameKey);
    g_clientSock->clearPendingForTest();
    g_clientSock->injectReceivedForTest(relay.data(), relay.size());
    EXPECT_EQ(g_clientSock.get(), login);
    EXPECT_TRUE(g_clientSock->gameMode());
    EXPECT_TRUE(g_clientSock->loginStreamSuppressed());
    EXPECT_TRUE(Login::state().gamePhase);
    EXPECT_FALSE(g_clientSock->pendingSend().empty());  // the game login, queued on it
    shard.release();
    shard.join();
    EXPECT_EQ(shard.seeds().size(), 1u);
}

// From the game login to the world: 0x1B sends its requests, the version requests are answered
// at once, and 0x55 enters the game with the login screens gone.
TEST_F(LoginRoadSession, FromTheCharacterListIntoTheGame) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    g_settings.ShowTips = false;
    g_settings.EnableMessenger = false;
    EnterWorldFields spot;
    spot.serial = kSerial;
    spot.body = 400;
    spot.x = 1000;
    spot.y = 1000;
    uint32_t assistValue = 0;
    TestShard shard({Accept(), Expect(0x80), Relay(kGameKey), Expect(0x91),
                     Send(BuildCharacterList({{"Tamsin", ""}}, {})), Expect(0x5D), Send(BuildEnterWorld(spot)),
                     Expect(0x34), Expect(0xBD), Send(BuildClientVersionRequest()),
                     Send(BuildAssistVersionRequest(0xC0FFEE01u)), Expect(0xBD),
                     Expect(0xBE, kDefaultTimeoutMs,
                            [&](const ShardMessage& m) {
                                if (auto f = ReadAssistVersion(m.bytes)) assistValue = f->value;
                            }),
                     Send(BuildLoginComplete()), Hold()});
    ASSERT_TRUE(shard.start());
    LogIn(shard);
    ASSERT_TRUE(PollUntil([] { return bool(Login::state().charSelect); }));
    uint8_t m[128];
    const size_t n = PacketManager::buildPlayCharacter(m, sizeof m, "Tamsin", "", 0, "enu", 0);
    g_clientSock->sendPacket(m, n);
    ASSERT_TRUE(PollUntil([] { return g_inGame; }));
    EXPECT_EQ(CApp::state().inWorld, 1u);
    EXPECT_EQ(PlayerSerial(), kSerial);
    EXPECT_FALSE(Login::state().charSelect);
    shard.release();
    const ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(assistValue, 0xC0FFEE01u);
    g_clientSock.reset();
    CObjectManager::DeleteAllObjects();
    delete pPlayerObject;
    pPlayerObject = nullptr;
    MapManager::SetPlayerPlaced(false);
    DrawManager::clearMap();
}

// A close in the middle of the road (after the account login) rebuilds the connection and sends
// the account login again on the new one.
TEST_F(LoginRoadSession, MidRoadCloseLogsInAgain) {
    TestShard shard({Accept(), Expect(0x80), Close(), Accept(), Expect(0x80), Hold()});
    ASSERT_TRUE(shard.start());
    Login::InstallLoginHooks();
    ResetLoginStateForTest();
    AddLoginServer(false, "127.0.0.1," + std::to_string(shard.loginPort()));
    g_retryCountdown = 0;
    g_connected = true;
    ASSERT_TRUE(ConnectToLoginServer());
    SendAccountLogin("tester", "hunter2", 0);
    EXPECT_TRUE(PollUntil([&] { return shard.received().size() >= 2; }));
    shard.release();
    const ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(shard.seeds().size(), 2u);
    for (const ShardMessage& m : shard.received()) {
        auto login = ReadAccountLogin(m.bytes);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->account, "tester");
        EXPECT_TRUE(login->password.matches("hunter2"));
    }
    ResetLoginStateForTest();
    SetConnectionLossSink(nullptr);
    ScrollChoice::SetLoginHooks(nullptr);
    SetWaitingGumpHooks(nullptr);
}

}  // namespace
