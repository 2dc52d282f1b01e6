/*
 * Decides which song plays and when, and drives the installed sequencer through one open device
 * id. Requests pass through PlaySong, which filters them, to OpenSong, which starts the song or
 * queues it behind a fade that Update carries out tick by tick. Update also checks periodically
 * that the music suits war or peace. A song's end travels from PollSequencer through the window's
 * message queue to OnMciNotify, which starts the next in the rotation.
 */
#include "audio/music_manager.h"

#include <algorithm>
#include <memory>

#include "audio/fluid_sequencer.h"
#include "audio/sequencer.h"
#include "audio/song_file.h"
#include "audio/sound_manager.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/gfx/main_window.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace MusicManager {
namespace {
NoSequencer g_none;
Sequencer* g_seq = &g_none;
std::unique_ptr<FluidSequencer> g_fluid;

uint32_t g_device = 0;
bool g_on = true;
int g_volume = 255;
int g_savedVolume = -1;
int g_song = -1;  // none until a song was accepted
uint32_t g_songStart = 0;
int g_rotation = 0;
bool g_volumeSet = false;
bool g_fadeActive = false;
int g_fadeAmount = 0;
std::string g_queued;
int g_countdown = 0;

// With no device open the answer is a known "not playing"; known turns false only when the
// sequencer itself cannot tell.
bool DevicePlaying(bool* known = nullptr) {
    bool k = true;
    const bool playing = g_device != 0 && g_seq->IsPlaying(g_device, &k);
    if (known) *known = g_device == 0 || k;
    return playing;
}

void WriteVolume() {
    if (g_seq->HasVolume()) g_seq->SetVolume(std::clamp(g_volume - g_fadeAmount, 0, 255));
}

void CloseDevice() {
    if (g_device != 0) g_seq->Close(g_device);
    g_device = 0;
}
}  // namespace

void SetSequencer(Sequencer* sequencer) {
    // The open id belongs to the old sequencer, so it is closed there before the switch.
    CloseDevice();
    g_seq = sequencer ? sequencer : &g_none;
}

void UseFluidSynth() {
    if (!g_fluid) g_fluid = std::make_unique<FluidSequencer>(g_settings.MusicSoundFont);
    SetSequencer(g_fluid.get());
}

void CMusicManager() {
    MVReport::message("MusicManager::CMusicManager(): begin.\n");
    g_volume = g_settings.MusicVol & 0xFF;
    g_on = g_settings.Music;
    g_device = 0;
    g_fadeActive = false;
    g_fadeAmount = 0;
    g_queued.clear();
    g_song = -1;
    g_songStart = 0;
    g_rotation = 0;
    g_volumeSet = false;
    g_countdown = 0;
    platform::GetRandom().Seed(platform::GetClock().TickCount());
    // Shutdown puts this volume back, so the sequencer should be installed before this runs; -1
    // means there is nothing to restore.
    g_savedVolume = g_seq->HasVolume() ? g_seq->GetVolume() : -1;
}

void Shutdown() {
    MVReport::message("MusicManager::Shutdown: begin.\n");
    CloseDevice();
    if (g_seq->HasVolume() && g_savedVolume >= 0) g_seq->SetVolume(g_savedVolume);
}

std::string FindSongFile(const std::string& name) {
    for (const std::string& path : {CApp::get_HDpath("music\\" + name), CApp::get_CDpath("music\\" + name)})
        if (!path.empty() && platform::fs::IsReadableRegularFile(path)) return path;
    return "";
}

bool OpenSong(const std::string& name, int restart) {
    if (!g_on) return true;
    // A playing song is not cut off: the name waits for the fade, and a newer request replaces it.
    // True here means accepted, not yet heard.
    if (DevicePlaying() || g_fadeActive) {
        g_fadeActive = true;
        g_queued = name;
        return true;
    }
    if (g_device != 0) {
        // A song that has ended still holds its device, so without restart the new one is refused.
        if (!restart) return false;
        CloseDevice();
    }
    const std::string path = FindSongFile(name);
    std::string why;
    const uint32_t device = path.empty() ? 0 : g_seq->Open(path, &why);
    if (device == 0) {
        // Without an audio device every song fails alike: the reason is logged once, not at
        // every song the game asks for.
        // An empty reason: the missing audio device, told where it was first found.
        static std::string lastWhy;
        if (path.empty() || (!why.empty() && why != lastWhy))
            MVReport::warning("MusicManager::OpenSong: %s: %s\n", name.c_str(), path.empty() ? "not found" : why.c_str());
        if (!path.empty()) lastWhy = why;
        return false;
    }
    // Stored before the checks below so that CloseDevice can release it if they fail.
    g_device = device;
    if (!g_seq->HasPort(device)) {
        MVReport::warning("MusicManager::OpenSong: %s: no output port\n", name.c_str());
        CloseDevice();
        return false;
    }
    if (!g_seq->Play(device)) {
        MVReport::warning("MusicManager::OpenSong: %s: does not play\n", name.c_str());
        CloseDevice();
        return false;
    }
    MVReport::message("MusicManager::OpenSong: playing %s\n", name.c_str());
    return true;
}

