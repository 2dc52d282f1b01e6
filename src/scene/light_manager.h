// Lighting of the view: the shade table, the light images (light.mul through lightidx.mul), the
// global and personal light level and the light sources, and the light pass that darkens each
// drawn rectangle and brightens it around the sources. Buffers stay 5-5-5: presentation converts.
//
// The pass works in blocks of at most 64 x 48 pixels with the block's light map on the stack; a
// block whose map is all 0 (daylight, or wholly lit) is left as it is.
//
// Main thread only.
#pragma once
#include <array>
#include <cstdint>

#include "core/gfx/geometry.h"

class CObj;

namespace thelightthingie {
constexpr int32_t kLightIds = 100;  // ids 100 and above give no light
constexpr int32_t kIndexRecordSize = 12;  // offset, length (32-bit), width, height (16-bit)

void startup();  // maps lightidx.mul and light.mul through the install's search paths
void shutdown();

// Light images in memory instead of the mapped files (tests, the fuzz target). Nothing is
// copied: both must outlive the next startup, shutdown or UseBytes.
void UseBytes(const uint8_t* index, uint64_t indexSize, const uint8_t* images, uint64_t imagesSize);

// A light image: width x height signed bytes, row by row, each the amount by which the light
// lowers the darkness at that pixel. Null pixels for an id of 100 or more, one beyond the index,
// or an image that does not lie wholly inside its record's length and the image file.
struct LightImage {
    const int8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    explicit operator bool() const { return pixels != nullptr; }
};
LightImage Image(int32_t lightId);

// The global level (the server's global light message) and the level in force: global minus the
// player's personal light, clamped to 0..31; 0 while the player is a ghost.
void SetGlobalLightLevel(int32_t level);
int32_t GlobalLightLevel();
int32_t LightLevel();

// The world's light-source list changed (SceneHooks::LightSourceAdded / Removed): the source's
// light area is redrawn.
void AddSource(CObj* object);
void RemoveSource(CObj* object);

// Where a source lights, in view pixels: the image's rectangle (lightId -1 when it has no light
// image), the blend variant of coloured light (1..11) and whether the cell in front blocks it.
// `coloured`: graphics 14612-14633 and 15874-15883 use light id 2.
struct SourceLight {
    Rect rect;
    int32_t lightId = -1;
    int32_t variant = 1;
    bool blocked = false;
};
SourceLight Locate(CObj* object, bool coloured = false);

// The blend variant of coloured light chosen by an item graphic (1 when no row names it).
int32_t VariantForGraphic(int32_t graphic);
// Curves A, B and C of the blend variants, indexed by a light value clamped to 0..31.
int32_t CurveA(int32_t value);
int32_t CurveB(int32_t value);
int32_t CurveC(int32_t value);

void ResetForTest();
}  // namespace thelightthingie

constexpr int32_t kShadeLevels = 32;
using ShadeTableType = std::array<std::array<uint8_t, 32>, kShadeLevels>;
// The radar's tables, [level][channel value]: the shaded value unshifted, at the red position and
// at the green position of 5-5-5.
struct RadarShadeTables {
    uint32_t plain[kShadeLevels][32];
    uint32_t red[kShadeLevels][32];
    uint32_t green[kShadeLevels][32];
};

// shade[level][c] = c * (32 - level) / 32, with the radar's tables; built once at start.
void InitShadeTables();
const ShadeTableType& ShadeTable();
const RadarShadeTables& RadarShadeTable();
// One channel value (0..31) through a shade level (clamped to 0..31).
uint8_t ShadeChannel(int32_t level, int32_t channel);
// The light pass for one drawn rectangle (view pixels) of SceneView::CurrentTarget().
void LightRectPlain(const Rect& rect);
void LightRectColoured(const Rect& rect);
// Marks dirty the screen rectangle of an object's light.
void DirtyLightRect(CObj* object);
