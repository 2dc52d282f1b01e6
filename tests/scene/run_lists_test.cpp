#include "scene/run_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "forge/anim_files.h"
#include "scene/light_manager.h"
#include "support/scene_canvas.h"

namespace {

using DrawManager::RunList;
using forge::AnimRun;

constexpr uint16_t kFill = 0x1234;

std::array<uint16_t, 256> Palette() {
    std::array<uint16_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[size_t(i)] = uint16_t(0x0400 * (i & 31) + i / 32);  // red = index & 31
    p[10] = 0x2108;  // grey (8, 8, 8)
    p[11] = 0x7C00;  // pure red
    return p;
}

struct Runs {
    std::vector<uint8_t> bytes;
    explicit Runs(const std::vector<AnimRun>& runs) : bytes(forge::AnimRunBytes(runs)) {}
    RunList list() const { return {bytes.data(), bytes.size()}; }
};

TEST(RunLists, UnmirroredAndMirroredRunsLandOnTheirColumns) {
    // A run of 3 at column offset 0: mirrored it covers anchor - 3 .. anchor - 1, bytes reversed.
    const Runs runs({{0, 0, {1, 2, 3}}});
    const auto pal = Palette();
    struct Case {
        bool mirrored;
        int32_t firstColumn;
        std::array<uint8_t, 3> order;
    } cases[] = {{false, 100, {1, 2, 3}}, {true, 97, {3, 2, 1}}};
    for (const Case& c : cases) {
        mvtest::ScopedSceneCanvas s(20, 4, kFill, {90, 0});
        DrawManager::drawRuns(c.mirrored, 0, 100, 1, {0, 0, 20, 4}, pal.data(), runs.list());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.canvas.at(c.firstColumn - 90 + i, 1), pal[c.order[size_t(i)]]) << c.mirrored << " " << i;
        s.canvas.expectUnchangedOutside({c.firstColumn - 90, 1, c.firstColumn - 90 + 3, 2}, kFill, "run");
    }
}

TEST(RunLists, RunsAreClippedPerPixelToTheClipAndTheTarget) {
    // Rows -2..2, each 12 wide from column -6, on a canvas whose origin is view (3, 2).
    std::vector<AnimRun> rows;
    for (int r = -2; r <= 2; ++r) rows.push_back({r, -6, std::vector<uint8_t>(12, 5)});
    const Runs runs(rows);
    const auto pal = Palette();
    struct Case {
        Rect clip;  // view pixels
        Rect drawn;  // canvas pixels
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 8, 4}},  // cut by the canvas (8 x 4 at view (3, 2))
        {{5, 3, 7, 5}, {2, 1, 4, 3}},  // inside
        {{-50, -50, 4, 3}, {0, 0, 1, 1}},
        {{20, 20, 30, 30}, {0, 0, 0, 0}},  // outside everything
    };
    for (const Case& c : cases) {
        mvtest::ScopedSceneCanvas s(8, 4, kFill, {0, 0}, {3, 2});
        // Anchor world (8, 3): columns 2..13, rows 1..5 in view pixels.
        DrawManager::drawRuns(false, 0, 8, 3, c.clip, pal.data(), runs.list());
        DrawManager::drawRuns(true, 0, 8, 3, c.clip, pal.data(), runs.list());
        s.canvas.expectUnchangedOutside(c.drawn, kFill, "clipped run");
        for (int y = c.drawn.top; y < c.drawn.bottom; ++y)
            for (int x = c.drawn.left; x < c.drawn.right; ++x) EXPECT_EQ(s.canvas.at(x, y), pal[5]);
    }
}

