// The system-message stack as the ScreenMessages of the modules below the text services (the
// speech throttle's notice, the macros, the input controls): each line is ShowScreenMessage's.
// The program installs it right after TextManager::startup.
#pragma once

void InstallScreenMessageStack();
void UninstallScreenMessageStack();  // back to NoScreenMessages
