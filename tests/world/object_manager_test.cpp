/*
 * Drives the object manager the way the server's messages and the game's ticks do: records create,
 * move or release objects, UpdateMovement advances the mobiles and drops what is out of range, and
 * actions such as lifting, using and following end in a recording sink. The state is global, so
 * SetUp prepares the draw map, the sinks, the held item and the player before each test, and
 * TearDown takes them down again. Time moves only when a test advances the stepped clock.
 */
#include "world/object_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_pools.h"
#include "world/world_sinks.h"

namespace {

// Both coordinates of the usual player cell. Test positions are written relative to it, so the
// number added is the distance.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayerSerial = 0x00000100;
// This bit marks the item serials. The mobiles here use small serials without it, such as 0x2000.
constexpr uint32_t kItem = 0x40000000;

struct RecordingActions : ObjectActionSink {
    std::vector<std::pair<uint32_t, uint16_t>> lifts;
    std::vector<std::string> messages;
    int followSearches = 0;
    bool pathExists = false;
    void SendLift(uint32_t serial, uint16_t amount) override { lifts.push_back({serial, amount}); }
    // The comma operator counts the search first and then returns pathExists, so failed searches
    // are counted too.
    bool FollowPath(int32_t, int32_t, int32_t) override { return ++followSearches, pathExists; }
    void ShowScreenMessage(const char* text) override { messages.push_back(text); }
};

class ObjectManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        // The draw order and an empty map come first, because placing the player at the end of
        // SetUp already uses them.
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(WorldSinks::Map());
        MdariVunager::SetComponentSink(WorldSinks::Components());
        SetObjectActionSink(&actions_);
        // The held item is global, and a lift left open by one test would hold up the lifts of the
        // next.
        HeldItem = HeldItemRecord{};
        PlacePlayer(kCentre, kCentre);
    }
    void TearDown() override {
        // This releases everything but the player, who therefore needs the separate delete.
        // Clearing the pointer makes the next PlacePlayer create a new one.
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        // The sink is a member of the fixture, so the pointer to it must go before the fixture
        // does.
        SetObjectActionSink(nullptr);
        MdariVunager::SetComponentSink(nullptr);
        DrawManager::clearMap();
    }
    // The player (and the view centre) at (x, y); the land is not made (the player is not placed
    // for the map), so only objects are in the lists.
    void PlacePlayer(int32_t x, int32_t y) {
        // The player is created once and then moved. It leaves the world before the centre changes
        // and is placed again afterwards.
        if (!pPlayerObject) pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
        MapManager::SetCenter(x, y, 0, 0);
        pPlayerObject->PlaceInWorld(x, y, 0);
    }
    static void Move(uint32_t serial, uint16_t graphic, int32_t x, int32_t y, int32_t z = 0, uint8_t dir = 0,
                     uint16_t amount = 1) {
        CObjectManager::HandleMove(serial, graphic, 0, amount, x, y, z, dir, 0, 0);
    }
    // Gives null both for an unknown serial and for an object that is no mobile, so a test can
    // assert the result instead of relying on a bad cast.
    static CMobile* MobileOf(uint32_t serial) {
        CObj* o = CObjectManager::FindObject(serial);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }

    // Declared before the world, so the clock is already stepped when the world is built and is
    // restored after the world is gone.
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    RecordingActions actions_;
};

