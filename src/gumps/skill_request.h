// The player asked for the skills window: the next full skill list of the server opens it. Set
// by the paperdoll's skills button, the macro action and the desktop loader (each also sends the
// status request of type 5); cleared when the list opens the window and when the player enters
// the world. It lives here so that the macros, below the window modules, can set it.
#pragma once

void SetSkillGumpRequested(bool requested);
bool IsSkillGumpRequested();
