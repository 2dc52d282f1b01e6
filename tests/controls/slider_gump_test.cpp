#include "controls/slider_gump.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/simple_button_gump.h"
#include "core/gfx/gump_art.h"
#include "forge/profession_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

struct Owner : CGump, CNotifyTarget {
    Owner() : CGump(0, 0, nullptr, nullptr, 1, 640, 480) {}
    void Notify(int32_t value) override { heard.push_back(value); }
    std::vector<int32_t> heard;
};

class Sliders : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        owner = new Owner;
        CGumpManager::AddGump(owner);
    }
    void TearDown() override {
        group.reset();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // Three sliders of one range in a group of total and minimum total, at the given values.
    void MakeGroup(int32_t lo, int32_t hi, int32_t total, int32_t minimumTotal, std::array<int32_t, 3> values) {
        group = std::make_unique<CSliderGroup>(total, minimumTotal, 11, owner);
        for (int i = 0; i < 3; ++i) {
            auto* s = new CSliderGump();
            s->y = 30 * i;
            s->kind = i + 1;
            s->minimum = lo, s->maximum = hi, s->value = values[size_t(i)];
            group->AddSlider(s);
            CGumpManager::AddGump(s, owner);
            s->PlaceThumb();
            sliders[size_t(i)] = s;
        }
    }
    std::array<int32_t, 3> Values() const { return {sliders[0]->value, sliders[1]->value, sliders[2]->value}; }

    Owner* owner = nullptr;
    std::unique_ptr<CSliderGroup> group;
    std::array<CSliderGump*, 3> sliders{};
};

TEST_F(Sliders, TrackIsTheThreePiecesAndTheThumbTravels96) {
    MakeGroup(0, 50, 100, 100, {50, 50, 0});
    EXPECT_EQ(sliders[0]->width, forge::kSliderLeftWidth + 3 * forge::kSliderMiddleWidth + forge::kSliderRightWidth);
    EXPECT_EQ(sliders[0]->width - 5, SliderArt::kTravel);
    EXPECT_EQ(sliders[0]->height, forge::kSliderHeight);
    EXPECT_EQ(sliders[0]->thumb->parent, sliders[0]);
    EXPECT_EQ(sliders[0]->thumb->x, 96);
    EXPECT_EQ(sliders[2]->thumb->x, 0);
}

// The thumb stands by the value above the minimum; it reads back by the same rule, truncated.
TEST_F(Sliders, ThumbPlacesAndReadsFromTheMinimum) {
    const struct {
        int32_t lo, hi, value, x;
    } placed[] = {{10, 45, 10, 0}, {10, 45, 44, 93}, {10, 45, 45, 96}, {10, 45, 27, 46},
                  {0, 50, 25, 48}, {0, 50, 50, 96},  {10, 10, 10, 0}};
    for (const auto& c : placed) {
        MakeGroup(c.lo, c.hi, 0, 0, {c.value, c.lo, c.lo});
        EXPECT_EQ(sliders[0]->thumb->x, c.x) << c.lo << ".." << c.hi << " value " << c.value;
    }
    const struct {
        int32_t lo, hi, x, value;
    } read[] = {{10, 45, 93, 43}, {10, 45, 1, 10}, {10, 45, 0, 10}, {10, 45, 96, 45}, {0, 50, 48, 25}, {10, 10, 50, 10}};
    for (const auto& c : read) {
        MakeGroup(c.lo, c.hi, 0, 0, {c.lo, c.lo, c.lo});
        group.reset();
        sliders[0]->group = nullptr;
        sliders[0]->Notify(c.x);
        EXPECT_EQ(sliders[0]->value, c.value) << c.lo << ".." << c.hi << " x " << c.x;
    }
}

