// The forged arts of the server's windows: the item menu's picture window (2320, its picture area
// cleared), the text menu's boxes and buttons, the tips window's titles and buttons, and a small
// set for layout windows (a picture, a nine-piece set, button, check box and radio pairs); item
// arts 8, 9 and 44 pixels wide for the menu strip, with one model left without art.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kLayoutPictureArt = 9500;  // 60 x 40
constexpr uint32_t kLayoutFrameSet = 9501;  // nine 8 x 8 pieces, 9501..9509
constexpr uint32_t kLayoutButtonUp = 9510, kLayoutButtonDown = 9511;  // 60 x 20
constexpr uint32_t kLayoutCheckOff = 9512, kLayoutCheckOn = 9513;  // 16 x 16
constexpr uint32_t kLayoutRadioOff = 9514, kLayoutRadioOn = 9515;  // 16 x 16
constexpr int kLayoutButtonWidth = 60, kLayoutButtonHeight = 20, kLayoutBoxSize = 16;
// Models of the menu strip: arts of these widths (item art model + 0x4000), and one without.
constexpr uint16_t kMenuModel8 = 0x3E00, kMenuModel9 = 0x3E01, kMenuModel44 = 0x3E02, kMenuModelMissing = 0x3E03;
constexpr int kMenuArtHeight = 30;
// The item menu's window.
constexpr int kObjPickerWidth = 296, kObjPickerHeight = 130;

std::vector<IndexedItem> DialogGumpItems();
std::vector<IndexedItem> DialogArtItems();
bool WriteDialogArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
