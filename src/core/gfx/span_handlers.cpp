/*
 * Combines a run of 5-5-5 source pixels with the target, one function per way of combining, and
 * holds the settings those functions read. SetSpanHue, SetBloodColour and SelectShadeTable store a
 * hue pointer, a colour and a table pointer in globals; a handler that needs one copies it to a
 * local before its loop, so a change takes effect from the next run. Most loops go through
 * ForEach, which applies the handler's formula to each pixel. No handler clips: target and source
 * must both hold count pixels. SpanCopy and the SkipZero handlers leave the target where the
 * source is 0; the others treat 0 as a colour.
 */
#include "core/gfx/span_handlers.h"

#include <algorithm>
#include <cstring>

#include "core/app/no_coverage.h"
#include "core/gfx/hue_manager.h"

namespace {

using HueManager::HueEntry;

// The masks clear the bits that a right shift would push into the top of the channel below. One
// halving needs one bit cleared per channel, two halvings in a row need two.
constexpr uint32_t kMaskA = 0x7BDE;  // each channel's lowest bit cleared
constexpr uint32_t kMaskB = 0x739C;  // each channel's two lowest bits cleared

struct ShadeTables {
    uint16_t renderModes[kRenderModeCount][kShadeTableSize];
    uint16_t lighting[kShadeTableSize];
    ShadeTables() {
        // Until the scene fills them, every table gives the source channel.
        for (int i = 0; i < kShadeTableSize; ++i) {
            // i is t * 32 + s, so i & 31 is the source channel: entry 5 * 32 + 9 = 169 gives 9.
            for (auto& t : renderModes) t[i] = static_cast<uint16_t>(i & 31);
            lighting[i] = static_cast<uint16_t>(i & 31);
        }
    }
};

ShadeTables g_shade;
// Points into g_shade, so values written to the selected table later are seen without selecting it
// again.
const uint16_t* g_currentShade = g_shade.renderModes[0];
const HueEntry* g_spanHue = nullptr;
uint16_t g_blood = kDefaultBloodColour;

// Compares red and green with green and blue in one step, so it holds only when all three are
// equal. 0 counts as grey; a pixel with bit 15 set never does.
inline bool IsGrey(uint32_t p) { return (p >> 5) == (p & 0x3FF); }
inline uint32_t Red(uint32_t p) { return (p >> 10) & 31; }
inline uint32_t Green(uint32_t p) { return (p >> 5) & 31; }
inline uint32_t Blue(uint32_t p) { return p & 31; }

// About three quarters source, one quarter target; forced odd so a blend is never transparent.
inline uint16_t Blend(uint32_t s, uint32_t t) {
    // The target is halved twice, the source once in full and twice in part. White 0x7FFF over 0:
    // 0x739C >> 1 is 0x39CE, plus 0x7BDE is 0xB5AC, halved 0x5AD6, made odd 0x5AD7, so channels
    // 22, 22, 23. The sum passes 16 bits' worth of colour, hence the 32-bit operands.
    return static_cast<uint16_t>((((((t & kMaskB) + (s & kMaskB)) >> 1) + (s & kMaskA)) >> 1) | 1);
}
// Half source, half target: white over 0 gives 0x3DEF, 15 in each channel.
inline uint16_t Average(uint32_t s, uint32_t t) {
    return static_cast<uint16_t>((((t & kMaskA) + (s & kMaskA)) >> 1) | 1);
}

// Looks up each channel on its own. The index is at most 31 * 32 + 31 = 1023, the table's last
// entry, and the & 31 on the result keeps an oversized entry from spilling into the next channel.
inline uint16_t Shade(const uint16_t* table, uint32_t t, uint32_t s) {
    uint32_t r = table[Red(t) * 32 + Red(s)] & 31u;
    uint32_t g = table[Green(t) * 32 + Green(s)] & 31u;
    uint32_t b = table[Blue(t) * 32 + Blue(s)] & 31u;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// The hue's colour for a brightness; without a hue the pixel itself.
inline uint32_t HueOf(const HueEntry* h, uint32_t s, uint32_t index) { return h ? h->colours[index] : s; }

// One loop shape for every per-pixel handler: skipZero leaves the target where the source is 0.
// The handlers are the loops over a run's pixels, not traced by the fuzz build (MV_NO_COVERAGE).
template <bool skipZero, typename F>
MV_NO_COVERAGE inline int ForEach(uint16_t* target, const uint16_t* source, int count, F f) {
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        // Tests the source, not the result, so a hue colour of 0 is still written.
        if (skipZero && !s) continue;
        target[i] = f(s, uint32_t(target[i]));
    }
    return 0;
}

}  // namespace

