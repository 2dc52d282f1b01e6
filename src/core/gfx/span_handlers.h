// How a run of source pixels lands on the target: plain or transparent copy, hueing, partial
// hueing, shading through a light table, blending, blood recolouring. Every blitter clips first and
// then calls one handler per visible run, so the per-pixel work is the handler's tight loop.
// All handlers compute in 5-5-5. The span parameters (hue, shade table, blood colour) are globals
// of the main thread; set them before drawing and leave them alone while a blit runs. SpanCopy and
// CopyPixels use no parameters and write no globals: they are reentrant (the cursor thread calls
// them).
#pragma once
#include <cstdint>

namespace HueManager {
struct HueEntry;
}

// Writes count pixels at target from count pixels at source; the result is not used.
using SpanHandler = int (*)(uint16_t* target, const uint16_t* source, int count);

// The span hue by hue number (1..3000); any other number is "no hue", under which a hueing handler
// takes the source pixel where it would take the hue's colour (SpanHue copies, SpanHueBlend blends
// the source, and so on).
void SetSpanHue(int64_t hueNumber);
const HueManager::HueEntry* CurrentSpanHue();

// The colour that SpanTintRed recolours blood towards (5-5-5; the CensoredBloodColor setting).
constexpr uint16_t kDefaultBloodColour = 0x03E0;
void SetBloodColour(uint16_t colour);
uint16_t BloodColour();

// Shade tables: 32 x 32 channel values, entry [t * 32 + s] for target channel t and source channel
// s. Render modes 1..7 have one table each (the scene builds their contents at start; until then
// each gives the source channel). The lighting table is the one light mode 0 selects.
constexpr int kShadeTableSize = 32 * 32;
constexpr int kRenderModeCount = 7;
uint16_t* RenderModeShadeTable(int mode);  // modes 1..7, null otherwise
uint16_t* LightingShadeTable();
const uint16_t* CurrentShadeTable();

int CopyPixels(uint16_t* target, const uint16_t* source, int count);
int SpanCopy(uint16_t* target, const uint16_t* source, int count);
int SpanHue(uint16_t* target, const uint16_t* source, int count);
int SpanHueByGreen(uint16_t* target, const uint16_t* source, int count);
int SpanPartialHue(uint16_t* target, const uint16_t* source, int count);
int SpanShade(uint16_t* target, const uint16_t* source, int count);
int SpanHueShade(uint16_t* target, const uint16_t* source, int count);
int SpanTintRed(uint16_t* target, const uint16_t* source, int count);
int SpanBlend(uint16_t* target, const uint16_t* source, int count);
int SpanBlendReverse(uint16_t* target, const uint16_t* source, int count);
int SpanHueBlend(uint16_t* target, const uint16_t* source, int count);
int SpanPartialHueBlend(uint16_t* target, const uint16_t* source, int count);
int SpanBlendSkipZero(uint16_t* target, const uint16_t* source, int count);
int SpanAverageSkipZero(uint16_t* target, const uint16_t* source, int count);
int SpanHueSkipZero(uint16_t* target, const uint16_t* source, int count);
int SpanPartialHueSkipZero(uint16_t* target, const uint16_t* source, int count);
int SpanHueBlendSkipZero(uint16_t* target, const uint16_t* source, int count);
int SpanPartialHueBlendSkipZero(uint16_t* target, const uint16_t* source, int count);

// Light modes pick a shade table: modes 2..7 their own, 1 and 8..15 render mode 1's, 0 the
// lighting table. Returns mode AND 15.
int SelectShadeTable(int lightMode);
bool IsLightModeZero(int lightMode);
