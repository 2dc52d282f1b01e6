// PLACEHOLDER bodies
#include "scene/view_buffer.h"

namespace SceneView {
namespace {
SceneTarget g_target;
bool g_suspended = false;
}  // namespace
const SceneTarget& CurrentTarget() { return g_target; }
void SetCurrentTarget(const SceneTarget& target) { g_target = target; }
void DirtyRect(const Rect& rect) { (void)rect; }
void DirtyRect_Internal(const Rect& rect) { (void)rect; }
void ScrollView(int32_t dx, int32_t dy) { (void)dx, (void)dy; }
void InvalidateView() {}
void ResetView() {}
void RedrawDirtyRects() {}
void SetDrawingSuspended(bool on) { g_suspended = on; }
bool DrawingSuspended() { return g_suspended; }
bool ViewInvalidated() { return false; }
int32_t RingOffset() { return 0; }
int32_t DirtyCount() { return 0; }
Rect DirtyAt(int32_t index) { return (void)index, Rect{}; }
Rect ViewRect() { return {}; }
void InstallSceneHooks() {}
void ResetForTest() {
    g_target = {};
    g_suspended = false;
}
}  // namespace SceneView
