// The mouse as the world asks for it (the WorldMouse of world/targeting.h): the target cursor
// while target mode lasts and the pointer's distance from the game view's centre. src/app
// installs it once at start-up.
#pragma once

class WorldMouse;

namespace MouseManager {
WorldMouse& WorldMouseImpl();
void InstallWorldMouse();
}  // namespace MouseManager
