/*
 * One typed line becomes server messages appended to out and one line in the log. Command splits
 * the text at its first space, picks a branch by the word and its count of numbers, and calls the
 * small builders that pack the bytes. The cell passed in places the sounds and the drags' free
 * ends, while player_ and patroller_ supply the serials for ends on a mobile.
 */
#include "testshard/shard_audio.h"

#include <sstream>

#include "core/files/byte_reader.h"

namespace testshard {
namespace {

// Reading stops at the first word that is not a number, so "30 x" still counts as one. Results are
// added to n without clearing it, so n must come in empty; Command tests the word first and thus
// gets here at most once per line.
bool Numbers(const std::string& rest, std::vector<long>& n, size_t want) {
    std::istringstream in(rest);
    long v;
    while (in >> v) n.push_back(v);
    return n.size() == want;
}

}  // namespace

// The signed temperature travels as its two's complement byte: -5 becomes 0xFB.
ShardAudio::Message ShardAudio::Weather(uint8_t type, uint8_t count, int8_t temperature) {
    return {0x65, type, count, static_cast<uint8_t>(temperature)};
}
ShardAudio::Message ShardAudio::Light(uint8_t level) { return {0x4F, level}; }
ShardAudio::Message ShardAudio::Time(uint8_t h, uint8_t m, uint8_t s) { return {0x5B, h, m, s}; }
ShardAudio::Message ShardAudio::Music(uint16_t song) { return {0x6D, uint8_t(song >> 8), uint8_t(song)}; }

// Coordinates are cut to their low 16 bits, high byte first, and a negative z keeps its two's
// complement form: -5 is FF FB.
ShardAudio::Message ShardAudio::Sound(uint8_t mode, uint16_t id, int32_t x, int32_t y, int32_t z) {
    ByteWriter w;
    w.u8(0x54);
    w.u8(mode);
    w.u16be(id);
    w.u16be(0);
    w.u16be(static_cast<uint16_t>(x));
    w.u16be(static_cast<uint16_t>(y));
    w.u16be(static_cast<uint16_t>(z));
    return w.take();
}

// The message is 26 bytes whatever the arguments. Unlike in Sound, z takes a single byte here.
ShardAudio::Message ShardAudio::Drag(uint16_t graphic, uint32_t from, int32_t fx, int32_t fy, int8_t fz, uint32_t to,
                                     int32_t tx, int32_t ty, int8_t tz) {
    ByteWriter w;
    w.u8(0x23);
    w.u16be(graphic);
    w.u8(0);  // graphic offset
    w.u16be(1);  // amount
    w.u16be(0);
    w.u32be(from);
    w.u16be(static_cast<uint16_t>(fx));
    w.u16be(static_cast<uint16_t>(fy));
    w.u8(static_cast<uint8_t>(fz));
    w.u32be(to);
    w.u16be(static_cast<uint16_t>(tx));
    w.u16be(static_cast<uint16_t>(ty));
    w.u8(static_cast<uint8_t>(tz));
    return w.take();
}

// False means that no branch matched, and then neither out nor log has been touched, so the caller
// may offer the line to another reader.
bool ShardAudio::Command(const std::string& text, int32_t x, int32_t y, int32_t z, std::vector<Message>& out,
                         Log& log) {
    const size_t space = text.find(' ');
    // Without a space, find gives npos and the word is the whole text; rest is then empty, so
    // "rain" alone has no number and ends in false.
    const std::string word = text.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
    std::vector<long> n;
    auto say = [&](const std::string& line) { log.push_back("audio: " + line); };
    if (word == "rain" && Numbers(rest, n, 1)) {
        out.push_back(Weather(1, uint8_t(n[0]), 15));
        // Masked like the byte that was sent, so the log shows the real value: rain 300 goes out
        // as 44.
        say("rain " + std::to_string(n[0] & 0xFF) + ": 0x65 type 1");
    } else if (word == "snow" && Numbers(rest, n, 1)) {
        out.push_back(Weather(2, uint8_t(n[0]), -5));
        say("snow " + std::to_string(n[0] & 0xFF) + ": 0x65 type 2");
    } else if (word == "weather" && Numbers(rest, n, 2)) {
        out.push_back(Weather(uint8_t(n[0]), uint8_t(n[1]), 10));
        say("weather type " + std::to_string(n[0] & 0xFF) + " count " + std::to_string(n[1] & 0xFF) + ": 0x65");
    } else if (text == "calm") {
        out.push_back(Weather(0, 0, 10));
        say("calm: 0x65 type 0");
    } else if (word == "season" && Numbers(rest, n, 1)) {
        // A season travels in the weather message: type 254 marks it and the count byte holds its
        // number.
        out.push_back(Weather(254, uint8_t(n[0]), 10));
        say("season " + std::to_string(n[0] & 0xFF) + ": 0x65 type 254");
    } else if (word == "daylight" && Numbers(rest, n, 1)) {
        out.push_back(Light(uint8_t(n[0])));
        say("daylight " + std::to_string(n[0] & 0xFF) + ": 0x4F");
    } else if (word == "time" && Numbers(rest, n, 3)) {
        out.push_back(Time(uint8_t(n[0]), uint8_t(n[1]), uint8_t(n[2])));
        say("time " + rest + ": 0x5B");
    } else if (word == "music" && Numbers(rest, n, 1)) {
        out.push_back(Music(uint16_t(n[0])));
        say("music " + std::to_string(n[0] & 0xFFFF) + ": 0x6D");
    } else if (word == "ambient" && Numbers(rest, n, 1)) {
        out.push_back(Sound(0, uint16_t(n[0]), x, y, z));
        say("ambient " + std::to_string(n[0] & 0xFFFF) + ": 0x54 mode 0");
    } else if (word == "sound" && Numbers(rest, n, 1)) {
        out.push_back(Sound(1, uint16_t(n[0]), x + 5, y, z));
        say("sound " + std::to_string(n[0] & 0xFFFF) + " five cells east: 0x54 mode 1");
    } else if (text == "drag") {
        // A nonzero serial with a zero position stands for an end on a mobile; a zero serial with
        // coordinates stands for a place.
        out.push_back(Drag(kDragGraphic, patroller_, 0, 0, 0, player_, 0, 0, 0));
        // Ends a few cells off, so that the pictures are still under way around the player when the
        // demo's shot is taken.
        out.push_back(Drag(kDragGraphic, player_, 0, 0, 0, 0, x + 4, y - 3, -10));
        out.push_back(Drag(kDragGraphic, 0, x - 4, y + 2, -5, player_, 0, 0, 0));
        out.push_back(Drag(kDragGraphic, 0, x - 3, y - 3, -8, 0, x + 3, y + 3, -12));
        say("drag: four 0x23 (mobile to mobile, mobile to place, place to mobile, place to place), z below 0");
    } else if (text == "hostile") {
        out.push_back(Weather(1, 200, 20));
        out.push_back(Weather(9, 50, 20));
        out.push_back(Music(0xFFFF));
        out.push_back(Sound(1, 0xFFFF, x, y, z));
        out.push_back(Time(99, 99, 99));
        // The builder cuts these to 16 bits: -1 goes out as 0xFFFF and 70000 as 4464.
        out.push_back(Drag(0xFFFF, 0x7FFFFFFF, -1, -1, -128, 0x7FFFFFFE, 70000, 70000, 127));
        // Ends on type 0, as calm does, so that the weather sent above does not stay on.
        out.push_back(Weather(0, 0, 0));
        say("hostile: rain 200, type 9, song 0xFFFF, sound 0xFFFF, time 99:99:99, a drag of nothing, calm");
    } else {
        return false;
    }
    return true;
}

}  // namespace testshard
