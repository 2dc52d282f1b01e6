/*
 * Exercises the life of a mobile: construction and release, notoriety, death, idle and ordered
 * animations, worn items, footsteps, walk keys, redrawing and range. Much of what a mobile does
 * ends in process-wide state, such as the mobile and light lists, the death table, the settings
 * and the installed hooks, so the fixture resets what it uses and the helper classes install
 * recording hooks for the length of a test. Mobiles made through the fixture belong to its vector
 * and are released from there, mostly last one first. Time and random draws are set by the tests,
 * which makes limits testable to the millisecond.
 */
#include "world/mobile.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/text/sequence.h"
#include "support/draw_items.h"
#include "support/test_env.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/object_pools.h"

namespace {

// Item serials are built by setting this bit beside a small number: kItem | 7 is 0x40000007.
constexpr uint32_t kItem = 0x40000000;

struct Sound {
    int32_t id;
    // When false, the sound came through Play and the coordinates are just zero fillers.
    bool positioned;
    int32_t x, y, z;
};

class RecordingSink : public FootstepSink {
  public:
    void Play(int32_t sound) override { sounds.push_back({sound, false, 0, 0, 0}); }
    void PlayAt(int32_t sound, int32_t x, int32_t y, int32_t z) override { sounds.push_back({sound, true, x, y, z}); }
    std::vector<Sound> sounds;
};

// The sink is a member, so it outlives TearDown, which detaches it before the mobiles go. The
// mobiles are released before the death table is cleared, because a mobile's destructor still
// works on that table.
class MobileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetNotorietyWarningForTest();
        ClearDeathTableForTest();
        g_settings = Settings{};
        SetFootstepSink(&sink);
    }
    void TearDown() override {
        SetFootstepSink(nullptr);
        SetRecordingSequence(nullptr);
        mobiles.clear();
        ClearDeathTableForTest();
        ResetNotorietyWarningForTest();
        g_settings = Settings{};
    }
    // The vector owns the mobiles but gives them up through Release instead of a plain delete.
    struct Releaser {
        void operator()(CMobile* m) const { m->Release(); }
    };
    CMobile* Make(uint32_t serial, uint16_t body) {
        mobiles.emplace_back(new CMobile(serial, body, 0));
        return mobiles.back().get();
    }
    // The constructor also makes this object pPlayerObject. The returned pointer stays owned by
    // the vector, so a test must not free it.
    CPlayerMobile* MakePlayer(uint32_t serial = 1, uint16_t body = 400) {
        auto* p = new CPlayerMobile(serial, body, 0);
        mobiles.emplace_back(p);
        return p;
    }

    // Stands still until a test advances it, so a mobile's lastMoveTime can be compared exactly.
    mvtest::ScopedSteppedClock clock;
    RecordingSink sink;
    std::vector<std::unique_ptr<CMobile, Releaser>> mobiles;
};

TEST_F(MobileTest, NotorietyAbove100CountsModuloAndSwitchesTheWarningForGood) {
    CMobile* m = Make(2, 400);
    m->SetNotoriety(105);
    EXPECT_TRUE(NotorietyWarning());  // storing is no query
    // 105 is read as 105 % 100 = 5. The stored value alone leaves the warning on; it is off once
    // the queries have met a value above 100.
    EXPECT_EQ(m->GetNotoriety(), 5);
    EXPECT_FALSE(m->IsNotCriminal());
    EXPECT_TRUE(m->IsNotInnocent());
    EXPECT_FALSE(NotorietyWarning());
    m->SetNotoriety(1);
    EXPECT_FALSE(m->IsNotInnocent());
    EXPECT_FALSE(NotorietyWarning());  // stays switched
}

TEST_F(MobileTest, NotorietyQueriesBelow100KeepTheWarning) {
    CMobile* m = Make(2, 400);
    struct Case {
        int32_t notoriety;
        bool notInnocent, notCriminal;
    } cases[] = {{1, false, true}, {3, true, true}, {4, true, false}, {6, true, false}, {7, true, true}};
    // The two queries are negated, so true for both means neither: 3 and 7 are neither innocent
    // nor criminal, 1 is innocent, 4 and 6 are criminal.
    for (const Case& c : cases) {
        m->SetNotoriety(c.notoriety);
        EXPECT_EQ(m->IsNotInnocent(), c.notInnocent) << c.notoriety;
        EXPECT_EQ(m->IsNotCriminal(), c.notCriminal) << c.notoriety;
    }
    EXPECT_TRUE(NotorietyWarning());
}

TEST_F(MobileTest, ThePlayerIsNeitherInnocentNorCriminalWhateverItsNotoriety) {
    CPlayerMobile* p = MakePlayer();
    // 101 is included because a value above 100 must not lead to a different answer for the player
    // either.
    for (int32_t n : {1, 4, 5, 6, 101}) {
        p->SetNotoriety(n);
        EXPECT_TRUE(p->IsNotInnocent()) << n;
        EXPECT_TRUE(p->IsNotCriminal()) << n;
    }
}

