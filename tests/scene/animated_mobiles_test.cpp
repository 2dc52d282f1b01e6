/*
 * Drives the animation list tick by tick through AnimatedObjects::UpdateAnimations and watches
 * what it does to the mobiles in it. PlayAnimation or Die puts a mobile in the list, and animIndex
 * tells whether it is still there, with -1 for no. The tests cover the order and pace of the
 * frames, what the end of a death or of a sequence's animation sets off, and a mobile released
 * while it animates.
 */
#include "scene/animated_mobiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/text/sequence.h"
#include "gumps/gump.h"
#include "scene/item_painter.h"
#include "support/draw_items.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

// Gives each test an empty animation list, death table and draw map, and owns the mobiles that
// Make returns.
class AnimatedMobilesTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        AnimatedObjects::ResetForTest();
        AnimatedObjects::Install();
        ClearDeathTableForTest();
        DrawManager::clearMap();
    }
    // Mobiles go first, while the hooks are still set; the state shared by all tests is emptied
    // after them. A null slot is a mobile that the test has already seen released.
    void TearDown() override {
        for (CMobile* m : mobiles)
            if (m) m->Release();
        AnimatedObjects::ResetForTest();
        SetAnimatedObjectHooks(nullptr);
        SetMobileHooks(nullptr);
        ClearDeathTableForTest();
        DrawManager::clearMap();
    }
    // Each mobile stands one tile further along y, from 10 on. The fixture keeps the pointer for
    // TearDown, so a test whose mobile is released earlier must null its slot in mobiles.
    CMobile* Make(uint32_t serial, uint16_t body, bool listed = true) {
        auto* m = new CMobile(serial, body, 0);
        m->locX = 10, m->locY = int16_t(10 + mobiles.size());
        if (listed) m->AddToDrawList();
        mobiles.push_back(m);
        return m;
    }
    // The frames shown, tick by tick, until the animation ends (or `ticks` pass).
    static std::vector<int> Shown(CMobile* m, int ticks = 400) {
        // Only changes are recorded, after the frame shown at the start, so a one-frame animation
        // gives just {0}. The tick that ends the animation adds nothing. The limit on ticks keeps
        // an animation that never ends from hanging the test.
        std::vector<int> frames{m->anim.frame};
        for (int t = 0; t < ticks && m->animIndex != -1; ++t) {
            const int before = m->anim.frame;
            AnimatedObjects::UpdateAnimations();
            if (m->animIndex != -1 && m->anim.frame != before) frames.push_back(m->anim.frame);
        }
        return frames;
    }

    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedRecordingScene scene;
    std::vector<CMobile*> mobiles;
};

TEST_F(AnimatedMobilesTest, SteppingSequences) {
    struct Case {
        const char* what;
        int frames, repeatCount, backward, repeat;
        std::vector<int> shown;
    } cases[] = {
        {"twice forward", 3, 2, 0, 0, {0, 1, 2, 0, 1, 2}},
        {"forward and back", 3, 1, 0, 1, {0, 1, 2, 1, 0}},
        {"backward", 3, 1, 1, 0, {2, 1, 0}},
        {"backward twice", 2, 2, 1, 0, {1, 0, 1, 0}},
        {"backward and forward", 3, 1, 1, 1, {2, 1, 0, 1, 2}},
        {"one frame", 1, 1, 0, 0, {0}},
    };
    uint32_t serial = 2;
    for (const Case& c : cases) {
        CMobile* m = Make(serial++, 400);
        m->PlayAnimation(5, c.frames, 0, c.repeatCount, c.backward, c.repeat);
        // The mobile of the case before has left the list, so each one gets index 1.
        EXPECT_EQ(m->animIndex, 1);
        EXPECT_EQ(Shown(m), c.shown) << c.what;
        EXPECT_EQ(m->animIndex, -1) << c.what;
        EXPECT_FALSE(m->anim.playing) << c.what;
        // Leaving the animation list does not take the mobile off the draw list.
        EXPECT_TRUE(m->inList) << c.what;
    }
    EXPECT_EQ(AnimatedObjects::Count(), 0);
}

TEST_F(AnimatedMobilesTest, DelaysAndEndlessRepeats) {
    // Delay d steps every (d + 2)th drawn tick.
    for (int delay : {0, 1, 3}) {
        CMobile* m = Make(uint32_t(10 + delay), 400);
        // Ten frames are more than the three steps watched, so the animation cannot end meanwhile.
        // Delay 3 steps at ticks 5, 10 and 15.
        m->PlayAnimation(5, 10, delay, 1, 0, 0);
        std::vector<int> steps;
        for (int t = 1; t <= 3 * (delay + 2); ++t) {
            const int before = m->anim.frame;
            AnimatedObjects::UpdateAnimations();
            if (m->anim.frame != before) steps.push_back(t);
        }
        EXPECT_EQ(steps, (std::vector<int>{delay + 2, 2 * (delay + 2), 3 * (delay + 2)})) << delay;
        m->StopAction();
    }
    // Repeat count 0 plays until it is stopped from outside.
    CMobile* m = Make(20, 400);
    m->PlayAnimation(5, 3, 0, 0, 0, 0);
    // At a step every 2nd tick this is 150 steps, or 50 rounds of the three frames.
    for (int t = 0; t < 300; ++t) AnimatedObjects::UpdateAnimations();
    EXPECT_EQ(m->animIndex, 1);
    EXPECT_EQ(m->StopAction(), 1);
    EXPECT_EQ(AnimatedObjects::Count(), 0);
}

