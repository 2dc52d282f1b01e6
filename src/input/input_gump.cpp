#include "input/input_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "platform/clock.h"

namespace {

// The module's picture buffer: grows, never shrinks, freed at exit.
std::vector<uint16_t> g_pixelFrameMemory;
// The tick of the previous frame-counter redraw.
uint32_t g_lastCounterTick = 0;
bool g_counterStarted = false;

// The speech line draws UTF-16 text in colour 30 of the hue's entry: the entry whose index is the
// hue (the journal and the speech line do not subtract one, barks do); without one, white.
uint16_t SpeechLineColour(uint16_t hue) {
    const HueManager::HueEntry* h = HueManager::Hue(int64_t(hue) + 1);
    // Pixel 0 is transparent: a colour of 0 would hide the line, so it draws white too.
    return h && h->colours[30] ? h->colours[30] : uint16_t(0x7FFF);
}

Rect ScreenRect(const CGump* g) {
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(g, sx, sy);
    return Rect{sx, sy, sx + g->width, sy + g->height};
}

}  // namespace

CInputGump::CInputGump(const char* text, uint16_t hue, uint16_t font, bool u) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "input gump";
    unicode = u;
    y = normalY = GetGameViewSize().height;
    CGumpManager::AddGump(this, nullptr);
    if (u) {
        // An 8-bit text handed to the unicode line is widened byte by byte.
        std::u16string wide;
        for (const char* p = text; p && *p; ++p) wide.push_back(char16_t(uint8_t(*p)));
        RedrawUnicode(this, wide.c_str(), hue, font);
    } else {
        Redraw(this, text, hue, font);
    }
}

CInputGump::CInputGump(const char16_t* text, uint16_t hue, uint16_t font) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "input gump";
    unicode = true;
    y = normalY = GetGameViewSize().height;
    CGumpManager::AddGump(this, nullptr);
    RedrawUnicode(this, text, hue, font);
}

// The buffer is the module's: a picture that goes leaves it in place.
CInputGump::~CInputGump() = default;

void CInputGump::HandleLButtonDown(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CInputGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CInputGump::HandleRButtonDown(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CInputGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

std::span<const uint16_t> CInputGump::Pixels() const {
    const size_t n = size_t(std::max(0, width)) * size_t(std::max(0, height));
    if (n > g_pixelFrameMemory.size()) return {};
    return {g_pixelFrameMemory.data(), n};
}

size_t CInputGump::PixelFrameMemorySize() { return g_pixelFrameMemory.size() * sizeof(uint16_t); }

Surface16 CInputGump::Prepare(int32_t w, int32_t h, const char* function) {
    width = rowPitch = w;
    height = h;
    x = normalX = 0;
    y = normalY = GetGameViewSize().height - h;
    // 2 x width x height + 4 bytes, in pixels rounded up.
    const size_t need = (2 * size_t(w) * size_t(h) + 4 + 1) / 2;
    if (g_pixelFrameMemory.size() < need) {
        g_pixelFrameMemory.resize(need);
        // Logged when the buffer grows, not at every redraw.
        MVReport::outputText("CInputGump::%s: %zu bytes of pixelFrameMemory at address %p\n", function,
                             PixelFrameMemorySize(), static_cast<void*>(g_pixelFrameMemory.data()));
    }
    std::fill(g_pixelFrameMemory.begin(), g_pixelFrameMemory.begin() + ptrdiff_t(size_t(w) * size_t(h)), uint16_t(0));
    return Surface16(g_pixelFrameMemory.data(), w, h, w);
}

void CInputGump::Draw(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    const std::span<const uint16_t> px = Pixels();
    if (!t.ready() || px.empty()) return;
    const Rect screen = ScreenRect(this);
    const Rect r = screen.intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    const int32_t n = r.width();
    for (int32_t sy = r.top; sy < r.bottom; ++sy) {
        const int64_t index = t.base + int64_t(sy) * t.pitch + r.left;
        if (index < 0 || index + n > t.count) continue;
        const size_t from = size_t(sy - screen.top) * size_t(width) + size_t(r.left - screen.left);
        SpanCopy(t.frame + index, px.data() + from, n);
    }
    MarkFrameAreaChanged(r);
}

void CInputGump::Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font) {
    if (!gump) return;
    CGump::BringToFront(gump, 1);
    std::string shown = text ? text : "";
    if (g_settings.FrameCounter) {
        const uint32_t now = platform::GetClock().TickCount();
        const uint32_t elapsed = g_counterStarted ? now - g_lastCounterTick : 0;
        const int fps = elapsed ? int(1000 / elapsed) : 0;
        g_lastCounterTick = now;
        g_counterStarted = true;
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%3d fps ", fps);
        shown = prefix + shown;
    }
    int32_t w = 2, h = 1, baseLine = 0;
    const bool loaded = FontManager::IsFontLoaded(font);
    if (loaded) {
        if (const auto info = FontManager::CalcInfo(font, shown.c_str())) {
            w = std::clamp(info->size.width, 2, 0xFFFF);
            h = std::clamp(info->size.height, 1, 0xFFFF);
            baseLine = info->baseLine;
        }
    }
    Surface16 s = gump->Prepare(w, h, "Redraw");
    if (loaded) FontManager::DrawString({0, baseLine}, font, hue, shown.c_str(), s);
}

void CInputGump::RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t) {
    if (!gump) return;
    CGump::BringToFront(gump, 1);
    const char16_t empty[1] = {0};
    const char16_t* t = text ? text : empty;
    const int32_t oldFont = UnicodeGetFont();
    UnicodeSetFont(g_settings.BarkFontNumber);
    const UnicodeTextInfo info = UnicodeCalcInfo(t);
    // Room for the outline on every side; a width that would overflow becomes 2.
    int64_t w = int64_t(info.width) + 2;
    if (w > 0xFFFF || w < 2) w = 2;
    const int32_t h = std::clamp(info.height + 2, 1, 0xFFFF);
    Surface16 s = gump->Prepare(int32_t(w), h, "RedrawUnicode");
    UnicodeRenderText(s, t, {1, info.baseLine + 1}, SpeechLineColour(hue));
    OutlineImage16(g_pixelFrameMemory.data(), int32_t(w), h, 1);
    UnicodeSetFont(oldFont);
}
