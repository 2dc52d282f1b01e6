// The checks a song file passes before it reaches the synthesizer, and the song table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace MusicManager {
constexpr size_t kMaxSongBytes = 1u << 20;
constexpr int kMaxSongTracks = 64;
// The rotation waits for a song's end: a song that would play longer is refused.
constexpr double kMaxSongSeconds = 20 * 60;
// A standard MIDI file that the synthesizer may read: "MThd" with a header of 6 bytes or more,
// format 0 or 1, tracks 1 to 64 and a non-zero division, every chunk inside the file, at most
// kMaxSongBytes, playing at most kMaxSongSeconds. False with *why otherwise.
bool CheckSongFile(const uint8_t* data, size_t size, std::string* why);
// How long the tracks of a MIDI file play, in seconds, by their delta times and the tempo
// changes of every track (a track's events are read up to its end, its end-of-track event or the
// first event that does not parse). The data has passed the chunk checks of CheckSongFile.
double SongSeconds(const uint8_t* data, size_t size);
// The song table's file name of an index 0 to 48 (null outside).
const char* SongName(int index);
}  // namespace MusicManager
