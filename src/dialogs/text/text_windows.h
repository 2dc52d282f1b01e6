// The text and dialog windows as the layers below reach them: the journal that OpenGump makes,
// the message box of CGumpManager::ShowMessage and the game view's yes / no question (the window
// factory, gumps/window_factory.h), the death fade's text and menu (scene/death_fade.h), and
// what a click on a bark does in the game view (BarkGameView). Installed once at start-up.
#pragma once

void InstallTextWindows();
// Everything InstallTextWindows put in taken out again (tests).
void RemoveTextWindows();
