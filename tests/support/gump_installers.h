// Scoped installers for the window framework's interfaces (gumps): the effects as the scene
// reaches them.
#pragma once
#include "gumps/missile_gump.h"
#include "scene/scene_effects.h"

namespace mvtest {

// The effects of the gump manager's list as the scene's SceneEffects for the scope.
class ScopedMissileEffects {
  public:
    ScopedMissileEffects() { InstallMissileEffects(); }
    ~ScopedMissileEffects() { SetSceneEffects(nullptr); }
    ScopedMissileEffects(const ScopedMissileEffects&) = delete;
    ScopedMissileEffects& operator=(const ScopedMissileEffects&) = delete;
};

}  // namespace mvtest
