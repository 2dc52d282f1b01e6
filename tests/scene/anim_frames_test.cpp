/*
 * Tests AnimFrames in two ways. Small entries built in memory and put into a ScopedAnimSource show
 * one good read and the ways a damaged entry is refused. The forged install, read through the data
 * cache, is then compared frame by frame with the forge functions that describe it. Group numbers
 * join the two: GroupIndex turns body, action and facing into the number that Fetch and FrameCount
 * take.
 */
#include "scene/anim_frames.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/files/byte_reader.h"
#include "forge/anim_files.h"
#include "support/anim_source.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {

using forge::AnimFrameSpec;

// A valid entry for the damage cases to start from: one 4 by 2 frame with a run of four pixels and
// a run of one. It carries body 400's palette, which the read test compares against.
std::vector<uint8_t> OneFrame(int16_t cx = 3, int16_t cy = -2) {
    AnimFrameSpec f{true, cx, cy, 4, 2, {{-2, -3, {1, 2, 3, 4}}, {-1, -3, {5}}}};
    return forge::AnimEntryBytes(forge::ForgedAnimPalette(400), {f});
}

// Overwrites four bytes in place, so at + 4 must lie inside the vector; nothing grows.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    ByteWriter w(b.data() + at, 4);
    w.u32le(v);
}

// Bodies 0 to 199 have 22 actions of 5 facings, 110 groups each; 200 to 399 have 13, so 65; from
// 400 on 35, so 175. The cases sit on the seams: body 199's last group is 199 * 110 + 109 = 21999,
// just before body 200's first at 22000, and body 399 ends at 34999.
TEST(AnimFrames, GroupIndexFacingAndActionRules) {
    struct Case {
        int32_t body, action, facing;
        int64_t group;
    } cases[] = {
        {0, 0, 0, 0},
        {199, 21, 4, 199 * 110 + 21 * 5 + 4},
        {200, 0, 0, 22000},
        {399, 12, 4, 22000 + 199 * 65 + 64},
        {400, 0, 0, 35000},
        {401, 34, 3, 35000 + 175 + 170 + 3},
        {999, 0, 0, 35000 + 599 * 175},
        {1000, 0, 0, -1},
        {-1, 0, 0, -1},  // not drawn
        {200, 13, 0, -1},
        {0, 22, 0, -1},  // past the range's actions
    };
    for (const Case& c : cases) EXPECT_EQ(AnimFrames::GroupIndex(c.body, c.action, c.facing), c.group) << c.body;

    // An action past its range's count or above 34 plays action 0 frame 0.
    struct Clamp {
        int32_t body, action, frame, action2, frame2;
    } clamps[] = {{100, 21, 3, 21, 3}, {100, 22, 3, 0, 0}, {300, 12, 2, 12, 2}, {300, 13, 2, 0, 0},
                  {400, 34, 4, 34, 4}, {400, 35, 4, 0, 0}, {400, 40, 4, 0, 0}};
    for (const Clamp& c : clamps) {
        int32_t a = c.action, f = c.frame;
        AnimFrames::ClampAction(c.body, &a, &f);
        EXPECT_EQ(a, c.action2) << c.body << "/" << c.action;
        EXPECT_EQ(f, c.frame2) << c.body << "/" << c.action;
    }

    // Five facings are stored; directions 0, 1 and 2 borrow those of 6, 5 and 4, mirrored. Running
    // d to 15 shows that bit 3 changes nothing: 9 gives stored 2, mirrored, as 1 does.
    const int32_t stored[8] = {3, 2, 1, 0, 1, 2, 3, 4};
    for (int32_t d = 0; d < 16; ++d) {
        EXPECT_EQ(AnimFrames::FacingOf(d).stored, stored[d & 7]);
        EXPECT_EQ(AnimFrames::FacingOf(d).mirrored, (d & 7) < 3);
    }
}

TEST(AnimFrames, FetchReadsTheFrame) {
    mvtest::ScopedAnimSource source;
    source.Set(35000, OneFrame());
    AnimFrames::Frame f;
    ASSERT_TRUE(AnimFrames::Fetch(35000, 0, &f));
    EXPECT_EQ(f.centreX, 3);
    EXPECT_EQ(f.centreY, -2);
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.frameCount, 1);
    EXPECT_EQ(f.palette[forge::kAnimGreyIndex], forge::ForgedAnimPalette(400)[forge::kAnimGreyIndex]);
    EXPECT_EQ(AnimFrames::FrameCount(35000), 1);
    EXPECT_FALSE(AnimFrames::Fetch(35000, 1, &f));  // past the count
    EXPECT_FALSE(AnimFrames::Fetch(35001, 0, &f));  // missing
}

