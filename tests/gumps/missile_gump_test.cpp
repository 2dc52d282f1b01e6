/*
 * Drives effect windows (flying missiles, stationary animations, lightning and effects attached to
 * objects) through the window manager and checks their paths, lifetimes, records and pixels. A
 * test calls CreateEffect or CreateHuedEffect, steps time with Tick, which updates the manager and
 * then frees what has closed, and reads the effect's fields or the top-level list. Because a tick
 * can free an effect, handles are used where one may end. The fixture keeps the objects that
 * effects hang on or aim at, and closes the windows before releasing them. The drawing tests add
 * forged art and a canvas as scene target.
 */
#include "gumps/missile_gump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/graphic_manager.h"
#include "core/text/sequence.h"
#include "forge/effect_files.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "scene/rotated_blit.h"
#include "scene/view_buffer.h"
#include "support/canvas.h"
#include "support/forged_gump_art.h"
#include "support/gump_installers.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

constexpr uint32_t kItem = 0x40000000;
// The view corner puts cell (1000, 1000, 0) at view pixel (320, 240).
constexpr Point kCorner{(0 + 6144) * 22 - 320, 2000 * 22 + 43 - 240};
// On the screen a cell in x is 22 pixels right and 22 down, a cell in y 22 left and 22 down. With
// kCorner this cell falls on (320, 240), the start that the worked numbers below count from.
constexpr EffectPoint kHere{1000, 1000, 0};

class EffectTest : public ::testing::Test {
  protected:
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    void SetUp() override { DrawManager::SetViewCorner(kCorner); }
    void TearDown() override {
        SetRecordingSequence(nullptr);
        // Windows close before the objects go, so effects do not see their target or owner vanish
        // during the clean-up.
        CGumpManager::DeleteAllGumps();
        objects.clear();
        DrawManager::SetViewCorner({});
    }

    struct Releaser {
        void operator()(CObj* o) const { o->Release(); }
    };
    CMobile* Mobile(uint32_t serial, const EffectPoint& at) {
        auto* m = new CMobile(serial, 400, 0);
        // Writes the position straight into the fields; the coordinates are narrowed to 16 bits,
        // so they have to fit in int16_t.
        m->locX = int16_t(at.x), m->locY = int16_t(at.y), m->z = int16_t(at.z);
        objects.emplace_back(m);
        return m;
    }
    CContainerObj* Item(uint32_t serial, const EffectPoint& at) {
        auto* o = new CContainerObj(serial, 0x0E75, 0);
        o->locX = int16_t(at.x), o->locY = int16_t(at.y), o->z = int16_t(at.z);
        objects.emplace_back(o);
        return o;
    }
    // Releases one object in the middle of a test. The emptied slot stays in the vector, and the
    // caller's raw pointer is no longer usable.
    void Forget(CObj* o) {
        for (auto& p : objects)
            if (p.get() == o) p.reset();
    }

    // The effects in the top-level list, top-most first.
    static std::vector<CMissileGump*> Effects() {
        std::vector<CMissileGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsMissileGump()) out.push_back(static_cast<CMissileGump*>(g));
        return out;
    }
    // One tick is an update followed by the flush. An effect that ends in the update is freed
    // before Tick returns, so a raw pointer to it must not be read afterwards.
    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            CGumpManager::Update();
            CGumpManager::FlushClosedGumps();
        }
    }
    // Ticks until the effect has gone (at most limit); the number of ticks it took.
    static int TicksUntilGone(CMissileGump* e, int limit = 1000) {
        // Asks a handle, since e dangles once the effect has ended. The count is 1 when the first
        // tick ends it, and -1 means it outlived the limit.
        const GumpHandle h = e;
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (!h.get()) return i;
        }
        return -1;
    }

    mvtest::ScopedSteppedClock clock;
    std::vector<std::unique_ptr<CObj, Releaser>> objects;
    mvtest::ScopedMissileEffects effects_;
};

