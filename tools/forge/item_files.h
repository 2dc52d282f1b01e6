// The forged data of the item windows: item art and tile data of the things a player carries
// (containers of each window kind, stacks, amount art, hued and partly hued items, wearables of
// several layers, a scroll, body parts and blood, the gump-art runes, a table and an anvil), the
// container, stack-window and rune gump arts, and the container and drop sounds. They are added
// to the files the writers before them made, so the call stands after theirs in WriteInstall.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// Item graphics (art id 0x4000 + graphic) with their tile data. The container art each one opens
// with comes from the client's container table.
constexpr uint16_t kBackpackGraphic = 3701;  // container art 60 (tile data of world_files.h)
constexpr uint16_t kBagGraphic = 3702;  // container art 61
constexpr uint16_t kChestGraphic = 3648;  // container art 66
constexpr uint16_t kBankBoxGraphic = 3786;  // no entry in the table: container art 9
constexpr uint16_t kRuneBoxGraphic = 4006;  // container art 2330 (tile data of world_files.h)
constexpr uint16_t kPearlGraphic = 3960;  // stackable
constexpr uint16_t kCoinGraphic = 3821;  // amount art: + 0 for 1, + 1 for 2 to 5, + 2 above 5
constexpr uint16_t kGemGraphic = 3873;  // all grey: a hue shows on every pixel
constexpr uint16_t kCloakGraphic = 5397;  // partial hue, wearable on layer 20
constexpr uint16_t kLanternGraphic = 2597;  // wearable on layer 1 (worn animation kForgedLanternAnim)
constexpr uint16_t kStaffGraphic = 3568;  // wearable on layer 2 (worn animation kForgedTwoHandedAnim)
constexpr uint16_t kHelmGraphic = 5138;  // wearable on layer 6, no worn animation
constexpr uint16_t kPonytailGraphic = 8251;  // wearable on layer 11: hidden in containers
constexpr uint16_t kSashGraphic = 5435;  // wearable on layer 16: hidden in containers
constexpr uint16_t kScrollGraphic = 3827;
constexpr uint16_t kFleshGraphic = 6941;
constexpr uint16_t kBloodGraphic = 3616;
constexpr uint16_t kTableGraphic = 2940;  // surface, height kTableHeight
constexpr uint16_t kAnvilGraphic = 4015;  // impassable, height 10
constexpr uint8_t kTableHeight = 6;
// The runes 13700..13729: item art of their own, and gump art (graphic - 11369) 2331..2360 in the
// windows of art 2330 and 2350.
constexpr uint16_t kRuneFirst = 13700, kRuneCount = 30;
constexpr int32_t kRuneGumpOffset = 11369;

// Layers of the wearables above.
constexpr uint8_t kLanternLayer = 1, kStaffLayer = 2, kHelmLayer = 6, kPonytailLayer = 11, kSashLayer = 16;
constexpr uint8_t kCloakLayer = 20, kBackpackLayer = 21, kBankBoxLayer = 29;

// The size of the item art of a graphic above (0 x 0 for others); amount art + 1 / + 2 included.
struct ItemArtSize {
    int width, height;
};
ItemArtSize ForgedItemArtSize(uint16_t graphic);
// The body colour of a graphic's art (its non-grey pixels); hue-able pixels are grey.
uint16_t ForgedItemColour(uint16_t graphic);
// Art 0x4000 (graphic 0), the fall-back of the drag picture.
constexpr int kFallbackArtWidth = 9, kFallbackArtHeight = 11;

// Gump arts. Art 60 is kBackpackArtWidth x kBackpackArtHeight with transparent gaps
// (IsBackpackGap); art 80 its minimised look; 69 and 70 the frames of art 9's animation; 2330
// the rune box; 2140 the stack window with its thumb 2117 / 2118 and OK button 2141 / 2142 /
// 2076.
constexpr int kBackpackArtWidth = 190, kBackpackArtHeight = 185;
bool IsBackpackGap(int x, int y);
constexpr uint32_t kMinimisedBackpackArt = 80;
constexpr int kMinimisedBackpackWidth = 60, kMinimisedBackpackHeight = 22;
constexpr uint32_t kAnimationFrameArts[] = {69, 70};
constexpr int kAnimationFrameWidth = 34, kAnimationFrameHeight = 24;
constexpr uint32_t kRuneBoxArt = 2330;
constexpr int kRuneBoxWidth = 283, kRuneBoxHeight = 231;
constexpr int kRuneArtSize = 18;  // gump arts 2331..2360, a transparent corner each
constexpr uint32_t kStackArt = 2140, kStackThumbArt = 2117, kStackThumbLitArt = 2118;
constexpr uint32_t kStackOkArt = 2141, kStackOkDownArt = 2142, kStackOkHoverArt = 2076;
constexpr int kStackWidth = 168, kStackHeight = 64;
constexpr int kStackThumbWidth = 10, kStackThumbHeight = 14;
constexpr int kStackOkWidth = 40, kStackOkHeight = 18;
// The colour of every opaque pixel of one of the gump arts above (distinct per art).
uint16_t ForgedItemGumpColour(uint32_t gumpArt);

// Sounds of the container windows and of a refused drop.
constexpr uint32_t kItemSoundIds[] = {44, 45, 46, 47, 72, 79, 81, 88};

// Alt+B opens the backpack (the macro action on the worn layer-21 container).
constexpr const char* kBackpackMacroHeader = "B 0 1 0";
constexpr const char* kBackpackMacroAction = "Open Backpack";
// Appends the backpack macro to "<dir>/macros.txt" (kept when another writer made it first).
bool AppendItemMacros(const std::string& dir, std::string* error);

std::vector<IndexedItem> ItemArtItems();
std::vector<IndexedItem> ItemGumpItems();
std::vector<IndexedItem> ItemSoundItems();

// Writes the tile data above over the records of "tiledata.mul", adds the arts and sounds to
// the art, gump art and sound files (in the CD folder where the data files put them) and the
// backpack macro to the macro file.
bool WriteItemFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
