// The player's walk on the forged world beside what the wire alone costs, in the same run:
// - 1,000 steps: each a walk request (the cell test, the queue, the 0x02 built and ciphered), its
//   0x22 framed and dispatched to the acknowledgement (the centre moves: the land follows), then
//   the step shown frame by frame with the scene's bookkeeping (the view scrolls, the dirty list
//   is emptied each frame by a pass that draws nothing);
// - the reference: 1,000 0x02 built and ciphered plus 1,000 0x22 framed to an empty handler.
// Seven steps east along a free row of the forged course, a turn, seven west, a turn, and so on
// (turns are requests too).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo/demo_scene.h"
#include "demo/demo_support.h"
#include "forge/forge.h"
#include "forge/world_files.h"
#include "net/client_crypt.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_manager.h"
#include "scene/view_buffer.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/position_messages.h"

namespace {

constexpr int32_t kSteps = 1000;
// A free row of the forged course, between its wall and its stairs.
constexpr int32_t kStartX = forge::kCourseLeft, kStartY = forge::kCourseTop + 15;

// Made and stopped by each run, so that no state of it outlives its benchmark.
class WalkSpot {
  public:
    WalkSpot() : folder_("moravel-step-bench-") {
        if (!folder_.ready()) return;
        session_ = std::make_unique<demo::SceneSession>();
        std::string error;
        if (!session_->Start({640, 480}, &error)) {
            session_.reset();
            return;
        }
        session_->Stand(kStartX, kStartY, 0);
        session_->RedrawWhole();
    }
    ~WalkSpot() { session_.reset(); }
    bool ready() const { return session_ != nullptr; }

  private:
    demo::ForgedFolder folder_;
    std::unique_ptr<demo::SceneSession> session_;
};

// The walk request as the connection would send it: built, then ciphered.
struct CipheringSink final : WalkSink {
    CClientCrypt crypt;
    uint8_t message[16] = {};
    uint8_t out[16] = {};
    size_t sent = 0;
    CipheringSink() { crypt.Init(1, 1); }
    bool Connected() override { return true; }
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t key) override {
        const size_t n = PacketManager::buildWalk(message, sizeof message, direction, sequence, key);
        crypt.Encrypt(message, out, n);
        sent += n;
    }
};

void NoPainting(const Rect&) {}
void EmptyHandler(MessageView, CClientSock&) {}

void BM_WalkSteps1000(benchmark::State& state) {
    WalkSpot spot;
    if (!spot.ready()) return state.SkipWithError("no forged scene");
    CipheringSink sink;
    SetWalkSink(&sink);
    SetWalkTileTest(nullptr);
    InstallPositionMessages();
    SceneView::SetRectPainter(&NoPainting);
    CClientSock sock;
    sock.setGamePhaseForTest(false);  // the bytes handed over are already plain
    int64_t frames = 0, moves = 0, refused = 0, wholeViews = 0, wholeViewsByAck = 0;
    for (auto _ : state) {
        SetPlayerPosition(0, kStartX, kStartY, 0);
        pPlayerObject->direction = 2;
        int32_t code = 3;  // east
        for (int32_t i = 0; i < kSteps; ++i) {
            if (i % 8 == 7) code = code == 3 ? 7 : 3;  // turn round
            const uint8_t sequence = Walk().nextSequence;
            if (!RequestWalk(code, 0)) {
                ++refused;
                continue;
            }
            const uint8_t ack[3] = {0x22, sequence, 1};
            sock.injectReceivedForTest(ack, sizeof ack);
            if (SceneView::ViewInvalidated()) ++wholeViewsByAck;
            for (int32_t f = 0; f < 16 && Walk().count > 0; ++f) {
                UpdatePlayerStep();
                if (SceneView::ViewInvalidated()) ++wholeViews;
                SceneView::RedrawDirtyRects();
                ++frames;
            }
            ++moves;
        }
        benchmark::DoNotOptimize(sink.sent);
    }
    SceneView::SetRectPainter(nullptr);
    SetWalkSink(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
    state.counters["frames_per_step"] = moves ? double(frames) / double(moves) : 0;
    state.counters["refused"] = double(refused);
    state.counters["whole_view_frames"] = double(wholeViews);
    state.counters["whole_views_by_ack"] = double(wholeViewsByAck);
}
BENCHMARK(BM_WalkSteps1000)->Unit(benchmark::kMillisecond);

void BM_WalkWireOnly1000(benchmark::State& state) {
    CipheringSink sink;
    CClientSock sock;
    sock.setGamePhaseForTest(false);
    PacketManager::SetHandler(0x22, &EmptyHandler);
    for (auto _ : state) {
        for (int32_t i = 0; i < kSteps; ++i) {
            const uint8_t sequence = uint8_t(i % 255 + 1);
            sink.SendWalk(2, sequence, 0x12345678u);
            const uint8_t ack[3] = {0x22, sequence, 1};
            sock.injectReceivedForTest(ack, sizeof ack);
        }
        benchmark::DoNotOptimize(sink.sent);
    }
    PacketManager::SetHandler(0x22, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(BM_WalkWireOnly1000)->Unit(benchmark::kMillisecond);

}  // namespace