TEST_F(EffectTest, FixedPathFliesItsStepsThenExplodes) {
    const EffectPoint to{1005, 1000, 0};
    // The six bytes are speed, duration, backwards, bounce, fixed and explode. With neither object
    // given, the path runs between the two points.
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, kHere, to, {0, 0, 0, 0, 1, 1});
    ASSERT_NE(e, nullptr);
    // 110 x 110 pixels: 155 / 10 = 15 steps, arriving on the 16th tick.
    EXPECT_EQ(e->remaining, 16);
    EXPECT_EQ((Point{e->x, e->y}), (Point{320, 240}));
    ASSERT_NE(e->drawItem, nullptr);
    EXPECT_TRUE(e->drawItem->IsMissile());
    EXPECT_EQ(e->drawItem->locX, 1000);
    EXPECT_EQ(e->angle, 0);  // fixed: not turned
    Tick(15);
    ASSERT_EQ(Effects().size(), 1u);
    // 15 steps of 110 / 15 = 7.33 pixels lead from (320, 240) to (430, 350); the missile is still
    // there for one more tick.
    EXPECT_NEAR(e->x, 430, 1);
    EXPECT_NEAR(e->y, 350, 1);
    EXPECT_NEAR(e->drawItem->mapX, 1005.0, 1e-9);  // 15 steps of 1/3 cell

    Tick();
    const std::vector<CMissileGump*> left = Effects();
    ASSERT_EQ(left.size(), 1u);
    CMissileGump* boom = left[0];
    // The explosion is made during the update, before the flush frees e, so the two addresses
    // cannot coincide. Only the address of e is compared here; the object is gone.
    EXPECT_NE(boom, e);
    EXPECT_TRUE(boom->stationary);
    EXPECT_EQ(boom->graphic, EffectArt::kFixedPathExplosion);
    EXPECT_EQ((EffectPoint{boom->targetX, boom->targetY, boom->targetZ}), to);
    EXPECT_EQ(TicksUntilGone(boom), 13);
}

TEST_F(EffectTest, NoStepsArriveOnTheFirstTick) {
    struct Case {
        const char* what;
        EffectPoint to;
        uint8_t speed;
    } cases[] = {
        {"same point", kHere, 0},
        {"one cell, fast", {1001, 1000, 0}, 255},
        {"straight down the screen", {1001, 1001, 0}, 20},
    };
    for (const Case& c : cases) {
        CMissileGump* e =
            CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, kHere, c.to, {c.speed, 0, 0, 0, 0, 0});
        ASSERT_NE(e, nullptr) << c.what;
        // The counter is one more than the number of whole steps, so 0 steps leaves 1. One cell,
        // for example, is 31 pixels long, less than a step at speed 255. The velocities are
        // distance over steps and have to be 0 here instead of the result of a division by zero.
        EXPECT_EQ(e->remaining, 1) << c.what;
        EXPECT_EQ(e->velocityX, 0.0) << c.what;
        EXPECT_EQ(e->velocityY, 0.0) << c.what;
        EXPECT_EQ(e->drawItem->velocityX, 0.0) << c.what;
        EXPECT_EQ(TicksUntilGone(e), 1) << c.what;
        EXPECT_TRUE(Effects().empty()) << c.what;  // no explosion asked for
    }
}

TEST_F(EffectTest, FarPointsKeepTheirWholePath) {
    const EffectPoint from{0, 0, 0}, to{65535, 0, 0};
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, from, to, {0, 0, 0, 0, 1, 0});
    ASSERT_NE(e, nullptr);
    // 65535 * 22 = 1441770, and the path is about 2038970 pixels, which gives 203897 steps and
    // remaining 203898. 2 * d * d is beyond 32 bits, so the length is computed in double.
    const double d = 65535.0 * 22;  // in x and in y
    EXPECT_GT(e->remaining, 255);
    EXPECT_EQ(e->remaining, int32_t(int64_t(std::sqrt(2 * d * d)) / 10 + 1));
    // Velocity times steps has to come back to the whole distance, on the screen and on the map
    // alike.
    EXPECT_NEAR(e->velocityX * (e->remaining - 1), d, 1.0);
    EXPECT_NEAR(e->drawItem->velocityX * (e->remaining - 1), 65535.0, 0.01);
}

TEST_F(EffectTest, HomingMissileReAimsAtAMovingTargetAndExplodesOneHigher) {
    CMobile* target = Mobile(0x22, {1010, 1000, 0});
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, target, 3000, kHere, {}, {2, 0, 0, 0, 0, 1});
    ASSERT_NE(e, nullptr);
    // A target object makes the missile homing. It has no step count, hence remaining 0, and ends
    // by reaching its target.
    EXPECT_TRUE(e->homing);
    EXPECT_EQ(e->remaining, 0);
    EXPECT_EQ(e->speed, 10);
    EXPECT_NEAR(std::hypot(e->velocityX, e->velocityY), 10.0, 1e-9);
    EXPECT_GT(e->velocityY, 0);
    Tick();
    // (1004, 996) projects 176 pixels right of the start on the same row. The missile has already
    // dropped about 7 pixels, so the new aim has to point upwards.
    target->locX = 1004, target->locY = 996;  // now up and to the right of the missile
    Tick();
    EXPECT_EQ(e->targetY, 996);
    EXPECT_LT(e->velocityY, 0);  // turned toward it
    EXPECT_NEAR(std::hypot(e->velocityX, e->velocityY), 10.0, 1e-9);
    // 256 angle units make a turn, and the picture is turned half of one from the flight
    // direction; the cast wraps the difference into one byte.
    EXPECT_EQ(e->angle, uint8_t(AngleFromRadians(float(std::atan2(e->velocityY, e->velocityX))) - 128));

    const GumpHandle h = e;
    for (int i = 0; i < 100 && h.get(); ++i) Tick();
    ASSERT_EQ(h.get(), nullptr);
    const std::vector<CMissileGump*> left = Effects();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->graphic, EffectArt::kHomingExplosion);
    EXPECT_EQ((EffectPoint{left[0]->targetX, left[0]->targetY, left[0]->targetZ}), (EffectPoint{1004, 996, 1}));
    EXPECT_EQ(TicksUntilGone(left[0]), 9);
}

