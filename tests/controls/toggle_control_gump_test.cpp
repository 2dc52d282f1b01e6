/*
 * Tests the check box control and its label. The box shows one of six arts, chosen by checked,
 * disabled and hovered, and the tests tell which by the colour of a single pixel. A press and
 * release flips checked, redraws the box and tells the parent if there is one. A disabled control
 * neither flips nor tells, but still gives up the mouse capture.
 */
#include "controls/toggle_control_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/gfx/font_manager.h"
#include "forge/control_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

using forge::kToggleArtFirst;
using forge::kToggleArtSize;
using forge::ToggleArtColour;

constexpr int32_t kUnchecked = kToggleArtFirst, kChecked = kToggleArtFirst + 1, kDisabled = kToggleArtFirst + 2,
                  kDisabledChecked = kToggleArtFirst + 3, kHover = kToggleArtFirst + 4,
                  kHoverChecked = kToggleArtFirst + 5;

struct Window : CGump {
    Window() : CGump(100, 50, nullptr, nullptr, 1, 200, 150) {}
    void OnChildClicked(CGump* child) override { clicks.push_back(child); }
    std::vector<CGump*> clicks;
};

class Toggles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        window = new Window;
        CGumpManager::AddGump(window);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // Tests that need hover arts fill hoverArt and hoverCheckedArt themselves afterwards.
    CToggleControlGump* AddToggle(const char* label = "", bool checked = false) {
        auto* t =
            new CToggleControlGump(4, 6, 0, kUnchecked, kChecked, 0, 0, label, checked, kDisabled, kDisabledChecked);
        CGumpManager::AddGump(t, window);
        return t;
    }
    // Row 6, column 6 is the middle of the 13-pixel box, so the label cannot affect it.
    static uint16_t Box(const CToggleControlGump* t) { return t->frames[0]->row(6)[6]; }
    // The capture is set by hand so that a test can see the release drop it.
    static void Click(CToggleControlGump* t) {
        MouseManager::SetCapture(t);
        t->HandleLButtonDown(2, 2);
        t->HandleLButtonUp(2, 2);
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    Window* window = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> Toggles::art_;

TEST_F(Toggles, SizeAndLabel) {
    // A 13-pixel box without a label: 13 + 4 = 17, raised to 18.
    CToggleControlGump* plain = AddToggle();
    EXPECT_EQ((Size{plain->width, plain->height}), (Size{18, kToggleArtSize}));
    ASSERT_TRUE(plain->frames[0]);
    EXPECT_EQ(plain->frames[0]->width, 18);
    EXPECT_TRUE(plain->HitTest(17, 12));
    EXPECT_FALSE(plain->HitTest(18, 0));
    EXPECT_FALSE(plain->HitTest(0, 13));

    const char* label = "Always run";
    const auto info = FontManager::CalcInfo(0, label);
    ASSERT_TRUE(info);
    CToggleControlGump* labelled = AddToggle(label);
    // Adding 1 and clearing the lowest bit rounds the width up to an even number: a label 60 wide
    // gives 13 + 60 + 4 = 77, raised to 78, and one of 61 gives 78, left as it is.
    EXPECT_EQ(labelled->width, (kToggleArtSize + info->size.width + 4 + 1) & ~1);
    EXPECT_TRUE(labelled->HitTest(labelled->width - 1, 0)) << "the label is part of the control";
    // The label stands right of the box and the gap; the box keeps its own colour.
    const Bitmap16& f = *labelled->frames[0];
    // Columns 0 to 12 are the box and 13 to 16 the empty gap, so the label is counted from column
    // 17.
    int labelPixels = 0;
    for (int32_t row = 0; row < f.height; ++row)
        for (int32_t col = 0; col < f.width; ++col) {
            if (col >= kToggleArtSize && col < kToggleArtSize + 4) {
                EXPECT_EQ(f.row(row)[col], 0);
            }
            if (col >= kToggleArtSize + 4 && f.row(row)[col]) ++labelPixels;
        }
    EXPECT_GT(labelPixels, 0);
    EXPECT_EQ(Box(labelled), ToggleArtColour(kUnchecked));
}

TEST_F(Toggles, FlipsAndTellsTheParentEachTime) {
    CToggleControlGump* t = AddToggle("x");
    // A copy, because the clicks redraw the frame that it is compared with at the end.
    const Bitmap16 before = *t->frames[0];
    for (int click = 1; click <= 3; ++click) {
        Click(t);
        EXPECT_EQ(t->checked, click % 2);
        EXPECT_EQ(t->pressed, 0);
        EXPECT_EQ(MouseManager::GetCapture(), nullptr);
        EXPECT_EQ(Box(t), ToggleArtColour(click % 2 ? kChecked : kUnchecked));
        ASSERT_EQ(window->clicks.size(), size_t(click));
        EXPECT_EQ(window->clicks.back(), t);
    }
    // Only the box was redrawn: the label is as it was.
    for (int32_t row = 0; row < before.height; ++row)
        for (int32_t col = kToggleArtSize + 1; col < before.width; ++col)
            EXPECT_EQ(t->frames[0]->row(row)[col], before.row(row)[col]);
}

TEST_F(Toggles, ArtByFlags) {
    const struct {
        uint8_t checked;
        int32_t disabled, hovered, hoverArts;
        int32_t art;
    } cases[] = {
        {0, 0, 0, 1, kUnchecked},       {1, 0, 0, 1, kChecked},      {0, 1, 0, 1, kDisabled},
        {1, 1, 0, 1, kDisabledChecked}, {0, 0, 1, 1, kHover},        {1, 0, 1, 1, kHoverChecked},
        {0, 1, 1, 1, kHover},           {1, 1, 1, 1, kHoverChecked},  // hover wins over disabled
        {1, 0, 1, 0, kChecked},         {0, 1, 1, 0, kDisabled},  // no hover arts
    };
    CToggleControlGump* t = AddToggle();
    // Hover comes first, then disabled, then the plain pair, and checked picks the second art of
    // the pair. Disabled and hovered together give kHover, but kDisabled when there is no hover
    // art.
    for (const auto& c : cases) {
        t->checked = c.checked;
        t->disabled = c.disabled;
        // Only hoverArt is cleared and hoverCheckedArt stays set. A checked, hovered box must then
        // still show kChecked, so hoverArt alone decides whether hovering shows.
        t->hoverArt = c.hoverArts ? kHover : 0;
        t->hoverCheckedArt = kHoverChecked;
        t->hovered = c.hovered;
        // The flags were written straight into the fields, so the frame has to be redrawn before
        // its pixel is read.
        t->Redraw();
        EXPECT_EQ(Box(t), ToggleArtColour(uint32_t(c.art))) << int(c.checked) << c.disabled << c.hovered;
    }
}

TEST_F(Toggles, DisabledHoversButDoesNotFlip) {
    CToggleControlGump* t = AddToggle("", true);
    t->disabled = 1;
    t->hoverArt = kHover;
    t->hoverCheckedArt = kHoverChecked;
    t->Redraw();
    EXPECT_EQ(Box(t), ToggleArtColour(kDisabledChecked));
    t->HandleMouseMove(1, 1);
    EXPECT_EQ(Box(t), ToggleArtColour(kHoverChecked));
    // The release must drop the capture even though nothing flips, or the disabled control would
    // go on holding the mouse.
    Click(t);
    EXPECT_EQ(t->checked, 1);
    EXPECT_TRUE(window->clicks.empty());
    EXPECT_EQ(MouseManager::GetCapture(), nullptr) << "the capture goes all the same";
    t->HandleMouseMoveAway();
    EXPECT_EQ(Box(t), ToggleArtColour(kDisabledChecked));
}

TEST_F(Toggles, WithoutParentFlipsSilently) {
    // This control is never given to the manager, so it has no parent and the flip must work with
    // nobody to tell.
    CToggleControlGump t(0, 0, 0, kUnchecked, kChecked, 0, 0, "", false, kDisabled, kDisabledChecked);
    t.HandleLButtonDown(1, 1);
    t.HandleLButtonUp(1, 1);
    EXPECT_EQ(t.checked, 1);
}

}  // namespace
