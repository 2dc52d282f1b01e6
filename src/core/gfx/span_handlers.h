// How a run of source pixels lands on the target: plain or transparent copy, hueing, partial
// hueing, shading through a light table, blending, blood recolouring. Every blitter clips first and
// then calls one handler per visible run, so the per-pixel work is the handler's tight loop.
// All handlers compute in 5-5-5. The span parameters are globals of the main thread; set them
// before drawing and leave them alone while a blit runs. SpanCopy and CopyPixels use no
// parameters and are reentrant (the cursor thread calls them).
#pragma once
#include <cstdint>

namespace HueManager {
struct HueEntry;
}

// Writes count pixels at target from count pixels at source; the result is not used.
using SpanHandler = int (*)(uint16_t* target, const uint16_t* source, int count);

// The span hue by hue number (1..3000); any other number is "no hue", under which the hueing
// handlers copy their source as the matching non-hued handler would.
void SetSpanHue(int64_t hueNumber);
const HueManager::HueEntry* CurrentSpanHue();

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

// Light modes pick one of the render-mode shade tables; returns mode AND 15.
int SelectShadeTable(int lightMode);
bool IsLightModeZero(int lightMode);