// Straight below on the screen the aim's dx is 0: the map velocity follows speed / distance.
TEST_F(EffectTest, HomingWithNoScreenDxScalesBySpeedOverDistance) {
    CMobile* target = Mobile(0x22, {1002, 1002, 0});
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, target, 3000, kHere, {}, {2, 0, 0, 0, 1, 0});
    ASSERT_NE(e, nullptr);
    // Two cells each way project to 0 right and 88 down, so the screen dx offers no scale for the
    // map velocity. Two cells at 10 / 88 a tick are about 0.227.
    EXPECT_EQ(e->velocityX, 0.0);
    EXPECT_EQ(e->velocityY, 10.0);
    EXPECT_DOUBLE_EQ(e->drawItem->velocityX, 2 * 10.0 / 88);
    EXPECT_DOUBLE_EQ(e->drawItem->velocityY, 2 * 10.0 / 88);
    target->locX = 1003, target->locY = 1003;  // re-aim, still straight below
    Tick();
    EXPECT_TRUE(std::isfinite(e->drawItem->velocityX));
    // The aim is now 3 cells and 132 pixels: 3 * 10 / 132 is again about 0.227. Dividing by dx
    // would give a non-finite value.
    EXPECT_DOUBLE_EQ(e->drawItem->velocityX, 3 * 10.0 / 132);
}

// A missile faster than the arrival square would step over it; it arrives once past the target.
TEST_F(EffectTest, FastHomingMissileArrivesWhenItPassesTheTarget) {
    CMobile* target = Mobile(0x22, {1004, 1000, 0});  // 88 x 88 pixels away
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, target, 3000, kHere, {}, {40, 0, 0, 0, 1, 0});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->speed, 86);
    EXPECT_EQ(TicksUntilGone(e, 10), 3);  // 124 -> 38 -> -48 pixels: behind it
}

TEST_F(EffectTest, HomingMissileWhoseTargetIsGoneEnds) {
    CMobile* mobile = Mobile(0x22, {1010, 1000, 0});
    CContainerObj* item = Item(kItem | 5, {1010, 1005, 0});
    CMissileGump* atMobile = CreateEffect(EffectType::kMoving, nullptr, mobile, 3000, kHere, {}, {});
    CMissileGump* atItem = CreateEffect(EffectType::kMoving, nullptr, item, 3000, kHere, {}, {});
    const GumpHandle a = atMobile, b = atItem;
    Forget(mobile);  // the mobile closes what is aimed at it
    EXPECT_EQ(a.get(), nullptr);
    Forget(item);
    // Unlike the mobile, a released item closes nothing itself; the missile finds its target gone
    // on the next update.
    ASSERT_NE(b.get(), nullptr);
    Tick();
    EXPECT_EQ(b.get(), nullptr);
}

TEST_F(EffectTest, StationaryFramesCycleAndBounceWithoutJumping) {
    struct Case {
        const char* what;
        bool backwards, bounce;
        uint16_t first, last, start;
        std::vector<uint16_t> frames;
    } cases[] = {
        {"forwards", false, false, 10, 12, 10, {11, 12, 10, 11}},
        {"backwards", true, false, 10, 12, 10, {12, 11, 10, 12}},
        {"bounce", false, true, 10, 12, 10, {11, 12, 11, 10, 11, 12, 11}},
        {"bounce from the end", true, true, 10, 12, 12, {11, 10, 11, 12, 11}},
        {"bounce on one frame", false, true, 10, 10, 10, {10, 10, 10}},
        {"bounce back on one frame", true, true, 10, 10, 10, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        // Speed 10 gives a frame per tick, and duration 50 outlasts the longest case of 7 frames.
        CMissileGump* e = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, 10, kHere, {},
                                       {10, 50, uint8_t(c.backwards), uint8_t(c.bounce), 0, 0});
        ASSERT_NE(e, nullptr);
        // Overrides the frame range by hand, so the sequence does not depend on the art's
        // animation data. start is the frame already showing, so the first one recorded comes
        // after it.
        e->firstGraphic = c.first, e->lastGraphic = c.last, e->currentGraphic = c.start;
        std::vector<uint16_t> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tick();
            seen.push_back(e->currentGraphic);
        }
        // Bouncing shows an end frame once: 10 to 12 goes 11, 12, 11, 10, 11. On a one-frame range
        // the turn has to stay on 10 and not step to 11 or 9.
        EXPECT_EQ(seen, c.frames) << c.what;
        CGumpManager::DeleteAllGumps();
    }
}