TEST_F(MobileTest, ConstructionListsAndCountsDestructionUndoesIt) {
    const int32_t before = Lists().mobileCount;
    CMobile* a = Make(2, 400);
    CPlayerMobile* p = MakePlayer(3);
    EXPECT_EQ(Lists().mobileCount, before + 2);
    // New mobiles go in at the head, so the player, made second, comes first and links on to `a`.
    EXPECT_EQ(Lists().mobileHead, p);
    EXPECT_EQ(p->nextMobile, a);
    EXPECT_EQ(pPlayerObject, p);
    EXPECT_EQ(a->animIndex, -1);
    EXPECT_EQ(a->lastMoveTime, clock.clock.TickCount());
    EXPECT_EQ(p->strength, -1);
    EXPECT_EQ(p->dexterity, -1);
    EXPECT_EQ(p->intelligence, -1);
    mobiles.pop_back();  // the player
    EXPECT_EQ(pPlayerObject, nullptr);
    EXPECT_EQ(Lists().mobileHead, a);
    // With the head gone, its successor must lose the back link too, or it would point at a
    // released object.
    EXPECT_EQ(a->prevMobile, nullptr);
    mobiles.clear();
    EXPECT_EQ(Lists().mobileCount, before);
    EXPECT_EQ(Lists().mobileHead, nullptr);
}

TEST_F(MobileTest, ASecondDeathForOneCorpseAddsNoRow) {
    CMobile* a = Make(2, 400);
    CMobile* b = Make(3, 400);
    a->direction = 3;
    a->Die(kItem | 7, 1);
    // Dying sets the top bit of the serial: 2 becomes 0x80000002. The death table stores this new
    // serial, so the look-up by plain 2 at the end of the test finds nothing.
    EXPECT_EQ(a->serial, 0x80000002u);
    b->Die(kItem | 7, 0);
    // The row of the first death stays as it was; the second one neither replaces nor changes it.
    ASSERT_EQ(DeathTable().size(), 1u);
    EXPECT_EQ(DeathTable()[0].mobileSerial, 0x80000002u);
    EXPECT_EQ(DeathTable()[0].direction, 3u);
    EXPECT_EQ(DeathTable()[0].flag, 1u);
    // The return value tells whether a row was added: 0 for a corpse already in the table, 1 for a
    // new one.
    EXPECT_EQ(AddDeathRecord(kItem | 7, 5, 0, 0), 0);
    EXPECT_EQ(AddDeathRecord(kItem | 8, 5, 0, 0), 1);
    // A zero serial leaves that key out of the search, so a row can be found by its corpse or by
    // its mobile alone.
    EXPECT_TRUE(IsInDeathTable(kItem | 8, 0));
    EXPECT_TRUE(IsInDeathTable(0, 0x80000002u));
    EXPECT_FALSE(IsInDeathTable(0, 2));
}

// The bodies sit on both sides of the limits 149/150, 199/200 and 399/400, where the action or the
// frame count changes. The flag picks between two actions, for example 0x82 and 0x83 for body 149,
// while the rows for 150 and 199 give 0x88 with either flag.
TEST_F(MobileTest, DeathPlaysTheActionOfTheBody) {
    struct Case {
        uint16_t body;
        int32_t flag;
        int16_t action, frames;
    } cases[] = {{149, 1, 0x82, 5}, {149, 0, 0x83, 5}, {150, 1, 0x88, 15}, {199, 0, 0x88, 15},
                 {200, 1, 0x88, 5}, {399, 0, 0x8C, 5}, {400, 1, 0x95, 5},  {401, 0, 0x96, 5}};
    for (const Case& c : cases) {
        CMobile* m = Make(10 + c.body, c.body);
        m->Die(0, c.flag);
        EXPECT_EQ(m->anim.playing, 1) << c.body;
        EXPECT_EQ(m->anim.action, c.action) << c.body;
        EXPECT_EQ(m->anim.frameCount, c.frames) << c.body;
        EXPECT_EQ(m->anim.repeatCount, 1) << c.body;
        EXPECT_EQ(m->anim.backward, 0) << c.body;
        EXPECT_EQ(m->anim.repeat, 0) << c.body;
    }
    EXPECT_TRUE(DeathTable().empty());  // no corpse given
}

TEST_F(MobileTest, GhostsHaveNoWarModeAndMakeNoFootsteps) {
    for (uint16_t body : {402, 403}) {
        CMobile* ghost = Make(body, body);
        SetServerFlags(ghost, 0x40);
        EXPECT_EQ(ghost->warMode, 0) << body;
        // The flag byte is kept as sent; just the war mode derived from bit 0x40 is withheld from
        // a ghost.
        EXPECT_EQ(ghost->serverFlags, 0x40) << body;
        // Counter 1 gives sound 299 for a walking body 400, so silence here comes from the body.
        ghost->frameCounter = 1;
        ghost->PlayFootstep();
    }
    EXPECT_TRUE(sink.sounds.empty());
    CMobile* living = Make(5, 400);
    SetServerFlags(living, 0x40);
    EXPECT_EQ(living->warMode, 1);
    SetServerFlags(living, 0);
    EXPECT_EQ(living->warMode, 0);
}

