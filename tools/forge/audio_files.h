// The forged sounds, songs and weather art: a ramp of three seconds (a counter, for checking the
// streaming sample by sample), a short loop, the snow and footstep-range sounds, a 40-byte item
// (header only) and an absent id, two ambients of distinct tones; tiny format-0 songs of the
// general, opening, combat and death roles and one damaged song; the particle arts 6000 and 6001;
// and the settings that turn sound and music on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kRampSound = 600;  // samples 0, 1, 2, ... as 16-bit values, 3 s at 22048 Hz
constexpr uint32_t kRampSamples = 3 * 22048;
constexpr uint32_t kLoopSound = 601;  // 4000 samples (< 32768 bytes)
constexpr uint32_t kLoopSamples = 4000;
constexpr uint32_t kHeaderOnlySound = 602;  // exactly 40 bytes
constexpr uint32_t kAbsentSound = 603;  // no item
constexpr uint32_t kAmbientA = 610, kAmbientB = 611, kAmbientC = 612;  // 220, 440 and 330 Hz
constexpr uint32_t kOddSound = 613;  // an odd number of sample bytes
constexpr uint32_t kToneSounds[] = {22, 297, 298, 299, 300, 331, 332, 333, 334, 335, 340, 341, 342, 343, 344, 653};
// The songs written (table indices); kDamagedSong's file fails the song check.
constexpr int kForgedSongs[] = {0, 8, 38, 39, 40, 42};
constexpr int kDamagedSong = 1;
constexpr int kParticleArt = 6000, kSnowArt = 6001;

// The value of sample i of a forged tone sound (a square wave of the id's own pitch).
int16_t ToneSample(uint32_t id, uint32_t i);
std::vector<uint8_t> SoundItemBytes(uint32_t id);
// A small format-0 song (tempo, a program, three notes, under a second), its pitch from seed.
std::vector<uint8_t> SongBytes(int seed);
std::vector<uint8_t> DamagedSongBytes();

// Adds the sounds and arts to the files the data writers made, and the songs to "music/".
bool WriteAudioFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);
// mv.cfg lines: sound and music on, the soundfont named.
std::vector<std::string> AudioConfigLines(const std::string& soundFont);

}  // namespace forge
