// The character windows' hot paths on a forged install, each beside a reference in the same run:
//   - a twelve-layer CPaperdollGump::Redraw beside the bare blitter drawing the same arts (the
//     background, the body and the twelve layer pictures) into a frame of the same size;
//   - 1,000 HitsUpdate messages (0xA1) framed and dispatched to a mobile with an open status bar
//     and a target bar, beside the same framing dispatched to an empty handler.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "charwin/character_messages.h"
#include "charwin/object_windows.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/status_gump.h"
#include "charwin/target_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"
#include "demo/demo_support.h"
#include "forge/character_art_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/object_pools.h"

namespace {

constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100, kOther = 0x00000200;

// The forged install, the player dressed in twelve layers, the character handlers.
class Spot {
  public:
    // ready_ is set on the last line only, so a folder that is not ready leaves it false and each
    // benchmark skips itself.
    Spot() : folder_("moravel-character-bench-") {
        if (!folder_.ready()) return;
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        FileManager::startup();
        CObjectManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        MapManager::startup();
        CGumpManager::startup();
        InstallObjectWindows();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        InstallCharacterMessages();
        // The player must exist before the loop below, which equips the items on it. The global
        // owns it until the destructor deletes it.
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        // Twelve layers: the character wearables that hide nothing, then forged items of others.
        uint32_t serial = 0x40001000;
        const uint8_t layers[] = {3, 4, 11, 13, 20, 21, 1, 2, 5, 6, 7, 8};
        for (uint8_t layer : layers) {
            uint16_t graphic = 0;
            for (const forge::CharacterWearable& w : forge::kCharacterWearables)
                if (w.layer == layer) graphic = w.graphic;
            // A layer without a wearable of its own borrows a table entry by its number: layer 8
            // would take entry 8 % 6 = 2. The graphic therefore comes from the table in either
            // case.
            if (!graphic) graphic = forge::kCharacterWearables[layer % 6].graphic;
            auto* item = NewDynamicObj(serial++, graphic, 0);
            // Layers divisible by three (3, 21 and 6 here) get hue 33 and the rest stay plain, so
            // a redraw goes through both hued and unhued drawing.
            item->hue = layer % 3 ? 0 : 33;
            item->Equip(pPlayerObject, layer);
            // Remembers the picture number of each layer in equip order, so that the bare blitter
            // can draw the same pictures without looking up any item.
            arts_.push_back(50000 + (item ? PaperdollNumberOf(graphic) : 0));
        }
        // Places the second mobile one tile from the player. The hits benchmark finds it by this
        // serial, and HitsBurst writes the same serial into its messages.
        CObjectManager::HandleMove(kOther, 400, 0, 0, kCentre + 1, kCentre, 0, 0, 0, 0);
        ready_ = true;
    }
    // Windows go first because they were opened on these objects, then the objects and the player,
    // and only then the managers. The benchmark library may call a function several times while it
    // settles the iteration count, and each call builds a new Spot, so the globals must be left
    // ready for another start.
    ~Spot() {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        CGumpManager::shutdown();
        SetObjectWindowHooks(nullptr);
        MapManager::Reset();
        DrawManager::clearMap();
        FontManager::shutdown();
        CDHDCache::shutdown();
        CObjectManager::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    bool ready() const { return ready_; }
    const std::vector<int32_t>& arts() const { return arts_; }
    CClientSock& sock() { return sock_; }

    // Gives the paperdoll number of the first wearable with this graphic, or 0 when the table has
    // none.
    static int32_t PaperdollNumberOf(uint16_t graphic) {
        for (const forge::CharacterWearable& w : forge::kCharacterWearables)
            if (w.graphic == graphic) return w.paperdoll;
        return 0;
    }

  private:
    // Declared first, so it is destroyed last: the folder outlives the destructor body, which
    // shuts down the file manager and cache.
    demo::ForgedFolder folder_;
    CClientSock sock_;
    std::vector<int32_t> arts_;
    bool ready_ = false;
};

void BM_PaperdollRedraw12Layers(benchmark::State& state) {
    Spot spot;
    if (!spot.ready()) return state.SkipWithError("no forged install");
    // Not deleted here: the doll is handed to the gump manager, and ~Spot closes it with the other
    // windows.
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "the Benchmark", 0);
    CGumpManager::AddGump(doll);
    for (auto _ : state) {
        CPaperdollGump::Redraw(doll);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaperdollRedraw12Layers)->Unit(benchmark::kMicrosecond);

// The reference: the same arts blitted into a frame of the doll's size, nothing else.
void BM_PaperdollRedraw12Layers_BareBlitter(benchmark::State& state) {
    // The whole install is needed even for bare blits, since the art comes from its files and the
    // layer numbers from arts().
    Spot spot;
    if (!spot.ready()) return state.SkipWithError("no forged install");
    const Size size = GetGumpSize(CPaperdollGump::kOwnArt);
    std::vector<uint16_t> frame(size_t(size.width) * size_t(size.height));
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), uint16_t(0));
        DrawGumpToBuffer(SpanCopy, CPaperdollGump::kOwnArt, {0, 0}, frame.data(), size);
        // The body and the layers share the offset (8, 19), so each layer lands on the body and
        // overdraws what came before it.
        DrawGumpToBuffer(SpanCopy, CPaperdollGump::kMaleBodyArt, {8, 19}, frame.data(), size);
        int32_t i = 0;
        for (int32_t art : spot.arts()) {
            SetSpanHue(33);
            // The post-increment makes the first layer and every third after it (i = 0, 3, 6, 9)
            // use the hued handler, which takes the hue set just above; SpanCopy draws the others
            // plain.
            DrawGumpToBuffer(i++ % 3 ? SpanCopy : SpanHueSkipZero, art, {8, 19}, frame.data(), size);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaperdollRedraw12Layers_BareBlitter)->Unit(benchmark::kMicrosecond);

// Builds 1,000 messages of nine bytes: the id, the serial 00 00 02 00 (kOther), the maximum 50 and
// the current hits, high byte first. Hits run from 0 to 50 and start over, so message 60 carries
// 60 % 51 = 9. Neighbouring messages never carry the same value, nor do the last (30) and the
// first (0) when the burst repeats, so each one brings a real change to the bars.
std::vector<uint8_t> HitsBurst() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 1000; ++i) {
        const uint16_t hits = uint16_t(i % 51);
        const uint8_t m[] = {0xA1, 0, 0, 2, 0, 0, 50, uint8_t(hits >> 8), uint8_t(hits)};
        bytes.insert(bytes.end(), m, m + sizeof m);
    }
    return bytes;
}