TEST_F(EffectTest, StationaryDurationAndSpeed) {
    struct Case {
        uint8_t speed, duration;
        uint8_t interval;
        int ticks;
    } cases[] = {
        {10, 0, 1, 1},  // 0 ends on the first tick, not after 255
        {0, 5, 11, 5},  {10, 13, 1, 13}, {11, 3, 1, 3},  // 11 and more: every tick
        {200, 2, 1, 2},
    };
    for (const Case& c : cases) {
        CMissileGump* e =
            CreateEffect(EffectType::kAtLocation, nullptr, nullptr, 10, kHere, {}, {c.speed, c.duration, 0, 0, 0, 0});
        ASSERT_NE(e, nullptr);
        // The interval is 11 - speed, held at 1 or more: speed 0 gives 11, 10 gives 1, and 11 or
        // 200 would otherwise fall to 0 or wrap.
        EXPECT_EQ(e->frameInterval, c.interval) << int(c.speed);
        // Duration counts ticks, not frames: speed 0 with duration 5 ends after 5 ticks, before an
        // interval of 11 has passed.
        EXPECT_EQ(TicksUntilGone(e, 300), c.ticks) << int(c.speed) << " " << int(c.duration);
    }
}

// A graphic with animation data steps through the record's frame offsets at its start delay.
TEST_F(EffectTest, AnimatedGraphicStepsThroughItsFrames) {
    constexpr uint16_t kGraphic = 0x3728;
    GraphicManager::AnimDataRecord* rec = GraphicManager::animData(kGraphic);
    ASSERT_NE(rec, nullptr);
    // The record is in a shared table, so it is copied and put back at the end.
    const GraphicManager::AnimDataRecord saved = *rec;
    rec->frameCount = 3;
    rec->frames[0] = 0, rec->frames[1] = 2, rec->frames[2] = 5;
    rec->startDelay = 2;
    CMissileGump* e = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, kGraphic, kHere, {}, {0, 20, 0, 0, 0, 0});
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->animated);
    EXPECT_EQ(e->frameInterval, 2);  // not 11 - speed
    std::vector<int> offsets;
    for (int i = 0; i < 8; ++i) {
        Tick();
        offsets.push_back(e->currentGraphic - kGraphic);
    }
    // The delay of 2 changes the frame on ticks 2, 4, 6 and 8, and the offsets wrap after the
    // third: 0, 2, 5, 0, 2.
    EXPECT_EQ(offsets, (std::vector<int>{0, 2, 2, 5, 5, 0, 0, 2}));
    *rec = saved;
}

TEST_F(EffectTest, LightningShowsRandomFramesForSixTicks) {
    // The frames are 20000 plus the random value modulo 10, so 17 shows as 20007 and 25 as 20005.
    // The first value is used up at creation.
    mvtest::ScopedRandom random({3, 17, 0, 9, 25, 2});
    CMobile* m = Mobile(0x22, kHere);
    CMissileGump* e = CreateEffect(EffectType::kLightning, m, nullptr, 0, {}, {}, {});
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->lightning);
    EXPECT_EQ(e->currentGraphic, 20003);
    EXPECT_EQ((Point{e->x, e->y}), (Point{320, 240 - 43}));  // no 43 for lightning
    ASSERT_NE(e->drawItem, nullptr);
    m->locX = 1005;  // it stays where it struck
    std::vector<uint16_t> frames;
    const GumpHandle h = e;
    // Checks the handle before reading e, since the sixth tick frees it.
    for (int i = 0; i < 6 && h.get(); ++i) {
        frames.push_back(e->currentGraphic);
        Tick();
    }
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(frames, (std::vector<uint16_t>{20003, 20007, 20000, 20009, 20005, 20002}));
    EXPECT_EQ(CreateEffect(EffectType::kLightning, nullptr, nullptr, 0, {}, {}, {}), nullptr);
}

