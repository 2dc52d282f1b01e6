// The player's data and the login state: character list, ignore and obscenity lists, speech
// colours. Only what start-up, the speech line and the login road need exists so far.
//
// "chardata.mul" (per account, server and character under "Desktop\", else in the working
// folder): five 16-bit speech hues, one per character slot 0 to 4, then five emote hues, all
// little-endian; 20 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/app/speech_lists.h"

struct PlayerSpeech {
    uint16_t speechHue = 995, emoteHue = 995;
    uint16_t speechFont = 3, emoteFont = 3;
};
extern PlayerSpeech g_playerSpeech;

constexpr size_t kCharDataSlots = 5;
constexpr size_t kCharDataBytes = 2 * 2 * kCharDataSlots;
constexpr uint16_t kMissingSpeechHue = 690, kMissingEmoteHue = 549;
constexpr const char* kCharDataFileName = "chardata.mul";

// The per-slot colours of the character list.
struct CharData {
    std::array<uint16_t, kCharDataSlots> speechHues{};
    std::array<uint16_t, kCharDataSlots> emoteHues{};
};
extern CharData g_charData;

namespace CApp {
void LoadPlayerFile();
// Defaults (690, 549), then the per-character file when the server and character names are set
// and it opens, else the working folder's; the current speech and emote hues become the default
// slot's. A file shorter than 20 bytes keeps the defaults for what it lacks (logged).
void LoadCharData();
// The 20 bytes into the per-character file when both names are set and it can be written, else
// the working folder's (a failure is logged).
void SaveCharData();
// The speech and emote hues of a slot 0 to 4 (others are ignored) become the current ones.
void TakeCharDataSlot(int32_t slot);
// The slot TakeCharDataSlot took last (-1 before any): where the options screen stores new hues.
int32_t CurrentCharDataSlot();
// The file LoadCharData/SaveCharData use first: the per-character path ("" when either name is
// empty or a part is not a safe name).
std::string PerCharacterCharDataPath();
}  // namespace CApp
