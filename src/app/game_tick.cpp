// The game tick: every per-frame activity of the client in its fixed order.
#include "app/app_startup.h"

#include <algorithm>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/app/report_bounds.h"
#include "core/files/config_file.h"
#include "core/gfx/graphic_manager.h"
#include "dialogs/sequence/effect_sequence.h"
#include "drive/auto_login.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "input/speech_throttle.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "net/gms_sock.h"
#include "net/translation_link.h"
#include "scene/death_fade.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/weather_manager.h"

namespace CApp {

void Update(int skipDrawing) {
    State& s = state();
    platform::Clock& clock = platform::GetClock();
    s.now = clock.TickCount();
    s.nowCalendar = clock.CalendarSeconds();
    if (!BeginTick(s, s.now)) return;

    // The ticks this one stands for: more than one after an idle client slept through some.
    const uint32_t period = 2 * kFrameIntervalMs;
    const int ticks = s.lastTickRun ? int(std::clamp((s.now - s.lastTickTime + period / 2) / period, 1u, 20u)) : 1;
    s.lastTickTime = s.now;
    s.lastTickRun = true;

    const uint32_t seconds = StepGameClock(s, s.now);
    const bool secondPassed = seconds > 0;

    DrainSpeechBudget(clock.TickCount());
    DrainSpeechQueue();

    StepAlongPath();
    MusicManager::Update(ticks);
    SoundManager::GameTickUpdate();  // refills and one step of the ambient fades
    MouseManager::Update();
    UpdatePlayerStep();
    CObjectManager::UpdateMovement();

    for (uint32_t n = 0; n < std::min<uint32_t>(seconds, 8); ++n) AgeKeptBarks();  // 8: past any kept age
    if (secondPassed) MVReport::endRepeatWindow();  // the counts of the lines held back this second
    if (secondPassed) platform::ReapFinishedChildren();  // browsers we started that have ended

    WeatherManager::Update();
    CGumpManager::Update();
    SequenceReplay::PlayFinished();  // the sequences whose effects or actions ended move on
    UpdateMacroPlayback();
    if (g_macroActionDelay > 0) --g_macroActionDelay;

    if (!skipDrawing) GraphicManager::drawOverlay();
    // The unattended driver sees what this tick drew (its pictures) and works the screens.
    AutoLogin::Tick(!skipDrawing);

    bool connected = s.inWorld || (g_clientSock && g_clientSock->isGamePhase());
    if (KeepAliveDue(s, clock.MonotonicSeconds(), connected) && g_clientSock) {
        uint8_t ping[2];
        size_t n = PacketManager::buildPing(ping, sizeof ping, 0);
        if (n) g_clientSock->sendPacket(ping, n);
    }

    saveDeferredConfigDirectives();  // what the server's messages changed, at most once a second

    if (!s.desktopRestoreFinished) CGumpManager::UpdateDesktopRestore();
    CGumpManager::FlushClosedGumps();  // windows closed during the tick
}

uint32_t MsUntilTickWork(uint32_t now) {
    const State& s = state();
    if (AutoLogin::Busy() || SpeechQueueLength() > 0 || SequenceReplay::QueuedCount() > 0 ||
        MacroPlaybackState().playing || MacroPlaybackState().delaying || g_macroActionDelay > 0 ||
        !s.desktopRestoreFinished || DeathFade::Step() != 0 || WeatherManager::Type() == WeatherManager::kRain ||
        WeatherManager::Type() == WeatherManager::kSnow || SoundManager::TickWork() || MouseManager::GetCapture() ||
        MouseManager::IsLButtonDown() || MouseManager::IsRButtonDown() || LanguageTranslationServer::awaitingReplies() ||
        (g_gmsSock && g_gmsSock->waiting()))
        return 0;
    uint32_t due = kMaxTickSleepMs;
    // The once-a-second work that cannot wait: texts kept to age, settings to save, counted log
    // lines (the game clock catches up by itself).
    if (KeptBarksAging() || deferredConfigDirectivesPending() || MVReport::repeatWindowOpen()) {
        const uint32_t sinceSecond = now - s.lastSecondStep;
        due = sinceSecond >= 1000 ? 0 : 1000 - sinceSecond;
    }
    // The keep-alive, in whole seconds of the monotonic clock.
    if (s.inWorld || (g_clientSock && g_clientSock->isGamePhase())) {
        const uint64_t at = s.lastKeepAlive + kKeepAliveSeconds + 1, sec = platform::GetClock().MonotonicSeconds();
        due = std::min<uint64_t>(due, at > sec ? (at - sec) * 1000 : 0);
    }
    due = std::min(due, CGumpManager::MsUntilTickWork(now));
    due = std::min(due, CObjectManager::MsUntilMovementWork(now));
    const int songTicks = MusicManager::TicksUntilWork();
    if (songTicks < 1000) due = std::min(due, uint32_t(songTicks) * 2 * kFrameIntervalMs);
    return due;
}

}  // namespace CApp
