// The player's data and the login state: character list, ignore and obscenity lists, speech
// colours. Only what start-up and the speech line need exists so far.
#pragma once
#include <cstdint>

struct PlayerSpeech {
    uint16_t speechHue = 995, emoteHue = 995;
    uint16_t speechFont = 3, emoteFont = 3;
};
extern PlayerSpeech g_playerSpeech;

void LoadIgnoreAndObsceneLists();
namespace CApp {
void LoadPlayerFile();
void LoadCharData();
}  // namespace CApp
