// The gump arts of the messenger windows and the mail macro. The window frame is the demo frame
// 2600-2608 of art_files.h (32-pixel corners); here: the minimised mail icons 4000 (unread mail
// waiting) and 4001, the frame buttons 4002-4031 (normal, hover, pressed: three colours of one
// hue each, so a probe tells the state). The include-quote toggle uses the check box arts of
// login_files.h: 211 ticked (its up picture: the quote included), 210 empty.
// The macro opens the mailbox with Alt+M.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kMailUnreadIconArt = 4000, kMailIconArt = 4001;
constexpr uint32_t kMessengerButtonFirst = 4002, kMessengerButtonLast = 4031;
constexpr int kMailIconSize = 40;
constexpr int kMessengerButtonWidth = 24, kMessengerButtonHeight = 16;
constexpr const char* kMailMacroHeader = "M 0 1 0";
constexpr const char* kMailMacroAction = "Open Mail";

// The colour of every pixel of one of the arts above (distinct for each; 0 for other ids).
uint16_t MessengerArtColour(uint32_t id);

std::vector<IndexedItem> MessengerArtItems();
bool WriteMessengerArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);
// Appends the mail macro to "<dir>/macros.txt".
bool AppendMessengerMacros(const std::string& dir, std::string* error);

}  // namespace forge
