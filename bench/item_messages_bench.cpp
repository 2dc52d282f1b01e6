// A contents message of 1,000 records (0x3C) replayed through its handler into the player's
// backpack on a forged install, beside ByteReader parsing the same bytes into an array of
// records. Each replay empties the backpack (the first record names it) and fills it again, so
// every iteration does the same work. The handler runs with the backpack's window closed and
// with it open (one whole redraw of the art-60 window at the end).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "demo/demo_support.h"
#include "forge/item_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "scene/item_painter.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/scene_painter.h"

namespace {

constexpr int32_t kRecords = 1000;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kPack = 0x40000100;
constexpr uint32_t kFirstItem = 0x40001000;

std::vector<uint8_t> ContentsMessage() {
    std::vector<uint8_t> m{0x3C, 0, 0, uint8_t(kRecords >> 8), uint8_t(kRecords)};
    auto u16 = [&m](uint32_t v) { m.push_back(uint8_t(v >> 8)), m.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
    for (int32_t i = 0; i < kRecords; ++i) {
        u32(kFirstItem + uint32_t(i));
        u16(i % 3 ? forge::kPearlGraphic : forge::kGemGraphic);
        m.push_back(0);
        u16(uint32_t(1 + i % 50));
        u16(uint32_t(40 + i % 120));
        u16(uint32_t(60 + (i / 120) * 12));
        u32(kPack);
        u16(uint32_t(i % 7 ? 0 : 33));
    }
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

const std::vector<uint8_t>& Message() {
    static const std::vector<uint8_t> m = ContentsMessage();
    return m;
}

// The forged install, the world with the player wearing the backpack, and the handlers; made and
// stopped by each run, so that no state of it outlives its benchmark.
class Spot {
  public:
    bool ready() const { return ready_; }
    void OpenWindow(bool open) {
        CGump* w = Pack() ? Pack()->containerGump.get() : nullptr;
        if (open && !w) {
            const uint8_t m[] = {
                0x24, uint8_t(kPack >> 24), uint8_t(kPack >> 16), uint8_t(kPack >> 8), uint8_t(kPack), 0, 60};
            PacketManager::DispatchMessage({m, sizeof m}, sock_);
        } else if (!open && w) {
            CGumpManager::DeleteGump(w);
            CGumpManager::FlushClosedGumps();
        }
    }
    void Replay() {
        PacketManager::DispatchMessage({Message().data(), Message().size()}, sock_);
        CObjectManager::FlushDeferredReleases();
    }
    static CContainerObj* Pack() {
        CObj* o = CObjectManager::FindObject(kPack);
        return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
    }

    Spot() : folder_("moravel-items-bench-") {
        if (!folder_.ready()) return;
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        FileManager::startup();
        CObjectManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::startup();
        CGumpManager::startup();
        // The painter and the item windows, as the program installs them.
        SceneView::InstallItemPainter();
        InstallObjectWindows();
        RegisterObjectWindows();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        InstallItemMessages();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        auto* pack = new CContainerObj(kPack, forge::kBackpackGraphic, 0);
        ready_ = pack->Equip(pPlayerObject, forge::kBackpackLayer);
    }
    ~Spot() {
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        CGumpManager::shutdown();
        RemoveObjectWindows();
        SetObjectWindowHooks(nullptr);
        SetScenePainter(nullptr);
        MapManager::Reset();
        DrawManager::clearMap();
        CDHDCache::shutdown();
        CObjectManager::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }

  private:
    demo::ForgedFolder folder_;
    CClientSock sock_;
    bool ready_ = false;
};

void RunHandler(benchmark::State& state, bool open) {
    Spot spot;
    if (!spot.ready()) return state.SkipWithError("no forged install");
    spot.OpenWindow(open);
    spot.Replay();
    if (open && !(Spot::Pack() && Spot::Pack()->containerGump.get())) return state.SkipWithError("no window");
    for (auto _ : state) {
        spot.Replay();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ContainerContents1000_WindowClosed(benchmark::State& state) { RunHandler(state, false); }
BENCHMARK(BM_ContainerContents1000_WindowClosed)->Unit(benchmark::kMicrosecond);

void BM_ContainerContents1000_WindowOpen(benchmark::State& state) { RunHandler(state, true); }
BENCHMARK(BM_ContainerContents1000_WindowOpen)->Unit(benchmark::kMicrosecond);

// The reference: the same bytes read field by field into an array of records.
void BM_ContainerContents1000_ByteReaderArray(benchmark::State& state) {
    struct Record {
        uint32_t serial;
        uint16_t graphic;
        uint8_t offset;
        uint16_t amount, x, y;
        uint32_t container;
        uint16_t hue;
    };
    std::vector<Record> records(kRecords);
    const std::vector<uint8_t>& m = Message();
    for (auto _ : state) {
        ByteReader r(m.data() + 3, m.size() - 3);
        const size_t count = std::min<size_t>(r.u16be(), r.remaining() / 19);
        for (size_t i = 0; i < count; ++i) {
            Record& rec = records[i];
            rec.serial = r.u32be();
            rec.graphic = r.u16be();
            rec.offset = r.u8();
            rec.amount = r.u16be();
            rec.x = r.u16be();
            rec.y = r.u16be();
            rec.container = r.u32be();
            rec.hue = r.u16be();
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ContainerContents1000_ByteReaderArray)->Unit(benchmark::kMicrosecond);

}  // namespace
