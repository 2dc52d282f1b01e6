// Random sequences of the item and container messages (with 0x1A and 0x1D) and of the player's
// item steps against a live world: the player wearing a backpack with a stack of 25 and a bag, a
// chest beside the player, the backpack, chest and stack windows open and an item held at the
// start of every input. After each step: at most one picture, the held flags agree with it,
// every item window's owner resolves and links back, serials are unique, no container chain
// loops, worn layers and contents agree with their items' parents, and the windows, objects and
// texts over objects keep the bounds of fuzz_bounds.h (every input starts with the same world).
//
// Input: records of a selector byte and its data.
//   selector % 16 < 9: a message of that id (kIds); the payload comes from the input as far as
//     it goes, zero-filled after (a variable one takes a length byte first). selector / 16 puts
//     a serial into the first payload field: 1 the player, 2 the backpack, 3 the chest, 4 the held
//     serial, 5..15 an object of the world picked by the next byte.
//   9: a lift of an object picked by the next byte, with the amount of the byte after (0: whole).
//   10: the picture's drop at the screen point of the next two bytes.
//   11: a key to the stack window (next byte; 200 Backspace, 201 Enter).
//   12: the stack window's OK.  13: a right click on the stack window or a container window.
//   14: a tick after 1..256 ms (next byte).  15: the connection lost (the picture goes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/drag_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "charwin/stack_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "forge/item_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_leaks.h"
#include "fuzz_world.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/draw_map.h"
#include "world/held_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x24, 0x25, 0x3C, 0x2E, 0x27, 0x28, 0x29, 0x1A, 0x1D};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr uint8_t kActions = 16;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kPack = 0x40000100, kChest = 0x40000200, kStack = 0x40000300, kBag = 0x40000400;
constexpr uint32_t kHeld = 0x40000500, kGem = 0x40000600;
constexpr int32_t kMaxDepth = 4096;

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = fuzzing::StartForgedWorld("items");
        InstallObjectWindows();
        InstallWorldRequests();
        InstallObjectMessages();
        InstallItemMessages();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Dispatch(const std::vector<uint8_t>& m) {
    PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
    CObjectManager::FlushDeferredReleases();
}

struct Writer {
    std::vector<uint8_t> b;
    explicit Writer(uint8_t id) { b.push_back(id); }
    Writer& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    Writer& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Writer& u32(uint32_t v) { return u16(v >> 16).u16(v); }
};

void Equip(uint32_t serial, uint16_t graphic, uint8_t layer) {
    Dispatch(Writer(0x2E).u32(serial).u16(graphic).u8(0).u8(layer).u32(kPlayer).u16(0).b);
}
void Put(uint32_t serial, uint16_t graphic, uint16_t amount, uint32_t container, uint16_t hue = 0) {
    Dispatch(Writer(0x25).u32(serial).u16(graphic).u8(0).u16(amount).u16(40).u16(50).u32(container).u16(hue).b);
}
void Open(uint32_t serial, uint16_t art) { Dispatch(Writer(0x24).u32(serial).u16(art).b); }

// The world of each input: the old one reset, the player placed, the windows open, one held.
void Build() {
    EndHeldItem("next input");
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CObjectManager::DeleteAllObjects();
    DrawManager::clearMap();
    if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    Equip(kPack, forge::kBackpackGraphic, forge::kBackpackLayer);
    Writer w(0x1A);
    w.b = {0x1A, 0, 0};
    w.u32(kChest).u16(forge::kChestGraphic).u16(kCentre + 1).u16(kCentre).u8(0);
    w.b[1] = uint8_t(w.b.size() >> 8), w.b[2] = uint8_t(w.b.size());
    Dispatch(w.b);
    Put(kStack, forge::kPearlGraphic, 25, kPack);
    Put(kBag, forge::kBagGraphic, 1, kPack);
    Put(kGem, forge::kGemGraphic, 1, kBag, 0x8005);
    Put(kHeld, forge::kHelmGraphic, 1, kChest);
    Open(kPack, 60);
    Open(kChest, 66);
    CObjectManager::GetObject(CObjectManager::FindObject(kStack), 0);  // the stack window
    CObjectManager::GetObject(CObjectManager::FindObject(kHeld), 0);  // an item held
}

std::vector<CItemObj*> DynamicObjects() {
    std::vector<CItemObj*> v;
    for (CItemObj* o = Lists().dynamicHead; o && v.size() < 100000; o = o->nextDynamic) v.push_back(o);
    return v;
}

CItemObj* Nth(uint8_t n) {
    const std::vector<CItemObj*> v = DynamicObjects();
    return v.empty() ? nullptr : v[n % v.size()];
}

template <class Pick>
CGump* FirstWindow(Pick pick) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (pick(g)) return g;
    return nullptr;
}

