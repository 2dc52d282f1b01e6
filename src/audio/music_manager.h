// MIDI music: one song at a time from a table of 49, chosen by the server, the program's start,
// the war mode and the rotation when a song ends; a song asked for while one plays waits behind
// a fade of 10 a tick. It plays through the installed Sequencer (audio/sequencer.h).
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

class Sequencer;

namespace MusicManager {
constexpr int kSongCount = 49;  // songs 0 to 48
constexpr int kCheckTicks = 36, kFadeStep = 10;
constexpr uint32_t kMinPlayMs = 10000;
void CMusicManager();
void Shutdown();
bool PlaySong(int song, int restart, int force);
// One game tick's step; ticks > 1 when an idle client slept through ticks (the next song's check
// counts them all).
void Update(int ticks = 1);
// Game ticks until Update does something: 0 while a fade runs or the check is due now,
// INT32_MAX with music off.
int TicksUntilWork();
void OnSongEnd();
// A notification of the sequencer (the main window's MciNotify): only the successful end of the
// open device is a song end.
void OnMciNotify(uint32_t device, bool success);
// Hands the sequencer's pending notifications to the main window's queue (main loop).
void PollSequencer();
void SetMusicOn(bool on);
// The music volume (its low byte is kept); the options screen's live call.
void SetVolume(int volume);
int volume();
int currentSong();  // -1 when none
bool isMusicOn();
// "music/" + name under the install folder, else the CD folder; "" when neither opens.
std::string FindSongFile(const std::string& name);
bool OpenSong(const std::string& name, int restart);

// The sequencer (null: NoSequencer); the caller keeps it alive while installed.
void SetSequencer(Sequencer* sequencer);
// The program's: FluidSynth with the MusicSoundFont setting, made once.
void UseFluidSynth();

// The state as it stands, for tests.
uint32_t OpenDevice();
bool FadeActive();
int FadeAmount();
const std::string& QueuedSong();
int NextRotation();
}  // namespace MusicManager
