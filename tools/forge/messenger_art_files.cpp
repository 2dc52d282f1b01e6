/*
 * Makes the messenger's icon and button pictures in flat colours computed from the art id, and
 * adds a mail macro to a player's macro file. The colour rule stands in MessengerArtColour alone,
 * so a check on a drawn picture can ask the same function that filled it.
 */
#include "forge/messenger_art_files.h"

#include <fstream>
#include <iterator>

#include "forge/art_files.h"
#include "forge/forge.h"
#include "forge/macro_files.h"

namespace forge {

uint16_t MessengerArtColour(uint32_t id) {
    auto rgb = [](int r, int g, int b) { return uint16_t((r & 31) << 10 | (g & 31) << 5 | (b & 31)); };
    if (id == kMailUnreadIconArt) return rgb(31, 24, 0);
    if (id == kMailIconArt) return rgb(12, 12, 20);
    if (id < kMessengerButtonFirst || id > kMessengerButtonLast) return 0;
    // A button's three states share its group's hue and differ in brightness.
    const int group = int(id - kMessengerButtonFirst) / 3, state = int(id - kMessengerButtonFirst) % 3;
    // The level is 12, 20 or 28, so no button colour is 0. Id 4006 has offset 4, hence group 1 and
    // state 1: red 7 + 10 = 17, green 20, blue 3.
    const int level = 12 + state * 8;
    return rgb((group * 7) % 16 + (state == 1 ? 10 : 0), level, (group * 3) % 32);
}

std::vector<IndexedItem> MessengerArtItems() {
    std::vector<IndexedItem> items;
    auto add = [&](uint32_t id, int w, int h) {
        const uint16_t c = MessengerArtColour(id);
        items.push_back({id, EncodeGumpArt(w, h, [c](int, int) { return c; }), uint32_t(w) << 16 | uint32_t(h)});
    };
    add(kMailUnreadIconArt, kMailIconSize, kMailIconSize);
    add(kMailIconArt, kMailIconSize, kMailIconSize);
    for (uint32_t id = kMessengerButtonFirst; id <= kMessengerButtonLast; ++id)
        add(id, kMessengerButtonWidth, kMessengerButtonHeight);
    return items;
}

bool WriteMessengerArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    return AppendGumpArtItems(installDir, cdClientDir, MessengerArtItems(), error);
}

bool AppendMessengerMacros(const std::string& dir, std::string* error) {
    const std::string path = Join(dir, "macros.txt");
    std::string text;
    // A file that cannot be opened leaves the text empty, and the macro then becomes the whole
    // content.
    if (std::ifstream in{path, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    // Without this, a last line lacking its line end would run into the macro's header.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{kMailMacroHeader, {kMailMacroAction}}});
    return WriteText(path, text, error);
}

}  // namespace forge
