/*
 * Runs the gump demo once for the suite and checks the pixel buffers and window rectangles it
 * leaves behind. The buffers are the bare scene, the picture before the tooltip's delay, the final
 * picture and the frame buffer after present. Comparing them pair by pair tells what the windows
 * covered, what the tooltip added and whether the scene came back. The last test takes the
 * separate path that writes a PNG and reads the size from its header.
 */
#include "demo/demo_gumps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forge/control_files.h"
#include "forge/gump_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

// One run of the demo on a forged install, shared by the probes below.
class DemoGumpsDrawing : public ::testing::Test {
  protected:
    // A failed assertion only leaves this function. ok_ then stays false, and SetUp fails each
    // test instead of letting it read a missing run.
    static void SetUpTestSuite() {
        // The install lives only as long as this function; the tests work on the buffers and
        // rectangles kept in run_.
        auto install = std::make_unique<mvtest::ForgedInstall>();
        ASSERT_TRUE(install->ok());
        run_ = std::make_unique<demo::DemoGumpsRun>();
        ok_ = demo::RunDemoGumps(*run_, &error_);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(ok_) << error_;
        // The four buffers must have the full size before a test runs, because Index does no
        // bounds check.
        const size_t n = size_t(demo::kDemoGumpsSize.width) * size_t(demo::kDemoGumpsSize.height);
        ASSERT_EQ(run_->scene.size(), n);
        ASSERT_EQ(run_->firstPicture.size(), n);
        ASSERT_EQ(run_->picture.size(), n);
        ASSERT_EQ(run_->frameAfter.size(), n);
    }
    // Rows follow each other without padding: at a width of 640, pixel (3, 2) is element 2 * 640 +
    // 3 = 1283.
    static size_t Index(int32_t x, int32_t y) { return size_t(y) * size_t(demo::kDemoGumpsSize.width) + size_t(x); }
    static uint16_t Picture(int32_t x, int32_t y) { return run_->picture[Index(x, y)]; }
    static uint16_t Scene(int32_t x, int32_t y) { return run_->scene[Index(x, y)]; }
    // Pixels of r where the picture shows something other than the scene.
    static int Covered(const Rect& r) {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) n += Picture(x, y) != Scene(x, y);
        return n;
    }
    static Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    static inline std::unique_ptr<demo::DemoGumpsRun> run_;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(DemoGumpsDrawing, TooltipComesBesideTheCursorOnlyAfterTheDelay) {
    const Rect tip = run_->tooltip;
    ASSERT_FALSE(tip.empty());
    // Left of the middle the tooltip stands right of the cursor; below the middle it ends at
    // the mouse's row.
    EXPECT_EQ(tip.left, demo::kDemoMouse.x + demo::kDemoCursor.width);
    // The bottom is exclusive, so the tooltip's last row of pixels is the one just above the
    // mouse.
    EXPECT_EQ(tip.bottom, demo::kDemoMouse.y);
    int changedInside = 0, changedOutside = 0, border = 0, borderChanged = 0;
    for (int32_t y = 0; y < demo::kDemoGumpsSize.height; ++y)
        for (int32_t x = 0; x < demo::kDemoGumpsSize.width; ++x) {
            const bool changed = run_->picture[Index(x, y)] != run_->firstPicture[Index(x, y)];
            const bool inside = tip.contains({x, y});
            (inside ? changedInside : changedOutside) += changed;
            // The border is a rim two pixels wide along the four inner edges; its pixels also
            // count as inside.
            if (inside && (x < tip.left + 2 || x >= tip.right - 2 || y < tip.top + 2 || y >= tip.bottom - 2)) {
                ++border;
                borderChanged += changed;
            }
        }
    EXPECT_EQ(changedOutside, 0) << "the pass before the delay drew the same windows";
    // A quarter of the rim may match what was there before, since a frame pixel can have the same
    // colour as the one it covers.
    EXPECT_GT(borderChanged, border * 3 / 4) << "the tooltip's frame";
    EXPECT_GT(changedInside, tip.width() * tip.height() / 2);
}

