// The forged pictures and texts of the login screens: the backdrop, title and panel arts, every
// button of the main menu, the shard list, the character selection and its two confirmations
// with distinct up, pressed and hover faces, the check box, the list background and the
// message box buttons, and the tooltip texts of those buttons. The arts are added to the gump
// files that the writers before them made (the call stands after WriteGumpFiles in WriteInstall).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// What a forged login art looks like.
enum class LoginArtLook : uint8_t {
    Tile,  // the backdrop tile: a stone pattern
    Scenery,  // the title picture: sky over hills
    Banner,  // the band with the title
    Crest,  // the shield over the panel
    FramePiece,  // one of nine pieces of a frame set
    Button,  // a rounded face with a mark in its middle
    ArrowRight,  // a face with a right-pointing arrow
    ArrowLeft,
    CheckBox,  // an empty box (off) or a ticked one (on)
    Field,  // an input field's plate
    Plaque,  // a plain framed panel
};

struct LoginArt {
    uint32_t id;
    int width, height;
    LoginArtLook look;
    uint16_t colour;  // the face or fill; states of one button differ in it
};

// Every login art, in id order of its set.
const std::vector<LoginArt>& LoginArts();
// The art of an id, or null when the login set has none.
const LoginArt* FindLoginArt(uint32_t id);
// The pixel of a login art (0: transparent).
uint16_t LoginArtPixel(const LoginArt& art, int x, int y);

// The tooltip texts of the login screens, by the index in the "tooltips" section (number -
// 100000); empty when the login screens have none at that index.
std::u16string LoginTooltipText(int index);
// The tooltip section must hold at least this many texts for the login screens' numbers.
constexpr int kLoginTooltipCount = 61;

bool WriteLoginArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
