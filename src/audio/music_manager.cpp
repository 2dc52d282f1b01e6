#include "audio/music_manager.h"

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "platform/clock.h"

namespace MusicManager {
namespace {
bool g_on = true;
int g_volume = 255;
int g_song = -1;
uint32_t g_song_start = 0;
}  // namespace

void CMusicManager() {
    MVReport::outputText("MusicManager::CMusicManager(): begin.\n");
    g_on = g_settings.Music;
    g_volume = g_settings.MusicVol;
    g_song = -1;
    g_song_start = 0;
    platform::GetRandom().Seed(platform::GetClock().TickCount());
}

void Shutdown() {
    MVReport::outputText("MusicManager::Shutdown: begin.\n");
    g_song = -1;
}

bool PlaySong(int song, int restart, int force) {
    (void)restart;
    if (IsShutdownSequenceStarted()) {
        MVReport::error(
            "MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did not "
            "'return FALSE'!");
        return false;
    }
    uint32_t now = platform::GetClock().TickCount();
    if (!g_on || (song == g_song && song >= 0)) return true;  // -1 is "none playing", not a song
    if (!force && g_song >= 0 && now - g_song_start < 10000) return true;
    if (song < 0 || song >= kSongCount) return false;
    LockAudioBusy();
    g_song = song;
    g_song_start = now;
    UnlockAudioBusy();
    return true;
}

void Update() {}
void OnSongEnd() { g_song = -1; }
void SetVolume(int volume) { g_volume = volume & 0xFF; }
int volume() { return g_volume; }

void SetMusicOn(bool on) {
    g_on = on;
    if (!on) g_song = -1;
}
int currentSong() { return g_song; }
bool isMusicOn() { return g_on; }
}  // namespace MusicManager