TEST_F(ObjectManagerTest, WorldMessagesWrapTowardThePlayerAndReleaseWhatIsOutOfRange) {
    // The wrapping area is 5120 by 4096 cells. From x 3, a message for 5110 becomes 5110 - 5120 =
    // -10, only 13 tiles away. From x 5110, cell 4 becomes 5124, and y 4090 seen from 5 becomes
    // -6. At x 5200 no wrap applies, so the object stays 4085 tiles away and is released.
    struct Case {
        const char* what;
        int32_t px, py, x, y;
        bool kept;
        int32_t ex, ey;
    };
    const Case cases[] = {
        {"east edge seen from the west edge", 3, kCentre, 5110, kCentre, true, -10, kCentre},
        {"west edge seen from the east edge", 5110, kCentre, 4, kCentre, true, 5124, kCentre},
        {"south edge seen from the north edge", kCentre, 5, kCentre, 4090, true, kCentre, -6},
        {"no wrap from the separate area", 5200, 5, 5200, 4090, false, 0, 0},
        {"18 tiles away stays", kCentre, kCentre, kCentre + 18, kCentre, true, kCentre + 18, kCentre},
        {"19 tiles away is released", kCentre, kCentre, kCentre + 19, kCentre, false, 0, 0},
    };
    uint32_t serial = kItem | 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacePlayer(c.px, c.py);
        // A new serial for each case makes sure that the object is created afresh and not moved
        // from the cell before.
        Move(++serial, forge::kFloorGraphic, c.x, c.y);
        CObj* o = CObjectManager::FindObject(serial);
        ASSERT_EQ(o != nullptr, c.kept);
        if (!o) continue;
        EXPECT_EQ(o->locX, c.ex);
        EXPECT_EQ(o->locY, c.ey);
        EXPECT_FALSE(o->notPlaced);
    }
}

TEST_F(ObjectManagerTest, ClassOfANewItemFollowsItsGraphic) {
    Move(kItem | 1, forge::kContainerGraphic, kCentre + 1, kCentre);
    Move(kItem | 2, forge::kMapGraphic, kCentre + 1, kCentre);
    Move(kItem | 3, forge::kCorpseGraphic, kCentre + 1, kCentre);
    Move(kItem | 4, 0x4005, kCentre + 1, kCentre);
    EXPECT_TRUE(CObjectManager::FindObject(kItem | 1)->IsContainer());
    EXPECT_TRUE(CObjectManager::FindObject(kItem | 2)->IsMap());
    EXPECT_TRUE(CObjectManager::FindObject(kItem | 3)->IsCorpse());
    // In 0x4005 the 0x4000 bit marks a multi and the rest, 5, is its id. The object itself is
    // given graphic 1, so the id has to be read from the component list.
    auto* multi = static_cast<CItemObj*>(CObjectManager::FindObject(kItem | 4));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->graphic, 1);
    ASSERT_TRUE(multi->multiComponents);
    EXPECT_EQ(multi->multiComponents->multiId, 5);
}

TEST_F(ObjectManagerTest, AnnouncedStepsQueueUntilFourThenTheMobileJumps) {
    const uint32_t serial = 0x2000;
    Move(serial, 400, kCentre + 1, kCentre, 0, 2);
    CMobile* m = MobileOf(serial);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->stepCount, 0);
    // A message that repeats the present state is no step. Queued, it would use up one of the four
    // places.
    Move(serial, 400, kCentre + 1, kCentre, 0, 2);  // equal to its own state
    EXPECT_EQ(m->stepCount, 0);
    Move(serial, 400, kCentre + 2, kCentre, 0, 2);
    Move(serial, 400, kCentre + 2, kCentre, 0, 2);  // equal to the last queued step
    EXPECT_EQ(m->stepCount, 1);
    // Three more steps join the one already waiting, which fills the queue at four.
    for (int32_t x = kCentre + 3; x <= kCentre + 5; ++x) Move(serial, 400, x, kCentre, 0, 2);
    ASSERT_EQ(m->stepCount, 4);
    // Queued steps do not move the mobile; only UpdateMovement takes them, and it has not run yet.
    EXPECT_EQ(m->locX, kCentre + 1);

    // The fifth step finds the queue full. The waiting steps are dropped and the mobile is put
    // straight at the announced cell. Of the direction byte 0x84 only the 4 arrives in direction.
    Move(serial, 400, kCentre + 9, kCentre + 1, 5, 0x84);
    EXPECT_EQ(m->stepCount, 0);
    EXPECT_EQ(m->locX, kCentre + 9);
    EXPECT_EQ(m->locY, kCentre + 1);
    EXPECT_EQ(m->z, 5);
    EXPECT_EQ(m->direction, 4);
    EXPECT_EQ(m->stepFramesLeft, 1);
    EXPECT_TRUE(m->inList);
}

