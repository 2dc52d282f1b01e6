#include "demo/demo_scene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/gfx/presentation.h"
#include "forge/effect_files.h"
#include "forge/world_files.h"
#include "scene/light_manager.h"
#include "scene/view_buffer.h"
#include "support/forged_install.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

int64_t Brightness(const std::vector<uint16_t>& p) {
    int64_t sum = 0;
    for (uint16_t v : p) sum += (v >> 10 & 31) + (v >> 5 & 31) + (v & 31);
    return sum;
}

int64_t Differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    if (a.size() != b.size()) return -1;
    int64_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The demo run once, on the shared forged install, for the tests that look at its pictures.
struct SharedRun {
    demo::DemoSceneRun run;
    std::string error;
    bool ok = false;
};
const SharedRun& DemoRun() {
    static const SharedRun shared = [] {
        SharedRun s;
        mvtest::ForgedInstall install;
        if (!install.ok())
            s.error = install.error();
        else
            s.ok = demo::RunDemoScene(s.run, &s.error);
        return s;
    }();
    return shared;
}

TEST(DemoScene, DrawsTheForgedWorldAndAStepEqualsAWholeRedraw) {
    ASSERT_TRUE(DemoRun().ok) << DemoRun().error;
    const demo::DemoSceneRun& run = DemoRun().run;
    const size_t n = size_t(demo::kDemoSceneSize.width) * size_t(demo::kDemoSceneSize.height);
    std::map<std::string, const std::vector<uint16_t>*> byName;
    for (const demo::DemoPicture& p : run.pictures) {
        ASSERT_EQ(p.pixels.size(), n) << p.name;
        byName[p.name] = &p.pixels;
    }
    for (const char* name :
         {"day", "inside", "circle", "seated", "people", "effects", "night", "night-coloured", "scroll"})
        ASSERT_TRUE(byName.count(name)) << name;
    const auto& day = *byName["day"];
    const auto& night = *byName["night"];
    // The people and the effects each change the day's picture.
    EXPECT_GT(Differences(day, *byName["seated"]), 0);
    EXPECT_GT(Differences(*byName["seated"], *byName["people"]), 0);
    EXPECT_GT(Differences(*byName["people"], *byName["effects"]), 0);
    EXPECT_GT(Brightness(day), 0);
    EXPECT_LT(Brightness(night), Brightness(day) / 2);
    EXPECT_TRUE(run.scrollEqualsWhole) << run.scrollDifferences << " pixels differ";
}

// Each picture shows the thing it is named for at that thing's spot: there it differs from the
// picture before the thing came. The explosion shows its own colour; the torch's coloured light
// is not the white light of the night picture.
TEST(DemoScene, EachPictureShowsWhatItNamesAtItsSpot) {
    ASSERT_TRUE(DemoRun().ok) << DemoRun().error;
    const demo::DemoSceneRun& run = DemoRun().run;
    std::map<std::string, const demo::DemoPicture*> byName;
    for (const demo::DemoPicture& p : run.pictures) byName[p.name] = &p;
    const Rect frame{0, 0, demo::kDemoSceneSize.width, demo::kDemoSceneSize.height};
    // Pixels of spot where a and b differ, and where a has the colour.
    struct Count {
        int64_t differ = 0, coloured = 0;
    };
    auto count = [&](const demo::DemoPicture& a, const demo::DemoPicture& b, const Rect& spot, uint16_t colour) {
        Count c;
        const Rect r = spot.intersect(frame);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * size_t(frame.width()) + size_t(x);
                c.differ += a.pixels[i] != b.pixels[i];
                c.coloured += a.pixels[i] == colour;
            }
        return c;
    };
    struct Case {
        const char* picture;
        const char* before;
    };
    for (const Case& c : std::vector<Case>{
             {"seated", "day"}, {"people", "seated"}, {"effects", "people"}, {"night-coloured", "night"}}) {
        ASSERT_TRUE(byName.count(c.picture) && byName.count(c.before)) << c.picture;
        const demo::DemoPicture& p = *byName[c.picture];
        ASSERT_FALSE(p.spot.intersect(frame).empty()) << c.picture << " has no spot in view";
        EXPECT_GT(count(p, *byName[c.before], p.spot, 0).differ, 20) << c.picture << " at its spot";
    }
    const demo::DemoPicture& effects = *byName["effects"];
    EXPECT_GT(count(effects, effects, effects.spot, forge::kEffectExplosionColour).coloured,
              forge::kEffectExplosionSize * forge::kEffectExplosionSize / 2)
        << "the explosion is covered";
}

