// The game tick: every per-frame activity of the client in its fixed order.
#include "app/app_startup.h"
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

    bool secondPassed = StepGameClock(s, s.now);

    DrainSpeechBudget(clock.TickCount());
    DrainSpeechQueue();

    StepAlongPath();
    MusicManager::Update();
    SoundManager::GameTickUpdate();  // refills and one step of the ambient fades
    MouseManager::Update();
    UpdatePlayerStep();
    CObjectManager::UpdateMovement();

    if (secondPassed) AgeKeptBarks();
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

}  // namespace CApp