TEST_F(ObjectManagerTest, UpdateMovementTakesQueuedStepsWithDropsAndJumps) {
    const uint32_t serial = 0x2001;
    Move(serial, 400, kCentre + 1, kCentre, 30, 2);
    CMobile* m = MobileOf(serial);
    ASSERT_TRUE(m);

    // One tile down by 22: the step takes the frames of a drop.
    Move(serial, 400, kCentre + 2, kCentre + 1, 8, 3);
    CObjectManager::UpdateMovement();
    // The mobile takes its new cell at the start of the step, and prevX and prevZ keep the old one
    // for drawing the way between.
    EXPECT_EQ(m->locX, kCentre + 2);
    EXPECT_EQ(m->locY, kCentre + 1);
    EXPECT_EQ(m->z, 8);
    EXPECT_EQ(m->prevX, kCentre + 1);
    EXPECT_EQ(m->prevZ, 30);
    EXPECT_EQ(m->bigDrop, 1);
    // The fall is the old z less the new one: 30 - 8 = 22.
    EXPECT_EQ(m->dropAmount, 22);
    EXPECT_EQ(m->direction, 3);
    const int32_t n = GetFramesPerTile(m);
    EXPECT_EQ(m->stepFramesLeft, std::max(n - 1, 0));
    // With a single frame per tile the step is over at once and has no offset to check. With n =
    // 4, for example, 3 frames are left and the offset is 44 * 3 / 4 = 33.
    if (n > 1) {
        EXPECT_EQ(m->stepOffsetY, 44 * m->stepFramesLeft / n);
    }
    EXPECT_TRUE(m->inList);
    EXPECT_EQ(m->stepCount, 0);

    // Let the step end, then two tiles at once: shown as a jump.
    for (int32_t i = 0; i < 64 && m->stepFramesLeft; ++i) CObjectManager::UpdateMovement();
    ASSERT_EQ(m->stepFramesLeft, 0);
    Move(serial, 400, kCentre + 4, kCentre + 1, 8, 2);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->locX, kCentre + 4);
    EXPECT_EQ(m->bigDrop, 0);
    // A jump takes no frames, so there is neither a step left to draw nor an offset.
    EXPECT_EQ(m->stepFramesLeft, 0);
    EXPECT_EQ(m->stepOffsetX, 0);
}

// An idle client sleeps through ticks only once nothing steps or settles: a stepping mobile, and
// one not yet at rest, want every tick; once all rest nothing waits on the clock. The resting
// mobile's chance of an idle action is drawn for each tick slept through at the next step.
TEST_F(ObjectManagerTest, MovementWantsEveryTickUntilAllRestAndIdleChancesCatchUp) {
    // The player is set to rest by hand, otherwise it would ask for ticks itself and hide what the
    // other mobile asks for.
    pPlayerObject->atRest = 1;
    CObjectManager::UpdateMovement();
    // UINT32_MAX stands for "nothing is waiting", while 0 means that work is due at once.
    EXPECT_EQ(CObjectManager::MsUntilMovementWork(clock_.clock.TickCount()), UINT32_MAX);
    const uint32_t serial = 0x2005;
    Move(serial, 400, kCentre + 1, kCentre, 0, 2);
    Move(serial, 400, kCentre + 2, kCentre, 0, 2);
    CMobile* m = MobileOf(serial);
    ASSERT_TRUE(m);
    EXPECT_EQ(CObjectManager::MsUntilMovementWork(clock_.clock.TickCount()), 0u) << "a queued step";
    for (int32_t i = 0; i < 64 && (m->stepFramesLeft || m->stepCount); ++i) {
        clock_.clock.Advance(100);
        CObjectManager::UpdateMovement();
    }
    ASSERT_EQ(m->stepFramesLeft, 0);
    EXPECT_EQ(CObjectManager::MsUntilMovementWork(clock_.clock.TickCount()), 0u) << "settling after its step";
    // More than the two seconds a standing mobile needs before it rests.
    clock_.clock.Advance(2100);
    CObjectManager::UpdateMovement();
    ASSERT_TRUE(m->atRest);
    EXPECT_EQ(CObjectManager::MsUntilMovementWork(clock_.clock.TickCount()), UINT32_MAX);

    // 15 s at rest, then a step after four ticks of sleep: four draws, the fourth starts an action.
    {
        // A draw of 50 starts no action, so this update gets past the 15 seconds quietly, and the
        // next one has just the last 400 ms to catch up on.
        mvtest::ScopedRandom never({50});
        clock_.clock.Advance(15000);
        CObjectManager::UpdateMovement();
    }
    // One draw for each of the four ticks of 100 ms. Only the last value, 0, starts the action, so
    // fewer than four draws would leave the mobile still.
    mvtest::ScopedRandom random({50, 50, 50, 0});
    // The player would otherwise take values from the same random sequence and shift the ones
    // meant for the mobile.
    pPlayerObject->warMode = 1;  // the player draws nothing
    clock_.clock.Advance(400);
    CObjectManager::UpdateMovement();
    EXPECT_TRUE(m->anim.playing);
    EXPECT_EQ(CObjectManager::MsUntilMovementWork(clock_.clock.TickCount()), 0u) << "an idle action plays";
    pPlayerObject->warMode = 0;
}