TEST(RunLists, HueFlagsChooseWhatAPixelBecomes) {
    mvtest::ScopedHue hue(7, 0x0100);  // colour i is 0x0100 + i
    const Runs runs({{0, 0, {10, 11}}});  // a grey, then red 31
    const auto pal = Palette();
    const uint16_t under = 0x7FFF;
    const uint16_t darkGrey = uint16_t(ShadeChannel(23 - 8, 31) * 0x421);  // grey 8 darkens by level 15
    const uint16_t darkRed = uint16_t(ShadeChannel(0, 31) * 0x421);  // 0x7C00 >= 0x6000: level 0
    struct Case {
        uint32_t flags;
        uint16_t grey, red;
    } cases[] = {
        {0, 0x2108, 0x7C00},
        {0xC000, 0x2108, 0x7C00},  // no hue number: the bits are ignored
        {7, 0x0108, 0x011F},  // by the red channel
        {7 | 0x8000, 0x0108, 0x7C00},  // partial: only the grey
        {7 | 0x4000, darkGrey, darkRed},  // darkens what lies under
        {7 | 0xC000, darkGrey, 0x7C00},  // greys darken, others drawn
        {3500, 0x2108, 0x7C00},  // past the hue table: drawn plainly
    };
    for (const Case& c : cases) {
        mvtest::ScopedSceneCanvas s(4, 1, under);
        DrawManager::drawRuns(false, c.flags, 1, 0, {0, 0, 4, 1}, pal.data(), runs.list());
        EXPECT_EQ(s.canvas.at(1, 0), c.grey) << std::hex << c.flags;
        EXPECT_EQ(s.canvas.at(2, 0), c.red) << std::hex << c.flags;
        EXPECT_EQ(s.canvas.at(0, 0), under);
    }
}

TEST(RunLists, ShadowUsesEvenRowsHalvedAndSheared) {
    // Rows -4..-1 of width 2 at column 0; the shadow keeps rows -4 and -2 on rows -2 and -1,
    // moved left by row / 2: two and one columns right of the anchor.
    std::vector<AnimRun> rows;
    for (int r = -4; r <= -1; ++r) rows.push_back({r, 0, {1, 1}});
    const Runs runs(rows);
    mvtest::ScopedSceneCanvas s(10, 6, 0x7FFF);
    DrawManager::drawShadow(false, 4, 4, {0, 0, 10, 6}, runs.list());
    const uint16_t half = (0x7FFF >> 1) & 0x3DEF;
    EXPECT_EQ(s.canvas.at(6, 2), half);
    EXPECT_EQ(s.canvas.at(7, 2), half);
    EXPECT_EQ(s.canvas.at(5, 3), half);
    EXPECT_EQ(s.canvas.at(6, 3), half);
    int darkened = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) darkened += s.canvas.at(x, y) == half;
    EXPECT_EQ(darkened, 4);
    s.canvas.expectUnchangedOutside({0, 0, 10, 6}, 0x7FFF, "shadow");
}

TEST(RunLists, HitTestFollowsTheRunsAndTheMirror) {
    const Runs runs({{-1, 2, {1, 1, 1}}, {0, -1, {1}}});
    struct Case {
        int32_t x, y;
        bool mirrored;
        int expected;
    } cases[] = {
        {52, 9, false, 1},  {54, 9, false, 1},  {55, 9, false, 0},  {51, 9, false, 0},
        {49, 10, false, 1}, {50, 10, false, 0}, {49, 11, false, 0}, {45, 9, true, 1},
        {47, 9, true, 1},   {48, 9, true, 0},  // [50 - 2 - 3, 50 - 2)
        {50, 10, true, 1},  {49, 10, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawManager::hitTestRuns(c.x, c.y, c.mirrored, 50, 10, runs.list()), c.expected)
            << c.x << "," << c.y << " mirrored " << c.mirrored;
}

TEST(RunLists, DamagedListsStopAtTheirEnd) {
    // A header that claims more pixels than the list holds, and a list without its end marker,
    // each in an allocation of exactly its size: nothing is read past it.
    const auto pal = Palette();
    std::vector<uint8_t> claimsTooMuch = {0x10, 0x00, 0x00, 0x00, 1, 1};  // length 16, two bytes
    std::vector<uint8_t> noEnd = forge::AnimRunBytes({{0, 0, {1, 1}}});
    noEnd.resize(noEnd.size() - 4);
    std::vector<uint8_t> cutHeader = {0x02, 0x00};
    for (const auto* bytes : {&claimsTooMuch, &noEnd, &cutHeader}) {
        std::vector<uint8_t> exact(*bytes);
        mvtest::ScopedSceneCanvas s(8, 2, kFill);
        DrawManager::drawRuns(false, 0, 0, 0, {0, 0, 8, 2}, pal.data(), {exact.data(), exact.size()});
        DrawManager::drawShadow(false, 0, 0, {0, 0, 8, 2}, {exact.data(), exact.size()});
        EXPECT_EQ(DrawManager::hitTestRuns(5, 0, false, 0, 0, {exact.data(), exact.size()}), 0);
    }
}

}  // namespace
