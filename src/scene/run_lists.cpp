#include "scene/run_lists.h"

#include <algorithm>

#include "core/files/data_files.h"
#include "core/gfx/hue_manager.h"
#include "scene/light_manager.h"
#include "scene/view_buffer.h"

namespace DrawManager {
namespace {

struct Run {
    int32_t length = 0, row = 0, column = 0;
    const uint8_t* pixels = nullptr;
};

int32_t Signed10(uint32_t v) { return int32_t(v & 0x3FF) - ((v & 0x200) ? 0x400 : 0); }

// Walks the runs, each header and its pixels checked against the list's size; stops at the end
// marker, at a run that does not fit, or when `fn` answers false.
template <class Fn>
void ForEachRun(RunList runs, Fn fn) {
    if (!runs.data) return;
    size_t at = 0;
    while (at + 4 <= runs.size) {
        const uint32_t h = DataFile::LoadLE32(runs.data + at);
        if (h == kRunListEnd) return;
        at += 4;
        Run r{int32_t(h & 0xFFF), Signed10(h >> 12), Signed10(h >> 22), runs.data + at};
        if (size_t(r.length) > runs.size - at) return;
        at += size_t(r.length);
        if (!fn(r)) return;
    }
}

// The clip in the current target's surface coordinates, and the world-to-surface shift.
struct Placement {
    Surface16 surface;
    Rect clip;
    Point shift;  // surface = world + shift
    bool ok = false;
};
Placement Place(const Rect& viewClip) {
    Placement p;
    const SceneTarget& t = SceneView::CurrentTarget();
    if (!t.surface.valid()) return p;
    p.surface = t.surface;
    p.clip = viewClip.offset({-t.origin.x, -t.origin.y}).intersect(t.surface.clip).intersect(t.surface.bounds());
    p.shift = {-t.corner.x - t.origin.x, -t.corner.y - t.origin.y};
    p.ok = !p.clip.empty();
    return p;
}

// The surface columns [x0, x0 + length) of a run starting (unmirrored) at x0, cut to the clip:
// the first and end index into the run's bytes for the visible part.
struct Span {
    int32_t first, end;  // byte indexes
};
Span Visible(int64_t x0, int32_t length, const Rect& clip) {
    const int64_t lo = std::max<int64_t>(0, clip.left - x0);
    const int64_t hi = std::min<int64_t>(length, clip.right - x0);
    return {int32_t(lo), int32_t(std::max(lo, hi))};
}

bool IsGrey(uint16_t p) {
    const uint16_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return r == g && g == b;
}

uint16_t Darken(uint16_t under, uint16_t source) {
    const int32_t level = source < 0x6000 ? 23 - (source >> 10) : 0;
    return uint16_t(ShadeChannel(level, (under >> 10) & 31) << 10 | ShadeChannel(level, (under >> 5) & 31) << 5 |
                    ShadeChannel(level, under & 31));
}

// What one palette pixel does to the target pixel under it.
struct PixelRule {
    const HueManager::HueEntry* hue = nullptr;
    bool partial = false, shade = false;
    uint16_t apply(uint16_t src, uint16_t under) const {
        if (!hue) return src & 0x7FFF;
        if (shade) {
            if (partial && !IsGrey(src)) return src & 0x7FFF;
            return Darken(under, src);
        }
        if (partial && !IsGrey(src)) return src & 0x7FFF;
        return hue->colours[(src >> 10) & 31] & 0x7FFF;
    }
};

}  // namespace

void drawShadow(bool mirrored, int32_t anchorX, int32_t anchorY, const Rect& clip, RunList runs) {
    const Placement p = Place(clip);
    if (!p.ok) return;
    ForEachRun(runs, [&](const Run& r) {
        if (r.row & 1) return true;
        const int64_t y = int64_t(anchorY) + r.row / 2 + p.shift.y;
        if (y >= p.clip.bottom) return false;
        if (y < p.clip.top) return true;
        const int64_t start = mirrored ? int64_t(anchorX) - r.column - r.length : int64_t(anchorX) + r.column;
        const int64_t x0 = start - r.row / 2 + p.shift.x;
        const Span s = Visible(x0, r.length, p.clip);
        uint16_t* row = p.surface.row(int32_t(y));
        for (int32_t i = s.first; i < s.end; ++i) {
            uint16_t& px = row[x0 + i];
            px = uint16_t((px >> 1) & 0x3DEF);
        }
        return true;
    });
}

void drawRuns(bool mirrored, uint32_t hueFlags, int32_t anchorX, int32_t anchorY, const Rect& clip,
              const uint16_t* palette, RunList runs) {
    if (!palette) return;
    const Placement p = Place(clip);
    if (!p.ok) return;
    PixelRule rule;
    const uint32_t h = hueFlags & 0x3FFF;
    if (h) {
        rule.hue = HueManager::Hue(h);
        rule.partial = (hueFlags & 0x8000) != 0;
        rule.shade = (hueFlags & 0x4000) != 0;
        // Darkening needs no hue entry; a hue number past the table draws the frame plainly.
        if (rule.shade && !rule.hue) {
            static const HueManager::HueEntry kAny{};
            rule.hue = &kAny;
        }
    }
    ForEachRun(runs, [&](const Run& r) {
        const int64_t y = int64_t(anchorY) + r.row + p.shift.y;
        if (y >= p.clip.bottom) return false;
        if (y < p.clip.top) return true;
        uint16_t* row = p.surface.row(int32_t(y));
        if (!mirrored) {
            const int64_t x0 = int64_t(anchorX) + r.column + p.shift.x;
            const Span s = Visible(x0, r.length, p.clip);
            for (int32_t i = s.first; i < s.end; ++i) {
                uint16_t& px = row[x0 + i];
                px = rule.apply(palette[r.pixels[i]], px);
            }
        } else {
            // Byte i lands on column (anchor - column - 1 - i): the run read backwards from x0.
            const int64_t x0 = int64_t(anchorX) - r.column - r.length + p.shift.x;
            const Span s = Visible(x0, r.length, p.clip);
            for (int32_t j = s.first; j < s.end; ++j) {
                uint16_t& px = row[x0 + j];
                px = rule.apply(palette[r.pixels[r.length - 1 - j]], px);
            }
        }
        return true;
    });
}

int hitTestRuns(int32_t x, int32_t y, bool mirrored, int32_t anchorX, int32_t anchorY, RunList runs) {
    int hit = 0;
    ForEachRun(runs, [&](const Run& r) {
        const int64_t row = int64_t(anchorY) + r.row;
        if (row > y) return false;
        if (row < y) return true;
        const int64_t start = mirrored ? int64_t(anchorX) - r.column - r.length : int64_t(anchorX) + r.column;
        if (x >= start && x < start + r.length) {
            hit = 1;
            return false;
        }
        return true;
    });
    return hit;
}

}  // namespace DrawManager