// A light a mobile carries follows it: each frame of a step redraws the light where it fell before
// the frame and where it falls after; a worn item that gives no light asks for nothing.
TEST_F(ObjectManagerTest, ALightCarriedByAStepperIsRedrawnBeforeAndAfterEachFrame) {
    struct LightHooks : SceneHooks {
        CMobile* carrier = nullptr;
        std::vector<std::pair<CObj*, Point>> lit;  // the light and its carrier's step offset then
        // The offset is copied at the moment of the call, since it is what tells a redraw before
        // the frame from one after it.
        void DirtyLightRect(CObj* o) override { lit.push_back({o, {carrier->stepOffsetX, carrier->stepOffsetY}}); }
    } hooks;
    const uint32_t mob = 0x2004, torch = kItem | 20, worn = kItem | 21;
    Move(mob, 400, kCentre + 1, kCentre, 0, 2);
    CMobile* m = MobileOf(mob);
    ASSERT_TRUE(m);
    Move(torch, forge::kLightGraphic, kCentre + 1, kCentre);
    Move(worn, forge::kWornGraphic, kCentre + 1, kCentre);
    auto* light = static_cast<CItemObj*>(CObjectManager::FindObject(torch));
    auto* cloth = static_cast<CItemObj*>(CObjectManager::FindObject(worn));
    ASSERT_TRUE(light && cloth);
    ASSERT_TRUE(light->Equip(m, 2));
    ASSERT_TRUE(cloth->Equip(m, forge::kWornLayer));
    ASSERT_TRUE(light->inLightList);
    // The carrier must be set before the hooks are installed, because DirtyLightRect reads through
    // it without a check.
    hooks.carrier = m;
    DrawManager::SetSceneHooks(&hooks);
    // A failed assertion leaves the test early, so the hooks are removed by a destructor. Being
    // declared after hooks, this object is destroyed first, and the draw manager never keeps a
    // pointer to hooks that are gone.
    struct Uninstall {
        ~Uninstall() { DrawManager::SetSceneHooks(nullptr); }
    } uninstall;

    CObjectManager::UpdateMovement();  // standing: nothing moves
    EXPECT_TRUE(hooks.lit.empty());
    Move(mob, 400, kCentre + 2, kCentre, 0, 2);
    for (int32_t frame = 0; frame < 64 && (m->stepFramesLeft || m->stepCount); ++frame) {
        SCOPED_TRACE(frame);
        // Cleared for each frame, so the size of 2 means exactly one redraw before and one after,
        // and none for the cloth.
        hooks.lit.clear();
        // Taken ahead of the update, which changes the offset; the first redraw must still have
        // seen this value.
        const Point before{m->stepOffsetX, m->stepOffsetY};
        CObjectManager::UpdateMovement();
        ASSERT_EQ(hooks.lit.size(), 2u);
        EXPECT_EQ(hooks.lit[0], std::make_pair(static_cast<CObj*>(light), before));
        EXPECT_EQ(hooks.lit[1], std::make_pair(static_cast<CObj*>(light), Point{m->stepOffsetX, m->stepOffsetY}));
    }
}

