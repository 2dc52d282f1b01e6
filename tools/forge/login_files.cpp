#include "forge/login_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

uint16_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(c(r) << 10 | c(g) << 5 | c(b));
}
int R(uint16_t c) { return c >> 10 & 31; }
int G(uint16_t c) { return c >> 5 & 31; }
int B(uint16_t c) { return c & 31; }
uint16_t Shade(uint16_t c, int d) { return Rgb(R(c) + d, G(c) + d, B(c) + d); }
// Never 0: a pixel of a drawn part must not turn transparent.
uint16_t Solid(uint16_t c) { return c ? c : 1; }

// A button set: up, pressed, hover as a base colour, darker and lighter.
void AddButton(std::vector<LoginArt>& v, uint32_t up, uint32_t pressed, uint32_t hover, int w, int h, LoginArtLook look,
               uint16_t colour) {
    v.push_back({up, w, h, look, colour});
    v.push_back({pressed, w, h, look, Shade(colour, -7)});
    v.push_back({hover, w, h, look, Shade(colour, 8)});
}

bool Rounded(int x, int y, int w, int h) {
    const int cx = x < w / 2 ? x : w - 1 - x, cy = y < h / 2 ? y : h - 1 - y;
    return cx + cy >= 3;
}

}  // namespace

const std::vector<LoginArt>& LoginArts() {
    static const std::vector<LoginArt> arts = [] {
        std::vector<LoginArt> v;
        v.push_back({3604, 40, 40, LoginArtLook::Tile, Rgb(7, 6, 5)});
        v.push_back({5500, 640, 280, LoginArtLook::Scenery, Rgb(8, 12, 22)});
        v.push_back({5536, 540, 36, LoginArtLook::Banner, Rgb(22, 17, 6)});
        v.push_back({1418, 68, 84, LoginArtLook::Crest, Rgb(20, 4, 4)});
        // The panel's frame set 5054..5062 and the shard list's background set 3500..3508 (also the
        // text boxes' frame): 12-pixel corners and edges around a 24-pixel centre; each piece of
        // the background set has its own colour, so that a picture shows where each one went.
        for (uint32_t p = 0; p < 9; ++p) {
            const int w = p % 3 == 1 ? 24 : 12, h = p / 3 == 1 ? 24 : 12;
            v.push_back({5054 + p, w, h, LoginArtLook::FramePiece, Rgb(5, 5, 8)});
            v.push_back({3500 + p, w, h, LoginArtLook::FramePiece, Rgb(4 + int(p), 7, 6 + int(p % 3))});
        }
        // Next and back arrows of every screen (the back arrow is narrow enough to stand beside
        // the next one at 586 and 610).
        AddButton(v, 5540, 5542, 5541, 26, 26, LoginArtLook::ArrowRight, Rgb(6, 16, 6));
        AddButton(v, 5537, 5539, 5538, 22, 26, LoginArtLook::ArrowLeft, Rgb(16, 10, 4));
        // The login-screen buttons (the column at x 14 ends before x 97, where the appearance
        // screen's style fields begin).
        AddButton(v, 5510, 5512, 5511, 80, 30, LoginArtLook::Button, Rgb(10, 6, 16));  // replay intro
        AddButton(v, 5513, 5515, 5514, 70, 24, LoginArtLook::Button, Rgb(18, 4, 4));  // quit
        AddButton(v, 5516, 5518, 5517, 80, 30, LoginArtLook::Button, Rgb(4, 10, 16));  // account page
        AddButton(v, 5519, 5521, 5520, 80, 30, LoginArtLook::Button, Rgb(4, 14, 12));  // home page
        AddButton(v, 5522, 5524, 5523, 80, 30, LoginArtLook::Button, Rgb(14, 12, 4));  // sign-up page
        AddButton(v, 5525, 5527, 5526, 80, 30, LoginArtLook::Button, Rgb(12, 4, 12));  // support page
        // The character selection's delete and new buttons.
        AddButton(v, 5530, 5532, 5531, 90, 28, LoginArtLook::Button, Rgb(17, 6, 3));
        AddButton(v, 5533, 5535, 5534, 90, 28, LoginArtLook::Button, Rgb(5, 15, 5));
        // The shard list's preset button and the plaque behind it.
        AddButton(v, 5608, 5610, 5609, 70, 40, LoginArtLook::Button, Rgb(6, 12, 18));
        // Also the plaque of a profession button (a picture at (9, 8)) beside the profession titles.
        v.push_back({1417, 116, 78, LoginArtLook::Plaque, Rgb(6, 5, 4)});
        // The "Save Password" check box.
        v.push_back({210, 16, 16, LoginArtLook::CheckBox, Rgb(20, 20, 20)});
        v.push_back({211, 16, 16, LoginArtLook::CheckBox, Rgb(8, 24, 8)});
        // The play confirmation: its panel, the password field (plain, hover, focus) and its
        // cancel and OK buttons.
        v.push_back({1140, 300, 240, LoginArtLook::Plaque, Rgb(7, 6, 5)});
        v.push_back({1141, 180, 24, LoginArtLook::Field, Rgb(3, 3, 3)});
        v.push_back({1142, 180, 24, LoginArtLook::Field, Rgb(5, 5, 9)});
        v.push_back({1143, 180, 24, LoginArtLook::Field, Rgb(4, 9, 4)});
        AddButton(v, 1144, 1145, 1146, 60, 22, LoginArtLook::Button, Rgb(16, 5, 5));
        AddButton(v, 1147, 1148, 1149, 60, 22, LoginArtLook::Button, Rgb(5, 14, 5));
        // The message box and delete confirmation buttons: 1150.. cancel-style, 1153.. OK-style.
        AddButton(v, 1150, 1152, 1151, 40, 20, LoginArtLook::Button, Rgb(16, 6, 6));
        AddButton(v, 1153, 1155, 1154, 40, 20, LoginArtLook::Button, Rgb(6, 14, 6));
        return v;
    }();
    return arts;
}

