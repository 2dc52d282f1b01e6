// The surroundings messages (0x4F, 0x65, 0x6D, 0x5B, 0x23) interleaved with game ticks, scrolls of
// the view and closing every window, over a small world of two mobiles. After every step: at most
// 70 particles, none while the weather is off, and after a tick exactly as many as live particle
// windows.
//
// Input: a list of steps, each an opcode byte: 0-4 a message of that kind (its bytes follow, the
// id put in front), 5 a tick, 6 a scroll (two signed bytes), 7 close every window.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/music_manager.h"
#include "core/files/config.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "gumps/surroundings_messages.h"
#include "gumps/weather_particle_gump.h"
#include "input/weather_particles.h"
#include "net/client_sock.h"
#include "world/object_manager.h"
#include "world/weather_manager.h"

namespace {

struct Kind {
    uint8_t id;
    size_t length;
};
constexpr Kind kKinds[] = {{0x4F, 2}, {0x65, 4}, {0x6D, 3}, {0x5B, 4}, {0x23, 26}};

size_t LiveParticles() {
    size_t n = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (dynamic_cast<WeatherParticleGump*>(g) && !g->IsClosed()) ++n;
    return n;
}

void Check(bool afterTick) {
    const int count = WeatherManager::Count();
    if (count < 0 || count > WeatherManager::kMaxParticles) std::abort();
    if (WeatherManager::Type() == 0 && (count != 0 || LiveParticles() != 0)) std::abort();
    if (afterTick && static_cast<size_t>(count) != LiveParticles()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    fuzzing::InstallWorldInterfaces();
    static CClientSock* sock = new CClientSock();
    InstallSurroundingsMessages();
    InstallWeatherParticles();
    CGumpManager::startup();
    WeatherManager::startup();
    // Music off: the songs' files are not looked for (no install here); PlaySong's rules still run.
    g_settings.Music = false;
    MusicManager::CMusicManager();
    CObjectManager::HandleMove(1, 400, 0, 1, 1000, 1000, 0, 0, 0, 0);
    CObjectManager::HandleMove(2, 401, 0, 1, 1003, 1002, -5, 0, 0, 0);
    size_t at = 0;
    bool ticked = true;
    while (at < size) {
        const uint8_t op = data[at++] & 7;
        if (op < 5) {
            const Kind k = kKinds[op];
            std::vector<uint8_t> m{k.id};
            const size_t take = std::min(k.length - 1, size - at);
            m.insert(m.end(), data + at, data + at + take);
            at += take;
            try {
                PacketManager::DispatchMessage({m.data(), m.size()}, *sock);
            } catch (const fuzzing::FatalReport&) {
            }
        } else if (op == 5) {
            WeatherManager::Update();
            CGumpManager::Update();
            CGumpManager::FlushClosedGumps();
            ticked = true;
        } else if (op == 6) {
            const int8_t dx = at < size ? static_cast<int8_t>(data[at++]) : 0;
            const int8_t dy = at < size ? static_cast<int8_t>(data[at++]) : 0;
            WeatherManager::Scroll(dx * 4, dy * 4);
        } else {
            CGumpManager::CloseAllGumps();
            CGumpManager::FlushClosedGumps();
            ticked = false;
        }
        Check(ticked && op == 5);
    }
    WeatherManager::Stop();
    WeatherManager::shutdown();
    MusicManager::Shutdown();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CObjectManager::DeleteAllObjects();
    return 0;
}