// The first slider is moved to `to`; the others balance. The moved one never changes.
TEST_F(Sliders, BalanceKeepsTheTotal) {
    const struct {
        const char* name;
        int32_t lo, hi, total, minimumTotal;
        std::array<int32_t, 3> start;
        int32_t moved, to;
        std::array<int32_t, 3> expected;
    } cases[] = {
        {"stats down", 10, 45, 65, 65, {44, 11, 10}, 0, 20, {20, 23, 22}},
        {"skills to 0 (Q cannot pass 50)", 0, 50, 100, 100, {50, 50, 0}, 0, 0, {0, 50, 50}},
        {"odd difference, larger half on Q", 0, 50, 100, 100, {30, 40, 30}, 0, 35, {35, 38, 27}},
        {"odd negative difference", 0, 50, 100, 100, {30, 40, 30}, 0, 25, {25, 42, 33}},
        {"P over its maximum", 0, 50, 100, 100, {10, 50, 40}, 2, 0, {50, 50, 0}},
        {"Q over its maximum", 0, 50, 100, 100, {50, 0, 50}, 0, 0, {0, 50, 50}},
        {"P under its minimum", 10, 45, 65, 65, {20, 10, 35}, 0, 45, {45, 10, 10}},
        {"fill-up: the first with room takes all", 0, 50, 60, 90, {20, 20, 20}, 0, 30, {30, 45, 15}},
        {"fill-up: nobody has the room", 0, 50, 60, 100, {20, 20, 20}, 0, 30, {30, 15, 15}},
    };
    for (const auto& c : cases) {
        MakeGroup(c.lo, c.hi, c.total, c.minimumTotal, c.start);
        CSliderGump* m = sliders[size_t(c.moved)];
        m->value = c.to;
        group->Notify(m->kind);
        EXPECT_EQ(Values(), c.expected) << c.name;
        EXPECT_EQ(group->lastKind, m->kind) << c.name;
        for (CSliderGump* s : sliders) EXPECT_EQ(s->thumb->x, s->ThumbXForValue()) << c.name;
    }
    EXPECT_EQ(owner->heard, std::vector<int32_t>(std::size(cases), 11));
}

// Dragging the thumb: clamped to the travel, the value read from the new x, the group balanced
// and the owner told once per move; a drag without a press does nothing.
TEST_F(Sliders, DragMovesTheThumbAndBalances) {
    MakeGroup(10, 45, 65, 65, {44, 11, 10});
    CSliderThumbGump* t = sliders[0]->thumb;
    t->HandleMouseDrag(0, 0);
    EXPECT_EQ(t->x, 93);
    t->HandleLButtonDown(2, 3);
    EXPECT_EQ(MouseManager::GetCapture(), t);
    // To x 27: 10 + 27 x 35 / 96 = 19, and the balance places every thumb by its value again:
    // (19 - 10) x 96 / 35 = 24.
    t->HandleMouseDrag(2 - 93 + 27, 3);
    EXPECT_EQ(t->x, 24);
    EXPECT_EQ(Values(), (std::array<int32_t, 3>{19, 23, 23}));
    t->HandleMouseDrag(2 - 24 - 500, 3);
    EXPECT_EQ(t->x, 0);
    EXPECT_EQ(sliders[0]->value, 10);
    t->HandleMouseDrag(2 + 900, 3);
    EXPECT_EQ(t->x, 96);
    EXPECT_EQ(sliders[0]->value, 45);
    const size_t heard = owner->heard.size();
    t->HandleMouseDrag(2, 3);  // no move: nobody told
    EXPECT_EQ(owner->heard.size(), heard);
    t->HandleLButtonUp(2, 3);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(heard, 3u);
    // A click on the track takes nothing.
    sliders[1]->HandleLButtonDown(50, 5);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

// The button: the first row and column miss; press shows the pressed art, release notifies.
TEST_F(Sliders, SimpleButtonHitsPressesAndNotifies) {
    auto* b = new CSimpleButtonGump(4506, 4509, 4510, owner, 7);
    CGumpManager::AddGump(b, owner);
    const Size s = GetGumpSize(4506);
    EXPECT_EQ((Size{b->width, b->height}), s);
    EXPECT_FALSE(b->HitTest(0, 5));
    EXPECT_FALSE(b->HitTest(5, 0));
    EXPECT_TRUE(b->HitTest(1, 1));
    EXPECT_TRUE(b->HitTest(s.width - 1, s.height - 1));
    EXPECT_FALSE(b->HitTest(s.width, 1));
    EXPECT_EQ(b->CurrentArt(), 4506);
    b->HandleMouseMove(3, 3);
    EXPECT_EQ(b->CurrentArt(), 4509);
    b->HandleLButtonDown(3, 3);
    EXPECT_EQ(b->CurrentArt(), 4510);
    // The frame holds the pressed art at (10, 7).
    EXPECT_EQ(b->frames[0]->row(7)[10], GetGumpPixel(4510, {0, 0}));
    EXPECT_TRUE(owner->heard.empty());
    b->HandleLButtonUp(3, 3);
    EXPECT_EQ(owner->heard, std::vector<int32_t>{7});
    EXPECT_EQ(b->CurrentArt(), 4509);
    b->HandleMouseMoveAway();
    EXPECT_EQ(b->CurrentArt(), 4506);
    EXPECT_FALSE(b->IsDisposable());
}

}  // namespace