// Two mobiles end their deaths in the same step of the list, a third goes on animating: the
// dying ones are released (after the walk, through the world's release), their rows go, the
// corpse takes the direction. The sanitizer build sees no use after the release.
TEST_F(AnimatedMobilesTest, DeathsEndingInOneStepReleaseTheirMobilesAfterTheWalk) {
    struct Recorder : MobileHooks {
        void ReleaseObject(CObj* o) override {
            // The serial is read before the release, which may free the object.
            released.push_back(static_cast<CItemObj*>(o)->serial);
            o->Release();
        }
        std::vector<uint32_t> released;
    } hooks;
    SetMobileHooks(&hooks);
    CMobile* a = Make(0x21, 400);
    CMobile* b = Make(0x22, 200);
    CMobile* c = Make(0x23, 400);
    auto* corpse = new CCorpse(0x40000021, 8198);
    corpse->amount = 400;
    corpse->locX = 12, corpse->locY = 12;
    corpse->AddToDrawList();
    a->direction = 5;
    // Die gives the mobile a new serial with the top bit set: 0x21 is released as 0x80000021. The
    // first argument names the corpse that takes the direction; b has none.
    a->Die(corpse->serial, 0);
    b->Die(0, 1);
    // Twenty frames at 2 ticks each outlast the 30 ticks at most of the next loop, and end within
    // the 60 run later.
    c->PlayAnimation(5, 20, 0, 1, 0, 0);
    ASSERT_EQ(AnimatedObjects::Count(), 3);
    for (int t = 0; t < 30 && hooks.released.size() < 2; ++t) AnimatedObjects::UpdateAnimations();
    mobiles[0] = mobiles[1] = nullptr;  // released
    EXPECT_EQ(hooks.released, (std::vector<uint32_t>{0x80000021u, 0x80000022u}));
    EXPECT_TRUE(DeathTable().empty());
    EXPECT_EQ(corpse->direction, 5 | 0x80);  // flag 0 adds the bit
    EXPECT_TRUE(corpse->inList);
    EXPECT_EQ(AnimatedObjects::Count(), 1);
    EXPECT_EQ(c->animIndex, 1);
    EXPECT_EQ(WorldObjects::FindDynamic(0x80000021u), nullptr);
    for (int t = 0; t < 60; ++t) AnimatedObjects::UpdateAnimations();
    EXPECT_EQ(c->animIndex, -1);
    // The corpse was not made by Make, so TearDown does not know it.
    corpse->Release();
    SetMobileHooks(nullptr);  // before the recorder goes
}

// The player's animation ends like another's, but its row in the death table stays. In the second
// half m is released in mid-animation, and the ticks that follow must walk a list without it.
TEST_F(AnimatedMobilesTest, ThePlayersDeathIsNotEndedAndAMobileGoingAwayLeavesTheList) {
    auto* p = new CPlayerMobile(1, 400, 0);
    p->Die(0x40000001, 1);
    for (int t = 0; t < 30; ++t) AnimatedObjects::UpdateAnimations();
    EXPECT_EQ(p->animIndex, -1);
    EXPECT_EQ(DeathTable().size(), 1u);  // the player's death ends by the server's word
    p->Release();

    CMobile* m = Make(5, 400);
    CMobile* n = Make(6, 400);
    m->PlayAnimation(5, 5, 0, 1, 0, 0);
    n->PlayAnimation(5, 5, 0, 1, 0, 0);
    m->Release();
    mobiles[0] = nullptr;
    EXPECT_EQ(AnimatedObjects::Count(), 1);
    for (int t = 0; t < 30; ++t) AnimatedObjects::UpdateAnimations();
    EXPECT_EQ(n->animIndex, -1);
}

TEST_F(AnimatedMobilesTest, TheEndOfASequencesAnimationPlaysItsNextRecordOnce) {
    struct Player : AnimatedObjects::SequenceHooks {
        void PlayNext(CSequence* s) override { played.push_back(s); }
        std::vector<CSequence*> played;
    } player;
    AnimatedObjects::SetSequenceHooks(&player);
    CSequence sequence;
    CMobile* m = Make(2, 400);
    m->PlayAnimation(5, 2, 0, 1, 0, 0);
    m->sequence = &sequence;
    // Two frames need only a few of these ticks; the rest would show a second call of PlayNext.
    for (int t = 0; t < 20; ++t) AnimatedObjects::UpdateAnimations();
    EXPECT_EQ(player.played, (std::vector<CSequence*>{&sequence}));
    // The mobile lets go of the sequence, which lives on this test's stack and is gone before
    // TearDown releases the mobile.
    EXPECT_EQ(m->sequence, nullptr);
    AnimatedObjects::SetSequenceHooks(nullptr);
}

}  // namespace
