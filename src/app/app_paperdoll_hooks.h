// The program's answers to what the paperdoll's buttons ask of modules beside the character
// windows: the log-out question, whose yes logs out to the main menu. Installed at start-up.
#pragma once
#include "charwin/paperdoll_gump.h"

class AppPaperdollHooks : public PaperdollHooks {
  public:
    static constexpr const char* kLogOutQuestion = "Quit         Moravel?";
    void AskLogOut() override;
};

AppPaperdollHooks& TheAppPaperdollHooks();
