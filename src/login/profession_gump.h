// The profession screen, the first of character creation: the professions of "prof.txt" as a
// column of picture buttons, level by level (the top-level professions and the advanced choice,
// a category's children, then a profession's stats and skills on sliders), the level's title and
// description from the "professn" section in a text box, and the advanced choice's free sliders
// with three skill fields that pick from a list. Every change goes into the creation request at
// once (Login::state().creation); the next arrow opens the appearance screen when three different
// skills of the skill table are chosen.
//
// The screen owns its profession records; a record is named by its index in that list, which
// never changes while the screen lives. It is held in Login::state().profession; going on hides
// it, the back arrow deletes it. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "controls/scroll_choice_gump.h"
#include "controls/simple_button_gump.h"
#include "controls/slider_gump.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump.h"
#include "login/profession_file.h"

class CButtonGump;
class ProfessionGump;

namespace ProfessionScreen {
constexpr int32_t kPlaqueArt = 1417, kBandArt = 1419, kFrameArt = 2600, kTopPicture = 5504, kAdvancedPressed = 5506;
constexpr int32_t kPictureSizeArt = 5545;
constexpr Point kPictureAt{231, 51};
constexpr int32_t kButtonX = 500, kButtonTop = 100, kButtonStep = 79;
constexpr int32_t kTitleWidth = 145, kTitleStyle = 18, kTitleBand = 85, kTextClipX = 500;
constexpr int32_t kMaxButtons = 32;  // a level with more shows its first 32
constexpr int32_t kDescriptionFlags = 0x2022;  // read-only plain text on frame 3000
constexpr Rect kDescriptionRect{120, 137, 120 + 219, 137 + 214};
constexpr int32_t kStatTotal = 65, kStatMin = 10, kStatMax = 45;
constexpr int32_t kSkillTotal = 100, kSkillMin = 0, kSkillMax = 50;
// The notification values.
constexpr int32_t kBack = 0, kSkillField1 = 7, kSkillList = 10, kStatGroup = 11, kSkillGroup = 12;
constexpr char kSectionName[] = "professn";
constexpr char kThreeSkills[] = "You must have three unique skills chosen!";
constexpr char kErrorCaption[] = "Profession Gump";
}  // namespace ProfessionScreen

// One picture button of a level: the plaque (art 1417) with the record's picture (N, pressed
// N + 1) at (9, 8); record -1 is the advanced choice (5504, pressed 5506).
class CProfessionButtonGump : public CGump {
  public:
    CProfessionButtonGump(int32_t record, ProfessionGump* owner);
    void Redraw();
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }

    GumpHandle owner;
    int32_t record = -1;
    uint8_t pressed = 0;
};

// A read-only field that reports its value to its target when the left button is let go.
class CSkillFieldGump : public CHoverInputControlGump {
  public:
    CSkillFieldGump(int32_t x, int32_t y, CNotifyTarget* target, int32_t value);
    ~CSkillFieldGump() override;
    void HandleLButtonUp(int32_t x, int32_t y) override;

    CNotifyTarget* target = nullptr;
    int32_t value = 0;
};

// The skill list: rows in font 9; a chosen row hides the list, is remembered and its value goes to
// the target.
class CSkillChoiceGump : public CScrollChoiceGump {
  public:
    CSkillChoiceGump(CGump* owner, CNotifyTarget* target, int32_t art, int32_t width, int32_t height);
    void ChooseAt(int32_t x, int32_t y) override;
    void Draw(const Rect& dirty) override;
    // Chooses the row at (x, y) of the list.
    void ChooseRow(int32_t x, int32_t y);

    CNotifyTarget* target = nullptr;
    int32_t value = ProfessionScreen::kSkillList;
    int32_t chosenRow = -1;
};

class ProfessionGump : public CGump, public CNotifyTarget {
  public:
    ProfessionGump();
    ~ProfessionGump() override;

    // Reads prof.txt into the screen's list (logged and empty when it cannot be opened).
    void readProfessions();
    // Shows a level: -1 the top level, a category its children, a profession its sliders.
    void ShowProfession(int32_t record);
    void OnProfessionButton(CProfessionButtonGump* button);
    void Notify(int32_t value) override;
    void ApplyChoices();
    void ShowDescription();
    // The text of a description number (-1 introduction, 0 advanced, d + 1 profession d); none
    // when the section cannot be loaded, empty when an entry is missing.
    static std::optional<std::u16string> GetDescription(int32_t number);
    void Redraw();

    // Three different skills, each a skill of the table.
    bool ChoicesValid() const;
    // The skill number a row of the skill list stands for (-1 for no row).
    int32_t SkillOfRow(int32_t row) const;
    void DeleteButtons();

    bool HitTest(int32_t x, int32_t y) override { return (void)x, (void)y, true; }
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }
    bool UsesGameAreaOffset() override { return true; }
    void OnClose() override;

    GumpHandle description;
    CSkillChoiceGump* skillList = nullptr;
    CSimpleButtonGump* backButton = nullptr;
    std::array<CSkillFieldGump*, 3> skillFields{};
    std::unique_ptr<CSliderGroup> statGroup;
    std::array<CSliderGump*, 3> statSliders{};
    std::unique_ptr<CSliderGroup> skillGroup;
    std::array<CSliderGump*, 3> skillSliders{};
    std::array<int32_t, 3> chosenSkills{};
    int32_t choosingSlot = 0;
    uint8_t statsShown = 0;
    int32_t current = -1;
    int32_t previous = -1;
    Profession::List professions;
    std::vector<CProfessionButtonGump*> buttons;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;
    // The cleared picture with the frame's pieces, made at the first redraw (Redraw).
    Bitmap16 background;

  private:
    void AddButton(int32_t record, int32_t k);
    void ShowSliders();
};

// The advanced choice was taken (set by it, cleared whenever a level is shown); every city is
// offered then. Also Login::ProfessionAdvancedChosen().
bool ProfessionAdvancedFlag();
void SetProfessionAdvancedFlagForTest(bool on);

// The arrows of the screen.
void BtnProfessionAccept(CGump* screen);
void BtnProfessionCancel(CGump* screen);
// False for the skills named "stealth", "remove trap" and "necromancy" (without case).
bool IsStartingSkillAllowed(int32_t skill);
