// Sound effects: eight channels, each a looping 64 KiB buffer of the audio device that always
// plays and is streamed half a buffer at a time from the sound data file; sounds placed in the
// world (pan and loudness from the listener), and one looping ambient sound that cross-fades.
// Volumes are hundredths of a decibel: a requested volume 0 (loudest) to -2500, mapped through
// the effects volume to the device volume -2500 + (2500 + v) x SoundVol / 255.
//
// Main thread only; the buffers are mixed on the device's thread (platform/audio_device.h). The
// audio busy flag (core/app/app.h) is held over every lock and write of a buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class SoundBuffer;
}

namespace SoundManager {
constexpr int kSoundCount = 654;  // ids 0 to 653
constexpr int kChannels = 8;
constexpr uint32_t kBufferBytes = 65536, kHalfBytes = 32768;
constexpr uint32_t kRate = 22048;  // samples per second of every sound item
constexpr uint32_t kItemHeader = 40;
constexpr uint16_t kFreeChannel = 0xFFFF;
constexpr int32_t kQuietest = -2500, kAmbientTop = -2200, kFadeStep = 20, kNoFade = -10000;

void CSoundManager();
void Shutdown();
// Opens the audio device and makes the channels; without a device the manager stays unavailable
// (one log line) and the game runs silent.
void Init();
bool IsAvailable();
// The channels' refills; every pass of the message pump and every game tick.
void Update();
// The game tick's call: Update, then one step of the ambient fades (20 a tick).
void GameTickUpdate();
// A channel plays (its ring is refilled at every pass) or an ambient sound fades: the game tick
// has work at its every step.
bool TickWork();
// A channel, or -1 when sound is off, not available, the id is out of range or its item absent
// or too short. pan -2500..2500, volume 0..-2500, pitchVariation the spread in percent.
int Play(int sound, int pan, int volume, int loop, int pitchVariation, int alwaysNew);
// Play from a world point: attenuated and panned from the listener's cell (volume 0 at its cell,
// -2500 x scale at 18 cells and beyond). -1 as Play, or when there is no listener.
int PlayAt(int sound, int x, int y, int z, float scale, int loop, int spread, int overlap);
// Makes the sound the looping ambient one; 0 or 0xFFFF fades the ambient out.
void SetAmbient(int sound);
int AmbientSound();  // the current ambient id, 0 none
// Play (sound, pan, volume, no loop, no spread, no overlap) when sound is on.
int PlayIfEnabled(int sound, int pan, int volume);
// The sound a channel plays, -1 when free or out of range.
int ChannelSound(int channel);
void SetSoundOn(bool on);
void SetVolume(int volume);
bool isSoundOn();
// A message box (caption "DirectSound Error"): the text, the code's name and the extra text.
void ReportError(const std::string& text, int32_t code, const std::string& extra);
// The text of that box.
std::string ErrorText(const std::string& text, int32_t code, const std::string& extra);
// The device volume of a requested volume at the factor (truncated toward zero).
int32_t DeviceVolume(int32_t requested, float factor);

// The ambient pair as it stands (id, channel, volume).
struct AmbientTriple {
    int id = 0;
    int channel = -1;
    int volume = kQuietest;
};
AmbientTriple CurrentAmbient();
AmbientTriple FadingAmbient();
// A channel's buffer (null when the channel or its buffer does not exist): tests and the bench.
platform::SoundBuffer* ChannelBuffer(int channel);
}  // namespace SoundManager

// Where the player stands for the placed sounds and the music: the world above implements it and
// the program installs it at start-up. Without one there is no player (PlayAt returns -1).
class SoundListener {
  public:
    virtual ~SoundListener() = default;
    // The player's cell; false when there is no player.
    virtual bool PlayerCell(int32_t* x, int32_t* y) = 0;
    virtual int32_t TileDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // The player is in war mode (false without a player).
    virtual bool WarMode() = 0;
};
void SetSoundListener(SoundListener* listener);
SoundListener* GetSoundListener();