const LoginArt* FindLoginArt(uint32_t id) {
    for (const LoginArt& a : LoginArts())
        if (a.id == id) return &a;
    return nullptr;
}

uint16_t LoginArtPixel(const LoginArt& a, int x, int y) {
    const int w = a.width, h = a.height;
    const uint16_t c = a.colour;
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    switch (a.look) {
        case LoginArtLook::Tile: {
            // Bricks of 20 x 10 with dark mortar.
            const int row = y / 10, bx = (x + (row & 1) * 10) % 20;
            if (y % 10 == 0 || bx == 0) return Rgb(3, 3, 3);
            return Solid(Shade(c, ((x * 7 + y * 13) % 5) - 2));
        }
        case LoginArtLook::Scenery: {
            // Sky lightening toward the horizon, then rolling hills.
            const int hill = h - 70 + int(18.0 * ((x % 160) - 80) * ((x % 160) - 80) / 6400.0);
            if (y >= hill) return Rgb(4, 10 + (y - hill) / 8, 4);
            return Rgb(R(c) + y / 28, G(c) + y / 24, std::min(B(c) + y / 40, 31));
        }
        case LoginArtLook::Banner:
            if (y < 2 || y >= h - 2) return Rgb(28, 24, 10);
            return Solid(Shade(c, (x / 12) % 2));
        case LoginArtLook::Crest: {
            // A shield: straight top, sides curving to a point.
            const double t = double(y) / h, half = (w / 2.0) * (t < 0.5 ? 1.0 : (1.0 - t) * 2.0);
            if (std::abs(x - w / 2.0) > half) return 0;
            if (std::abs(x - w / 2) <= 2 || std::abs(y - h / 3) <= 2) return Rgb(28, 24, 8);
            return c;
        }
        case LoginArtLook::FramePiece: {
            const bool line = (a.id % 9 != 4) && ((x + y) % 6 == 0);
            return line ? Shade(c, 10) : Solid(c);
        }
        case LoginArtLook::Button:
        case LoginArtLook::ArrowRight:
        case LoginArtLook::ArrowLeft: {
            if (!Rounded(x, y, w, h)) return 0;
            if (edge) return Shade(c, 12);
            const int cy = h / 2, dy = std::abs(y - cy);
            if (a.look == LoginArtLook::ArrowRight && x >= w / 4 && x <= w / 4 + (cy - dy) && dy < h / 3)
                return Rgb(28, 28, 24);
            if (a.look == LoginArtLook::ArrowLeft && x <= w * 3 / 4 && x >= w * 3 / 4 - (cy - dy) && dy < h / 3)
                return Rgb(28, 28, 24);
            if (a.look == LoginArtLook::Button && dy <= 1 && x >= w / 4 && x < w * 3 / 4) return Rgb(26, 26, 22);
            return c;
        }
        case LoginArtLook::CheckBox: {
            if (edge) return Rgb(28, 28, 28);
            const bool on = a.id == 211;
            if (on && (std::abs(x - y) <= 1 || std::abs(x - (w - 1 - y)) <= 1)) return c;
            return Rgb(2, 2, 2);
        }
        case LoginArtLook::Field:
            return edge ? Shade(c, 14) : Solid(c);
        case LoginArtLook::Plaque:
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return Rgb(20, 16, 8);
            return Solid(Shade(c, (x / 16 + y / 16) % 2));
    }
    return c;
}

std::u16string LoginTooltipText(int index) {
    static const struct {
        int index;
        const char16_t* text;
    } texts[] = {
        {0, u"Visit the Moravel home page"},
        {1, u"Sign up for a new account"},
        {2, u"Ask Moravel support for help"},
        {3, u"Manage your account"},
        {5, u"Watch the introduction again"},
        {8, u"Log in"},
        {9, u"Type your account name here"},
        {10, u"Type your password here"},
        {11, u"Quit Moravel"},
        {15, u"Play on the shard you played on last"},
        {18, u"Back to the login screen"},
        {19, u"Play on the chosen shard"},
        {22, u"Choose this character"},
        {23, u"An empty character slot"},
        {24, u"Delete the chosen character"},
        {25, u"Make a new character"},
        {26, u"Back to the shard list"},
        {27, u"Play the chosen character"},
        {58, u"Sort by answer time"},
        {59, u"Sort by load"},
        {60, u"Sort by time zone"},
    };
    for (const auto& t : texts)
        if (t.index == index) return t.text;
    return {};
}

bool WriteLoginArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> items;
    for (const LoginArt& a : LoginArts())
        items.push_back({static_cast<uint32_t>(a.id),
                         EncodeGumpArt(a.width, a.height, [&a](int x, int y) { return LoginArtPixel(a, x, y); }),
                         static_cast<uint32_t>(a.width) << 16 | static_cast<uint32_t>(a.height)});
    return AppendGumpArtItems(installDir, cdClientDir, items, error);
}

}  // namespace forge