TEST_F(EffectTest, CreationByTypeAndObjects) {
    CMobile* m = Mobile(0x22, {1003, 1000, 0});
    CContainerObj* item = Item(kItem | 5, {1000, 1004, 2});
    const EffectBytes b{5, 10, 0, 0, 1, 0};
    // With both objects given the empty points are ignored: the missile starts at the cell of m
    // and aims at item, which becomes its owner.
    CMissileGump* homing = CreateEffect(EffectType::kMoving, m, item, 3000, {}, {}, b);
    ASSERT_NE(homing, nullptr);
    EXPECT_TRUE(homing->homing);
    EXPECT_EQ(homing->owner(), item);
    EXPECT_EQ(homing->drawItem->locX, 1003);  // from the source object
    // The source alone gives the start; without a target object the path is fixed, to the point
    // passed in.
    CMissileGump* fixedPath = CreateEffect(EffectType::kMoving, m, nullptr, 3000, {}, {1005, 1000, 0}, b);
    ASSERT_NE(fixedPath, nullptr);
    EXPECT_FALSE(fixedPath->homing);
    EXPECT_EQ(Effects().front(), fixedPath);  // added top-most

    EXPECT_EQ(CreateEffect(EffectType::kOnObject, nullptr, nullptr, 3000, kHere, {}, b), nullptr);
    EXPECT_EQ(CreateEffect(4, m, nullptr, 3000, kHere, {}, b), nullptr);

    // On a mobile: in its chain, drawn by it. On anything else: at the object's location.
    CMissileGump* onMobile = CreateEffect(EffectType::kOnObject, m, nullptr, 3000, {}, {}, b);
    ASSERT_NE(onMobile, nullptr);
    EXPECT_TRUE(onMobile->onObject);
    EXPECT_EQ(onMobile->drawItem, nullptr);
    EXPECT_EQ(m->effects.get(), onMobile);
    CMissileGump* onItem = CreateEffect(EffectType::kOnObject, item, nullptr, 3000, {}, {}, b);
    ASSERT_NE(onItem, nullptr);
    EXPECT_FALSE(onItem->onObject);
    ASSERT_NE(onItem->drawItem, nullptr);
    EXPECT_EQ((EffectPoint{onItem->drawItem->locX, onItem->drawItem->locY, onItem->drawItem->z}),
              (EffectPoint{1000, 1004, 2}));
    EXPECT_EQ((Point{onItem->x, onItem->y}), ProjectEffectPoint({1000, 1004, 2}));
    Tick();
    // An effect normally ends when its draw item is gone; this one had none from the start, so
    // that check must not apply to it.
    EXPECT_NE(GumpHandle(onMobile).get(), nullptr);  // no draw item, yet it lives

    CMissileGump* hued =
        CreateHuedEffect(EffectType::kAtLocation, nullptr, nullptr, 3000, kHere, {}, b, {0x21, 0x10003});
    ASSERT_NE(hued, nullptr);
    EXPECT_EQ(hued->hue, 0x21u);
    EXPECT_EQ(hued->renderMode, 0x10003u);
}

TEST_F(EffectTest, RecordedSequencesKeepSerials) {
    // The test owns the sequence and deletes it at the end. While it is installed, CreateEffect
    // writes a record and returns null instead of making a window.
    CSequence* seq = new CSequence;
    SetRecordingSequence(seq);
    CMobile* a = Mobile(0x01020304, kHere);
    CMobile* b = Mobile(0x0A0B0C0D, {1001, 1000, 0});
    const EffectBytes bytes{1, 2, 3, 4, 5, 6};
    const EffectHue hue{0x11223344, 0x55667788};
    // Lengths add up from the parts: graphic 2, point 6, serial 4. kMoving adds speed, fixed and
    // explode, so 2 + 6 + 6 + 3 = 17 between points and 2 + 4 + 4 + 3 = 13 between objects. A hued
    // record has a kind 9 higher and 8 more bytes for hue and render mode.
    struct Case {
        int32_t type;
        CObj *source, *target;
        bool hued;
        int32_t kind;
        uint32_t length;
    } cases[] = {
        {EffectType::kAtLocation, nullptr, nullptr, false, 0, 12},
        {EffectType::kOnObject, a, nullptr, false, 1, 10},
        {EffectType::kLightning, a, nullptr, false, 2, 4},
        {EffectType::kMoving, nullptr, nullptr, false, 3, 17},
        {EffectType::kMoving, nullptr, b, false, 4, 15},
        {EffectType::kMoving, a, nullptr, false, 5, 15},
        {EffectType::kMoving, a, b, false, 6, 13},
        {EffectType::kAtLocation, nullptr, nullptr, true, 9, 20},
        {EffectType::kOnObject, a, nullptr, true, 10, 18},
        {EffectType::kLightning, a, nullptr, true, 11, 12},
        {EffectType::kMoving, nullptr, nullptr, true, 12, 25},
        {EffectType::kMoving, nullptr, b, true, 13, 23},
        {EffectType::kMoving, a, nullptr, true, 14, 23},
        {EffectType::kMoving, a, b, true, 15, 21},
    };
    for (const Case& c : cases) {
        CMissileGump* e =
            c.hued ? CreateHuedEffect(c.type, c.source, c.target, 0x1234, {7, 8, -9}, {10, 11, 12}, bytes, hue)
                   : CreateEffect(c.type, c.source, c.target, 0x1234, {7, 8, -9}, {10, 11, 12}, bytes);
        EXPECT_EQ(e, nullptr);
    }
    EXPECT_TRUE(Effects().empty());
    size_t i = 0;
    for (const CSequence::Node* n = seq->first(); n; n = n->next.get(), ++i) {
        ASSERT_LT(i, std::size(cases));
        EXPECT_EQ(n->key, cases[i].kind) << i;
        EXPECT_EQ(n->length, cases[i].length) << "kind " << n->key;
    }
    EXPECT_EQ(i, std::size(cases));

    auto record = [&](int32_t kind) {
        for (const CSequence::Node* n = seq->first(); n; n = n->next.get())
            if (n->key == kind) return ByteReader(n->data.get(), n->length);
        return ByteReader(nullptr, 0);
    };
    ByteReader objToObj = record(6);
    EXPECT_EQ(objToObj.u16le(), 0x1234);
    EXPECT_EQ(objToObj.u32le(), 0x01020304u);
    EXPECT_EQ(objToObj.u32le(), 0x0A0B0C0Du);
    EXPECT_EQ(objToObj.u8(), 1);  // speed, fixed, explode
    // Bytes 2, 3 and 4 are not stored for a moving effect, so fixed (5) follows speed directly.
    EXPECT_EQ(objToObj.u8(), 5);
    EXPECT_EQ(objToObj.u8(), 6);
    ByteReader huedLightning = record(11);
    EXPECT_EQ(huedLightning.u32le(), 0x01020304u);
    EXPECT_EQ(huedLightning.u32le(), 0x11223344u);
    EXPECT_EQ(huedLightning.u32le(), 0x55667788u);
    ByteReader atLocation = record(0);
    EXPECT_EQ(atLocation.u16le(), 7);
    EXPECT_EQ(atLocation.u16le(), 8);
    // z is stored in 16 bits; the cast brings back the sign.
    EXPECT_EQ(int16_t(atLocation.u16le()), -9);
    EXPECT_EQ(atLocation.u16le(), 0x1234);
    EXPECT_EQ(atLocation.u8(), 1);  // speed, duration, backwards, bounce
    EXPECT_EQ(atLocation.u8(), 2);
    EXPECT_EQ(atLocation.u8(), 3);
    EXPECT_EQ(atLocation.u8(), 4);
    // Uninstalled before the delete, so no later effect is recorded into freed memory.
    SetRecordingSequence(nullptr);
    delete seq;
}

