// The game view end to end: the view made by the start-up's createGameGumps, found under the
// mouse by the gump manager as the mouse manager finds it, clicked on the stepped clock, and the
// look request seen by the scripted server on loopback.
#include <gtest/gtest.h>

#include <memory>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "platform/double_click.h"
#include "scene/item_painter.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "testshard/test_shard.h"
#include "testshard/world_request_decoder.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/world_requests.h"

namespace {

using namespace testshard;

constexpr uint32_t kItemSerial = 0x40000123;
// Given to Accept and Expect as their limit in milliseconds, so a request that never comes fails
// the run instead of hanging it.
constexpr int kShortMs = 3000;

// Answers with the same object for whatever point is asked, so the pick does not depend on what
// has been drawn.
struct PickScene : SceneHooks {
    CDrawItem* under = nullptr;
    CDrawItem* ItemAtScreenPoint(int32_t, int32_t, bool) override { return under; }
};

TEST(MapGumpSession, AClickOnTheViewReachesTheShardAsALookAfterTheDoubleClickTime) {
    mvtest::ScopedScenePainter painter(SceneView::ItemPainter());
    mvtest::ScopedSteppedClock clock;
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    g_settings.AllowWindowResize = false;
    CGumpManager::startup();
    DrawManager::clearMap();
    PickScene scene;
    DrawManager::SetSceneHooks(&scene);
    InstallWorldRequests();
    InstallGameViewGumps();
    GraphicManager::createGameGumps();
    ShowGameView();
    // The two advances below are chosen around this: 400 is still inside 500, 400 + 101 = 501 is
    // past it.
    platform::SetDoubleClickTime(500);

    pPlayerObject = new CPlayerMobile(0x100, 400, 0);
    MapManager::SetCenter(1000, 1000, 0, 0);
    pPlayerObject->PlaceInWorld(1000, 1000, 0);
    // Creates the item under the serial that the look request must carry back.
    CObjectManager::HandleMove(kItemSerial, forge::kFloorGraphic, 0, 1, 1001, 1000, 0, 0, 0, 0x20);
    scene.under = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(scene.under, nullptr);

    TestShard shard({Accept(kShortMs), Expect(0x09, kShortMs), Close()});
    ASSERT_TRUE(shard.start());
    g_clientSock = std::make_unique<CClientSock>();
    // The shard must be started first, as the port to connect to comes from it.
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x0A000207u), 1);

    // The mouse manager's path: the gump under the point, then the point in its coordinates.
    int32_t x = 200, y = 150;
    CGump* under = CGumpManager::GetGumpAt(x, y, nullptr, false);
    ASSERT_NE(under, nullptr);
    ASSERT_TRUE(under->IsMapGump());
    // x and y are rewritten in place from screen to window coordinates, so GetGumpAt has to come
    // before this.
    CGump::ScreenToGumpCoords(under, x, y);
    under->HandleLButtonDown(x, y);
    under->HandleLButtonUp(x, y);
    clock.clock.Advance(400);
    under->HandleMouseIdle();
    EXPECT_TRUE(g_clientSock->pendingSend().empty()) << "no look within the double-click time";
    clock.clock.Advance(101);
    under->HandleMouseIdle();
    // The request waits in the send buffer until this flush; join would otherwise sit out the
    // limit of Expect.
    g_clientSock->flush();

    const ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    const auto got = shard.received();
    ASSERT_EQ(got.size(), 1u);
    // One byte of command, 0x09, and four of serial.
    ASSERT_EQ(got[0].bytes.size(), 5u);
    EXPECT_EQ(DescribeWorldRequest(got[0]), "click 0x40000123");

    // Undoes the global set-up, which later tests would inherit. The socket goes before the
    // windows, and scene is a local, so its hook must be cleared before it leaves scope.
    g_clientSock.reset();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::shutdown();
    CObjectManager::DeleteAllObjects();
    delete pPlayerObject;
    pPlayerObject = nullptr;
    GraphicManager::SetGameGumpMaker(nullptr);
    SetWalkSink(nullptr);
    SetObjectActionSink(nullptr);
    PacketManager::SetHandler(0x22, nullptr);
    DrawManager::SetSceneHooks(nullptr);
}

}  // namespace
