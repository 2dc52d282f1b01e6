// The gump arts of the chat windows' frames and buttons: the border pieces 2700 (horizontal) and
// 2701 (vertical), the resize grip 2703, the close, minimise and OK pairs, the minimised picture
// 2642 and its new-message mark 2643. Each art is a rectangle of its own colour; the border pieces
// carry a marker line at their start so that tests can count the pieces of a strip. The scroll
// bar's arts 250-257 are the control arts' (control_files.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kChatMinimisedArt = 2642, kChatMarkArt = 2643;
constexpr uint32_t kChatBorderHArt = 2700, kChatBorderVArt = 2701, kChatGripArt = 2703;
constexpr uint32_t kChatCloseArt = 2708, kChatMinimiseArt = 2710, kChatOkArt = 2714;
// H is the horizontal piece's height, V the vertical piece's width; a piece is kChatBorderLength
// long along its strip. The messenger's edit lines are 2 H + 18 high in rows 23 apart: with H = 2
// each keeps to its row and the header line between two of them shows whole.
constexpr int kChatBorderH = 2, kChatBorderV = 6, kChatBorderLength = 32;
constexpr int kChatMinimisedWidth = 40, kChatMinimisedHeight = 40, kChatMarkSize = 12;
constexpr int kChatGripSize = 12, kChatSmallButtonSize = 14, kChatOkWidth = 40, kChatOkHeight = 20;

// The colour of each art (its marker line: ChatBorderMarkerColour).
uint16_t ChatArtColour(uint32_t id);
uint16_t ChatBorderMarkerColour(uint32_t id);

std::vector<IndexedItem> ChatArtItems();
bool WriteChatArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
