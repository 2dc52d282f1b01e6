// The starting-city map, the last screen of character creation: nine cities over a map of the
// world, of which the first four (or all nine with the profession screen's advanced choice) are
// offered, and no more than the server listed; beside it a text box describes the chosen city.
// The next arrow (or a double click on a city) completes the creation request and shows the
// tutorial pages, or sends the request when the first page's picture is missing.
//
// Main thread only. The map is held by Login::state().cityMap; closing clears it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gumps/gump.h"
#include "login/creation_road.h"

class CButtonGump;
class HTMLBox;

namespace Login {
struct CreationRequest;
}

// One row of the built-in city table: the city's name and where its name and marker stand.
struct MapCity {
    const char* name;
    int32_t x, y;
};

class CAldMapGump : public CGump {
  public:
    static constexpr int32_t kCities = 9;
    static constexpr std::array<MapCity, kCities> kCityTable{{
        {"Brackwater", 101, 143},
        {"Quellin", 247, 96},
        {"Thornvale", 173, 203},
        {"Ostmark", 335, 160},
        {"Vessary", 200, 307},
        {"Duncliff", 335, 252},
        {"Marrowgate", 161, 396},
        {"Emberly", 99, 247},
        {"Solhaven", 277, 133},
    }};
    static constexpr int32_t kMapArt = 5528, kBannerArt = 5536;
    static constexpr Point kMapAt{57, 49}, kBannerAt{0, 4};
    static constexpr int32_t kMarkerArt = 1209, kChosenMarkerArt = 1210;
    static constexpr int32_t kShiftedMarkerCity = 3, kMarkerShift = 60;
    static constexpr int32_t kNameFont = 3;
    static constexpr int32_t kChosenHue = 1153, kHoveredHue = 153, kNameHue = 88;
    static constexpr int32_t kFirstChoice = 2;
    static constexpr int32_t kTextBoxFlags = 8194;
    static constexpr Rect kTextBoxRect{452, 60, 452 + 173, 60 + 367};
    static constexpr int32_t kHitExtraRight = 200, kHitExtraDown = 150;
    static constexpr size_t kChosenNameLength = 64;

    // The frame, the arrows, the chosen city's text and the first picture. The caller stores the
    // map in Login::state().cityMap, links it and adds the login-screen buttons.
    // advanced: the profession screen's advanced choice (it cannot change while the map is up:
    // going back closes the map).
    CAldMapGump(CGump* owner, int32_t mapArt, bool advanced = Login::ProfessionAdvancedChosen());
    ~CAldMapGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override {}
    void HandleMouseIdle() override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;

    // A city is offered with the advanced choice or at positions 1-4, and only while the server
    // listed a city at its position.
    bool IsOffered(int32_t position) const;
    // The first offered city whose name (font 3, w x h) holds the point: x from its x to x + w,
    // y from its y - h to y + h. -1 for none.
    int32_t CityAt(int32_t x, int32_t y) const;
    // The first offered position, or -1.
    int32_t FirstOffered() const;

    void Redraw();
    void ShowCityText();
    // The description box with this text (LoadCityText's answer for the chosen city).
    void SetCityText(const std::optional<std::u16string>& text);

    float longPress = 0;
    uint32_t firstClickTime = 0;
    int32_t clickCount = 0;
    int32_t updateCounter = 0;
    int32_t held = 0;
    int32_t chosen = kFirstChoice;
    HTMLBox* textBox = nullptr;  // a child: closed with the map
    Rect nameClip{0, 0, 640, 480};
    int32_t shown = kFirstChoice;
    int32_t hovered = kFirstChoice;
    std::string chosenName;
    CButtonGump* backArrow = nullptr;
    CButtonGump* nextArrow = nullptr;
    int32_t mapArt = kMapArt;
    bool advanced = false;

  private:
    void ChooseAt(int32_t x, int32_t y);
    Point press_;
    GumpHandle owner_;
};

// The text of a city position from the "citytext" section of the user's language: the entries
// of block position + 1 (blocks end with an entry ".END", any case; block 0 comes first) joined
// with "\n\n". None for a missing section or block, or a block without text; empty entries add
// nothing; the text stops at the text box's limit.
std::optional<std::u16string> LoadCityText(int32_t position);
// The same rule over entries 0 to count - 1 of any source (none: a missing entry, which ends them).
using CityTextEntry = std::function<std::optional<std::u16string>(int index)>;
std::optional<std::u16string> CityTextFromEntries(const CityTextEntry& entry, int count, int32_t position);

// The map's back arrow: the appearance screen again, the map closed.
void BtnCityMapBack(CGump* map);
// The map's next arrow and its double click: the request completed from the appearance screen
// and the map, the slot chosen, the character remembered, then the tutorial or the request.
void BtnCityMapAccept(CGump* map);

namespace Login {
// The lowest slot index that no character of the selection holds (0 without a selection); -1
// when all five are taken. Slots outside 0-4 are ignored.
int32_t FirstFreeSlot();
}  // namespace Login
