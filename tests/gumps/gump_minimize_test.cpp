#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "gumps/gump.h"

namespace {

class Minimise : public testing::Test {
  protected:
    void SetUp() override {
        MinimizedSlots() = {};
        g_frame.size = {640, 480};
        g_settings.AutoArrangeMinimized = true;
    }
    void TearDown() override {
        MinimizedSlots() = {};
        g_settings = Settings{};
    }
};

using Slot = std::pair<int32_t, int32_t>;

// Column by column: x 16..496 (496 < 528) and y 16..336 (336 < 400), 36 slots; then full, and the
// outputs are left alone.
TEST_F(Minimise, SlotGridOf640x480) {
    std::vector<Slot> taken;
    int32_t x = -1, y = -1;
    while (FindFreeMinimizedSlot(x, y)) taken.push_back({x, y});
    ASSERT_EQ(taken.size(), 36u);
    EXPECT_EQ(taken[0], Slot(16, 16));
    EXPECT_EQ(taken[1], Slot(16, 80));
    EXPECT_EQ(taken[5], Slot(16, 336));
    EXPECT_EQ(taken[6], Slot(112, 16));
    EXPECT_EQ(taken[35], Slot(496, 336));
    EXPECT_EQ(Slot(x, y), Slot(496, 336)) << "a full grid writes nothing";
    EXPECT_EQ(MinimizedSlots().count(), 36);

    // A freed slot in the middle is the first free one again.
    FreeMinimizedSlot(112, 80);
    FreeMinimizedSlot(999, 999);
    EXPECT_EQ(MinimizedSlots().count(), 35);
    ASSERT_TRUE(FindFreeMinimizedSlot(x, y));
    EXPECT_EQ(Slot(x, y), Slot(112, 80));

    // 800 x 600: columns up to 592 (< 688), rows up to 464 (< 520).
    MinimizedSlots() = {};
    g_frame.size = {800, 600};
    int n = 0;
    while (FindFreeMinimizedSlot(x, y)) ++n;
    EXPECT_EQ(n, 7 * 8);
    EXPECT_EQ(Slot(x, y), Slot(592, 464));
}

// Two windows get (16, 16) and (16, 80); restoring the first frees (16, 16), which a third one
// takes, while the first keeps its slot and goes back there too: the two share the place.
TEST_F(Minimise, RestoredWindowKeepsAFreedSlot) {
    CGump a(300, 200, nullptr, nullptr, 1, 100, 80), b(320, 220, nullptr, nullptr, 1, 100, 80),
        c(340, 240, nullptr, nullptr, 1, 100, 80);
    CGump::Minimize(&a);
    CGump::Minimize(&b);
    EXPECT_EQ(Slot(a.x, a.y), Slot(16, 16));
    EXPECT_EQ(Slot(b.x, b.y), Slot(16, 80));
    EXPECT_EQ(a.minimised, 1);
    EXPECT_EQ(Slot(a.normalX, a.normalY), Slot(300, 200));

    CGump::Restore(&a);
    EXPECT_EQ(Slot(a.x, a.y), Slot(300, 200));
    EXPECT_EQ(a.minimised, 0);
    EXPECT_EQ(MinimizedSlots().count(), 1);
    CGump::Minimize(&c);
    EXPECT_EQ(Slot(c.x, c.y), Slot(16, 16));
    CGump::Minimize(&a);
    EXPECT_EQ(Slot(a.x, a.y), Slot(16, 16)) << "the first window goes back to its old slot";
    EXPECT_EQ(Slot(a.minimisedSlotX, a.minimisedSlotY), Slot(16, 16));
    EXPECT_EQ(MinimizedSlots().count(), 2) << "the slot is listed once, for the third window";

    // Its minimised form moved by the player stays where it was left.
    a.x = 500, a.y = 400;
    CGump::Restore(&a);
    CGump::Minimize(&a);
    EXPECT_EQ(Slot(a.x, a.y), Slot(500, 400));
}

TEST_F(Minimise, WithoutArrangingInPlace) {
    g_settings.AutoArrangeMinimized = false;
    CGump g(50, 60, nullptr, nullptr, 1, 100, 80);
    g.x = 200, g.y = 100;  // moved since it was made
    CGump::Minimize(&g);
    EXPECT_EQ(Slot(g.x, g.y), Slot(50, 60)) << "the first time at its construction position";
    EXPECT_EQ(MinimizedSlots().count(), 0);
    g.x = 70, g.y = 90;
    CGump::Restore(&g);
    EXPECT_EQ(Slot(g.x, g.y), Slot(200, 100));
    CGump::Minimize(&g);
    EXPECT_EQ(Slot(g.x, g.y), Slot(70, 90)) << "then where it was last left";
    CGump::Minimize(nullptr);
    CGump::Restore(nullptr);
}

// A full grid: the window minimises to its previous minimised position.
TEST_F(Minimise, FullGridKeepsThePreviousPlace) {
    int32_t x, y;
    while (FindFreeMinimizedSlot(x, y)) {}
    CGump g(50, 60, nullptr, nullptr, 1, 100, 80);
    CGump::Minimize(&g);
    EXPECT_EQ(Slot(g.x, g.y), Slot(50, 60));
    EXPECT_EQ(g.minimisedSlotX, 0);
}

}  // namespace
