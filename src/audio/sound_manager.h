// Sound effects on a fixed set of channels. No output device is driven yet; switching, volume,
// the id range and the channel choice are in place.
#pragma once
#include <cstdint>

namespace SoundManager {
constexpr int kSoundCount = 654;
constexpr int kChannels = 16;
void CSoundManager();
void Shutdown();
void Init();
void Update();
// A channel, or -1 when sound is off, not started or the id is out of range.
int Play(int sound, int pan, int volume, int unused, int pitchVariation, int alwaysNew);
// The sound last started on a channel, -1 none.
int ChannelSound(int channel);
void SetSoundOn(bool on);
void SetVolume(int volume);
bool isSoundOn();
}  // namespace SoundManager
