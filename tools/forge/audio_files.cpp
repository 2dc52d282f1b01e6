/*
 * Builds sounds, small MIDI songs and two tiny pictures as bytes in memory, then puts them into a
 * client's data folders. ToneSample gives the value at a sample index and SoundItemBytes puts a
 * run of them behind a name field, so a check can recompute the expected samples. WriteAudioFiles
 * works in order through sounds, pictures and songs, and stops at the first failure without
 * undoing earlier steps.
 */
#include "forge/audio_files.h"

#include <cmath>
#include <filesystem>

#include "audio/song_file.h"
#include "core/files/byte_reader.h"
#include "forge/art_files.h"
#include "forge/forge.h"

namespace forge {
namespace {

uint32_t TonePeriod(uint32_t id) {
    switch (id) {
        case kAmbientA: return 100;  // 22048 / 100 = 220 Hz
        case kAmbientB: return 50;  // 440 Hz
        case kAmbientC: return 67;  // about 330 Hz
        // In samples, 20 to 59. Ids 40 apart share a tone: 300 and 340 both get 40 samples, about
        // 551 Hz.
        default: return 20 + id % 40;
    }
}

std::string PathOfFile(const std::string& file, const std::string& installDir, const std::string& cdClientDir) {
    return Join(!cdClientDir.empty() && IsCdOnlyFile(file) ? cdClientDir : installDir, file);
}

// A MIDI variable-length number: seven bits a byte, collected lowest first and written highest
// first, with the top bit set on all but the last. 200 becomes 0x81 0x48, and 0 still takes one
// byte. Four bytes hold 28 bits; higher bits are dropped.
void VarLen(ByteWriter& w, uint32_t v) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v && n < 4);
    for (int i = n - 1; i >= 0; --i) w.u8(static_cast<uint8_t>(bytes[i] | (i ? 0x80 : 0)));
}

// MIDI chunk lengths are big-endian, unlike the u16le samples above.
void Be32(ByteWriter& w, uint32_t v) {
    w.u8(uint8_t(v >> 24));
    w.u8(uint8_t(v >> 16));
    w.u8(uint8_t(v >> 8));
    w.u8(uint8_t(v));
}

}  // namespace

int16_t ToneSample(uint32_t id, uint32_t i) {
    // The counter wraps at 16 bits: sample 32768 reads as -32768, and sample 65536 starts again at
    // 0, before the ramp's 66144 samples end.
    if (id == kRampSound) return static_cast<int16_t>(static_cast<uint16_t>(i));
    const uint32_t period = TonePeriod(id);
    return static_cast<int16_t>((i % period) < period / 2 ? 6000 : -6000);
}

std::vector<uint8_t> SoundItemBytes(uint32_t id) {
    ByteWriter w;
    w.fixedString("forged" + std::to_string(id) + ".wav", 40);
    uint32_t samples = 22048 * 3 / 10;  // 0.3 s
    if (id == kRampSound) samples = kRampSamples;
    if (id == kLoopSound) samples = kLoopSamples;
    if (id == kHeaderOnlySound) samples = 0;
    if (id == kAmbientA || id == kAmbientB || id == kAmbientC) samples = 22048;  // one second, looped
    for (uint32_t i = 0; i < samples; ++i) w.u16le(static_cast<uint16_t>(ToneSample(id, i)));
    // One byte after 6614 whole samples makes the sample data 13229 bytes long.
    if (id == kOddSound) w.u8(0x7F);
    return w.take();
}

std::vector<uint8_t> SongBytes(int seed) {
    ByteWriter track;
    // Seeds from 0 up give 48 to 71, so base + 7 stays below 128, as a MIDI data byte must.
    const uint8_t base = static_cast<uint8_t>(48 + seed % 24);
    VarLen(track, 0);
    for (uint8_t b : {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) track.u8(b);  // 120 quarter notes a minute
    VarLen(track, 0);
    track.u8(0xC0);
    track.u8(0);  // piano
    // Each note ends before the next starts, so the major chord is heard as three separate notes.
    for (uint8_t step : {0, 4, 7}) {
        VarLen(track, 0);
        track.u8(0x90);
        track.u8(static_cast<uint8_t>(base + step));
        track.u8(110);
        VarLen(track, 40);  // 96 ticks a quarter: 40 ticks about 0.2 s
        track.u8(0x80);
        track.u8(static_cast<uint8_t>(base + step));
        track.u8(64);
    }
    VarLen(track, 0);
    for (uint8_t b : {0xFF, 0x2F, 0x00}) track.u8(b);
    // The track is finished first because its length has to stand before its bytes.
    const std::vector<uint8_t> t = track.take();
    ByteWriter w;
    for (char c : std::string("MThd")) w.u8(static_cast<uint8_t>(c));
    Be32(w, 6);
    for (uint8_t b : {0, 0, 0, 1, 0, 96}) w.u8(b);  // format 0, one track, 96 ticks a quarter
    for (char c : std::string("MTrk")) w.u8(static_cast<uint8_t>(c));
    Be32(w, static_cast<uint32_t>(t.size()));
    w.bytes(t.data(), t.size());
    return w.take();
}

std::vector<uint8_t> DamagedSongBytes() {
    std::vector<uint8_t> bytes = SongBytes(3);
    // The 14-byte header chunk and the four letters of MTrk end at byte 17, so byte 18 is the
    // length's highest byte.
    bytes[18] = 0x7F;  // the track's length now points far past the file's end
    return bytes;
}

bool WriteAudioFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> sounds;
    for (uint32_t id : {kRampSound, kLoopSound, kHeaderOnlySound, kAmbientA, kAmbientB, kAmbientC, kOddSound})
        sounds.push_back({id, SoundItemBytes(id), 0});
    for (uint32_t id : kToneSounds) sounds.push_back({id, SoundItemBytes(id), 0});
    if (!AppendIndexedFile(PathOfFile("soundidx.mul", installDir, cdClientDir),
                           PathOfFile("sound.mul", installDir, cdClientDir), sounds, error))
        return false;
    std::vector<IndexedItem> arts;
    for (int art : {kParticleArt, kSnowArt}) {
        const uint16_t colour = art == kParticleArt ? 0x6318 : 0x7fff;
        arts.push_back({static_cast<uint32_t>(art), EncodeGumpArt(3, 3, [colour](int, int) { return colour; }),
                        3u << 16 | 3u});
    }
    if (!AppendGumpArtItems(installDir, cdClientDir, arts, error)) return false;
    const std::string music = Join(installDir, "music");
    // With an error code the call doesn't throw, and a folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(music, ec);
    for (int song : kForgedSongs)
        if (!WriteFile(Join(music, MusicManager::SongName(song)), SongBytes(song), error)) return false;
    return WriteFile(Join(music, MusicManager::SongName(kDamagedSong)), DamagedSongBytes(), error);
}

std::vector<std::string> AudioConfigLines(const std::string& soundFont) {
    return {"Sound=on", "Music=on", "MusicSoundFont=" + soundFont};
}

}  // namespace forge
