// Lighting of the view: the shade table, the light images (light.mul through lightidx.mul), the
// global and personal light level and the light sources, and the light pass that darkens each
// drawn rectangle and brightens it around the sources. Buffers stay 5-5-5.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CObj;

namespace thelightthingie {
void startup();
void shutdown();
}  // namespace thelightthingie

// shade[level][c] = c * (32 - level) / 32, with the radar's tables; built once at start.
void InitShadeTables();
// One channel value (0..31) through a shade level (clamped to 0..31).
uint8_t ShadeChannel(int32_t level, int32_t channel);
// The light pass for one drawn rectangle (view pixels) of SceneView::CurrentTarget().
void LightRectPlain(const Rect& rect);
void LightRectColoured(const Rect& rect);
// Marks dirty the screen rectangle of an object's light.
void DirtyLightRect(CObj* object);