TEST_F(MobileTest, IdleAnimationsWaitForQuietAndFewMobiles) {
    // A draw of 0 leaves the remainder 0, which plays an action, so the checks that see nothing
    // playing are down to the time or the crowd.
    mvtest::ScopedRandom random({0});
    CMobile* m = Make(2, 300);
    m->IdleAnimation();
    EXPECT_EQ(m->anim.playing, 0);  // not yet 15 s since the last move
    clock.clock.Advance(15000);
    m->IdleAnimation();
    EXPECT_EQ(m->anim.playing, 0);  // exactly 15 s is not more
    // Now 15001 ms have passed, and the time condition holds for the rest of the test.
    clock.clock.Advance(1);

    std::vector<CMobile*> crowd;
    for (uint32_t i = 0; i < 20; ++i) crowd.push_back(Make(100 + i, 400));  // 21 mobiles
    m->IdleAnimation();
    EXPECT_EQ(m->anim.playing, 0);
    mobiles.pop_back();  // 20 mobiles
    m->IdleAnimation();
    EXPECT_EQ(m->anim.playing, 1);
    // Body 300 with remainder 0 gets action 10 with 3 frames. Starting it also sets lastMoveTime,
    // so the quiet time starts again.
    EXPECT_EQ(m->anim.action, 10);
    EXPECT_EQ(m->anim.frameCount, 3);
    EXPECT_EQ(m->lastMoveTime, clock.clock.TickCount());
}

TEST_F(MobileTest, IdleActionsByBodyAndDraw) {
    struct Case {
        uint16_t body;
        uint32_t r;
        int16_t action, frames, repeat;
    } cases[] = {
        {21, 1, 17, 5, 1},  {21, 0, 18, 5, 1},  {5, 0, 17, 5, 0},   {100, 1, 17, 5, 0},
        {100, 0, 18, 5, 0}, {150, 1, 3, 15, 0}, {199, 0, 4, 20, 0}, {200, 1, 9, 5, 0},
        {399, 0, 10, 3, 0}, {400, 1, 5, 5, 1},  {400, 0, 6, 5, 0},
    };
    for (const Case& c : cases) {
        CMobile* m = Make(c.body, c.body);
        // A new mobile takes the current time as its last move, so each round has to let more than
        // 15 s pass again.
        clock.clock.Advance(20000);
        // r = rand() % (4 * mobiles + 120): a draw of exactly that modulus plus r gives r.
        mvtest::ScopedRandom random({uint32_t(4 * Lists().mobileCount + 120) + c.r});
        // With a single mobile the modulus is 4 * 1 + 120 = 124; for r = 1 the draw is 125, and
        // 125 % 124 = 1. The draw is worked out after Make because the new mobile counts too.
        m->IdleAnimation();
        EXPECT_EQ(m->anim.playing, 1) << c.body << " r " << c.r;
        EXPECT_EQ(m->anim.action, c.action) << c.body << " r " << c.r;
        EXPECT_EQ(m->anim.frameCount, c.frames) << c.body << " r " << c.r;
        EXPECT_EQ(m->anim.repeat, c.repeat) << c.body << " r " << c.r;
        mobiles.pop_back();
    }
    CMobile* m = Make(2, 400);
    clock.clock.Advance(20000);
    // Remainders 0 and 1 start an action in the table above; 2 is the first that does not, even
    // though the waiting time is over.
    mvtest::ScopedRandom two({2});
    m->IdleAnimation();
    EXPECT_EQ(m->anim.playing, 0);
}

// PlayAnimation writes into the sequence instead of playing while one is being recorded. Deaths
// and idle actions do not take that way: they play at once and leave the sequence empty.
TEST_F(MobileTest, DeathsAndIdlingPlayWhileASequenceIsRecorded) {
    CSequence recording;
    SetRecordingSequence(&recording);
    CMobile* dying = Make(0x30, 400);
    dying->Die(0, 1);
    EXPECT_EQ(dying->anim.playing, 1);
    EXPECT_EQ(dying->anim.action, 0x95);
    CMobile* idle = Make(0x31, 400);
    clock.clock.Advance(20000);
    mvtest::ScopedRandom random({uint32_t(4 * Lists().mobileCount + 120) + 1});
    idle->IdleAnimation();
    EXPECT_EQ(idle->anim.playing, 1);
    EXPECT_EQ(recording.first(), nullptr);
    // The sequence lives on this function's stack, so it is detached before the function returns;
    // TearDown would come too late.
    SetRecordingSequence(nullptr);
}

// Registers itself for its own lifetime. As a local of the test it is gone before TearDown
// releases the mobiles, so it does not hear of those releases.
class PaperdollCounter : public ObjectWindowHooks {
  public:
    PaperdollCounter() { SetObjectWindowHooks(this); }
    ~PaperdollCounter() override { SetObjectWindowHooks(nullptr); }
    void PaperdollChanged(CMobile* mobile) override { told.push_back(mobile); }
    std::vector<CMobile*> told;
};

