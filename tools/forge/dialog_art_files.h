// The forged arts of the server's windows: the item menu's picture window (2320, its picture area
// cleared), the text menu's boxes and buttons, the tips window's titles and buttons, and a small
// set for layout windows (a picture, a nine-piece set with its ornaments, button, check box and
// radio pairs); item
// arts 8, 9 and 44 pixels wide for the menu strip, with one model left without art.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kLayoutPictureArt = 9500;  // 60 x 40
// Nine 8 x 8 pieces, 9501..9509, and the ornaments on its edges, 9512..9519 (set + 11..18): a
// long and a short gilded piece for each edge, as thick as the edge.
constexpr uint32_t kLayoutFrameSet = 9501;
constexpr int kLayoutFrameEdge = 8, kLayoutOrnamentLong = 24, kLayoutOrnamentShort = 16;
constexpr uint32_t kLayoutButtonUp = 9510, kLayoutButtonDown = 9511;  // 60 x 20
constexpr uint32_t kLayoutCheckOff = 9522, kLayoutCheckOn = 9523;  // 16 x 16
constexpr uint32_t kLayoutRadioOff = 9524, kLayoutRadioOn = 9525;  // 16 x 16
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
