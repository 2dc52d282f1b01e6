// The forged art of the character windows: the paperdoll's backgrounds (2000 the player's, 2001
// another's, 10 / 11 for the placement), its title bar (2030), buttons (2006-2033), bodies (12,
// 13, 50987) and the paperdoll pictures (50000 + n, one female variant at 60000 + n) of the
// character wearables below; the status window (2050), its bars (2051-2057) and the target bar
// (4200, 4201). The wearables' tile data stands in item_files.cpp's list.
#pragma once
#include <cstdint>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// The character wearables: graphic, layer and paperdoll number (tile-data animation id).
struct CharacterWearable {
    uint16_t graphic;
    uint8_t layer;
    uint16_t paperdoll;
    const char* name;
};
constexpr CharacterWearable kCharacterWearables[] = {
    {7001, 3, 601, "gloves"},  {7002, 4, 602, "trousers"}, {7003, 11, 603, "long hair"},
    {7004, 13, 538, "tunic"},  {7005, 19, 528, "apron"},   {7006, 20, 604, "mantle"},
    {7007, 21, 605, "satchel"}, {8270, 22, 606, "hooded robe"}, {7009, 22, 607, "robe"},
    {7010, 24, 608, "leggings"},
};
constexpr uint16_t kFemaleVariantPaperdoll = 602;  // the trousers have a female picture
constexpr int kDollArtWidth = 262, kDollArtHeight = 324;
constexpr int kDollButtonSize = 20;
constexpr int kStatusArtWidth = 300, kStatusArtHeight = 160;  // 2050
constexpr int kStatusBarArtWidth = 154, kStatusBarArtHeight = 60;  // 2051, 2052, 2055
constexpr int kBarArtWidth = 109, kBarArtHeight = 11;  // 2053, 2054, 2056, 2057
constexpr int kTargetArtWidth = 36, kTargetArtHeight = 10;  // 4200, 4201
// The colour of every opaque pixel of a character art's body (distinct per art).
uint16_t CharacterArtColour(uint32_t art);

// Appends the arts above (those the window arts do not already forge).
void AddCharacterGumpArts(std::vector<IndexedItem>& items);

}  // namespace forge
