#include <cstdint>

#include "audio/music_manager.h"
#include "audio/song_file.h"

namespace MusicManager {
namespace {
// By role: general themes, the creation theme, the opening theme (8), towns and regions, places,
// taverns, combat (38 to 40), approach, death (42), victory, further themes.
const char* const kSongs[kSongCount] = {
    "general1.mid", "creation.mid", "general2.mid", "general3.mid", "general4.mid", "general5.mid",
    "general6.mid", "general7.mid", "opening.mid",  "town01.mid",   "town02.mid",   "town03.mid",
    "town04.mid",   "town05.mid",   "town06.mid",   "town07.mid",   "town08.mid",   "town09.mid",
    "town10.mid",   "town11.mid",   "town12.mid",   "town13.mid",   "town14.mid",   "town15.mid",
    "town16.mid",   "cave.mid",     "dungeon.mid",  "forest.mid",   "intown.mid",   "jungle.mid",
    "mountain.mid", "plains.mid",   "sailing.mid",  "swamp.mid",    "tavern1.mid",  "tavern2.mid",
    "tavern3.mid",  "tavern4.mid",  "combat1.mid",  "combat2.mid",  "combat3.mid",  "approach.mid",
    "death.mid",    "victory.mid",  "further1.mid", "further2.mid", "further3.mid", "further4.mid",
    "further5.mid",
};
}  // namespace

const char* SongName(int index) { return index >= 0 && index < kSongCount ? kSongs[index] : nullptr; }

bool CheckSongFile(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    auto be32 = [&](size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    if (size > kMaxSongBytes) return fail("larger than 1 MiB");
    if (size < 14 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd') return fail("no MThd header");
    const uint64_t headerLength = be32(4);
    if (headerLength < 6 || 8 + headerLength > size) return fail("header chunk outside the file");
    const uint32_t format = uint32_t{data[8]} << 8 | data[9];
    const uint32_t tracks = uint32_t{data[10]} << 8 | data[11];
    const uint32_t division = uint32_t{data[12]} << 8 | data[13];
    if (format > 1) return fail("format neither 0 nor 1");
    if (tracks < 1 || tracks > kMaxSongTracks) return fail("track count outside 1 to 64");
    if (format == 0 && tracks != 1) return fail("format 0 with more than one track");
    if (division == 0) return fail("division 0");
    uint64_t at = 8 + headerLength;
    uint32_t found = 0;
    while (at < size) {
        if (size - at < 8) return fail("chunk header cut at the end");
        const uint64_t length = be32(static_cast<size_t>(at) + 4);
        const bool track = data[at] == 'M' && data[at + 1] == 'T' && data[at + 2] == 'r' && data[at + 3] == 'k';
        if (length > size - at - 8) return fail("chunk outside the file");
        if (track && ++found > kMaxSongTracks) return fail("more than 64 tracks");
        at += 8 + length;
    }
    if (found < tracks) return fail("fewer track chunks than the header says");
    return true;
}
}  // namespace MusicManager
