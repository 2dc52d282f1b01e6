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
// Play from a world point: attenuated and panned from the listener's cell (volume 0 at its cell,
// -2500 x scale at 18 cells and beyond). -1 as Play, or when there is no listener.
int PlayAt(int sound, int x, int y, int z, float scale, int loop, int spread, int overlap);
// Makes the sound the looping ambient one; 0 or 0xFFFF fades the ambient out.
void SetAmbient(int sound);
int AmbientSound();  // the current ambient id, 0 none
// Play (sound, pan, volume, no loop, no spread, no overlap) when sound is on.
int PlayIfEnabled(int sound, int pan, int volume);
// The sound last started on a channel, -1 none.
int ChannelSound(int channel);
void SetSoundOn(bool on);
void SetVolume(int volume);
bool isSoundOn();
}  // namespace SoundManager
