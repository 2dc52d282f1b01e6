// The macro page of the options screen (tab 4): the step list CMacroListGump, whose rows
// CMacroCmdGump each edit one step of the current macro with drop-down lists, and the key field
// that takes the next key pressed while it has the focus. The page works on a copy of Macros();
// the screen's Apply puts the copy in its place and saves it. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/input_control_gump.h"
#include "gumps/gump.h"

class CButtonGump;

namespace MacroPage {
constexpr int32_t kRowWidth = 270, kRowHeight = 26, kRowStep = 26;
constexpr int32_t kMaxRows = 10;
constexpr int32_t kActionFieldArt = 2445, kArgumentFieldArt = 2446, kKeyFieldArt = 2443;
constexpr int32_t kActionListArt = 2480, kArgumentListArt = 2485;
constexpr int32_t kHue = 902;
constexpr int32_t kNoneValue = 99;
constexpr int32_t kTextLength = 80, kChoiceLength = 16, kKeyNameLength = 20;
}  // namespace MacroPage

// The items (value, shown text) of a step's drop-down list: the actions (1..31 but 30, then
// "(NONE)" as 99), or the argument choices of an action (empty: the action takes a text or nothing).
std::vector<std::pair<int32_t, std::string>> MacroActionChoices();
std::vector<std::pair<int32_t, std::string>> MacroArgumentChoices(int32_t action);
// The action takes a text (say, emote, whisper, yell, delay, command).
bool MacroActionTakesText(int32_t action);
// The key field's text for a key: its name (bit 30 of the key data cleared), at most 20 characters.
std::string MacroKeyFieldText(uint32_t keyData);

// The key field: a field that shows the key's name and never takes typed text; while it has the
// focus the key path hands it every key (FocusKind::KeyCaptureField).
class MacroKeyField : public CInputControlGump {
  public:
    MacroKeyField(int32_t x, int32_t y);
    void OnKey(uint32_t key) override { (void)key; }
};

class CMacroCmdGump : public CGump {
  public:
    CMacroCmdGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t action, int32_t argument,
                  const std::string& text);
    void BuildArgument();
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void OnChildClicked(CGump* child) override;
    void OnChoiceFieldClicked(CGump* field) override;
    bool IsMacroCmdGump() override { return true; }

    int32_t Action() const;
    int32_t Argument() const;
    std::string Text() const;

    CInputControlGump* actionField = nullptr;
    CInputControlGump* choiceField = nullptr;
    CInputControlGump* textField = nullptr;
    int32_t pressed = 0;
};

class CMacroListGump : public CGump {
  public:
    CMacroListGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t art, int32_t maxRows);
    CMacroCmdGump* AddRow(int32_t action, int32_t argument, const std::string& text);
    void RemoveRow(CMacroCmdGump* row);
    void RemoveAllRows();
    // The rows top to bottom.
    std::vector<CMacroCmdGump*> Rows() const;
    CMacroCmdGump* BottomRow() const;
    void ScrollUp();
    void ScrollDown();

    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnChildClicked(CGump* child) override;
    void OnTab() override {}

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    int32_t maxRows = MacroPage::kMaxRows;
    int32_t pressX = 0, pressY = 0;
    int32_t held = 0;
};

void BtnMacroListScrollUp(CGump* list);
void BtnMacroListScrollDown(CGump* list);
