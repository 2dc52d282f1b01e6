// PLACEHOLDER bodies
#include "scene/light_manager.h"

#include "core/app/mv_report.h"

namespace thelightthingie {
void startup() { MVReport::outputText("thelightthingie::startup: begin.\n"); }
void shutdown() { MVReport::outputText("thelightthingie::shutdown: begin.\n"); }
}  // namespace thelightthingie

void InitShadeTables() {}
uint8_t ShadeChannel(int32_t level, int32_t channel) {
    level = level < 0 ? 0 : level > 31 ? 31 : level;
    return uint8_t((channel & 31) * (32 - level) / 32);
}
void LightRectPlain(const Rect& rect) { (void)rect; }
void LightRectColoured(const Rect& rect) { (void)rect; }
void DirtyLightRect(CObj* object) { (void)object; }
