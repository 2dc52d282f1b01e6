// The login road from ConnectToLoginServer to the end of the 0x55 handler against the scripted
// server on its own thread (driver and poll back to back, no frame pacing), beside its floor in
// the same run: two connects and four 0x73 exchanges through the same transforms (two on the
// login stream, two enciphered and coded after a relay). The road's extra cost over the floor is
// the handlers, the screens they make and enterGame; with argument 1 the server sends a fresh
// login key each time (as the test server does), and the road then also saves NextLoginKey,
// an atomic save that waits for the disk.
// The world is a demo scene session on an install forged at start.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app/hardware_profile.h"
#include "core/files/login_servers.h"
#include "demo/demo_scene.h"
#include "demo/demo_support.h"
#include "forge/forge.h"
#include "gumps/gump_manager.h"
#include "login/login_connect.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "testshard/login_replies.h"
#include "testshard/test_shard.h"
#include "world/mobile.h"

namespace {

using namespace testshard;
constexpr uint32_t kGameKey = 0x5EED1234u;

// Made and stopped by each run, so that no state of it outlives its benchmark.
class Road {
  public:
    bool ready() const { return ready_; }
    Road() : folder_("moravel-road-bench-") {
        if (!folder_.ready()) return;
        std::string error;
        // The road saves settings (NextLoginKey) into the working folder: the forged one, not the
        // folder the benchmarks were started in.
        std::error_code ec;
        home_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(folder_.dir(), ec);
        session_ = std::make_unique<demo::SceneSession>();
        ready_ = session_->Start(demo::kDemoSceneSize, &error);
        // The profile is saved once, so that no SystemInfo comes between the road's messages.
        HardwareProfile profile;
        if (GatherHardwareProfile(profile)) SaveHardwareProfile(profile);
        InstallLoginMessages();
    }
    ~Road() {
        session_.reset();
        std::error_code ec;
        if (!home_.empty()) std::filesystem::current_path(home_, ec);
    }

  private:
    demo::ForgedFolder folder_;
    std::filesystem::path home_;
    bool ready_ = false;
    std::unique_ptr<demo::SceneSession> session_;
};

// A fresh login state pointed at the shard's login port.
void Begin(const TestShard& shard) {
    Login::ResetStateForTest();
    Login::state().account = "tester";
    Login::state().password = "hunter2";
    ResetLoginStateForTest();
    AddLoginServer(false, "127.0.0.1," + std::to_string(shard.loginPort()));
    g_clientSock = std::make_unique<CClientSock>();
    g_connected = true;
    g_inGame = false;
}

template <typename Done>
bool PollUntil(Done done) {
    for (int i = 0; i < 200000 && !done(); ++i) {
        if (g_clientSock) g_clientSock->socketReadyForTest(1);
        PollClientConnection();
    }
    return done();
}

void End(TestShard& shard) {
    shard.release();
    shard.join();
    g_connected = false;
    g_clientSock = std::make_unique<CClientSock>();
    PollClientConnection();
    CGumpManager::CloseAllGumps();
    CGumpManager::FlushClosedGumps();
}

ShardScript RoadScript(uint8_t key) {
    EnterWorldFields spot;
    spot.serial = demo::kDemoPlayerSerial;
    spot.body = 400;
    spot.x = 1006;
    spot.y = 1000;
    return {Accept(),
            Expect(0x80),
            Send(BuildServerList(key, {{1, "Wend", 0, 0, kRelayLoopback}})),
            Expect(0xA0),
            Relay(kGameKey),
            Expect(0x91),
            Send(BuildCharacterList({{"Tamsin", ""}}, {})),
            Expect(0x5D),
            Send(BuildEnterWorld(spot)),
            Expect(0x34),
            Expect(0xBD),
            Send(BuildLoginComplete()),
            Hold()};
}

void BM_LoginRoad(benchmark::State& state) {
    Road road;
    if (!road.ready()) return state.SkipWithError("no forged install");
    g_settings.ShowTips = false;
    g_settings.EnableMessenger = false;
    uint8_t key = 3;
    for (auto _ : state) {
        // Argument 1: a fresh key byte each time, as the test server sends, so NextLoginKey is saved.
        if (state.range(0)) ++key;
        TestShard shard(RoadScript(key));
        if (!shard.start()) return state.SkipWithError("no listener");
        Begin(shard);
        bool ok = ConnectToLoginServer();
        SendAccountLogin("tester", "hunter2", 0);
        ok = ok && PollUntil([] { return bool(Login::state().shard); });
        uint8_t m[128];
        if (ok) g_clientSock->sendPacket(m, PacketManager::buildSelectServer(m, sizeof m, 1));
        ok = ok && PollUntil([] { return bool(Login::state().charSelect); });
        if (ok) SendPlayCharacter("Tamsin", "", 0);
        ok = ok && PollUntil([] { return g_inGame; });
        End(shard);
        if (!ok) return state.SkipWithError("the road did not reach the game");
    }
}
BENCHMARK(BM_LoginRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same two connects and transforms, four ping exchanges in place of the road.
int g_pings = 0;
void CountPing(MessageView, CClientSock&) { ++g_pings; }
void BareRelay(MessageView m, CClientSock&) {
    if (m.size < 11) return;
    const uint32_t address =
        (uint32_t(m.data[1]) << 24) | (uint32_t(m.data[2]) << 16) | (uint32_t(m.data[3]) << 8) | m.data[4];
    const uint16_t port = uint16_t((m.data[5] << 8) | m.data[6]);
    const uint32_t key =
        (uint32_t(m.data[7]) << 24) | (uint32_t(m.data[8]) << 16) | (uint32_t(m.data[9]) << 8) | m.data[10];
    auto next = std::make_unique<CClientSock>();
    if (next->connect(address, port, key) != 1) return;
    next->setLoginStreamSuppressed(true);
    next->setGameMode(true);
    ReplaceClientSock(std::move(next));
}

void BM_LoginRoadFloor(benchmark::State& state) {
    Road road;
    if (!road.ready()) return state.SkipWithError("no forged install");
    const MessageHandler relay = PacketManager::HandlerFor(0x8C), ping = PacketManager::HandlerFor(0x73);
    PacketManager::SetHandler(0x8C, &BareRelay);
    PacketManager::SetHandler(0x73, &CountPing);
    const std::vector<uint8_t> reply = BuildPingReply(1);
    for (auto _ : state) {
        TestShard shard({Accept(), Expect(0x73), Send(reply), Expect(0x73), Send(reply), Relay(kGameKey), Expect(0x73),
                         Send(reply), Expect(0x73), Send(reply), Hold()});
        if (!shard.start()) return state.SkipWithError("no listener");
        Begin(shard);
        g_pings = 0;
        bool ok = ConnectToLoginServer();
        CClientSock* login = g_clientSock.get();
        uint8_t m[8];
        for (int i = 0; i < 4 && ok; ++i) {
            if (i == 2) ok = PollUntil([login] { return g_clientSock.get() != login; });
            if (ok) g_clientSock->sendPacket(m, PacketManager::buildPing(m, sizeof m, 1));
            ok = ok && PollUntil([i] { return g_pings > i; });
        }
        End(shard);
        if (!ok) return state.SkipWithError("the floor's exchanges did not finish");
    }
    PacketManager::SetHandler(0x8C, relay);
    PacketManager::SetHandler(0x73, ping);
}
BENCHMARK(BM_LoginRoadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
