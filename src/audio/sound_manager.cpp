#include "audio/sound_manager.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/config.h"

namespace SoundManager {
namespace {
bool g_on = true;
bool g_started = false;
int g_volume = 255;
int g_channel_sound[kChannels];
int g_next = 0;
int g_ambient = 0;
}  // namespace

void CSoundManager() {
    MVReport::outputText("SoundManager::CSoundManager(): begin.\n");
    g_on = g_settings.Sound;
    g_volume = std::clamp(g_settings.SoundVol, 0, 255);
    std::fill(std::begin(g_channel_sound), std::end(g_channel_sound), -1);
}

void Shutdown() {
    MVReport::outputText("SoundManager::Shutdown: begin.\n");
    std::fill(std::begin(g_channel_sound), std::end(g_channel_sound), -1);
    g_started = false;
}

void Init() { g_started = true; }
void Update() {}

int Play(int sound, int, int, int, int, int alwaysNew) {
    if (!g_on || !g_started || sound < 0 || sound >= kSoundCount) return -1;
    if (!alwaysNew) {
        for (int c = 0; c < kChannels; ++c)
            if (g_channel_sound[c] == sound) return c;
    }
    int c = g_next;
    g_next = (g_next + 1) % kChannels;
    g_channel_sound[c] = sound;
    return c;
}

int PlayAt(int sound, int, int, int, float, int loop, int spread, int overlap) {
    return Play(sound, 0, 0, loop, spread, overlap);
}

void SetAmbient(int sound) { g_ambient = sound == 0xFFFF ? 0 : sound; }
int AmbientSound() { return g_ambient; }
int PlayIfEnabled(int sound, int pan, int volume) { return g_on ? Play(sound, pan, volume, 0, 0, 0) : -1; }

int ChannelSound(int channel) { return channel >= 0 && channel < kChannels ? g_channel_sound[channel] : -1; }
void SetSoundOn(bool on) { g_on = on; }
void SetVolume(int volume) { g_volume = std::clamp(volume, 0, 255); }
bool isSoundOn() { return g_on; }
}  // namespace SoundManager
