// The checks a song file passes before it reaches the synthesizer, and the song table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace MusicManager {
constexpr size_t kMaxSongBytes = 1u << 20;
constexpr int kMaxSongTracks = 64;
// A standard MIDI file that the synthesizer may read: "MThd" with a header of 6 bytes or more,
// format 0 or 1, tracks 1 to 64 and a non-zero division, every chunk inside the file, at most
// kMaxSongBytes. False with *why otherwise.
bool CheckSongFile(const uint8_t* data, size_t size, std::string* why);
// The song table's file name of an index 0 to 48 (null outside).
const char* SongName(int index);
}  // namespace MusicManager
