#include "forge/window_files.h"

#include <string_view>

#include "forge/appearance_files.h"
#include "forge/art_files.h"
#include "forge/language_files.h"
#include "forge/login_files.h"

namespace forge {

uint16_t WindowPanelColour(uint32_t id) {
    return static_cast<uint16_t>((6 + id % 7) << 10 | (5 + id % 5) << 5 | (4 + id % 3));
}

namespace {
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

// A framed panel: a light border two pixels wide around a body tinted by the id, never 0, so
// every pixel of the window is hit.
uint16_t Panel(uint32_t id, int x, int y, int w, int h) {
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(24, 22, 16);
    return WindowPanelColour(id);
}

// The item area of a container art, with a margin around it: the window must hold the area.
WindowArtSize ContainerSize(uint32_t id, int right, int bottom) { return {id, right + 20, bottom + 20}; }
}  // namespace

const std::vector<WindowArtSize>& WindowArtSizes() {
    static const std::vector<WindowArtSize> sizes = [] {
        std::vector<WindowArtSize> s = {
            {7, 300, 200},  // journal
            {10, 262, 324},  // paperdoll
            {48, 260, 300},  // shop
            {2050, 300, 160},  // large status
            {2051, 154, 60},  // the player's bar
            {2052, 154, 60},  // others' bars
            {5000, 400, 300},  // options screen
            {5001, 100, 40},  // options screen, second part
            ContainerSize(9, 124, 196),
        };
        // The container arts 60..82; the item areas of the container table decide their sizes.
        const int area[][3] = {{60, 186, 159}, {61, 137, 128}, {62, 142, 148}, {63, 182, 123}, {64, 152, 125},
                               {65, 145, 116}, {66, 162, 178}, {67, 184, 124}, {68, 170, 100}, {69, 200, 200},
                               {70, 200, 200}, {71, 148, 138}, {72, 154, 94},  {73, 162, 178}, {74, 162, 178},
                               {75, 184, 124}, {76, 196, 184}, {77, 140, 68},  {78, 196, 152}, {79, 196, 152},
                               {80, 200, 200}, {81, 154, 94},  {82, 110, 62}};
        for (const auto& a : area) s.push_back(ContainerSize(static_cast<uint32_t>(a[0]), a[1], a[2]));
        return s;
    }();
    return sizes;
}

void AddWindowGumpArts(std::vector<IndexedItem>& items) {
    for (const WindowArtSize& a : WindowArtSizes()) {
        const uint32_t id = a.id;
        const int w = a.width, h = a.height;
        items.push_back({id, EncodeGumpArt(w, h, [id, w, h](int x, int y) { return Panel(id, x, y, w, h); }),
                         static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)});
    }
}

const std::vector<TooltipSectionSize>& TooltipSectionSizes() {
    static const std::vector<TooltipSectionSize> sizes = {
        {"gt_1010", 10}, {"gt_2000", 5},  {"gt_2310", 5}, {"gt_2400", 5},
        {"gt_4000", 5},  {"gt_5000", 12}, {"gt_5400", 5}, {"tooltips", kLoginTooltipCount},
    };
    return sizes;
}

std::u16string TooltipText(const char* section, int index) {
    if (std::string_view(section) == "tooltips") {
        std::u16string login = LoginTooltipText(index);
        if (!login.empty()) return login;
        if (std::u16string appearance = AppearanceTooltipText(index); !appearance.empty()) return appearance;
    }
    std::u16string t;
    for (const char* p = section; *p; ++p) t += static_cast<char16_t>(*p);
    t += u' ';
    for (char c : std::to_string(index)) t += static_cast<char16_t>(c);
    return t;
}

bool WriteTooltipSections(const std::string& dir, std::string* error) {
    for (const TooltipSectionSize& s : TooltipSectionSizes()) {
        LanguageSectionDesc desc;
        desc.language = "enu";
        desc.name = s.name;
        for (int i = 0; i < s.count; ++i) desc.texts.push_back(TooltipText(s.name, i));
        if (!WriteLanguageSection(dir, desc, error)) return false;
    }
    return true;
}

}  // namespace forge
