// A canary-bordered canvas installed as the scene's drawing target for the scope, and a hue
// entry set in the hue table for the scope. Tests of mv_game.
#pragma once
#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/hue_manager.h"
#include "scene/view_buffer.h"
#include "support/canvas.h"

namespace mvtest {

// The canvas shows view pixels from `origin` on, with the view corner at `corner` (world).
class ScopedSceneCanvas {
  public:
    ScopedSceneCanvas(int32_t w, int32_t h, uint16_t fill, Point corner = {0, 0}, Point origin = {0, 0})
        : canvas(w, h, fill) {
        SceneView::SetCurrentTarget({canvas.surface(), origin, corner});
    }
    ~ScopedSceneCanvas() { SceneView::SetCurrentTarget(SceneTarget{}); }
    ScopedSceneCanvas(const ScopedSceneCanvas&) = delete;
    ScopedSceneCanvas& operator=(const ScopedSceneCanvas&) = delete;
    Canvas canvas;
};

// Hue number `hue` (1-based) holds colour i = base + i for the scope; the table is reset after.
class ScopedHue {
  public:
    ScopedHue(int32_t hue, uint16_t base) {
        ByteWriter w;
        for (int i = 0; i < HueManager::kHueColours; ++i) w.u16le(uint16_t(base + i));
        w.u16le(0);
        w.u16le(0);
        for (int i = 0; i < 20; ++i) w.u8(0);
        std::vector<uint8_t> bytes = w.take();
        ByteReader r(bytes.data(), bytes.size());
        HueManager::PatchEntry(hue - 1, r);
    }
    ~ScopedHue() { HueManager::ResetForTest(); }
    ScopedHue(const ScopedHue&) = delete;
    ScopedHue& operator=(const ScopedHue&) = delete;
};

}  // namespace mvtest
