// Scoped stand-ins and installers for the window framework's interfaces (gumps): a mouse that
// records what the windows ask of it, and the effects as the scene reaches them.
#pragma once
#include <vector>

#include "gumps/gump.h"
#include "gumps/gump_mouse.h"
#include "gumps/missile_gump.h"
#include "scene/scene_effects.h"

namespace mvtest {

// The mouse for the scope: the kinds asked for in order, the capture held by handle (as the
// mouse manager holds it: a closed gump has let go), and the hot spot the test sets.
class ScopedRecordingMouse : public NoMouse {
  public:
    ScopedRecordingMouse() { CGumpManager::SetMouse(this); }
    ~ScopedRecordingMouse() override { CGumpManager::SetMouse(nullptr); }
    ScopedRecordingMouse(const ScopedRecordingMouse&) = delete;
    ScopedRecordingMouse& operator=(const ScopedRecordingMouse&) = delete;

    void SetCursorKind(int kind) override { kinds.push_back(kind); }
    int GetCursorKind() override { return kinds.empty() ? CursorKind::kArrow : kinds.back(); }
    void SetCapture(CGump* gump) override { capture = GumpHandle(gump); }
    CGump* GetCapture() override { return capture.get(); }
    void ReleaseCapture() override { capture.reset(); }
    void ReleaseCaptureOf(CGump* gump) override {
        if (capture.get() == gump) capture.reset();
    }
    Point Position() override { return position; }

    std::vector<int> kinds;
    GumpHandle capture;
    Point position;
};

// The effects of the gump manager's list as the scene's SceneEffects for the scope.
class ScopedMissileEffects {
  public:
    ScopedMissileEffects() { InstallMissileEffects(); }
    ~ScopedMissileEffects() { SetSceneEffects(nullptr); }
    ScopedMissileEffects(const ScopedMissileEffects&) = delete;
    ScopedMissileEffects& operator=(const ScopedMissileEffects&) = delete;
};

}  // namespace mvtest
