// The horizontal strip of three gump arts over the forged list separator (57, 58, 59): where each
// piece lands, the clip, and a strip with a missing piece drawing nothing.
#include "gumps/tiled_background.h"

#include <gtest/gtest.h>

#include "forge/commerce_files.h"
#include "support/forged_gump_art.h"

namespace {

class TiledHorizontalTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(art_.ok()); }
    mvtest::ForgedGumpArt art_;
};

TEST_F(TiledHorizontalTest, PiecesLandAtBothEndsAndTheMiddleRepeatsWithinTheClip) {
    Bitmap16 frame(260, 300);
    const Rect clip{32, 60, 227, 235};  // 195 wide
    DrawTiledHorizontal(32, 100, 57, frame, clip);
    DrawTiledHorizontal(32, 233, 57, frame, clip);  // cut by the clip's bottom
    const uint16_t left = forge::CommerceArtColour(57), middle = forge::CommerceArtColour(58),
                   right = forge::CommerceArtColour(59);
    struct Probe {
        const char* what;
        int32_t x, y;
        uint16_t colour;
    } probes[] = {
        {"the first piece at x", 32, 100, left},
        {"its last column", 37, 100, left},
        {"the middle after it", 38, 100, middle},
        {"the middle repeated", 100, 103, middle},
        {"the last piece ends at x + the clip's width", 226, 100, right},
        {"and starts its width before", 221, 100, right},
        {"nothing right of the clip", 227, 100, 0},
        {"nothing left of x", 31, 100, 0},
        {"below the strip", 100, 104, 0},
        {"a strip cut at the bottom keeps its top rows", 100, 234, middle},
        {"and loses the rest", 100, 235, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(frame.row(p.y)[p.x], p.colour) << p.what;
}

TEST_F(TiledHorizontalTest, AMissingPieceDrawsNothing) {
    Bitmap16 frame(100, 20);
    // No forged art at 9998..10000.
    DrawTiledHorizontal(0, 0, 9998, frame, {0, 0, 100, 20});
    for (uint16_t p : frame.pixels) ASSERT_EQ(p, 0);
}

}  // namespace
