// The test server's popup help: a name request (0x09) on a mobile is answered with its help text
// (0xB7), and the hostile forms the client must shrug off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

// 0xB7: the length, the serial, then the text as big-endian units without a terminator.
std::vector<uint8_t> BuildPopupHelp(uint32_t serial, const std::u16string& text);

// The help text the world gives for a mobile: long enough to need the window's scroll bar.
std::u16string PopupHelpText(uint32_t serial);

// The answer to a name request naming serial: the mobile's 0xB7 when serial is one of mobiles,
// nothing otherwise. A line for the log goes into note.
std::vector<std::vector<uint8_t>> AnswerNameRequest(uint32_t serial, const std::vector<uint32_t>& mobiles,
                                                    std::string& note);

// A popup that is cut before its serial ends (length 6) and one naming no object (serial unknown).
std::vector<std::vector<uint8_t>> HostilePopupHelps(uint32_t unknownSerial);

}  // namespace testshard
