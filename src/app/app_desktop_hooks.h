// The program's answers to what the desktop layout asks of modules above the window framework:
// the macros read with the layout, the settings saved with it and the chat window asked of the
// server when the layout had it open. The windows and files that no module provides yet keep the
// defaults of DesktopHooks (nothing made, nothing saved). Installed at start-up.
#pragma once
#include "gumps/desktop.h"

class AppDesktopHooks : public DesktopHooks {
  public:
    void OpenChat() override;
    Point ChatPaneOffset(CGump* chat) override;
    void LoadMacros() override;
    void SaveConfigOptions() override;
    void LoadSkillGroups() override;
    void SaveSkillGroups() override;
    void SkillsRequested() override;
    CGump* MakeFighting(int32_t x, int32_t y) override;
    CGump* MakeSpellIcon(int32_t x, int32_t y, int32_t spell) override;
    int32_t SpellIconSpell(CGump* icon) override;
    int32_t SpellbookPage(CGump* book) override;
    int32_t SpellbookPageCount(CGump* book) override;
    void SetSpellbookPage(CGump* book, int32_t page) override;
};

// The one instance, living to the end of the program.
AppDesktopHooks& TheAppDesktopHooks();
