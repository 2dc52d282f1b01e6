#include "core/gfx/span_handlers.h"

#include <cstring>

#include "core/gfx/hue_manager.h"

namespace {
const HueManager::HueEntry* g_spanHue = nullptr;

inline bool IsGrey(uint16_t p) { return (p >> 5) == (p & 0x3FF); }
inline uint16_t Red(uint16_t p) { return (p >> 10) & 31; }
}  // namespace

void SetSpanHue(int64_t hueNumber) { g_spanHue = HueManager::Hue(hueNumber); }
const HueManager::HueEntry* CurrentSpanHue() { return g_spanHue; }

int CopyPixels(uint16_t* target, const uint16_t* source, int count) {
    if (count > 0) std::memmove(target, source, size_t(count) * sizeof(uint16_t));
    return 0;
}

int SpanCopy(uint16_t* target, const uint16_t* source, int count) {
    for (int i = 0; i < count; ++i)
        if (source[i]) target[i] = source[i];
    return 0;
}

int SpanHueSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueManager::HueEntry* h = g_spanHue;
    if (!h) return SpanCopy(target, source, count);
    for (int i = 0; i < count; ++i)
        if (source[i]) target[i] = h->colours[Red(source[i])];
    return 0;
}

int SpanPartialHueSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueManager::HueEntry* h = g_spanHue;
    if (!h) return SpanCopy(target, source, count);
    for (int i = 0; i < count; ++i) {
        uint16_t s = source[i];
        if (s) target[i] = IsGrey(s) ? h->colours[Red(s)] : s;
    }
    return 0;
}

// The remaining handlers are completed with the blitters; until then they copy.
int SpanHue(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanHueByGreen(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanPartialHue(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanShade(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanHueShade(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanTintRed(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanBlend(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanBlendReverse(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanHueBlend(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanPartialHueBlend(uint16_t* t, const uint16_t* s, int n) { return CopyPixels(t, s, n); }
int SpanBlendSkipZero(uint16_t* t, const uint16_t* s, int n) { return SpanCopy(t, s, n); }
int SpanAverageSkipZero(uint16_t* t, const uint16_t* s, int n) { return SpanCopy(t, s, n); }
int SpanHueBlendSkipZero(uint16_t* t, const uint16_t* s, int n) { return SpanCopy(t, s, n); }
int SpanPartialHueBlendSkipZero(uint16_t* t, const uint16_t* s, int n) { return SpanCopy(t, s, n); }

int SelectShadeTable(int lightMode) { return lightMode & 15; }
bool IsLightModeZero(int lightMode) { return (lightMode & 15) == 0; }