// Frames the stream message by message (the fixed length of 0xA1) and dispatches each.
void FrameAndDispatch(const std::vector<uint8_t>& bytes, CClientSock& sock) {
    // The bound at + 9 stops before an incomplete tail, so a view never reaches past the end of
    // the buffer.
    for (size_t at = 0; at + 9 <= bytes.size(); at += 9) PacketManager::DispatchMessage({bytes.data() + at, 9}, sock);
}

void BM_HitsUpdate1000_OpenBars(benchmark::State& state) {
    Spot spot;
    if (!spot.ready()) return state.SkipWithError("no forged install");
    CObj* o = CObjectManager::FindObject(kOther);
    auto* bar = new CStatusGump(o, 1);
    CGumpManager::AddGump(bar);
    // The cast relies on kOther being a mobile, which Spot placed through HandleMove. Both bars
    // watch this one object, so each message concerns the two of them.
    CTargetGump::ShowTarget(static_cast<CMobile*>(o));
    // The burst is built before the loop, so only framing and handling are timed.
    const std::vector<uint8_t> bytes = HitsBurst();
    for (auto _ : state) {
        FrameAndDispatch(bytes, spot.sock());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HitsUpdate1000_OpenBars)->Unit(benchmark::kMicrosecond);

// Does nothing with the message, so what the reference measures is the framing and the dispatch
// alone.
void EmptyHandler(MessageView, CClientSock&) {}

void BM_HitsUpdate1000_EmptyHandler(benchmark::State& state) {
    Spot spot;
    if (!spot.ready()) return state.SkipWithError("no forged install");
    // Set after Spot has installed the character handlers, so that this replacement is the one in
    // force during the loop.
    PacketManager::SetHandler(0xA1, &EmptyHandler);
    const std::vector<uint8_t> bytes = HitsBurst();
    for (auto _ : state) {
        FrameAndDispatch(bytes, spot.sock());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // The handler is set through a static call and not through the Spot, so the real one is put
    // back by hand for whatever runs next in this process.
    PacketManager::SetHandler(0xA1, &PacketManager::handleHitsUpdate);
}
BENCHMARK(BM_HitsUpdate1000_EmptyHandler)->Unit(benchmark::kMicrosecond);

}  // namespace