TEST_F(MobileTest, WearingArmsAndMountsAndTakingOffClearsItThroughTheWorldPath) {
    PaperdollCounter paperdolls;
    CMobile* m = Make(2, 400);
    CItemObj* sword = NewDynamicObj(kItem | 1, 3937, 0);
    CItemObj* dagger = NewDynamicObj(kItem | 3, 3921, 0);
    // 16016 is below 0x4000, so the mask leaves the graphic unchanged.
    CItemObj* horse = NewDynamicObj(kItem | 2, 16016 & 0x3fff, 0);
    ASSERT_TRUE(sword->Equip(m, 2));
    ASSERT_TRUE(dagger->Equip(m, 1));
    ASSERT_TRUE(horse->Equip(m, 25));
    // Layers 1 and 2 count as the hands and layer 25 as the mount; the flags follow from the layer
    // the item is put on.
    EXPECT_EQ(m->armed, 1);
    EXPECT_EQ(m->mounted, 1);
    EXPECT_EQ(m->Layer(2), sword);
    EXPECT_EQ(sword->parent, m);
    EXPECT_EQ(sword->layer, 2);
    EXPECT_EQ(sword->notPlaced, 0);
    EXPECT_TRUE(sword->IsEquipped());
    EXPECT_EQ(paperdolls.told.size(), 3u);

    sword->RemoveFromWorld();
    EXPECT_EQ(m->Layer(2), nullptr);
    EXPECT_EQ(sword->parent, nullptr);
    EXPECT_EQ(sword->notPlaced, 1);
    EXPECT_EQ(m->armed, 1);  // the other hand still holds the dagger
    dagger->RemoveFromWorld();
    EXPECT_EQ(m->armed, 0);
    horse->RemoveFromWorld();
    EXPECT_EQ(m->mounted, 0);
    // Three items put on and three taken off, with one notice each.
    EXPECT_EQ(paperdolls.told.size(), 6u);
    EXPECT_EQ(paperdolls.told.back(), m);

    // Wearing an item that lies elsewhere takes it from there first; the slot's old item comes off.
    ASSERT_TRUE(sword->Equip(m, 2));
    ASSERT_TRUE(dagger->Equip(m, 2));
    EXPECT_EQ(m->Layer(2), dagger);
    EXPECT_EQ(sword->parent, nullptr);
    EXPECT_EQ(sword->notPlaced, 1);
    // Both are unworn by now, so no wearer will release them and the test has to.
    sword->Release();
    horse->Release();
}  // the dagger goes with the mobile

TEST_F(MobileTest, AWornLightSourceIsListedUntilTakenOffOrItsWearerGoes) {
    constexpr uint16_t kTorch = 14612;  // gives light whatever its tile data says
    CMobile* m = Make(2, 400);
    CItemObj* torch = NewDynamicObj(kItem | 1, kTorch, 0);
    CItemObj* held = NewDynamicObj(kItem | 2, kTorch, 0);
    ASSERT_TRUE(held->Equip(m, 0));  // layer 0 (the lifted item) gives no light
    EXPECT_EQ(held->inLightList, 0);
    ASSERT_TRUE(torch->Equip(m, 1));
    EXPECT_EQ(torch->inLightList, 1);
    EXPECT_EQ(Lists().lightHead, torch);
    torch->RemoveFromWorld();
    EXPECT_EQ(Lists().lightHead, nullptr);
    // Put on again so that the release below meets a light that is still worn and listed.
    ASSERT_TRUE(torch->Equip(m, 1));
    mobiles.clear();  // the worn items go with the mobile, out of the light list too
    EXPECT_EQ(Lists().lightHead, nullptr);
    EXPECT_EQ(Lists().lightTail, nullptr);
}

TEST_F(MobileTest, EquipRefusesCyclesAndLayersOutsideTheSlots) {
    CMobile* m = Make(2, 400);
    CMobile* other = Make(3, 400);
    CItemObj* item = NewDynamicObj(kItem | 1, 3937, 0);
    EXPECT_FALSE(m->Equip(m, 1));  // a mobile wearing itself
    // The parent link is set by hand to fake the loop: `other` lies inside m, so m worn by `other`
    // would contain itself. It is cleared again before either mobile is released.
    other->parent = m;  // a wearer that lies inside the item
    EXPECT_FALSE(m->Equip(other, 1));
    other->parent = nullptr;
    for (int32_t layer : {-1, 30, 255}) EXPECT_FALSE(item->Equip(m, layer)) << layer;
    // A refused Equip must leave no half-made link: no parent on the item and no filled slot on
    // the mobile.
    EXPECT_EQ(item->parent, nullptr);
    EXPECT_EQ(item->notPlaced, 1);
    for (int32_t i = 0; i < CMobile::kLayers; ++i) EXPECT_EQ(m->Layer(i), nullptr);
    EXPECT_EQ(m->parent, nullptr);
    item->Release();
}

