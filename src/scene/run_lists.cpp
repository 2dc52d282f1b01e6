// PLACEHOLDER bodies
#include "scene/run_lists.h"

namespace DrawManager {
void drawShadow(bool mirrored, int32_t anchorX, int32_t anchorY, const Rect& clip, RunList runs) {
    (void)mirrored, (void)anchorX, (void)anchorY, (void)clip, (void)runs;
}
void drawRuns(bool mirrored, uint32_t hueFlags, int32_t anchorX, int32_t anchorY, const Rect& clip,
              const uint16_t* palette, RunList runs) {
    (void)mirrored, (void)hueFlags, (void)anchorX, (void)anchorY, (void)clip, (void)palette, (void)runs;
}
int hitTestRuns(int32_t x, int32_t y, bool mirrored, int32_t anchorX, int32_t anchorY, RunList runs) {
    return (void)x, (void)y, (void)mirrored, (void)anchorX, (void)anchorY, (void)runs, 0;
}
}  // namespace DrawManager