void SetSpanHue(int64_t hueNumber) { g_spanHue = HueManager::Hue(hueNumber); }
const HueEntry* CurrentSpanHue() { return g_spanHue; }

void SetBloodColour(uint16_t colour) { g_blood = colour & 0x7FFF; }
uint16_t BloodColour() { return g_blood; }

uint16_t* RenderModeShadeTable(int mode) {
    // Mode 1 is stored at index 0. The pointer is writable: callers fill the table in place.
    return mode >= 1 && mode <= kRenderModeCount ? g_shade.renderModes[mode - 1] : nullptr;
}
uint16_t* LightingShadeTable() { return g_shade.lighting; }
const uint16_t* CurrentShadeTable() { return g_currentShade; }

int CopyPixels(uint16_t* target, const uint16_t* source, int count) {
    // A negative count would become a huge size_t, so it is stopped here; memmove also allows the
    // two runs to overlap.
    if (count > 0) std::memmove(target, source, size_t(count) * sizeof(uint16_t));
    return 0;
}

MV_NO_COVERAGE int SpanCopy(uint16_t* target, const uint16_t* source, int count) {
    // Reads and writes every target pixel so that the loop vectorises into a select.
    for (int i = 0; i < count; ++i) {
        uint16_t s = source[i];
        target[i] = s ? s : target[i];
    }
    return 0;
}

MV_NO_COVERAGE int SpanHue(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    if (!h) return CopyPixels(target, source, count);
    return ForEach<false>(target, source, count, [h](uint32_t s, uint32_t) { return h->colours[Red(s)]; });
}

// Like SpanHue, but the green channel picks the hue's colour.
MV_NO_COVERAGE int SpanHueByGreen(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    if (!h) return CopyPixels(target, source, count);
    return ForEach<false>(target, source, count, [h](uint32_t s, uint32_t) { return h->colours[Green(s)]; });
}

// Only grey pixels take the hue, the rest are copied. A source of 0 is grey too and becomes the
// hue's colour 0.
MV_NO_COVERAGE int SpanPartialHue(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    if (!h) return CopyPixels(target, source, count);
    return ForEach<false>(target, source, count,
                          [h](uint32_t s, uint32_t) { return IsGrey(s) ? h->colours[Red(s)] : uint16_t(s); });
}

MV_NO_COVERAGE int SpanShade(uint16_t* target, const uint16_t* source, int count) {
    const uint16_t* table = g_currentShade;
    return ForEach<false>(target, source, count, [table](uint32_t s, uint32_t t) { return Shade(table, t, s); });
}

MV_NO_COVERAGE int SpanHueShade(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    const uint16_t* table = g_currentShade;
    // The hue comes first and the shading works on its result; without a hue this equals
    // SpanShade.
    return ForEach<false>(target, source, count,
                          [h, table](uint32_t s, uint32_t t) { return Shade(table, t, HueOf(h, s, Green(s))); });
}

