// The program's answers to what the macro actions ask of modules above the macros: pasting the
// clipboard into the key path and the quit question. Installed by CApp::startup before the macros
// are read.
#pragma once
#include "input/macros.h"

class AppMacroHooks : public MacroHooks {
  public:
    static constexpr const char* kQuitQuestion = "Quit         Moravel?";
    void Paste() override;
    // The target bar of the mobile.
    void ShowTarget(uint32_t serial) override;
    // A yes / no dialog; yes closes the main window (which ends the game as the window's close
    // does), no closes the dialog.
    void AskQuit() override;
};

// The one instance, living to the end of the program.
AppMacroHooks& TheAppMacroHooks();