// A broken rule names its line before the run ends.
void Require(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "item session: the check of line %d failed\n", line);
    std::abort();
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    Require(pPlayerObject != nullptr, __LINE__);
    start.Check(steps, bytesRead);
    // One picture, and the flags agree with it; item windows' owners resolve and link back.
    HeldItemBusy();
    int pictures = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsDragGump()) ++pictures;
        if (g->IsContainerGump()) {
            CObj* owner = g->owner();
            Require(owner && owner->IsContainer() && static_cast<CContainerObj*>(owner)->containerGump.get() == g,
                    __LINE__);
        }
        if (g->IsStackGump()) {
            CObj* owner = g->owner();
            Require(!owner || (owner->IsDynamic() && static_cast<CItemObj*>(owner)->stackWindow.get() == g), __LINE__);
        }
    }
    Require(pictures <= 1, __LINE__);
    Require((HeldItem.liftInProgress != 0) == (HeldItem.dragWindow.get() != nullptr), __LINE__);
    Require(!HeldItem.liftInProgress || HeldItem.held, __LINE__);
    Require(HeldItem.held || HeldItem.liftInProgress || HeldItem.serial == 0, __LINE__);
    // Serials unique, no loops, parents and their lists agree.
    std::set<uint32_t> serials;
    for (CItemObj* o : DynamicObjects()) {
        Require(serials.insert(o->serial).second, __LINE__);
        fuzzing::CheckBarksOf(*o);
        int32_t depth = 0;
        for (CItemObj* p = o->parent; p; p = p->parent) Require(++depth <= kMaxDepth, __LINE__);
        if (CItemObj* p = o->parent) {
            Require(p->IsContainer(), __LINE__);
            auto* c = static_cast<CContainerObj*>(p);
            bool listed = c->Wears(o);
            for (CObj* x = c->contents; x && !listed; x = x->nextWorld) listed = x == o;
            Require(listed, __LINE__);
        }
        if (o->IsMobile()) {
            auto* m = static_cast<CMobile*>(o);
            for (int32_t l = 0; l < CMobile::kLayers; ++l)
                if (CItemObj* worn = m->layers[l]) Require(worn->parent == m && worn->layer == l, __LINE__);
        }
        if (o->IsContainer())
            for (CObj* x = static_cast<CContainerObj*>(o)->contents; x; x = x->nextWorld)
                Require(x->IsDynamic() && static_cast<CItemObj*>(x)->parent == o, __LINE__);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    try {
        Build();
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::CheckSameStart(start);
        Check(start, 0, 0);
        size_t at = 0, steps = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            const uint8_t action = selector % kActions;
            ++steps;
            if (action < kMessageKinds) {
                const uint8_t id = kIds[action];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table, from = 1;
                if (table == kVariableLength) {
                    length = 3 + size_t(next()) * 2;
                    from = 3;
                }
                message.assign(length, 0);
                message[0] = id;
                if (from == 3) message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                uint32_t serial = 0;
                switch (selector / kActions) {
                    case 0:
                        break;
                    case 1:
                        serial = kPlayer;
                        break;
                    case 2:
                        serial = kPack;
                        break;
                    case 3:
                        serial = kChest;
                        break;
                    case 4:
                        serial = HeldItem.serial;
                        break;
                    default:
                        if (CItemObj* o = Nth(next())) serial = o->serial;
                        break;
                }
                // The 0x3C records' first field lies after the count.
                const size_t field = id == 0x3C ? from + 2 : from;
                if (serial && length >= field + 4)
                    for (int b = 0; b < 4; ++b) message[field + size_t(b)] = uint8_t(serial >> (24 - 8 * b));
                Dispatch(message);
            } else if (action == 9) {
                CItemObj* o = Nth(next());
                CObjectManager::GetObject(o, next());
            } else if (action == 10) {
                const int32_t x = next() * 3, y = next() * 2;
                CGump* g = HeldItem.dragWindow.get();
                if (g && g->IsDragGump()) {
                    int32_t gx = x, gy = y;
                    CGump::ScreenToGumpCoords(g, gx, gy);
                    g->HandleLButtonUp(gx, gy);
                }
            } else if (action == 11) {
                const uint8_t k = next();
                if (CGump* s = FirstWindow([](CGump* g) { return g->IsStackGump(); }))
                    s->OnKey(k == 200 ? 8u : k == 201 ? 13u : uint32_t(k));
            } else if (action == 12) {
                if (CGump* s = FirstWindow([](CGump* g) { return g->IsStackGump(); })) BtnStackOK(s);
            } else if (action == 13) {
                const bool stack = next() & 1;
                if (CGump* g =
                        FirstWindow([stack](CGump* w) { return stack ? w->IsStackGump() : w->IsContainerGump(); }))
                    g->HandleRButtonUp(1, 1);
            } else if (action == 14) {
                setup.clock.Advance(uint32_t(next()) + 1);
                CObjectManager::UpdateMovement();
                CGumpManager::Update();
            } else {
                DeleteHeldPicture();
            }
            CObjectManager::FlushDeferredReleases();
            g_clientSock->clearPendingForTest();
            CGumpManager::FlushClosedGumps();
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    g_clientSock->clearPendingForTest();
    return 0;
}