MV_NO_COVERAGE int SpanTintRed(uint16_t* target, const uint16_t* source, int count) {
    const uint32_t blood = g_blood;
    return ForEach<false>(target, source, count, [blood](uint32_t s, uint32_t) {
        uint32_t r = Red(s);
        // Only pixels whose red exceeds green and blue together are recoloured, so greys pass
        // unchanged. With the default colour a source of 20, 5, 5 passes, as 20 > 10; lift is 11
        // and the result is 11, 31, 11.
        if (r <= Green(s) + Blue(s)) return uint16_t(s);
        uint32_t lift = 31 - r;
        uint32_t cr = std::min(Red(blood) + lift, 31u), cg = std::min(Green(blood) + lift, 31u),
                 cb = std::min(Blue(blood) + lift, 31u);
        return static_cast<uint16_t>(cr << 10 | cg << 5 | cb);
    });
}

MV_NO_COVERAGE int SpanBlend(uint16_t* target, const uint16_t* source, int count) {
    return ForEach<false>(target, source, count, [](uint32_t s, uint32_t t) { return Blend(s, t); });
}

// The swapped arguments give the target the three-quarter share.
MV_NO_COVERAGE int SpanBlendReverse(uint16_t* target, const uint16_t* source, int count) {
    return ForEach<false>(target, source, count, [](uint32_t s, uint32_t t) { return Blend(t, s); });
}

MV_NO_COVERAGE int SpanHueBlend(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    return ForEach<false>(target, source, count, [h](uint32_t s, uint32_t t) { return Blend(HueOf(h, s, Red(s)), t); });
}

// Grey pixels are hued and blended, coloured ones replace the target outright.
MV_NO_COVERAGE int SpanPartialHueBlend(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    return ForEach<false>(target, source, count, [h](uint32_t s, uint32_t t) {
        return IsGrey(s) ? Blend(HueOf(h, s, Red(s)), t) : uint16_t(s);
    });
}

MV_NO_COVERAGE int SpanBlendSkipZero(uint16_t* target, const uint16_t* source, int count) {
    return ForEach<true>(target, source, count, [](uint32_t s, uint32_t t) { return Blend(s, t); });
}

MV_NO_COVERAGE int SpanAverageSkipZero(uint16_t* target, const uint16_t* source, int count) {
    return ForEach<true>(target, source, count, [](uint32_t s, uint32_t t) { return Average(s, t); });
}

MV_NO_COVERAGE int SpanHueSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    // Without a hue the fallback is SpanCopy rather than CopyPixels, since zeros must still be
    // skipped.
    if (!h) return SpanCopy(target, source, count);
    return ForEach<true>(target, source, count, [h](uint32_t s, uint32_t) { return h->colours[Red(s)]; });
}

MV_NO_COVERAGE int SpanPartialHueSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    if (!h) return SpanCopy(target, source, count);
    return ForEach<true>(target, source, count,
                         [h](uint32_t s, uint32_t) { return IsGrey(s) ? h->colours[Red(s)] : uint16_t(s); });
}

MV_NO_COVERAGE int SpanHueBlendSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    return ForEach<true>(target, source, count, [h](uint32_t s, uint32_t t) { return Blend(HueOf(h, s, Red(s)), t); });
}

MV_NO_COVERAGE int SpanPartialHueBlendSkipZero(uint16_t* target, const uint16_t* source, int count) {
    const HueEntry* h = g_spanHue;
    return ForEach<true>(target, source, count, [h](uint32_t s, uint32_t t) {
        return IsGrey(s) ? Blend(HueOf(h, s, Red(s)), t) : uint16_t(s);
    });
}

int SelectShadeTable(int lightMode) {
    // Keeps the low four bits, so 18 selects mode 2. Mode 1 has no test of its own and reaches
    // render mode 1's table through the final else, with 8 to 15.
    int m = lightMode & 15;
    if (m == 0)
        g_currentShade = g_shade.lighting;
    else if (m >= 2 && m <= kRenderModeCount)
        g_currentShade = g_shade.renderModes[m - 1];
    else
        g_currentShade = g_shade.renderModes[0];
    return m;
}

bool IsLightModeZero(int lightMode) { return (lightMode & 15) == 0; }
