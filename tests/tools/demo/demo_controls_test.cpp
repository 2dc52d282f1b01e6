#include "demo/demo_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forge/control_files.h"
#include "support/forged_install.h"

namespace {

// One run of the gallery on a forged install, shared by the probes below.
class DemoControlsGallery : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto install = std::make_unique<mvtest::ForgedInstall>();
        ASSERT_TRUE(install->ok());
        run_ = std::make_unique<demo::DemoControlsRun>();
        ok_ = demo::RunDemoControls(*run_, &error_);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    static const demo::DemoControlsPage& Page(const std::string& name) {
        const demo::DemoControlsPage* p = run_->Page(name);
        EXPECT_NE(p, nullptr) << name;
        static const demo::DemoControlsPage none;
        return p ? *p : none;
    }
    static uint16_t At(const demo::DemoControlsPage& p, int32_t x, int32_t y) {
        return p.picture[size_t(y) * size_t(demo::kDemoControlsSize.width) + size_t(x)];
    }
    // The colours inside r (clipped to the picture).
    static std::set<uint16_t> Colours(const demo::DemoControlsPage& p, const Rect& r) {
        std::set<uint16_t> c;
        const Rect in = r.intersect({0, 0, demo::kDemoControlsSize.width, demo::kDemoControlsSize.height});
        for (int32_t y = in.top; y < in.bottom; ++y)
            for (int32_t x = in.left; x < in.right; ++x) c.insert(At(p, x, y));
        return c;
    }
    static Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    static inline std::unique_ptr<demo::DemoControlsRun> run_;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(DemoControlsGallery, EveryPageIsDrawnAtFullSize) {
    ASSERT_EQ(run_->pages.size(), 4u);
    for (const auto& p : run_->pages) {
        EXPECT_EQ(p.picture.size(), size_t(demo::kDemoControlsSize.width) * size_t(demo::kDemoControlsSize.height));
        for (const auto& item : p.items) EXPECT_FALSE(item.rect.empty()) << p.name << ": " << item.label;
    }
}

TEST_F(DemoControlsGallery, EachButtonStateShowsItsOwnFace) {
    const auto& p = Page("buttons");
    struct Case {
        const char* label;
        uint16_t colour;
    } cases[] = {{"button up", forge::kButtonUpColour},
                 {"button pressed", forge::kButtonDownColour},
                 {"button hovered", forge::kButtonHoverColour},
                 {"button blinking", forge::kButtonBlinkColour},
                 {"button toggled", forge::kButtonDownColour}};
    for (const Case& c : cases) {
        const Point m = Middle(p.Find(c.label));
        EXPECT_EQ(At(p, m.x, m.y), c.colour) << c.label;
    }
    // Disabled: the up art hued, so neither the up colour nor the background.
    const Point d = Middle(p.Find("button disabled"));
    EXPECT_NE(At(p, d.x, d.y), forge::kButtonUpColour);
    // The transparent corners show the window behind.
    const Rect up = p.Find("button up");
    EXPECT_NE(At(p, up.left, up.top), forge::kButtonUpColour);
}

TEST_F(DemoControlsGallery, TogglesAndTheThumbStandWhereTheEventsLeftThem) {
    const auto& p = Page("buttons");
    const char* labels[] = {"toggle off", "toggle on", "toggle disabled", "toggle disabled on", "toggle hovered"};
    for (int i = 0; i < 5; ++i) {
        const Rect r = p.Find(labels[i]);
        const uint16_t want = forge::ToggleArtColour(forge::kToggleArtFirst + uint32_t(i == 4 ? 4 : i));
        EXPECT_EQ(At(p, r.left + 6, r.top + 6), want) << labels[i];
    }
    const Rect thumb = p.Find("thumb"), track = p.Find("track");
    const int32_t middle = (track.left + track.right) / 2;
    EXPECT_LT(std::abs(Middle(thumb).x - middle), forge::kThumbArtWidth) << thumb.left;
    EXPECT_EQ(At(p, Middle(thumb).x + 1, Middle(thumb).y), forge::kThumbColour);
}

TEST_F(DemoControlsGallery, ListsShowTheirRowsHoverAndMarker) {
    const auto& p = Page("lists");
    // The typed row holds ink over its frame's colour.
    EXPECT_GE(Colours(p, p.Find("typed row")).size(), 2u);
    // The hovered entry's band has text, and the server list shows a marker art somewhere.
    EXPECT_GT(Colours(p, p.Find("hovered entry")).size(), 2u);
    const auto list = Colours(p, p.Find("server list"));
    EXPECT_TRUE(list.count(forge::ControlArtColour(forge::kMarkerArtFirst)) ||
                list.count(forge::ControlArtColour(forge::kMarkerArtFirst + 1)));
    // The open list box's lit row is lighter than the rest of its frame.
    EXPECT_GT(Colours(p, p.Find("list box")).size(), 3u);
}

TEST_F(DemoControlsGallery, TheFocusedFieldAloneShowsACaret) {
    const auto& p = Page("fields");
    const auto colours = [&](const char* label) { return Colours(p, p.Find(label)); };
    const auto focused = colours("focused");
    const auto masked = colours("masked");
    // The caret is drawn in its own hue; only the focused field holds that colour.
    std::set<uint16_t> onlyFocused;
    for (uint16_t c : focused)
        if (!masked.count(c) && !colours("number").count(c)) onlyFocused.insert(c);
    EXPECT_FALSE(onlyFocused.empty());
    const Rect sel = p.Find("selected");
    EXPECT_EQ(At(p, sel.right - 2, sel.top + 2) == forge::ControlArtBorder(forge::kSelectedFieldArt) ||
                  At(p, sel.right - 4, sel.top + 4) == forge::ControlArtColour(forge::kSelectedFieldArt),
              true);
    EXPECT_GT(colours("yes/no").size(), 3u);
}

// Every kind has its picture; the war set is the peace set tinted.
TEST_F(DemoControlsGallery, EveryCursorKindIsShownAtWarAndAtPeace) {
    const demo::DemoControlsPage& p = Page("cursors");
    for (int kind = 0; kind < 46; ++kind) {
        const Rect r = p.Find("cursor " + std::to_string(kind));
        ASSERT_FALSE(r.empty()) << kind;
        EXPECT_GT(Colours(p, r).size(), 1u) << kind;
    }
    EXPECT_NE(Colours(p, p.Find("cursor 17")), Colours(p, p.Find("cursor 40"))) << "the war pointer is tinted";
}

}  // namespace
