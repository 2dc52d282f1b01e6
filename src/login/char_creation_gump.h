// The appearance screen of character creation: the name, the sex, the hair and facial-hair
// styles from fixed tables, and the colours of skin, hair, facial hair, shirt and pants (or
// skirt) from five hue grids, with a layered paper-doll preview. Its next arrow (or Enter) checks
// the name and goes on to the starting-city map; its back arrow (or Escape) shows the profession
// screen again. It is held in Login::state().charCreation and keeps its choices while hidden.
//
// The style fields' values alternate between the drop list's row and the table's item (the list
// writes a row number, the preview writes the item back for the field to hold), so the screen
// keeps the style index and the item itself and reads the field's value only when the list has
// just written it, bounded to the table offered.
#pragma once
#include <array>
#include <cstdint>

#include "gumps/gump.h"

class CButtonGump;
class CHoverInputControlGump;
class CHueControlGump;
class CInputControlGump;
class CPanelChoiceGump;

namespace Login {
struct CreationRequest;
}

namespace Appearance {
struct HairStyle {
    const char* name;
    uint16_t maleItem, femaleItem;
    int32_t maleArt, femaleArt;  // -1: nothing drawn
};
// Rows 0-9 are offered to men, 0-10 to women.
constexpr int32_t kHairStyles = 11, kMaleHairStyles = 10;
constexpr HairStyle kHair[kHairStyles] = {
    {"NONE", 0, 0, -1, -1},
    {"Short", 0x203B, 0x203B, 1875, 1847},
    {"Long", 0x203C, 0x203C, 1876, 1842},
    {"Pony Tail", 0x203D, 0x203D, 1879, 1845},
    {"Mohawk", 0x2044, 0x2044, 1877, 1843},
    {"Pageboy", 0x2045, 0x2045, 1871, 1844},
    {"Topknot", 0x204A, 0x204A, 1874, 1840},
    {"Curly", 0x2047, 0x2047, 1873, 1839},
    {"Receding", 0x2048, 0x2048, 1880, 1846},
    {"2 Tails", 0x2049, 0x2049, 1870, 1836},
    {"Buns", 0, 0x2046, 1841, 1841},
};
struct FacialStyle {
    const char* name;
    uint16_t item;
    int32_t art;
};
constexpr int32_t kFacialStyles = 8;
constexpr FacialStyle kFacial[kFacialStyles] = {
    {"NONE", 0, -1},           {"Goatee", 0x2040, 1881},
    {"Long beard", 0x203E, 1883}, {"Short beard", 0x203F, 1885},
    {"Moustache", 0x2041, 1884},  {"Short beard/moustache", 0x204B, 1886},
    {"Long beard/moustache", 0x204C, 1882}, {"Vandyke", 0x204D, 1887},
};
// The preview art of a hair or facial-hair item for the sex (-1: none, or no such item).
int32_t HairArt(uint16_t item, bool female);
int32_t FacialArt(uint16_t item);

// The five colour choices, in the order of the grids' modes.
enum Choice : int32_t { Skin = 0, Hair = 1, Facial = 2, Shirt = 3, Pants = 4, kChoices = 5 };

// Texts.
constexpr char kNameTooShort[] = "Your character name is too short.";
constexpr char kUnacceptableName[] = "Unacceptable name.";
}  // namespace Appearance