TEST_F(EffectTest, AMobileDestroyedWithEffectsAttached) {
    CMobile* m = Mobile(0x22, kHere);
    CMobile* other = Mobile(0x23, {1004, 1000, 0});
    CMissileGump* first = CreateEffect(EffectType::kOnObject, m, nullptr, 3000, {}, {}, {10, 50, 0, 0, 0, 0});
    CMissileGump* second = CreateEffect(EffectType::kOnObject, m, nullptr, 3000, {}, {}, {10, 50, 0, 0, 0, 0});
    CMissileGump* third = CreateEffect(EffectType::kOnObject, m, nullptr, 3000, {}, {}, {10, 50, 0, 0, 0, 0});
    ASSERT_TRUE(first && second && third);
    // New effects are appended, so the chain runs in order of creation from m->effects.
    EXPECT_EQ(first->nextEffect.get(), second);
    EXPECT_EQ(second->nextEffect.get(), third);

    // Leaving the chain from its middle and from its head.
    CGumpManager::DeleteGump(second);
    EXPECT_EQ(first->nextEffect.get(), third);
    CGumpManager::DeleteGump(first);
    EXPECT_EQ(m->effects.get(), third);
    CMissileGump* fourth = CreateEffect(EffectType::kOnObject, m, nullptr, 3000, {}, {}, {10, 50, 0, 0, 0, 0});
    EXPECT_EQ(third->nextEffect.get(), fourth);
    CMissileGump* missile = CreateEffect(EffectType::kMoving, other, m, 3000, {}, {}, {});
    CMissileGump* bolt = CreateEffect(EffectType::kLightning, m, nullptr, 0, {}, {}, {});
    CMissileGump* away = CreateEffect(EffectType::kOnObject, other, nullptr, 3000, {}, {}, {10, 50, 0, 0, 0, 0});
    const GumpHandle t = third, f = fourth, mi = missile, bo = bolt, aw = away;

    Forget(m);
    // Read without a Tick: the mobile's destruction itself has to close its chain and the missile
    // aimed at it.
    EXPECT_EQ(t.get(), nullptr);
    EXPECT_EQ(f.get(), nullptr);
    EXPECT_EQ(mi.get(), nullptr);
    EXPECT_NE(bo.get(), nullptr);  // lightning stands where it struck
    EXPECT_NE(aw.get(), nullptr);
    CGumpManager::FlushClosedGumps();
    Tick(3);
    EXPECT_EQ(other->effects.get(), away);
}

