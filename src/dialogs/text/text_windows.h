// The text and dialog windows as the layers below reach them: the death fade's text and menu
// (scene/death_fade.h). Installed once at start-up.
#pragma once

void InstallTextWindows();
// Everything InstallTextWindows put in taken out again (tests).
void RemoveTextWindows();