TEST_F(ObjectManagerTest, AMobileStandingStillComesToRestAfterTwoSeconds) {
    const uint32_t serial = 0x2002;
    Move(serial, 400, kCentre + 1, kCentre);
    CMobile* m = MobileOf(serial);
    ASSERT_TRUE(m);
    // Exactly two seconds are not enough yet. The single millisecond added below tips it over.
    clock_.clock.Advance(2000);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->atRest, 0);
    clock_.clock.Advance(1);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->atRest, 1);
    EXPECT_EQ(m->frameCounter, 3);
    EXPECT_TRUE(m->inList);
}

TEST_F(ObjectManagerTest, ObjectsThatWanderOutOfRangeAreReleasedAtTheEndOfTheWalk) {
    // The dynamic list runs newest first: the mobile, then the item it wears (released with the
    // mobile while the walk stands on the mobile), then the bag and the coin in it.
    const uint32_t bag = kItem | 10, coin = kItem | 11, worn = kItem | 12, mob = 0x2003;
    Move(bag, forge::kContainerGraphic, kCentre + 2, kCentre);
    CObjectManager::CreateObject(coin, forge::kFloorGraphic, 0, 1, 5, 5, bag, 0);
    Move(worn, forge::kWornGraphic, kCentre + 3, kCentre);
    Move(mob, 400, kCentre + 3, kCentre);
    auto* item = static_cast<CItemObj*>(CObjectManager::FindObject(worn));
    ASSERT_TRUE(item);
    item->RemoveFromWorld();
    ASSERT_TRUE(item->Equip(MobileOf(mob), forge::kWornLayer));
    // The case depends on this order. Releasing the mobile also releases the item right behind it
    // in the list, so a walk that had merely remembered its next object would go on from a
    // released one.
    ASSERT_EQ(Lists().dynamicHead, CObjectManager::FindObject(mob));
    ASSERT_EQ(Lists().dynamicHead->nextDynamic, item);
    const int32_t inUse = ObjectPools::Dynamics().inUse;

    // The nearest object is now 27 tiles from the centre, well past the 18 that are kept.
    PlacePlayer(kCentre + 30, kCentre);  // the centre moves away; the objects stay where they are
    CObjectManager::UpdateMovement();
    EXPECT_FALSE(CObjectManager::InWalk());
    for (uint32_t serial : {bag, coin, worn, mob}) EXPECT_FALSE(CObjectManager::FindObject(serial)) << serial;
    EXPECT_EQ(Lists().dynamicHead, pPlayerObject);
    EXPECT_EQ(pPlayerObject->nextDynamic, nullptr);
    // Four objects go, but the count falls by only two, because the bag and the mobile are not
    // counted in this pool.
    EXPECT_EQ(ObjectPools::Dynamics().inUse, inUse - 2);  // the coin and the worn item
    EXPECT_EQ(CObjectManager::FindObject(kPlayerSerial), pPlayerObject);
}

TEST_F(ObjectManagerTest, ContainerRecordsThatWouldMakeACycleOrFreeTheirContainerAreRefused) {
    const uint32_t outer = kItem | 20, inner = kItem | 21, content = kItem | 22;
    // Builds the chain the cases work on: content lies in inner, inner in outer, and outer in the
    // world.
    Move(outer, forge::kContainerGraphic, kCentre + 1, kCentre);
    CObjectManager::CreateObject(inner, forge::kContainerGraphic, 0, 1, 10, 10, outer, 0);
    CObjectManager::CreateObject(content, forge::kFloorGraphic, 0, 1, 20, 20, inner, 0);
    ASSERT_TRUE(CObjectManager::FindObject(content));

    struct Case {
        const char* what;
        uint32_t serial, container;
    };
    // For an item that already exists, a record releases the old object first. Releasing inner or
    // outer would therefore take away the very container the record names.
    const Case cases[] = {
        {"the container itself", inner, inner},
        {"an ancestor of the container", outer, inner},
        {"a mobile serial", 0x3000, inner},
        {"the player", kPlayerSerial, outer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = mvtest::LogDuring(
            [&] { CObjectManager::CreateObject(c.serial, forge::kFloorGraphic, 0, 1, 1, 1, c.container, 0); });
        EXPECT_NE(log.find("refused"), std::string::npos) << log;
        auto* o = static_cast<CItemObj*>(CObjectManager::FindObject(outer));
        auto* i = static_cast<CItemObj*>(CObjectManager::FindObject(inner));
        auto* x = static_cast<CItemObj*>(CObjectManager::FindObject(content));
        // The cases share one chain, so each refusal has to leave all three objects and their
        // parents as they were for the next case.
        ASSERT_TRUE(o && i && x);
        EXPECT_EQ(x->parent, i);
        EXPECT_EQ(i->parent, o);
        EXPECT_EQ(o->parent, nullptr);
        EXPECT_EQ(x->Outermost(), o);
        EXPECT_FALSE(o->notPlaced);
        EXPECT_EQ(pPlayerObject->parent, nullptr);
        // A refused record must not leave a new object behind either.
        EXPECT_FALSE(CObjectManager::FindObject(0x3000));
    }
    // A record for an existing item moves it; the container is looked up again after the release.
    CObjectManager::CreateObject(content, forge::kFloorGraphic, 0, 2, 7, 7, outer, 0);
    auto* moved = static_cast<CItemObj*>(CObjectManager::FindObject(content));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parent, CObjectManager::FindObject(outer));
    // The amount comes from the new record, which said 2, and not from the old object.
    EXPECT_EQ(moved->amount, 2);
}