TEST_F(EffectTest, ShiftAndDeleteAllEffects) {
    CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, kHere, {1005, 1000, 0}, {});
    CMissileGump* s = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, 3000, kHere, {}, {10, 50, 0, 0, 0, 0});
    CGump* window = new CGump(5, 6, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(window);
    const int32_t tx = e->targetScreenX, ty = e->targetScreenY;
    ShiftAllEffects(-22, 5);
    EXPECT_EQ((Point{e->x, e->y}), (Point{298, 245}));
    // screenX is the exact position and x its whole-pixel form; both shift, as does the target, so
    // the rest of the path stays the same. 320 - 22 = 298.
    EXPECT_EQ(e->screenX, 298.0);
    EXPECT_EQ((Point{e->targetScreenX, e->targetScreenY}), (Point{tx - 22, ty + 5}));
    EXPECT_EQ((Point{s->x, s->y}), (Point{298, 245}));
    EXPECT_EQ((Point{window->x, window->y}), (Point{5, 6}));

    DeleteAllEffects();
    EXPECT_TRUE(Effects().empty());
    EXPECT_FALSE(window->IsClosed());
}

// The view follows the player's step: the effects move on the screen with the world under them.
TEST_F(EffectTest, TheViewFollowingThePlayerMovesTheEffects) {
    CMissileGump* moving = CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, kHere, {1005, 1000, 0}, {});
    CMissileGump* still = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, 3000, kHere, {}, {10, 50, 0, 0, 0, 0});
    ASSERT_TRUE(moving && still);
    SceneView::InstallSceneHooks();
    // The corner changes after the effects were made under kCorner, so their stored screen
    // positions are set again by hand before the view starts to follow.
    DrawManager::SetViewCorner(SceneView::PlayerViewCorner(1000, 1000, 0));
    const Point here = ProjectEffectPoint(kHere), there = ProjectEffectPoint({1005, 1000, 0});
    moving->x = here.x, moving->y = here.y, moving->screenX = here.x, moving->screenY = here.y;
    moving->targetScreenX = there.x, moving->targetScreenY = there.y;
    still->x = here.x, still->y = here.y;
    // A quarter step east, then the whole step.
    for (const Point offset : {Point{11, 11}, Point{0, 0}}) {
        // A non-zero offset means the player is under way and still counted in the old cell; with
        // no offset the step to 1001 is complete.
        DrawManager::Scene().FollowPlayer(offset.x ? 1000 : 1001, 1000, 0, offset);
        const Point nowHere = ProjectEffectPoint(kHere), nowThere = ProjectEffectPoint({1005, 1000, 0});
        EXPECT_EQ((Point{moving->x, moving->y}), nowHere);
        EXPECT_EQ(moving->screenX, nowHere.x);
        EXPECT_EQ((Point{moving->targetScreenX, moving->targetScreenY}), nowThere);
        EXPECT_EQ((Point{still->x, still->y}), nowHere);
    }
    DrawManager::SetSceneHooks(nullptr);
    SceneView::ResetForTest();
}

// The cell lists release a dynamic item they purge: the effect loses its draw item and ends.
TEST_F(EffectTest, ADrawItemReleasedByTheListsEndsItsEffect) {
    CMissileGump* e = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, 3000, kHere, {}, {10, 50, 0, 0, 0, 0});
    ASSERT_NE(e->drawItem, nullptr);
    CMissileDrawItem* item = e->drawItem.get();
    // Same steps as a purge: unlink, then release. e->drawItem goes null by itself, and the effect
    // ends on its next tick.
    item->RemoveFromDrawList();
    item->Release();
    EXPECT_EQ(e->drawItem, nullptr);
    EXPECT_EQ(TicksUntilGone(e), 1);
}

// The map's wrap shifts every draw item's cell (the world's ShiftObjects); the path follows.
TEST_F(EffectTest, AWrapOfTheMapMovesThePath) {
    CMissileGump* e =
        CreateEffect(EffectType::kMoving, nullptr, nullptr, 3000, kHere, {1005, 1000, 0}, {0, 0, 0, 0, 1, 0});
    CMissileDrawItem* item = e->drawItem.get();
    // Taken off the lists before its cell changes and put back after, since the lists go by cell.
    item->RemoveFromDrawList();
    item->locX = int16_t(item->locX + 100), item->locY = int16_t(item->locY - 50);
    item->AddToDrawList();
    Tick();
    // The shift of 100 plus the first of 15 steps of 5 / 15 = 1/3 cell. The target follows to 1005
    // + 100 = 1105 and 1000 - 50 = 950.
    EXPECT_NEAR(item->mapX, 1100 + 1.0 / 3, 1e-9);
    EXPECT_EQ(item->locY, 950);
    EXPECT_EQ(e->targetX, 1105);
    EXPECT_EQ(e->targetY, 950);
}

