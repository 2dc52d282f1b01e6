// What src/app installs for the world to reach the modules above it (the scene's painter, the
// window manager's half of the object windows, the texts over objects, the mouse), for the targets
// that drive world objects, so that they reach what the program reaches. A target that installs
// the item windows' own object windows does so after this.
#pragma once
#include "dialogs/text/object_barks.h"
#include "gumps/object_window_gumps.h"
#include "input/world_mouse.h"
#include "scene/item_painter.h"

namespace fuzzing {
inline void InstallWorldInterfaces() {
    static ObjectWindowGumps windows;
    SceneView::InstallItemPainter();
    SetObjectWindowHooks(&windows);
    InstallObjectBarks();
    MouseManager::InstallWorldMouse();
}
}  // namespace fuzzing
