/*
 * Names the songs and decides whether the bytes of a MIDI file may go on to the synthesizer.
 * CheckSongFile walks the header and the chunks and calls SongSeconds as its last step, so the
 * chunks timed there are known to lie inside the data. SongSeconds hands each MTrk chunk to
 * TrackTicks, which returns the track's length in ticks and adds its tempo changes to one shared
 * list. The longest track and the sorted list then give the playing time. Nothing is kept between
 * calls.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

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

// The names are string literals, so the pointer stays valid for the whole run.
const char* SongName(int index) { return index >= 0 && index < kSongCount ? kSongs[index] : nullptr; }

namespace {
// MIDI files store numbers high byte first. No bound is checked here: the caller makes sure that
// four bytes are there.
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// A tempo event at its tick counted from the start of the song, so that the changes of different
// tracks can be merged by time.
struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsPerQuarter = 0;
};

// One track's events from at to end: its length in ticks; its tempo changes join tempos.
uint64_t TrackTicks(const uint8_t* data, size_t at, size_t end, std::vector<TempoChange>& tempos) {
    uint64_t tick = 0;
    // The last channel status, for events that leave theirs out; 0 when there is none to reuse.
    uint8_t running = 0;
    // A variable-length number: seven bits a byte, the high group first, the top bit set on every
    // byte but the last. 81 48 gives 1 << 7 | 0x48 = 200.
    auto varLen = [&](uint64_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end) return false;
            const uint8_t b = data[at++];
            out = out << 7 | (b & 0x7Fu);
            if (!(b & 0x80)) return true;
        }
        return false;  // more than four bytes
    };
    while (at < end) {
        uint64_t delta = 0;
        if (!varLen(delta)) break;
        // Added before the event is read, so the delta counts even when the event then does not
        // parse.
        tick += delta;
        if (at >= end) break;
        uint8_t status = data[at];
        if (status & 0x80) {
            ++at;
        } else if (running) {
            status = running;  // running status: this byte is the first data byte
        } else {
            break;
        }
        if (status == 0xFF) {
            if (at >= end) break;
            const uint8_t type = data[at++];
            uint64_t length = 0;
            // at does not pass end, so end - at cannot wrap, and a length taken from the file
            // cannot carry at out of the track.
            if (!varLen(length) || length > end - at) break;
            // The tempo is in microseconds a quarter note, high byte first: 07 A1 20 is 500000.
            if (type == 0x51 && length == 3)
                tempos.push_back({tick, uint32_t{data[at]} << 16 | uint32_t{data[at + 1]} << 8 | data[at + 2]});
            at += size_t(length);
            // A meta or sysex event cancels the running status; a data byte straight after one
            // stops the reading of the track.
            running = 0;
            if (type == 0x2F) break;
        } else if (status == 0xF0 || status == 0xF7) {
            uint64_t length = 0;
            if (!varLen(length) || length > end - at) break;
            at += size_t(length);
            running = 0;
        } else if (status >= 0x80 && status < 0xF0) {
            // Program change (Cn) and channel pressure (Dn) carry one data byte, the other channel
            // messages two.
            const size_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (dataBytes > end - at) break;
            at += dataBytes;
            running = status;
        } else {
            break;  // a system common message has no place in a file
        }
    }
    return tick;
}
}  // namespace

double SongSeconds(const uint8_t* data, size_t size) {
    if (size < 14) return 0;
    const uint32_t division = uint32_t{data[12]} << 8 | data[13];
    // 64 bits wide, so that a header length near 4 GiB cannot wrap the position back into the
    // data.
    uint64_t at = 8 + uint64_t(Be32(data + 4));
    std::vector<TempoChange> tempos;
    uint64_t ticks = 0;
    // The tracks sound together, so the song lasts as long as its longest track, not as their sum.
    while (at + 8 <= size) {
        const size_t chunk = size_t(at);
        const size_t length = size_t(std::min<uint64_t>(Be32(data + chunk + 4), size - chunk - 8));
        if (data[chunk] == 'M' && data[chunk + 1] == 'T' && data[chunk + 2] == 'r' && data[chunk + 3] == 'k')
            ticks = std::max(ticks, TrackTicks(data, chunk + 8, chunk + 8 + length, tempos));
        at += 8 + uint64_t(length);
    }
    // Time code division: tempo changes play no part. E7 28 has the high byte -25, so 25 frames a
    // second of 40 ticks each, and 5000 ticks last 5 seconds.
    if (division & 0x8000) {
        // Frames a second (the high byte, negative) times ticks a frame.
        const int32_t fps = -int32_t(int8_t(division >> 8));
        const uint32_t perFrame = division & 0xFF;
        return fps > 0 && perFrame > 0 ? double(ticks) / (double(fps) * perFrame) : 0;
    }
    if (division == 0) return 0;
    // Stable, so that of two changes at the same tick the one read later holds: the stretch
    // between them is empty and adds nothing.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double seconds = 0;
    uint64_t from = 0;
    uint32_t tempo = 500000;  // 120 quarter notes a minute until the first change
    // Each stretch is timed at the tempo before the change. With division 96, 960 ticks and a
    // change to 250000 at tick 480: 2.5 s up to the change, 1.25 s after it, 3.75 s in all.
    for (const TempoChange& t : tempos) {
        if (t.tick >= ticks) break;
        seconds += double(t.tick - from) * tempo / (1e6 * division);
        from = t.tick;
        tempo = t.microsPerQuarter;
    }
    return seconds + double(ticks - from) * tempo / (1e6 * division);
}

bool CheckSongFile(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    auto be32 = [&](size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    if (size > kMaxSongBytes) return fail("larger than 1 MiB");
    // 14 bytes cover the chunk header and the three header fields read below.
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
    // Each step moves on by 8 bytes or more, and the loop ends with at exactly on size. Chunks of
    // other types are stepped over but must fit as well.
    while (at < size) {
        if (size - at < 8) return fail("chunk header cut at the end");
        const uint64_t length = be32(static_cast<size_t>(at) + 4);
        const bool track = data[at] == 'M' && data[at + 1] == 'T' && data[at + 2] == 'r' && data[at + 3] == 'k';
        if (length > size - at - 8) return fail("chunk outside the file");
        if (track && ++found > kMaxSongTracks) return fail("more than 64 tracks");
        at += 8 + length;
    }
    // More tracks than the header says pass, up to the limit above.
    if (found < tracks) return fail("fewer track chunks than the header says");
    // Must stay last: SongSeconds relies on the chunk checks above.
    if (SongSeconds(data, size) > kMaxSongSeconds) return fail("plays longer than 20 minutes");
    return true;
}
}  // namespace MusicManager