TEST_F(MobileTest, WalkKeysFillTheFirstFreeSlotAndTakeTheFirstFull) {
    CPlayerMobile* p = MakePlayer();
    EXPECT_EQ(p->TakeWalkKey(), 0u);
    for (uint32_t k = 1; k <= 6; ++k) p->AddWalkKey(k);  // the sixth is dropped
    EXPECT_EQ(p->walkKeys[4], 5u);
    // The second argument is the slot index. There are five slots, 0 to 4, so both calls are
    // ignored and the keys stay as they were.
    p->SetWalkKey(9, 5);
    p->SetWalkKey(9, -1);
    for (uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(p->walkKeys[k - 1], k);
    EXPECT_EQ(p->TakeWalkKey(), 1u);
    // Key 1 has been taken, so the slots hold 0, 2, 3, 4, 5. This call makes them 0, 2, 3, 7, 5,
    // and the next key, 8, goes into the empty first one.
    p->SetWalkKey(7, 3);
    p->AddWalkKey(8);  // into the slot just emptied
    EXPECT_EQ(p->walkKeys[0], 8u);
    // Keys come out in slot order, not in the order they were added. A zero means an empty slot,
    // so it also ends the loop, and a key of 0 could not be told from none.
    std::vector<uint32_t> taken;
    while (uint32_t k = p->TakeWalkKey()) taken.push_back(k);
    EXPECT_EQ(taken, (std::vector<uint32_t>{8, 2, 3, 7, 5}));
}

// On foot the counter is taken modulo 9 when running, so 10 acts like 1; mounted and running it is
// taken modulo 4, so 7 acts like 3. When an action plays, its own frame decides instead: frame 6
// of action 0x87 sounds although the counter is 0.
TEST_F(MobileTest, FootstepFramesOfHumanBodies) {
    struct Case {
        bool mounted, running;
        int32_t counter;
        int16_t playingAction, playingFrame;  // -1: no action plays
        int32_t sound;  // 0: silent
    } cases[] = {
        {false, false, 1, -1, 0, 299},   {false, false, 6, -1, 0, 300},   {false, false, 2, -1, 0, 0},
        {false, true, 10, -1, 0, 299},  // 10 % 9
        {true, false, 1, -1, 0, 299},    {true, false, 3, -1, 0, 0},      {true, true, 1, -1, 0, 297},
        {true, true, 3, -1, 0, 298},     {true, true, 7, -1, 0, 298},  // 7 % 4
        {false, false, 0, 0x87, 6, 300}, {false, false, 0, 0x98, 3, 298}, {false, false, 0, 8, 1, 0},
    };
    for (const Case& c : cases) {
        sink.sounds.clear();
        CMobile* m = Make(2, 400);
        m->locX = 10, m->locY = 20, m->z = 5;
        if (c.mounted) {
            ASSERT_TRUE(NewDynamicObj(kItem | 9, 0x3ea0, 0)->Equip(m, 25));  // released with the mobile
        }
        m->running = c.running;
        m->frameCounter = c.counter;
        // Rows with -1 leave the new mobile without an action, so its frame counter is used.
        if (c.playingAction >= 0) {
            m->anim.playing = 1;
            m->anim.action = c.playingAction;
            m->anim.frame = c.playingFrame;
        }
        m->PlayFootstep();
        if (c.sound == 0) {
            EXPECT_TRUE(sink.sounds.empty()) << c.counter << " " << c.playingAction;
        } else {
            ASSERT_EQ(sink.sounds.size(), 1u) << c.counter << " " << c.playingAction;
            EXPECT_EQ(sink.sounds[0].id, c.sound) << c.counter << " " << c.playingAction;
            EXPECT_TRUE(sink.sounds[0].positioned);
            EXPECT_EQ(sink.sounds[0].x, 10);
            EXPECT_EQ(sink.sounds[0].y, 20);
            EXPECT_EQ(sink.sounds[0].z, 5);
        }
        // Releases the mobile and the mount it wears, so the same serials can be used again in the
        // next round.
        mobiles.pop_back();
    }
}

TEST_F(MobileTest, FootstepsOnlyForAudibleHumansAndThePlayerUnpositioned) {
    CPlayerMobile* p = MakePlayer(1, 400);
    p->frameCounter = 1;
    p->PlayFootstep();
    ASSERT_EQ(sink.sounds.size(), 1u);
    EXPECT_EQ(sink.sounds[0].id, 299);
    EXPECT_FALSE(sink.sounds[0].positioned);

    // Each row departs in one point from a case that sounds, body 400 with no flags, moving and
    // footsteps switched on: a body below or above the human range, flag 0x80, being at rest, or
    // the setting.
    struct Case {
        uint16_t body;
        uint8_t flags;
        int32_t atRest;
        bool setting;
    } silent[] = {{399, 0, 0, true}, {1000, 0, 0, true}, {400, 0x80, 0, true}, {400, 0, 1, true}, {400, 0, 0, false}};
    for (const Case& c : silent) {
        sink.sounds.clear();
        g_settings.Footsteps = c.setting;
        CMobile* m = Make(7, c.body);
        m->serverFlags = c.flags;
        m->atRest = c.atRest;
        m->frameCounter = 1;
        m->PlayFootstep();
        EXPECT_TRUE(sink.sounds.empty()) << c.body << " " << int(c.flags) << " " << c.atRest << " " << c.setting;
        mobiles.pop_back();
    }
}

TEST_F(MobileTest, FramesPerTileFromTheStepTable) {
    CMobile* m = Make(2, 400);
    const GraphicManager::StepFrames f = GraphicManager::stepFrames(400);
    EXPECT_EQ(GetFramesPerTile(m), f.walk);
    m->running = 1;
    EXPECT_EQ(GetFramesPerTile(m), f.run);
    // `running` is still 1 here, yet the result builds on the walk frames: a big drop overrides
    // running, and a drop of 25 adds 4 frames.
    m->bigDrop = 1;
    m->dropAmount = 25;
    EXPECT_EQ(GetFramesPerTile(m), f.walk + 4);
}

TEST_F(MobileTest, AnAnimationWhileASequenceIsRecordedIsRecordedNotPlayed) {
    CMobile* m = Make(0x1234, 400);
    CSequence recording;
    SetRecordingSequence(&recording);
    // The arguments are action, frame count, delay, repeat count, backward and repeat. The record
    // moves the delay from third place to last, which is why 2 is read after 3, 1 and 0 below.
    m->PlayAnimation(12, 7, 2, 3, 1, 0);
    EXPECT_EQ(m->anim.playing, 0);
    ASSERT_NE(recording.first(), nullptr);
    EXPECT_EQ(recording.first()->key, kSequenceMobileAnimation);
    ByteReader r(recording.first()->data.get(), recording.first()->length);
    // Serial, then action, frame count, repeat count, backward, repeat, delay: the replay's layout.
    EXPECT_EQ(r.u32le(), 0x1234u);
    EXPECT_EQ(r.u16le(), 12);
    EXPECT_EQ(r.u16le(), 7);
    EXPECT_EQ(r.u16le(), 3);
    EXPECT_EQ(r.u16le(), 1);
    EXPECT_EQ(r.u16le(), 0);
    EXPECT_EQ(r.u16le(), 2);
    // The serial takes 4 bytes and the six values 2 bytes each, 16 in all, with nothing left over.
    EXPECT_EQ(r.remaining(), 0u);
    MobileActionRecord read;
    ASSERT_TRUE(MobileActionRecord::Read(recording.first()->data.get(), recording.first()->length, read));
    EXPECT_EQ(read.serial, 0x1234u);
    EXPECT_EQ(read.delay, 2);
    // One byte short is refused, so a cut-off record is not read past its end.
    EXPECT_FALSE(MobileActionRecord::Read(recording.first()->data.get(), MobileActionRecord::kBytes - 1, read));

    SetRecordingSequence(nullptr);
    m->PlayAnimation(12, 7, 2, 3, 1, 0);  // backward: from the last frame and repeat
    EXPECT_EQ(m->anim.playing, 1);
    // Positions count from 0, so running backward starts at frame 7 - 1 = 6 and at repeat 3 - 1 =
    // 2.
    EXPECT_EQ(m->anim.frame, 6);
    EXPECT_EQ(m->anim.repeatPosition, 2);
    EXPECT_EQ(m->GetAnimFrame(), 6);
    // The return value is 0 because the mobile is in no animated list here, yet the action does
    // end: the frame reads -1 afterwards.
    EXPECT_EQ(m->StopAction(), 0);
    EXPECT_EQ(m->GetAnimFrame(), -1);
}

TEST_F(MobileTest, FiguresOfAFewBodies) {
    struct Case {
        uint16_t body;
        int32_t art;
    } cases[] = {{5, 24861}, {6, 24858}, {211, 24856}, {292, 24871}, {400, -1}, {7, -1}};
    // -1 means that the body has no figure.
    for (const Case& c : cases) EXPECT_EQ(Make(c.body, c.body)->GetArt(), c.art) << c.body;
}

// ReleaseObject passes on to the base class after noting the object, so the release really takes
// place; the other two calls are just noted.
class RecordingMobileHooks : public MobileHooks {
  public:
    void CancelTrade(CMobile* mobile, CGump* tradeWindow) override { trades.push_back({mobile, tradeWindow}); }
    void MobileGone(CMobile* mobile) override { gone.push_back(mobile); }
    void ReleaseObject(CObj* object) override {
        released.push_back(object);
        MobileHooks::ReleaseObject(object);
    }
    std::vector<std::pair<CMobile*, CGump*>> trades;
    std::vector<CMobile*> gone;
    std::vector<CObj*> released;
};

// The hooks are removed with this object at the end of the test body, before TearDown releases the
// remaining mobiles.
struct ScopedMobileHooks {
    ScopedMobileHooks() { SetMobileHooks(&hooks); }
    ~ScopedMobileHooks() { SetMobileHooks(nullptr); }
    RecordingMobileHooks hooks;
};

TEST_F(MobileTest, DestructionReleasesTheWornItemsStopsFollowingAndForgetsTheDeath) {
    ScopedMobileHooks scoped;
    CPlayerMobile* p = MakePlayer(1);
    CMobile* m = Make(2, 400);
    const size_t liveBefore = ObjHandles::LiveCount();
    for (int32_t layer : {1, 2, 21, 25}) ASSERT_TRUE(NewDynamicObj(kItem | uint32_t(layer), 3937, 0)->Equip(m, layer));
    EXPECT_EQ(ObjHandles::LiveCount(), liveBefore + 4);
    p->following = 1;
    // The player follows serial 2, while Die gives the mobile the serial 0x80000002. The following
    // still has to be over once the mobile is gone.
    p->followSerial = 2;
    m->Die(kItem | 50, 1);
    ASSERT_EQ(DeathTable().size(), 1u);

    mobiles.pop_back();  // m
    // The starting count included the mobile, so losing it and its four items ends one below that
    // count.
    EXPECT_EQ(ObjHandles::LiveCount(), liveBefore - 1);  // the items and the mobile
    EXPECT_EQ(p->following, 0);
    EXPECT_EQ(p->followSerial, 0u);
    EXPECT_TRUE(DeathTable().empty());
    EXPECT_TRUE(scoped.hooks.released.empty());  // the destructor keeps what the rows named
    // The pointer is compared but no longer followed, since the mobile itself is gone.
    ASSERT_EQ(scoped.hooks.gone.size(), 1u);
    EXPECT_EQ(scoped.hooks.gone[0], m);
    EXPECT_TRUE(scoped.hooks.trades.empty());
}

class RecordingAnimatedList : public AnimatedObjectHooks {
  public:
    RecordingAnimatedList() { SetAnimatedObjectHooks(this); }
    ~RecordingAnimatedList() override { SetAnimatedObjectHooks(nullptr); }
    void Add(CMobile* mobile) override {
        // The index is the place in `listed`. The list does not look for duplicates itself, so a
        // second entry would show that PlayAnimation had asked twice.
        mobile->animIndex = int32_t(listed.size());
        listed.push_back(mobile);
    }
    int32_t Remove(CMobile* mobile) override {
        for (CMobile*& m : listed)
            if (m == mobile) {
                // The place is emptied, not erased, so the indexes held by the other mobiles stay
                // right.
                m = nullptr;
                mobile->animIndex = -1;
                return 1;
            }
        return 0;
    }
    std::vector<CMobile*> listed;
};

class ListedMobileTest : public MobileTest {
  protected:
    void SetUp() override {
        MobileTest::SetUp();
        DrawManager::clearMap();
    }
    void TearDown() override {
        // The mobiles leave their cells as they are released, so the map is cleared after them.
        MobileTest::TearDown();
        DrawManager::clearMap();
    }
    CMobile* Listed(uint32_t serial, int16_t x, int16_t y) {
        CMobile* m = Make(serial, 400);
        m->locX = x, m->locY = y;
        m->AddToDrawList();
        return m;
    }
    mvtest::ScopedRecordingScene scene;
};

TEST_F(ListedMobileTest, NotorietyRedrawsTheMobileAndForThePlayerEveryMobile) {
    CMobile* a = Listed(2, 10, 10);
    Listed(3, 12, 10);
    Make(4, 400);  // not listed: nothing to redraw
    // Listing the mobiles marked the scene dirty; emptied so that what is counted next comes from
    // the notoriety change.
    scene.dirty.clear();
    a->SetNotoriety(3);
    EXPECT_EQ(scene.dirty.size(), 1u);
    CPlayerMobile* p = MakePlayer(1);
    p->locX = 11, p->locY = 11;
    p->AddToDrawList();
    scene.dirty.clear();
    p->SetNotoriety(1);
    // These are the two listed mobiles and the player. The mobile with serial 4 is in no cell and
    // adds nothing.
    EXPECT_EQ(scene.dirty.size(), 3u);
}

TEST_F(ListedMobileTest, AnActionJoinsTheAnimatedListAndKeepsTheMobileListed) {
    RecordingAnimatedList list;
    CMobile* m = Listed(2, 10, 10);
    CMobile* loose = Make(3, 400);
    clock.clock.Advance(500);
    m->PlayAnimation(5, 5, 0, 1, 0, 0);
    loose->PlayAnimation(5, 5, 0, 1, 0, 0);
    EXPECT_EQ(m->lastMoveTime, clock.clock.TickCount());
    EXPECT_TRUE(m->inList);
    EXPECT_FALSE(loose->inList);  // an unplaced mobile is not listed by playing
    EXPECT_EQ(list.listed, (std::vector<CMobile*>{m, loose}));
    m->PlayAnimation(6, 5, 0, 1, 0, 0);  // already listed: not twice
    EXPECT_EQ(list.listed.size(), 2u);
    // The first stop takes the mobile out of the animated list and returns 1; the second finds it
    // gone and returns 0.
    EXPECT_EQ(m->StopAction(), 1);
    EXPECT_EQ(m->StopAction(), 0);
    mobiles.pop_back();  // `loose` leaves the animated list as it goes
    EXPECT_EQ(list.listed[1], nullptr);
}

TEST_F(ListedMobileTest, DestructionLeavesTheCellList) {
    CMobile* m = Listed(2, 10, 10);
    // Makes sure the mobile was listed, or the empty cell checked after the release would prove
    // nothing.
    ASSERT_EQ(DrawManager::getFirstInCell(10, 10), m);
    mobiles.clear();
    EXPECT_EQ(DrawManager::getFirstInCell(10, 10), nullptr);
}

// Counts and then passes on, so the corpse is listed and removed as usual.
class CountingCorpse : public CCorpse {
  public:
    using CCorpse::CCorpse;
    void AddToDrawList() override {
        ++added;
        CCorpse::AddToDrawList();
    }
    void RemoveFromDrawList() override {
        ++removed;
        CCorpse::RemoveFromDrawList();
    }
    int added = 0, removed = 0;
};

TEST_F(ListedMobileTest, TheEndOfADeathTurnsTheCorpseRelistsItAndReleasesTheDyingMobile) {
    ScopedMobileHooks scoped;
    struct Case {
        int32_t flag;
        bool keep;
        uint8_t direction;
    } cases[] = {{0, false, 3 | 0x80}, {1, false, 3}, {0, true, 3 | 0x80}};
    // The dying mobile's 0x80 bit is dropped, and the corpse gets that bit from the death flag
    // instead: flag 0 gives 3 | 0x80, flag 1 gives plain 3, from the same mobile direction.
    for (const Case& c : cases) {
        scoped.hooks.released.clear();
        auto* corpse = new CountingCorpse(kItem | 77, Graphics::kCorpse);
        corpse->locX = 10, corpse->locY = 10;
        corpse->AddToDrawList();
        // Kept out of the fixture's vector, because ending the death releases it; a second owner
        // would release it twice.
        auto* dying = new CMobile(5, 400, 0);
        dying->direction = 3 | 0x80;  // running bit: only the direction is kept
        dying->Die(corpse->serial, c.flag);
        ASSERT_EQ(FindDyingMobileCorpse(dying->serial), corpse);
        // Listing the corpse above was counted too, so the counts start again at zero for the
        // relisting.
        corpse->added = corpse->removed = 0;

        // The corpse key is 0, so the row is found by the mobile's serial, which Die has changed.
        RemoveDeathRecord(0, dying->serial, c.keep);
        EXPECT_TRUE(DeathTable().empty()) << c.flag << c.keep;
        EXPECT_EQ(corpse->direction, c.direction) << c.flag << c.keep;
        EXPECT_EQ(corpse->removed, 1) << c.flag << c.keep;
        EXPECT_EQ(corpse->added, 1) << c.flag << c.keep;
        EXPECT_TRUE(corpse->inList);
        if (c.keep) {
            EXPECT_TRUE(scoped.hooks.released.empty());
            // With `keep` set the mobile survives its record, and the test is left as its owner.
            delete dying;
        } else {
            // Released through the hook; its destructor came back to the (now empty) table.
            EXPECT_EQ(scoped.hooks.released, (std::vector<CObj*>{dying}));
        }
        corpse->Release();
    }
}

TEST_F(ListedMobileTest, ThePlayerIsNeverReleasedAtTheEndOfADeath) {
    ScopedMobileHooks scoped;
    CPlayerMobile* p = MakePlayer(1);
    p->Die(kItem | 78, 1);
    // `keep` is false, which would release another mobile; for the player just the record goes,
    // and the fixture still owns the object. No corpse with this serial was made in the test.
    RemoveDeathRecord(0, p->serial, false);
    EXPECT_TRUE(scoped.hooks.released.empty());
    EXPECT_EQ(pPlayerObject, p);
}

}  // namespace