TEST_F(ObjectManagerTest, ALiftTakesASingleItemAndAsksForTheAmountOfAStack) {
    const uint32_t one = kItem | 30, stack = kItem | 31;
    Move(one, forge::kStackableGraphic, kCentre + 1, kCentre, 0, 0, 1);
    Move(stack, forge::kStackableGraphic, kCentre, kCentre + 1, 0, 0, 2);

    // The second argument is the amount to lift, and 0 leaves it open. A single item needs no
    // question, so the lift is sent at once with an amount of 1.
    CObjectManager::GetObject(CObjectManager::FindObject(one), 0);
    ASSERT_EQ(actions_.lifts.size(), 1u);
    EXPECT_EQ(actions_.lifts[0], (std::pair<uint32_t, uint16_t>{one, 1}));
    EXPECT_EQ(HeldItem.serial, one);
    EXPECT_EQ(HeldItem.held, 1);
    EXPECT_EQ(HeldItem.x, kCentre + 1);
    // The item lay on the ground, so no container is noted to put it back into.
    EXPECT_EQ(HeldItem.containerSerial, 0u);
    // Once lifted, the object is gone from the world, and only HeldItem still knows about it.
    EXPECT_FALSE(CObjectManager::FindObject(one));

    // The stack waits for the amount window (or, without one, stays where it is).
    CObjectManager::GetObject(CObjectManager::FindObject(stack), 0);
    EXPECT_EQ(actions_.lifts.size(), 1u);
    EXPECT_TRUE(CObjectManager::FindObject(stack));
    EXPECT_EQ(HeldItem.serial, one);
    // Once the server answered the first lift, a lift with an amount goes at once.
    EndHeldItem("accepted");
    CObjectManager::GetObject(CObjectManager::FindObject(stack), 1);
    ASSERT_EQ(actions_.lifts.size(), 2u);
    // One piece of the stack of two is asked for, so the amount is the one passed in and not the
    // whole stack.
    EXPECT_EQ(actions_.lifts[1], (std::pair<uint32_t, uint16_t>{stack, 1}));
}

TEST_F(ObjectManagerTest, NormalizeHueKeepsTheFlagBitsOfOutOfRangeHues) {
    // The hue proper runs up to 2999, and 3000 falls back to 1. The bits above it survive the
    // change, so 0xC000 | 3000 becomes 0xC001. A hue of 0 keeps 0x8000 but loses 0x4000.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0, 0},    {0x8000, 0x8000},        {0x4000, 0},      {5, 5}, {2999, 2999},
        {3000, 1}, {0xC000 | 3000, 0xC001}, {0x8005, 0x8005},
    };
    for (auto [in, out] : cases) EXPECT_EQ(NormalizeHue(in), out) << in;
}