// ---- drawing, over the forged effect art ----

class EffectDrawTest : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        if (!art.ok()) GTEST_SKIP();
    }
    void TearDown() override {
        // The target refers to a canvas local to the test body, so it is dropped here.
        SceneView::SetCurrentTarget({});
        EffectTest::TearDown();
    }
    // The canvas as the view's rectangle (0, 0, w, h).
    void Target(mvtest::Canvas& canvas) {
        SceneTarget t;
        t.surface = canvas.surface();
        t.origin = {0, 0};
        t.corner = kCorner;
        SceneView::SetCurrentTarget(t);
    }
    mvtest::ForgedGumpArt art;
};

TEST_F(EffectDrawTest, MissileDrawsAtItsPointAndTurnsWithItsFlight) {
    using namespace forge;
    constexpr uint16_t kBack = 0x0842;
    const int w = kEffectMissileWidth, h = kEffectMissileHeight;
    struct Case {
        const char* what;
        uint8_t fixed;
        EffectPoint to;
        int nose, fill;  // columns from the rectangle's left
    } cases[] = {
        // Flying right on the screen the angle is 128: the picture turns over about its centre
        // pixel (7 of 15), so it lands one column left of the unturned one.
        {"fixed", 1, {1005, 995, 0}, w - 2, 1},
        {"turned", 0, {1005, 995, 0}, 2, w - 2},
    };
    for (const Case& c : cases) {
        CMissileGump* e = CreateEffect(EffectType::kMoving, nullptr, nullptr, kEffectMissileGraphic, kHere, c.to,
                                       {0, 0, 0, 0, c.fixed, 0});
        ASSERT_NE(e, nullptr);
        mvtest::Canvas canvas(640, 480, kBack);
        Target(canvas);
        // screenRect is in map pixels; taking off the view corner gives canvas coordinates.
        const Rect r = e->drawItem->screenRect.offset({-kCorner.x, -kCorner.y});
        EXPECT_EQ(r.bottom, 240) << c.what;
        EXPECT_EQ(r.width(), w) << c.what;
        // Drawn through a clip that cuts off the top row: nothing outside it changes.
        const Rect clip{r.left - 3, r.top + 1, r.right + 3, r.bottom + 3};
        e->drawItem->DrawClip(clip);
        canvas.expectUnchangedOutside(clip, kBack, c.what);
        const int mid = r.top + h / 2;
        EXPECT_EQ(canvas.at(r.left + c.nose, mid), kEffectNoseColour) << c.what;
        EXPECT_EQ(canvas.at(r.left + c.fill, mid), kEffectFillColour) << c.what;
        EXPECT_EQ(canvas.at(r.left, r.top), kBack) << c.what;  // the clipped-off row
        CGumpManager::DeleteAllGumps();
    }
}

TEST_F(EffectDrawTest, LightningAndEffectsOnObjects) {
    using namespace forge;
    constexpr uint16_t kBack = 0x0842;
    // The single random value 4 picks the lightning frame whose colour is checked below.
    mvtest::ScopedRandom random({4});
    CMobile* m = Mobile(0x22, kHere);
    CMissileGump* bolt = CreateEffect(EffectType::kLightning, m, nullptr, 0, {}, {}, {});
    ASSERT_NE(bolt, nullptr);
    mvtest::Canvas canvas(640, 480, kBack);
    Target(canvas);
    const Rect r = bolt->drawItem->screenRect.offset({-kCorner.x, -kCorner.y});
    EXPECT_EQ(r.size(), (Size{kLightningWidth, kLightningHeight}));
    bolt->drawItem->DrawClip({0, 0, 640, 480});
    EXPECT_EQ(canvas.at(r.left + 1, r.top + 1), LightningColour(4));
    EXPECT_EQ(canvas.at(r.left, r.top + 1), kBack);  // transparent, not black

    // An effect on an object: the art centred on the object's rectangle, hued and shaded as asked.
    mvtest::Canvas onObject(64, 64, kBack);
    Target(onObject);
    // kCorner is added because the target takes it off again: on the canvas the rectangle runs
    // from (20, 20) to (40, 50) with its centre at (30, 35).
    const Rect objectRect = Rect{20, 20, 40, 50}.offset(kCorner);
    DrawObjectEffects(kEffectExplosionGraphics[0], 0, objectRect, {0, 0, 64, 64}, 0, 0);
    const int s = kEffectExplosionSize;
    // The art is a square of side s; its left and top edges lie s / 2 before the centre, and
    // nothing may change beyond it.
    onObject.expectUnchangedOutside({30 - s / 2, 35 - s / 2, 30 - s / 2 + s, 35 - s / 2 + s}, kBack, "on object");
    EXPECT_EQ(onObject.at(30, 35), kEffectExplosionColour);
}

}  // namespace