// Range tests measure a mobile at its last queued step: a mobile announced walking away is out of
// range before the step is shown.
TEST_F(MobileTest, RangeIsMeasuredAtTheLastQueuedStep) {
    MapManager::SetCenter(1000, 1000, 0, 0);
    CMobile* m = Make(0x10, 200);
    m->locX = 1010, m->locY = 1000;
    EXPECT_TRUE(m->IsInRange(18));
    // This step is 15 tiles from the centre and still within 18. Measuring the first queued step
    // instead of the last would make the next check fail.
    m->stepQueue[0] = {1015, 1000, 0, 200, 2, 0};
    m->stepQueue[1] = {1020, 1000, 0, 200, 2, 0};
    m->stepCount = 2;
    EXPECT_FALSE(m->IsInRange(18));
    // The last step is exactly 20 tiles away, so the limit itself counts as in range.
    EXPECT_TRUE(m->IsInRange(20));
    MapManager::Reset();
}

// animinfo.mul holds 1000 bodies: larger ones step with the default frames, not past the table.
TEST_F(MobileTest, FramesPerTileOfBodiesPastTheStepTable) {
    // 1000 is the first body past the table's last index, 999; 0x3FFF lies far beyond it. Both get
    // the default of 4 frames walking and 2 running.
    for (uint16_t body : {uint16_t(1000), uint16_t(0x3FFF)}) {
        CMobile* m = Make(uint32_t(body), body);
        EXPECT_EQ(GetFramesPerTile(m), 4) << body;
        m->running = 1;
        EXPECT_EQ(GetFramesPerTile(m), 2) << body;
    }
}
