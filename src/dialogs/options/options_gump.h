// The options screen: ten tabs whose texts and rows come from the language section "options".
// Eight tabs list option rows (dialogs/options/option_items.h) bound to the settings tables; tab 4
// is the macro editor (dialogs/options/macro_page.h), tab 9 the filter page (ignore list, word
// list, password). The bottom buttons cancel (20), apply (22), restore the tab's defaults (23) and
// accept (21). Apply writes every row, replaces the macro list, stores the filter lists, saves the
// settings and shows the restart notice when a restart-only value changed.
//
// Grammar of the section: text 0 is the restart notice; from text 1, "##" (any case) then "#TAB<d>"
// (exact, a digit 0-9), title and description open a tab; any other text is a row's label followed
// by its kind line ("#CHECKBOX", "#COLOR", "#HUE", "#RADIO[a|b]", "#UNIFONT", "#SLIDER[min-max]" or
// "#DUMMY", exact case; the key after its first "%"). "#END" (any case), a missing text, a row
// before the first tab, a bad tab digit or an unknown kind end the reading with what was read;
// check box and colour rows whose key no table has are skipped.
//
// One of a kind, held in CGumpManager::Singles().options; made by OpenGump art 5000. Main thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/opt_scroll_bar.h"
#include "dialogs/options/option_items.h"
#include "gumps/gump.h"
#include "gumps/window_factory.h"
#include "input/macros.h"

class CButtonGump;
class CInputControlGump;
class CToggleControlGump;
class CEditListGump;
class CUnicodeEditListGump;
class CMacroListGump;
class CDumbGump;

namespace OptionsPage {
constexpr uint8_t kRows = 0, kMacros = 4, kFilter = 9, kNewPassword = 50, kPrompt = 60, kHidden = 99;
}
namespace OptionsCommand {
constexpr int32_t kPromptOK = 1, kEditWords = 2, kChangePassword = 3, kCancelPassword = 4, kNewPasswordOK = 5;
constexpr int32_t kAddMacro = 10, kDeleteMacro = 11, kPreviousMacro = 12, kNextMacro = 13;
constexpr int32_t kCancel = 20, kOK = 21, kApply = 22, kDefaults = 23;
}  // namespace OptionsCommand

constexpr int32_t kOptionsTabCount = 10;
constexpr int32_t kOptionsRowsTop = 104, kOptionsRowsBottom = 400;
// The editors take one line more than the lists keep: the last line is the empty or "(new)" one.
constexpr int32_t kIgnoreEditorLines = 21, kWordEditorLines = 81;

class OptionsGump : public CGump, public OptionItemOwner, public OptScrollListener {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kOptions, kSecondArt = OpenGumpArt::kOptionsSecond;
    // Apply's word when a macro has no key (or a key without a name): "macros.txt" keeps a macro by
    // its key's name, so the next start would drop it.
    static constexpr const char* kKeylessMacroNotice = "A macro without a key is not kept: give it a key.";
    // texts: the section's texts by number (tests and the fuzz target); null reads the language's.
    explicit OptionsGump(const std::vector<std::u16string>* texts = nullptr);
    ~OptionsGump() override;

    void SetTab(int32_t tab);
    void RedrawFrame() override;
    void HandleButtonPress(int32_t command);
    void Apply();
    void ResetTabToDefaults();

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnChildClicked(CGump* child) override;
    void OnCommand(int32_t value) override { HandleButtonPress(value); }
    bool IsOptionsGump() override { return true; }
    void OnOptScrollStep(int32_t command) override;
    void OnOptScrollTo(int32_t offset, int32_t length) override;

    // The rows of a tab in section order; the tab of the art at (x, y) whose pixel there is set, or -1.
    std::vector<OptionItem*> RowsOf(int32_t tab) const;
    int32_t TabAt(int32_t px, int32_t py) const;
    static Point TabPosition(int32_t tab, int32_t windowWidth);
    static int32_t TabArt(int32_t tab, bool current);
    // The visible rows of the current tab with their tops, as drawing and hit tests walk them.
    struct PlacedRow {
        OptionItem* row;
        int32_t top;
    };
    std::vector<PlacedRow> VisibleRows() const;

    // ---- state ----
    std::vector<std::unique_ptr<OptionItem>> rows;
    std::array<std::u16string, kOptionsTabCount> tabTitles, tabDescriptions;
    std::u16string restartNotice;
    int32_t currentTab = -1;
    int32_t firstVisibleRow = 0;
    int32_t scrollRange = 0;
    int32_t dragging = 0;
    int32_t pressX = 0, pressY = 0;
    OptionItem* capturedRow = nullptr;
    int32_t capturedTop = 0;
    OptScrollBar* scrollBar = nullptr;
    // The filter page.
    CInputControlGump* promptEntry = nullptr;
    CButtonGump* promptOK = nullptr;
    CInputControlGump* newPasswordEntry = nullptr;
    CInputControlGump* confirmEntry = nullptr;
    CButtonGump* wordsHotArea = nullptr;
    CButtonGump* changePassword = nullptr;
    CButtonGump* cancelPassword = nullptr;
    CButtonGump* newPasswordOK = nullptr;
    CEditListGump* ignoreEditor = nullptr;
    CToggleControlGump* obscenityBox = nullptr;
    CToggleControlGump* passwordBox = nullptr;
    CUnicodeEditListGump* wordEditor = nullptr;
    CDumbGump* wordsCaption = nullptr;
    std::vector<CDumbGump*> filterLabels;
    // The macro page.
    std::vector<Macro> workingMacros;
    int32_t currentMacro = -1;  // index into workingMacros, -1: none
    CMacroListGump* stepList = nullptr;
    CToggleControlGump* shiftBox = nullptr;
    CToggleControlGump* altBox = nullptr;
    CToggleControlGump* ctrlBox = nullptr;
    CInputControlGump* keyField = nullptr;
    std::vector<CDumbGump*> macroLabels;

    // Builds the macro page (macro_page.cpp) and shows the current macro.
    void BuildMacroPage();
    void RefreshMacroPage();
    // The key field heard a key (the key path, while it has the focus).
    void OnMacroKeyCaptured(uint32_t virtualKey, uint32_t keyData);

  private:
    // The frame's background (its frame record at the window's size), drawn at the first redraw,
    // and that background with the tabs, title and description of tabPictureTab_.
    std::unique_ptr<Bitmap16> background_, tabPicture_;
    int32_t tabPictureTab_ = -1;
    void BuildItems(const std::vector<std::u16string>* texts);
    void CreateButtons();
    void BuildFilterPage();
    void MacroCommand(int32_t command);
    void RebuildStepsFromRows();
    void ApplyMacros();
    void ApplyFilters();
    CDumbGump* MakeLabel(const std::u16string& text, Point at, uint8_t pageNumber);
    CDumbGump* MakeCaption(const char* text, Point at, uint8_t pageNumber);
    void SetPage(uint8_t pageNumber);
};

// Allocates and builds the options screen; the caller links it.
CGump* NewOptionsGump();
// The options screen as OpenGump makes it (art 5000, gumps/window_factory.h). Once at start-up.
void RegisterOptionsWindow();
// The open options screen, or null.
OptionsGump* TheOptionsGump();
// Chains the macro key field's answers into the gump manager's hooks (once; RegisterOptionsWindow).
void InstallMacroKeyHooks();