bool PlaySong(int song, int restart, int force) {
    if (IsShutdownSequenceStarted()) {
        MVReport::error(
            "MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did not "
            "'return FALSE'!");
        return false;
    }
    const uint32_t now = platform::GetClock().TickCount();
    // An unforced request within ten seconds of the last accepted one is dropped but reported as
    // true. The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    if (DevicePlaying() && !force && now - g_songStart < kMinPlayMs) return true;
    // Only the low 16 bits count: -1 becomes 65535 and is refused by the range check.
    const int index = song & 0xFFFF;
    if (index >= kSongCount) return false;
    if (!g_on || index == g_song) return true;
    LockAudioBusy();
    const bool ok = OpenSong(SongName(index), restart);
    UnlockAudioBusy();
    if (!ok) return false;
    if (!g_volumeSet) {
        g_volumeSet = true;
        g_volume = g_settings.MusicVol & 0xFF;
        WriteVolume();
    }
    // This also runs when the song was merely queued, so g_song names the coming song during a
    // fade and the ten seconds count from the request.
    g_song = index;
    g_songStart = now;
    return true;
}

int TicksUntilWork() {
    if (g_fadeActive) return 0;
    if (!g_on) return INT32_MAX;
    return std::max(g_countdown, 0);  // the tick that takes the countdown to 0 checks
}

void Update(int ticks) {
    if ((g_countdown -= std::max(ticks, 1)) <= 0) {
        g_countdown = kCheckTicks;
        SoundListener* listener = GetSoundListener();
        int32_t x = 0, y = 0;
        if (g_on && listener && listener->PlayerCell(&x, &y)) {
            bool known = true;
            const bool playing = DevicePlaying(&known);
            // During a fade into a war song g_song is already 38 to 40, so the check does not ask
            // for another.
            const bool warSong = playing && g_song >= 38 && g_song <= 40;
            platform::Random& random = platform::GetRandom();
            if (listener->WarMode()) {
                if (!warSong) PlaySong(38 + static_cast<int>(random.Next() % 3), 1, 1);
            } else if (warSong) {
                PlaySong(static_cast<int>(random.Next() % 9), 1, 1);
            } else if (!playing || !known) {
                PlaySong(static_cast<int>(random.Next() % 9), 1, 0);
            }
        }
    }
    if (!g_fadeActive) return;
    g_fadeAmount += kFadeStep;
    // At volume 255 the steps write 245, 235 and so on down to 5; the 26th call reaches 260 and
    // changes songs. A song that stops by itself ends the fade early.
    if (g_volume - g_fadeAmount >= 0 && DevicePlaying()) {
        WriteVolume();
        return;
    }
    // The amount is reset so the next song starts at full volume. The flag must be cleared and the
    // device closed before OpenSong, which would otherwise queue the name again.
    g_fadeAmount = 0;
    WriteVolume();
    g_fadeActive = false;
    CloseDevice();
    const std::string queued = g_queued;
    g_queued.clear();
    OpenSong(queued, 1);
}

void OnSongEnd() {
    // Restart is 1 because the ended song's device is still open. If the song is refused, the
    // rotation stays where it is.
    if (!PlaySong(g_rotation, 1, 0)) return;
    ++g_rotation;
    SoundListener* listener = GetSoundListener();
    int32_t x = 0, y = 0;
    if (listener && listener->PlayerCell(&x, &y)) {
        if (listener->WarMode()) {
            // The rotation already points past the song just requested: after 40 it becomes 41 and
            // returns to 38.
            if (g_rotation > 40) g_rotation = 38;
        } else if (g_rotation > 8) {
            g_rotation = 0;
        }
    } else if (g_rotation > 48) {
        g_rotation = 0;
    }
}

void OnMciNotify(uint32_t device, bool success) {
    // The message arrives later through the queue, so its device may have been closed or replaced
    // by then; such an end is ignored, as is an aborted one.
    if (success && device != 0 && device == g_device) OnSongEnd();
}

void PollSequencer() {
    uint32_t device = 0;
    bool success = false;
    while (g_seq->TakeEnd(&device, &success))
        PostWindowMessage(MakeMessage(WindowMessageKind::MciNotify, device, success ? 1 : 0));
}

void SetVolume(int volume) {
    // 256 becomes 0 and 300 becomes 44; a running fade is still subtracted when the volume is
    // written.
    g_volume = volume & 0xFF;
    WriteVolume();
}
int volume() { return g_volume; }

void SetMusicOn(bool on) {
    g_on = on;
    // A fade in progress is left to the next Update, which finds nothing playing and finishes it;
    // OpenSong then opens nothing while music is off.
    if (!on) CloseDevice();
}
int currentSong() { return g_song; }
bool isMusicOn() { return g_on; }
uint32_t OpenDevice() { return g_device; }
bool FadeActive() { return g_fadeActive; }
int FadeAmount() { return g_fadeAmount; }
const std::string& QueuedSong() { return g_queued; }
int NextRotation() { return g_rotation; }
}  // namespace MusicManager