TEST_F(ObjectManagerTest, UsingAScrollBeginsItsCommandTarget) {
    struct Commands : RecordingActions {
        std::vector<std::pair<int32_t, uint32_t>> targets;
        std::vector<uint32_t> uses;
        void BeginCommandTarget(const char* command, int32_t kind, uint32_t serial) override {
            if (std::string(command) == "scroll") targets.push_back({kind, serial});
        }
        void SendUse(uint32_t serial) override { uses.push_back(serial); }
    } commands;
    SetObjectActionSink(&commands);
    // Each graphic is paired with the target kind its command should get. A kind of -1 stands for
    // graphics that are no scroll and are simply used.
    const std::pair<uint16_t, int32_t> cases[] = {{899, 2}, {3831, 2}, {3828, 1}, {3833, 0}, {7981, -1}, {1, -1}};
    uint32_t serial = kItem | 50;
    for (auto [graphic, kind] : cases) {
        SCOPED_TRACE(graphic);
        Move(++serial, graphic, kCentre + 1, kCentre);
        commands.targets.clear();
        commands.uses.clear();
        CObjectManager::UseObject(CObjectManager::FindObject(serial));
        // Kind 0 is a real target kind, so the test is for below zero and not for zero.
        if (kind < 0) {
            EXPECT_EQ(commands.uses, std::vector<uint32_t>{serial});
        } else {
            ASSERT_EQ(commands.targets.size(), 1u);
            EXPECT_EQ(commands.targets[0], (std::pair<int32_t, uint32_t>{kind, serial}));
        }
        // The serial is remembered on both ways, whether a target begins or a use is sent.
        EXPECT_EQ(CObjectManager::LastUsedSerial(), serial);
    }
    // The local sink ends with this function, so the fixture's own is put back first.
    SetObjectActionSink(&actions_);
}

TEST_F(ObjectManagerTest, FollowingAMobileThatCannotBeReachedSaysSo) {
    const uint32_t serial = 0x2004;
    Move(serial, 400, kCentre + 2, kCentre);
    // Following is switched on directly in the player's state, so the moves below are what
    // triggers a search.
    pPlayerObject->following = 1;
    pPlayerObject->followSerial = serial;
    Move(serial, 400, kCentre + 3, kCentre);  // 3 tiles: close enough
    EXPECT_EQ(actions_.followSearches, 0);
    // At 4 tiles a path is looked for. No movement update runs here, so the mobile still stands 2
    // tiles away with its steps queued, and the distance must come from the announced cell.
    Move(serial, 400, kCentre + 4, kCentre);
    EXPECT_EQ(actions_.followSearches, 1);
    EXPECT_EQ(actions_.messages, std::vector<std::string>{"Can't get there (follow)"});
    actions_.pathExists = true;
    Move(serial, 400, kCentre + 5, kCentre);
    // With a path found there is nothing to report, so the one message from before stays the only
    // one.
    EXPECT_EQ(actions_.messages.size(), 1u);
}

TEST_F(ObjectManagerTest, TheWorldResetReleasesEverythingButThePlayer) {
    Move(kItem | 60, forge::kContainerGraphic, kCentre + 1, kCentre);
    CObjectManager::CreateObject(kItem | 61, forge::kFloorGraphic, 0, 1, 1, 1, kItem | 60, 0);
    // A multi is included so that the check of the multi list below has something to prove.
    Move(kItem | 62, 0x4005, kCentre - 3, kCentre);
    Move(0x2005, 400, kCentre, kCentre + 2);
    // An item the server put into the player (a mobile, named as its container) on no layer.
    CObjectManager::CreateObject(kItem | 63, forge::kFloorGraphic, 0, 1, 1, 1, pPlayerObject->serial, 0);
    CObjectManager::DeleteAllObjects();
    EXPECT_EQ(Lists().worldHead, nullptr);
    EXPECT_EQ(Lists().multiHead, nullptr);
    // With the player as the only entry, the content of the container and the item put into the
    // player must be gone too.
    EXPECT_EQ(Lists().dynamicHead, pPlayerObject);
    EXPECT_EQ(pPlayerObject->nextDynamic, nullptr);
    // The player object survives the reset but is taken out of the world, so it has to be placed
    // again before play goes on.
    EXPECT_TRUE(pPlayerObject->notPlaced);
}

}  // namespace
