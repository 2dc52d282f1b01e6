// Random sequences of the status, combat, war-mode and paperdoll messages and of the player's hand
// on the status bars against a live world: the player and three mobiles, the player's status
// window, two foreign bars, the player's paperdoll and both target bars open at the start of every
// input. After each step: at most 8 foreign status windows, neighbour links mutual and within one
// group, a group's extremes among its members, every mobile's window links resolving back to a
// status window or paperdoll of that mobile, at most one target bar of each kind, and the windows,
// objects and texts over objects within the bounds of fuzz_bounds.h, the paperdolls of others
// within theirs and none showing a mobile gone.
//
// Input: records of a selector byte and its data.
//   selector % 16 < 13: a message of that id (kIds); the payload comes from the input as far as it
//     goes, zero-filled after (a variable one takes a length byte first). selector / 16 puts a
//     serial into the first payload field: 1 the player, 2..4 a mobile, 5 an unknown serial.
//   13: a new bar of the mobile of the next byte at the point of the two after.
//   14: a hand on a status window (next byte picks it): the byte after chooses press, drag, release,
//     right release or idle, at the point of the two after.
//   15: a tick after 1..256 ms (next byte).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charwin/character_messages.h"
#include "charwin/object_windows.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/status_gump.h"
#include "charwin/target_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "dialogs/text/death_status.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/tile_data.h"
#include "world/war_mode.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x11, 0x2D, 0xA1, 0xA2, 0xA3, 0x2C, 0x2F, 0x30, 0x31, 0xAA, 0x72, 0x88, 0xB9};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr uint8_t kActions = 16;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kMobiles[] = {0x00000200, 0x00000201, 0x00000202};

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = fuzzing::StartForgedWorld("character");
        InstallObjectWindows();
        InstallWorldRequests();
        InstallObjectMessages();
        InstallCharacterMessages();
        CGumpManager::FreeClosedAfterEachMessage(true);  // as the program frees them
        InstallDeathStatusMessage();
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

CMobile* MobileOf(uint32_t serial) {
    if (serial == kPlayer) return pPlayerObject;
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

CStatusGump* OpenBar(CMobile* m, int32_t small, int32_t x, int32_t y) {
    if (!m) return nullptr;
    auto* w = new CStatusGump(m, small);
    w->x = x, w->y = y;
    CGumpManager::AddGump(w);
    return w;
}

// The world of each input: the old one reset, the player and three mobiles placed, windows open.
void Build() {
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CObjectManager::DeleteAllObjects();
    DrawManager::clearMap();
    ResetWarModeForTest();
    pPlayerObject->warMode = 0;
    pPlayerObject->graphic = 400;
    pPlayerObject->strength = pPlayerObject->dexterity = pPlayerObject->intelligence = -1;
    if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    for (size_t i = 0; i < std::size(kMobiles); ++i)
        CObjectManager::HandleMove(kMobiles[i], 400, 0, 0, kCentre + 1 + int32_t(i), kCentre, 0, 0, 0, 0);
    OpenBar(pPlayerObject, 0, 10, 10);
    OpenBar(MobileOf(kMobiles[0]), 1, 100, 300);
    OpenBar(MobileOf(kMobiles[1]), 1, 300, 300);
    CGumpManager::AddGump(new CPaperdollGump(400, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0));
    CTargetGump::ShowTarget(MobileOf(kMobiles[0]));
    CTargetGump::ShowCombatant(MobileOf(kMobiles[1]));
    CGumpManager::FlushClosedGumps();
}

std::vector<CStatusGump*> StatusWindows() {
    std::vector<CStatusGump*> v;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsStatusGump()) v.push_back(static_cast<CStatusGump*>(g));
    return v;
}

void Require(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "character session: the check of line %d failed\n", line);
    std::abort();
}

int Opposite(int side) { return side ^ 1; }  // left 0 / right 1, top 2 / bottom 3

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    start.Check(steps, bytesRead);
    fuzzing::CheckPaperdolls(size_t(kMaxOtherPaperdolls));
    Require(CStatusGump::ForeignWindows().size() <= CStatusGump::kMaxForeign, __LINE__);
    size_t foreign = 0;
    for (CStatusGump* w : StatusWindows()) {
        if (!(w->owner() && w->owner()->IsPlayer())) ++foreign;
        for (int s = 0; s < 4; ++s) {
            CStatusGump* n = w->Neighbour(s);
            if (!n) continue;
            Require(n->Neighbour(Opposite(s)) == w, __LINE__);
            Require(w->group() && w->group() == n->group(), __LINE__);
        }
        if (StatusGroup* g = w->group()) {
            const std::vector<CStatusGump*> members = g->live();
            Require(members.size() >= 2, __LINE__);
            bool listed = false;
            for (CStatusGump* m : members) listed = listed || m == w;
            Require(listed, __LINE__);
            for (CStatusGump* e : {g->leftMost(), g->rightMost(), g->topMost(), g->bottomMost()}) {
                bool among = false;
                for (CStatusGump* m : members) among = among || m == e;
                Require(among, __LINE__);
            }
        }
        Require(w->record.name.back() == 0, __LINE__);
    }
    Require(foreign <= CStatusGump::kMaxForeign, __LINE__);
    // Every mobile's window links resolve back to a window of that mobile.
    auto linksResolve = [](CMobile* m) {
        for (const GumpHandle* h : {&m->window1, &m->window2})
            if (CGump* g = h->get()) Require((g->IsStatusGump() || g->IsShopGump()) && g->owner() == m, __LINE__);
    };
    linksResolve(pPlayerObject);
    for (uint32_t s : kMobiles)
        if (CMobile* m = MobileOf(s)) linksResolve(m);
    int kinds[3] = {};
    for (CTargetGump* b : CTargetGump::Bars()) {
        Require(b->kind >= 1 && b->kind <= 2, __LINE__);
        ++kinds[b->kind];
    }
    Require(kinds[1] <= 1 && kinds[2] <= 1, __LINE__);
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
                const uint32_t choice = selector / kActions;
                uint32_t serial = 0;
                if (choice == 1) serial = kPlayer;
                if (choice >= 2 && choice <= 4) serial = kMobiles[choice - 2];
                if (choice == 5) serial = 0x00000999;
                // The swing's defender lies after the flag and the attacker.
                const size_t field = id == 0x2F ? from + 5 : from;
                if (serial && length >= field + 4)
                    for (int b = 0; b < 4; ++b) message[field + size_t(b)] = uint8_t(serial >> (24 - 8 * b));
                Dispatch(message);
            } else if (action == 13) {
                const uint8_t pick = next();
                const int32_t x = next() * 3, y = next() * 2;
                CMobile* m = pick % 4 == 0 ? pPlayerObject : MobileOf(kMobiles[pick % 3]);
                OpenBar(m, 1, x, y);
            } else if (action == 14) {
                const std::vector<CStatusGump*> windows = StatusWindows();
                const uint8_t pick = next(), hand = next();
                const int32_t x = next() - 40, y = next() - 40;
                if (!windows.empty()) {
                    CStatusGump* w = windows[pick % windows.size()];
                    switch (hand % 5) {
                        case 0: w->HandleLButtonDown(x, y); break;
                        case 1: w->HandleMouseDrag(x, y); break;
                        case 2: w->HandleLButtonUp(x, y); break;
                        case 3: w->HandleRButtonUp(x, y); break;
                        default: w->HandleMouseIdle(); break;
                    }
                }
            } else {
                setup.clock.Advance(uint32_t(next()) + 1);
                CObjectManager::UpdateMovement();
                CGumpManager::Update();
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
