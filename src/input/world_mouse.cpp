/*
 * Connects the world code to the mouse manager: one static object implements WorldMouse by
 * forwarding to it, and InstallWorldMouse registers that object, which lives until the program
 * ends.
 */
#include "input/world_mouse.h"

#include "input/mouse_manager.h"
#include "world/targeting.h"

namespace {
class ManagerMouse final : public WorldMouse {
  public:
    void TargetModeChanged(bool targeting) override {
        MouseManager::SetCursorKind(targeting ? MouseManager::kCursorTarget : MouseManager::kCursorPointer);
    }
    bool IsNearCenter() override { return MouseManager::IsNearCenter(); }
};
ManagerMouse g_mouse;
}  // namespace

namespace MouseManager {
WorldMouse& WorldMouseImpl() { return g_mouse; }
void InstallWorldMouse() { SetWorldMouse(&g_mouse); }
}  // namespace MouseManager
