// Random sequences of the server's world messages, walk keys, game ticks, target picks and
// cancels into a live world: the forged install's map around the forged entry point, entered
// with a real 0x1B at the start of every input. After each action the player mobile must still
// exist, outside a resync the walk's invariants must hold, and the windows, objects and texts
// over objects keep the bounds of fuzz_bounds.h (every input starts with the same world).
//
// Input: records of a selector byte and its data.
//   selector % 24 < 17: a message of that id (kIds); a variable one takes a length byte (its
//     payload size); the payload comes from the input as far as it goes, zero-filled after.
//     selector / 24: 1 puts the player's serial in the first payload field, 2 the serial of an
//     object of the world (the next byte picks it), anything else leaves the payload alone.
//   17, 18: a walk key (next byte: bits 0-2 direction, bit 3 Ctrl, bit 4 a repeat);
//   19, 20: a game tick's world steps after 1..256 ms (next byte);
//   21, 22: a target pick (next byte: nothing, the player, a mobile, an item, a drawn thing of the
//     player's cell or a neighbour); 23: a target cancel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "forge/shard_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_leaks.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "login/enter_world.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scene/draw_manager.h"
#include "testshard/login_replies.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/position_messages.h"
#include "world/target_messages.h"
#include "world/targeting.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x1A, 0x1D, 0x77, 0x78, 0x89, 0xAF, 0x4E, 0x15, 0x20,
                            0x21, 0x22, 0x97, 0x38, 0x39, 0x6C, 0x99, 0xB4};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr uint8_t kActions = 24;
constexpr uint32_t kKeyRepeatBit = 1u << 30;

// The forged install, the world's data over it, and the handlers the running client installs.
struct Setup {
    std::string root;
    platform::SteppedClock clock;
    forge::ShardEntry entry;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = fuzzing::StartForgedWorld("world");
        entry = forge::ForgedShard().entry;
        pPlayerObject = new CPlayerMobile(entry.serial, entry.body, 0);
        InstallLoginMessages();
        InstallWorldRequests();
        InstallPositionMessages();
        InstallObjectMessages();
        InstallTargetMessages();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Dispatch(const std::vector<uint8_t>& m) { PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock); }

// A new world for each input: the target state and the walk forgotten, the player entered anew.
void EnterWorld(const Setup& s) {
    SetTargetReply(nullptr);
    LeaveTargetMode();
    CurrentTargetRequest() = {};
    LastTargetState() = {};
    Login::ResetStateForTest();
    testshard::EnterWorldFields f;
    f.serial = s.entry.serial;
    f.body = s.entry.body;
    f.x = s.entry.x;
    f.y = s.entry.y;
    f.z = s.entry.z;
    f.direction = s.entry.direction;
    f.mapId = s.entry.map;
    f.areaX = s.entry.areaX;
    f.areaY = s.entry.areaY;
    f.areaWidth = s.entry.areaWidth;
    f.areaHeight = s.entry.areaHeight;
    Dispatch(testshard::BuildEnterWorld(f));
    if (!pPlayerObject || pPlayerObject->serial != s.entry.serial) std::abort();
}

// The n-th (wrapping) object of the dynamic list, the player included; null on an empty list.
CItemObj* NthDynamic(uint32_t n) {
    uint32_t count = 0;
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic) ++count;
    if (count == 0) return nullptr;
    n %= count;
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic)
        if (n-- == 0) return o;
    return nullptr;
}

CMobile* NthMobile(uint32_t n) {
    uint32_t count = 0;
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) ++count;
    if (count == 0) return nullptr;
    n %= count;
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile)
        if (n-- == 0) return m;
    return nullptr;
}

// What a click in the game view could pick: used for the one reply call only, as the view does.
CDrawItem* Pick(uint8_t choice) {
    switch (choice & 7) {
        case 0:
            return nullptr;
        case 1:
            return pPlayerObject;
        case 2:
        case 3:
            return NthMobile(choice >> 3);
        case 4:
            return NthDynamic(choice >> 3);
        default: {
            if (!pPlayerObject) return nullptr;
            const int32_t x = pPlayerObject->locX + ((choice >> 3) & 3) - 1;
            const int32_t y = pPlayerObject->locY + ((choice >> 5) & 3) - 1;
            CDrawItem* at = DrawManager::getFirstInCell(x, y);
            for (uint8_t skip = choice & 1; at && skip; --skip) at = at->nextDraw;
            return at;
        }
    }
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    if (!pPlayerObject) std::abort();
    std::string why;
    if (!IsWalkResyncing() && !WalkInvariantsHold(&why)) std::abort();
    start.Check(steps, bytesRead);
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic) fuzzing::CheckBarksOf(*o);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    try {
        EnterWorld(setup);
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::CheckSameStart(start);
        size_t at = 0, steps = 0;
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            const uint8_t action = selector % kActions;
            ++steps;
            const uint8_t arg = at < size ? data[at] : 0;
            if (action < kMessageKinds) {
                const uint8_t id = kIds[action];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table, from = 1;
                if (table == kVariableLength) {
                    if (at >= size) break;
                    length = 3 + size_t(data[at++]);
                    from = 3;
                }
                message.assign(length, 0);
                message[0] = id;
                if (from == 3) message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                uint32_t serial = 0;
                const int patch = selector / kActions;
                if (patch == 1 && pPlayerObject) serial = pPlayerObject->serial;
                if (patch == 2)
                    if (CItemObj* o = NthDynamic(message.size() > from + 4 ? message[from + 4] : 0)) serial = o->serial;
                if (serial && length >= from + 4)
                    for (int b = 0; b < 4; ++b) message[from + size_t(b)] = uint8_t(serial >> (24 - 8 * b));
                Dispatch(message);
            } else if (action < 19) {
                ++at;
                RequestWalkByKey(arg & 7, (arg & 0x10) ? kKeyRepeatBit : 0, (arg & 8) != 0);
            } else if (action < 21) {
                ++at;
                setup.clock.Advance(uint32_t(arg) + 1);
                StepAlongPath();
                UpdatePlayerStep();
                CObjectManager::UpdateMovement();
            } else if (action < 23) {
                ++at;
                const TargetReply reply = GetTargetReply();
                if (IsTargeting() && reply) reply(Pick(arg));
            } else {
                if (IsTargeting()) PacketManager::sendTargetCancel();
            }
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
