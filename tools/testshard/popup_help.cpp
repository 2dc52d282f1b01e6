/*
 * Name requests are answered by looking up the serial, fetching its text from PopupHelpText and
 * packing both with BuildPopupHelp, which also supplies the base of the hostile messages.
 */
#include "testshard/popup_help.h"

#include <algorithm>
#include <cstdio>

namespace testshard {

std::vector<uint8_t> BuildPopupHelp(uint32_t serial, const std::u16string& text) {
    // The length field holds 16 bits: a text past it is cut to what fits.
    const size_t units = std::min<size_t>(text.size(), (0xFFFF - 7) / 2);
    std::vector<uint8_t> m = {0xB7, 0, 0, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                              uint8_t(serial)};
    for (size_t i = 0; i < units; ++i) m.push_back(uint8_t(text[i] >> 8)), m.push_back(uint8_t(text[i]));
    // The size is known only now, so the two zeros placed at the start are filled in last: a text
    // of two units gives 11, written 00 0B.
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

std::u16string PopupHelpText(uint32_t serial) {
    char head[64];
    std::snprintf(head, sizeof head, "Mobile 0x%08X.", unsigned(serial));
    std::u16string text(head, head + std::char_traits<char>::length(head));
    text += u" A resident of the course who watches the walkers go by, knows every stone of the path"
            u" and tells its story to anyone who asks twice.";
    return text;
}

std::vector<std::vector<uint8_t>> AnswerNameRequest(uint32_t serial, const std::vector<uint32_t>& mobiles,
                                                    std::string& note) {
    char line[96];
    if (std::find(mobiles.begin(), mobiles.end(), serial) == mobiles.end()) {
        std::snprintf(line, sizeof line, "name request (0x09) of 0x%08X: no mobile, answered by no one",
                      unsigned(serial));
        note = line;
        return {};
    }
    std::vector<uint8_t> m = BuildPopupHelp(serial, PopupHelpText(serial));
    // Counted from the built message, so a shortened text shows its real length.
    std::snprintf(line, sizeof line, "name request (0x09) of mobile 0x%08X: 0xB7 with %zu unit(s)", unsigned(serial),
                  (m.size() - 7) / 2);
    note = line;
    return {std::move(m)};
}

std::vector<std::vector<uint8_t>> HostilePopupHelps(uint32_t unknownSerial) {
    std::vector<uint8_t> cut = BuildPopupHelp(0, u"");
    // An empty popup has 7 bytes. Cutting one leaves three of the serial's four, and the length is
    // set to 6 to agree with the cut size.
    cut.resize(6);
    cut[2] = 6;
    return {cut, BuildPopupHelp(unknownSerial, u"nobody's help")};
}

}  // namespace testshard