TEST(AnimFrames, HostileEntriesAreRefused) {
    // Byte positions in OneFrame's entry: 512 bytes of palette, a 4-byte frame count, one 4-byte
    // offset, then the frame itself, whose 8-byte header ends where the first run starts.
    const size_t count = 512, offsets = 516, frame = 520;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case damages a fresh entry, so the changes do not add up.
    auto add = [&](const char* what, auto change) {
        std::vector<uint8_t> b = OneFrame();
        change(b);
        cases.push_back({what, b});
    };
    add("shorter than the palette", [](auto& b) { b.resize(300); });
    add("palette without a count", [](auto& b) { b.resize(514); });
    // Four bytes of offset for each frame make 2^32 here, which is 0 in 32 bits: a size check done
    // in 32 bits would let this count pass.
    add("count past the entry", [&](auto& b) { PutU32(b, count, 0x40000000); });
    add("count of 2^32 - 1", [&](auto& b) { PutU32(b, count, 0xFFFFFFFF); });
    add("frame offset 0", [&](auto& b) { PutU32(b, offsets, 0); });
    // Offsets count from the end of the palette. 0xFFFFFF00 + 512 wraps to 256 in 32 bits, a place
    // inside the entry, so the sum must not be taken that way.
    add("offset past the entry", [&](auto& b) { PutU32(b, offsets, 0xFFFFFF00); });
    // The start is inside the entry, but only 4 of the header's 8 bytes are left.
    add("offset into the last bytes", [&](auto& b) { PutU32(b, offsets, uint32_t(b.size() - 512 - 4)); });
    add("frame header cut", [&](auto& b) { b.resize(frame + 6); });
    add("run past the entry", [&](auto& b) { b[frame + 8] = 0xFF; });  // first run: 255 pixels
    add("no end marker", [](auto& b) { b.resize(b.size() - 4); });
    mvtest::ScopedAnimSource source;
    for (const Case& c : cases) {
        source.Set(35000, c.bytes);
        AnimFrames::Frame f;
        EXPECT_FALSE(AnimFrames::Fetch(35000, 0, &f)) << c.what;
    }
    // Past the index of the install, and past 32 bits.
    AnimFrames::Frame f;
    EXPECT_FALSE(AnimFrames::Fetch(int64_t(1) << 33, 0, &f));
    // GroupIndex answers -1 for what has no group, and the fidget test below hands its answer
    // straight on.
    EXPECT_FALSE(AnimFrames::Fetch(-1, 0, &f));
}

// The forged install read back through the data cache: every forged group and frame.
TEST(AnimFrames, ForgedAnimationsRoundTripThroughTheCache) {
    mvtest::ForgedGumpArt art;
    ASSERT_TRUE(art.ok());
    const uint16_t ids[] = {forge::kForgedMaleBody,    forge::kForgedFemaleBody,  forge::kForgedShirtAnim,
                            forge::kForgedHairAnim,    forge::kForgedBeardAnim,   forge::kForgedTwoHandedAnim,
                            forge::kForgedLanternAnim, forge::kForgedCreatureBody};
    int groups = 0;
    for (uint16_t id : ids)
        for (int32_t action = 0; action < 35; ++action) {
            const int32_t frames = forge::ForgedAnimFrames(id, action);
            if (!frames) continue;
            for (int32_t facing = 0; facing < 5; ++facing) {
                const int64_t group = AnimFrames::GroupIndex(id, action, facing);
                // The forge numbers its groups with a function of its own; both must agree before
                // the frames are worth comparing.
                ASSERT_EQ(group, int64_t(forge::ForgedAnimGroup(id, action, facing)));
                ASSERT_EQ(AnimFrames::FrameCount(group), frames) << id << "/" << action;
                for (int32_t i = 0; i < frames; ++i) {
                    const AnimFrameSpec want = forge::ForgedAnimFrame(id, action, facing, i);
                    const std::vector<uint8_t> runs = forge::AnimRunBytes(want.runs);
                    AnimFrames::Frame f;
                    ASSERT_TRUE(AnimFrames::Fetch(group, i, &f)) << id << "/" << action << "/" << facing << "/" << i;
                    EXPECT_EQ(f.width, want.width);
                    EXPECT_EQ(f.height, want.height);
                    EXPECT_EQ(f.centreX, want.centreX);
                    // Must stop the test when short: std::equal below reads runs.size() bytes from
                    // f.runs.data without knowing where they end.
                    ASSERT_GE(f.runs.size, runs.size());  // the list, then the rest of the entry
                    EXPECT_TRUE(std::equal(runs.begin(), runs.end(), f.runs.data));
                }
                ++groups;
            }
        }
    // Fails if the loops skipped every action and so compared nothing.
    EXPECT_GT(groups, 0);
    // Humans carry the six-frame death poses; the creature its own.
    EXPECT_EQ(forge::ForgedAnimFrames(forge::kForgedMaleBody, 21), 6);
    EXPECT_EQ(forge::ForgedAnimFrames(forge::kForgedCreatureBody, 8), 6);
}

// A mobile at rest starts a fidget at random; a fidget the install has no frames for leaves the
// mobile undrawn and unpickable for as long as it plays. Each body the test world uses has every
// fidget the client can pick for it, read back from the forged install.
TEST(AnimFrames, EveryFidgetOfAForgedBodyHasItsFrames) {
    mvtest::ForgedGumpArt art;
    ASSERT_TRUE(art.ok());
    mvtest::ScopedSteppedClock clock;
    for (uint16_t body : {forge::kForgedMaleBody, forge::kForgedFemaleBody, forge::kForgedCreatureBody})
        for (uint32_t r : {0u, 1u}) {
            // Made before the random draw is set up, so that the mobile count in the modulus is
            // the one IdleAnimation sees. With one mobile counted the modulus is 124, and the
            // draws 124 and 125 leave 0 and 1.
            std::unique_ptr<CMobile> m(new CMobile(0x100u + body, body, 0));
            clock.clock.Advance(20000);
            // r = rand() % (4 * mobiles + 120): a draw of exactly that modulus plus r gives r.
            mvtest::ScopedRandom random({uint32_t(4 * Lists().mobileCount + 120) + r});
            m->IdleAnimation();
            // Without a fidget playing, the action and frame count checked below would not be a
            // fidget's.
            ASSERT_EQ(m->anim.playing, 1) << body << " r " << r;
            for (int32_t facing = 0; facing < 5; ++facing)
                EXPECT_GE(AnimFrames::FrameCount(AnimFrames::GroupIndex(body, m->anim.action, facing)),
                          m->anim.frameCount)
                    << "body " << body << " action " << m->anim.action << " facing " << facing;
        }
}

}  // namespace