class CCharCreationGump : public CGump {
  public:
    static constexpr int32_t kArt = 1260;
    static constexpr Size kSize{640, 480};
    // The preview and its pieces.
    static constexpr Point kPreviewAt{238, 98};
    static constexpr int32_t kPanelArt = 3600, kPanelLeftX = 82, kPanelRightX = 475, kPanelY = 125;
    static constexpr Size kPanelSize{151, 310};
    static constexpr int32_t kMaleBody = 1889, kFemaleBody = 1888, kMaleUnder = 1890, kFemaleUnder = 1891;
    static constexpr int32_t kPantsArt = 1848, kSkirtArt = 1892, kMaleShirtArt = 1849, kFemaleShirtArt = 1812;
    struct Decoration {
        int32_t art;
        Point at;
    };
    static constexpr Decoration kDecorations[5] = {
        {1800, {238, 98}}, {1801, {280, 53}}, {1802, {240, 73}}, {1803, {247, 73}}, {1804, {463, 73}}};
    // The grids, their panels and the swatches.
    static constexpr Point kGridAt{489, 138};
    static constexpr Size kGridSize{125, 280};
    static constexpr int32_t kGridArt = 3604;
    static constexpr int32_t kSwatchX = 490, kSwatchWidth = 121, kSwatchHeight = 24;
    static constexpr int32_t kLabelRowStep = 45, kMargin = 15;
    static constexpr int32_t kLabelPanelArt = 3500;
    static constexpr Size kLabelPanelSize{130, 40};
    static constexpr int32_t kLabelHue = 1153, kFieldHue = 902;
    // The drop lists.
    static constexpr int32_t kDropArt = 3000, kDropRowHeight = 30, kDropFont = 1;
    static constexpr Point kHairDropAt{97, 154}, kFacialDropAt{100, 199};
    static constexpr int32_t kHairDropWidth = 130, kFacialDropWidth = 170;
    // Buttons.
    static constexpr Point kGenderAt{310, 408};
    static constexpr int32_t kNameMaxChars = 16;

    // Male, hair "Short", no facial hair, shirt and pants colours at random; every control made
    // and the preview drawn. The caller links it and stores it.
    CCharCreationGump();
    ~CCharCreationGump() override;

    // ---- the operations of the screen ----
    void OnChildClicked(CGump* child) override;
    void OnChoiceFieldClicked(CGump* field) override;
    void OnOK() override;  // the next arrow's action
    void OnCancel() override;  // the back arrow's action
    void OnKeyReserved(int32_t) override {}
    void OnTab() override {}
    void OnChoiceListClosed() override {}
    int32_t GetTooltipNumber(int32_t, int32_t) override { return -1; }
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    bool IsCharCreationGump() override { return true; }
    void OnClose() override;

    void RefreshPreview() { DrawPreview(); }
    void DrawPreview();
    // The gender button's action: male to female or back.
    void ToggleGender();
    // Shown again (from the profession screen's accept): visible, the name field focused.
    void ShowAgain();
    void Hide();

    // The grid of a choice, the chosen value of a choice (a hue-table index).
    CHueControlGump* Grid(Appearance::Choice c) const { return grids[size_t(c)]; }
    int32_t Chosen(Appearance::Choice c) const { return chosen[size_t(c)]; }
    // The drop list open from a style field, or null.
    CGump* DropList() const { return dropList.get(); }
    // The label panel that shows a grid: skin, shirt, pants, skirt, hair, facial.
    enum PanelKind : int32_t { SkinPanel, ShirtPanel, PantsPanel, SkirtPanel, HairPanel, FacialPanel, kPanels };
    CPanelChoiceGump* Panel(PanelKind k) const { return panels[size_t(k)]; }

    // ---- the members ----
    CHoverInputControlGump* hairField = nullptr;
    CHoverInputControlGump* facialField = nullptr;
    CInputControlGump* nameField = nullptr;
    CInputControlGump* hairLabel = nullptr;
    CInputControlGump* facialLabel = nullptr;
    CButtonGump* maleButton = nullptr;
    CButtonGump* femaleButton = nullptr;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;
    std::array<CHueControlGump*, Appearance::kChoices> grids{};
    std::array<CPanelChoiceGump*, kPanels> panels{};
    std::array<int32_t, Appearance::kChoices> chosen{};
    Point previewAt = kPreviewAt;
    int32_t hairIndex = 1, facialIndex = 0;
    uint16_t hairItem = Appearance::kHair[1].femaleItem, facialItem = 0;
    int32_t female = 0;

  private:
    GumpHandle dropList;
    void CloseDropList();
};

// The button callbacks (each receives the screen; also called with null for the current one).
void BtnCharCreationGender(CGump* screen);
void BtnCharCreationAccept(CGump* screen);
void BtnCharCreationBack(CGump* screen);