// The forged scene corner at night, the player standing before the house.
class DemoSceneAtNight : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install.ok());
        std::string error;
        ASSERT_TRUE(session.Start(demo::kDemoSceneSize, &error)) << error;
        session.Stand(1006, 1000, 0);
        thelightthingie::SetGlobalLightLevel(20);
    }
    mvtest::ForgedInstall install;
    demo::SceneSession session;
};

// After random dirty rectangles, moved objects and scrolls of 1, 5 and 22 pixels either way
// (across the ring's wrap), the picture drawn piece by piece equals the whole redraw, lit by the
// night's light: a drawer that writes outside its clip, or a rectangle drawn at the wrong place
// in the ring, shows as a difference.
TEST_F(DemoSceneAtNight, IncrementalRedrawsEqualWholeRedraws) {
    session.RedrawWhole();

    std::vector<CObj*> movable;
    for (CObj* o = Lists().worldHead; o; o = o->nextWorld)
        if (o->inList && o != pPlayerObject) movable.push_back(o);

    std::mt19937 random(777);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    const int32_t scrolls[] = {1, 5, 22, -1, -5, -22};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        for (int step = 0; step < 8; ++step) {
            const int what = pick(0, 2);
            if (what == 0) {
                const int32_t l = pick(-40, 640), t = pick(-40, 480);
                SceneView::DirtyRect({l, t, l + pick(1, 200), t + pick(1, 150)});
            } else if (what == 1 && !movable.empty()) {
                CObj* o = movable[size_t(pick(0, int32_t(movable.size()) - 1))];
                o->RemoveFromDrawList();
                o->locX = static_cast<int16_t>(o->locX + pick(-1, 1));
                o->locY = static_cast<int16_t>(o->locY + pick(-1, 1));
                o->AddToDrawList();
            } else {
                const int32_t dx = pick(0, 1) ? scrolls[pick(0, 5)] : 0;
                const int32_t dy = pick(0, 1) || dx == 0 ? scrolls[pick(0, 5)] : 0;
                const Point c = DrawManager::ViewCorner();
                DrawManager::SetViewCorner({c.x - dx, c.y - dy});
                SceneView::ScrollView(dx, dy);
            }
            session.DrawTick();
        }
        const std::vector<uint16_t> incremental = session.Unrolled();
        const int32_t ring = SceneView::RingOffset();
        session.RedrawWhole();
        EXPECT_EQ(Differences(incremental, session.Unrolled()), 0) << "ring offset " << ring;
    }
}

// A mobile carrying a light walks at night: each tick drawn from its dirty rectangles alone equals
// the whole redraw, so the light is neither left behind nor cut where it came from.
TEST_F(DemoSceneAtNight, ACarriedLightWalkingMatchesAWholeRedrawEachTick) {
    constexpr uint32_t kBearer = 0x250, kLamp = 0x40000250;
    constexpr int32_t kY = 998;
    CObjectManager::HandleMove(kBearer, 400, 0, 1, 1007, kY, 0, 2, 0, 0);
    auto* bearer = static_cast<CMobile*>(CObjectManager::FindObject(kBearer));
    ASSERT_TRUE(bearer && bearer->IsMobile());
    CObjectManager::HandleMove(kLamp, forge::kLightGraphic, 0, 1, 1007, kY, 0, 0, 0, 0);
    auto* lamp = static_cast<CItemObj*>(CObjectManager::FindObject(kLamp));
    ASSERT_TRUE(lamp && lamp->Equip(bearer, 2));
    ASSERT_TRUE(lamp->inLightList);
    bearer->RemoveFromDrawList();
    bearer->AddToDrawList();
    session.Advance(100);
    session.RedrawWhole();
    for (int32_t x = 1008; x <= 1010; ++x) {
        CObjectManager::HandleMove(kBearer, 400, 0, 1, x, kY, 0, 2, 0, 0);
        for (int tick = 0; tick < 6; ++tick) {
            session.Advance(50);
            session.DrawTick();
            const std::vector<uint16_t> incremental = session.Unrolled();
            session.RedrawWhole();
            EXPECT_EQ(Differences(incremental, session.Unrolled()), 0) << "cell " << x << ", tick " << tick;
        }
    }
}

}  // namespace
