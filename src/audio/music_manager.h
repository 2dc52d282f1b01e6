// MIDI music: the song that plays, its start time and the per-tick step. No output device is
// driven yet; the song state, the refusals and the audio busy protocol are in place.
#pragma once
#include <cstdint>

namespace MusicManager {
constexpr int kSongCount = 49;  // songs 0 to 48
void CMusicManager();
void Shutdown();
bool PlaySong(int song, int restart, int force);
void Update();
void OnSongEnd();
void SetMusicOn(bool on);
// The music volume (its low byte is kept); the options screen's live call.
void SetVolume(int volume);
int volume();
int currentSong();  // -1 when none
bool isMusicOn();
}  // namespace MusicManager
