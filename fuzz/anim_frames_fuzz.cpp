// Arbitrary bytes as an anim.mul entry, standing for every group: the frames are fetched and
// drawn (plainly, hued, darkening, as shadows), hit-tested, and a human is drawn standing, seated
// on a chair and as a corpse, all into a buffer with a border of canaries. A changed canary or a
// read outside the entry (each input in an allocation of its exact size) is a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/app/mv_report.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "scene/anim_frames.h"
#include "scene/mobile_draw.h"
#include "scene/run_lists.h"
#include "scene/view_buffer.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

constexpr int32_t kW = 160, kH = 200, kBorder = 8, kPitch = kW + 2 * kBorder;
constexpr uint16_t kCanary = 0x5A5A;

struct Source : AnimFrames::EntrySource {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    const uint8_t* Get(uint32_t group, uint32_t* length) override {
        (void)group;
        *length = size;
        return data;
    }
};

class Chair : public CObj {
  public:
    void DrawClip(const Rect& rect) override { (void)rect; }
    void ComputeScreenRect() override {
        screenRect = {columnKey * 22 - 22, rowKey * 22 - 44, columnKey * 22 + 22, rowKey * 22};
    }
    bool IsCulled() override { return !inList; }
};

struct World {
    Source source;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kPitch) * (kH + 2 * kBorder), kCanary);
    CMobile* standing = nullptr;
    CMobile* seated = nullptr;
    CCorpse* corpse = nullptr;
    World() {
        MVReport::setFatalHandler(&fuzzing::ThrowFatal);
        fuzzing::InstallWorldInterfaces();
        AnimFrames::SetEntrySource(&source);
        DrawManager::clearMap();
        auto* chair = new Chair;
        chair->graphic = 2895;
        chair->locX = 20, chair->locY = 20;
        chair->AddToDrawList();
        seated = new CMobile(2, 400, 0);
        seated->locX = 20, seated->locY = 20;
        seated->atRest = 1;
        seated->AddToDrawList();
        standing = new CMobile(3, 400, 0);
        standing->locX = 30, standing->locY = 30;
        standing->AddToDrawList();
        corpse = new CCorpse(0x40000004, 8198);
        corpse->amount = 400;
        corpse->locX = 40, corpse->locY = 40;
        corpse->AddToDrawList();
    }
    Surface16 surface() { return Surface16(pixels.data() + size_t(kBorder) * kPitch + kBorder, kW, kH, kPitch); }
    void CheckBorder() {
        for (int32_t y = 0; y < kH + 2 * kBorder; ++y)
            for (int32_t x = 0; x < kPitch; ++x) {
                const bool inside = y >= kBorder && y < kH + kBorder && x >= kBorder && x < kW + kBorder;
                if (!inside && pixels[size_t(y) * kPitch + size_t(x)] != kCanary) std::abort();
            }
    }
    // The canvas shows the picture of an anchor at its centre.
    void Target(Point anchor) {
        const Point corner{anchor.x - kW / 2, anchor.y - kH / 2};
        DrawManager::SetViewCorner(corner);
        SceneView::SetCurrentTarget({surface(), {0, 0}, corner});
    }
};

World& TheWorld() {
    static World* w = new World;  // lives until the process ends
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    World& w = TheWorld();
    const uint8_t direction = data[0];
    const uint32_t hueFlags = uint32_t(data[1]) << 8 | data[2];
    std::unique_ptr<uint8_t[]> entry(new uint8_t[size - 3 ? size - 3 : 1]);
    std::copy(data + 3, data + size, entry.get());
    w.source.data = entry.get();
    w.source.size = uint32_t(size - 3);

    const Rect clip{-20, -20, kW + 20, kH + 20};  // past the target: the target's own clip holds
    const int32_t frames = AnimFrames::FrameCount(35000);
    for (int32_t i = 0; i < frames && i < 8; ++i) {
        AnimFrames::Frame f;
        if (!AnimFrames::Fetch(35000, i, &f)) continue;
        w.Target({1000, 1000});
        DrawManager::drawShadow(direction & 1, 1000, 1000, clip, f.runs);
        DrawManager::drawRuns(direction & 2, hueFlags, 1000, 1000, clip, f.palette.data(), f.runs);
        for (int32_t y = 990; y < 1010; y += 3)
            (void)DrawManager::hitTestRuns(1000, y, direction & 4, 1000, 1000, f.runs);
    }
    for (CMobile* m : {w.standing, w.seated}) {
        m->direction = direction;
        m->ComputeScreenRect();
        w.Target({m->screenRect.left, m->screenRect.top});
        m->DrawClip(clip);
        for (int32_t y = m->screenRect.top; y < m->screenRect.bottom && y < m->screenRect.top + 64; y += 7)
            (void)MobileDraw::HitTest(m, m->screenRect.left + 3, y);
    }
    w.corpse->direction = direction;
    w.corpse->ComputeScreenRect();
    w.Target({w.corpse->screenRect.left, w.corpse->screenRect.top});
    w.corpse->DrawClip(clip);
    (void)MobileDraw::HitTestCorpse(w.corpse, w.corpse->screenRect.left, w.corpse->screenRect.top);
    w.CheckBorder();
    SceneView::SetCurrentTarget(SceneTarget{});
    w.source.data = nullptr;
    w.source.size = 0;
    return 0;
}