TEST_F(DemoGumpsDrawing, PresentPutsTheSceneBackAndShowsItOutsideTheWindows) {
    // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of both buffers.
    EXPECT_TRUE(run_->frameAfter == run_->scene) << "the frame buffer (read from its ring start) after present";
    const Rect windows[] = {run_->framed, run_->tiled, run_->bar, run_->container, run_->minimised, run_->tooltip};
    int outside = 0, differ = 0;
    for (int32_t y = 0; y < demo::kDemoGumpsSize.height; ++y)
        for (int32_t x = 0; x < demo::kDemoGumpsSize.width; ++x) {
            bool in = false;
            // Windows may overlap, so a pixel is outside only if none of the six rectangles holds
            // it.
            for (const Rect& w : windows) in = in || w.contains({x, y});
            if (in) continue;
            ++outside;
            differ += Picture(x, y) != Scene(x, y);
        }
    // If the windows covered nearly everything, the check for differences would prove little. More
    // than half of the picture has to be bare scene.
    EXPECT_GT(outside, demo::kDemoGumpsSize.width * demo::kDemoGumpsSize.height / 2);
    EXPECT_EQ(differ, 0);
    // The minimised window left its normal place to the scene.
    EXPECT_EQ(Covered(run_->minimisedNormal), 0);
}

TEST_F(DemoGumpsDrawing, WindowsAndControlsShowTheirArt) {
    const Rect f = run_->framed;
    // The frame's art is numbered: 0 shows in the top left corner, 8 in the bottom right one and 4
    // in the interior. A swapped piece would show its neighbour's colour.
    EXPECT_EQ(Picture(f.left + 1, f.top + 1), forge::FrameSetColour(0));
    EXPECT_EQ(Picture(f.right - 2, f.bottom - 2), forge::FrameSetColour(8));
    EXPECT_EQ(Picture(f.right - 40, f.top + 80), forge::FrameSetColour(4));
    const Point b = Middle(run_->button);
    EXPECT_EQ(Picture(b.x, b.y), forge::kButtonUpColour);
    const Rect c = run_->checkBox;
    EXPECT_EQ(Picture(c.left + forge::kToggleArtSize / 2, c.top + forge::kToggleArtSize / 2),
              forge::ToggleArtColour(forge::kToggleArtFirst + 1))
        << "checked";
    EXPECT_EQ(run_->minimised.size(), (Size{forge::kMinimizedWidth, forge::kMinimizedHeight}));
    // The container keeps a gap of 10 pixels to the right edge: one 200 wide in a picture of 640
    // starts at 430.
    EXPECT_EQ(run_->container.left, demo::kDemoGumpsSize.width - run_->container.width() - 10);
    struct Case {
        const char* name;
        Rect r;
    };
    const Case cases[] = {
        {"tiled", run_->tiled}, {"bar", run_->bar}, {"container", run_->container}, {"minimised", run_->minimised}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(k.r.empty());
        EXPECT_GT(Covered(k.r), k.r.width() * k.r.height() * 9 / 10);
    }
}

// The tool's whole path: forge, run, write. The PNG's header carries the picture's size.
TEST(DemoGumps, IsWrittenAsA640x480Png) {
    const std::string path = mvtest::MakeTempDir("demo-gumps") + "/gumps.png";
    std::string error;
    ASSERT_TRUE(demo::WriteDemoGumps(path, &error)) << error;
    const std::string file = mvtest::ReadFile(path);
    // The size fields end at byte 24: 8 of signature, 4 of length, 4 of type and 4 each for width
    // and height. A shorter file must stop here, before be32 indexes into it.
    ASSERT_GT(file.size(), 24u);
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(file.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // PNG stores numbers with the high byte first, so 00 00 02 80 becomes 640. The cast to
        // uint8_t matters where char is signed: 0x80 would otherwise widen to a negative number
        // and spoil the upper bits.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(file[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), uint32_t(demo::kDemoGumpsSize.width));
    EXPECT_EQ(be32(20), uint32_t(demo::kDemoGumpsSize.height));
}

}  // namespace
