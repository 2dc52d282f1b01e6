// The forged data of the shop, bill, trade and hue picker windows: their gump arts (the shop and
// bill frames, the list separator, the amount arrows, the trade frame and boxes, the hue picker
// frame and OK button), the vendor's stock arts (30 and 60 pixels high) and a dye tub whose art
// hues only its grey pixels (partial hue), each with its tile data. Added to the files the
// writers before them made, so the call stands after the item files in WriteInstall.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint16_t kStockShortGraphic = 2473;  // art 30 pixels high: a line of 44
constexpr uint16_t kStockTallGraphic = 2474;  // art 60 pixels high
constexpr uint16_t kDyeTubGraphic = 4011;  // partial hue: grey pixels take the hue
constexpr int kStockShortHeight = 30, kStockTallHeight = 60, kStockWidth = 30;
constexpr int kDyeTubWidth = 24, kDyeTubHeight = 22;

// Sizes of the window arts.
constexpr int kShopWidth = 260, kShopHeight = 300;
constexpr int kBillWidth = 260, kBillHeight = 230;
constexpr int kTradeWidth = 310, kTradeHeight = 200;
constexpr int kHuePickerWidth = 262, kHuePickerHeight = 166;
constexpr int kSeparatorEnd = 6, kSeparatorMiddle = 20, kSeparatorHeight = 4;

// The colour of the opaque pixels of one of the gump arts above (distinct per art).
uint16_t CommerceArtColour(uint32_t art);
// The body colour of the stock and dye tub arts (their non-grey right halves).
uint16_t CommerceItemColour(uint16_t graphic);

std::vector<IndexedItem> CommerceGumpItems();
std::vector<IndexedItem> CommerceArtItems();

bool WriteCommerceFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
