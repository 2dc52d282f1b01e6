// The input module's answers to what targeting asks of it (TargetingHooks of world/targeting.h):
// the target bar through the macro hooks, a command scroll through the speech line's command
// path. Installed once at start-up.
#pragma once

void InstallInputTargeting();
