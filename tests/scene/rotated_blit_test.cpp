/*
 * Checks the rotating art blitters against a second, pixel-by-pixel evaluation of their formula.
 * The angle, grey and render-mode tables come first, then the turned bounding box, then pictures
 * drawn onto a canvas of known background. Pattern supplies the picture, Art encodes it, and
 * Expected names the source pixel that a target pixel takes. A source value of 0 leaves the
 * background, so comparisons read p ? p : kBack. The shaded and hued test changes process-wide
 * settings and restores them at its end.
 */
#include "scene/rotated_blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"
#include "forge/art_files.h"
#include "support/canvas.h"

namespace {

using mvtest::Canvas;

// Pattern gives this value only at x = 32, y = 0, beyond the small pictures used here, so an
// untouched pixel cannot pass for a drawn one.
constexpr uint16_t kBack = 0x0421;

// Asymmetric, with transparent holes, so that a flip or a shift by one shows.
uint16_t Pattern(int x, int y) {
    if ((x + 2 * y) % 5 == 4) return 0;
    // Without the + 1 terms, (0, 0) would come out as 0 and read as a hole.
    return uint16_t(0x0400 * (y + 1) + x + 1);
}

struct Art {
    Art(int w_, int h_) : w(w_), h(h_), bytes(forge::EncodeRunLengthArt(w_, h_, Pattern)) {}
    ArtItem item() const { return {bytes.data(), uint32_t(bytes.size())}; }
    int w, h;
    std::vector<uint8_t> bytes;
};

// The blitters' formula evaluated directly for one target pixel (box coordinates px, py).
uint16_t Expected(const Art& art, uint8_t angle, int64_t px, int64_t py) {
    const int64_t c = RotatedBlit::Cos(angle), s = RotatedBlit::Sin(angle);
    // Offsets from the centre, with v counted upward while rows count downward. At angle 64 on a 7
    // x 5 picture, target (3, 0) has u = 0, v = 2 and takes source (1, 2): the left side turns to
    // the top.
    const int64_t u = px - art.w / 2, v = art.h / 2 - py;
    const int64_t sx = art.w / 2 + ((u * c - v * s) >> 16);
    const int64_t sy = art.h / 2 - ((v * c + u * s) >> 16);
    if (sx < 0 || sy < 0 || sx >= art.w || sy >= art.h) return 0;
    return Pattern(int(sx), int(sy));
}

TEST(AngleTables, CosineAndSineInSixteenSixteen) {
    struct Case {
        uint8_t angle;
        int32_t cosine, sine;
    } cases[] = {{0, 65536, 0}, {32, 46340, 46340}, {64, 0, 65536}, {128, -65536, 0}, {192, 0, -65536}};
    for (const Case& c : cases) {
        EXPECT_EQ(RotatedBlit::Cos(c.angle), c.cosine) << int(c.angle);
        EXPECT_EQ(RotatedBlit::Sin(c.angle), c.sine) << int(c.angle);
    }
}

TEST(AngleTables, HeadingBetweenPoints) {
    struct Case {
        int32_t x2, y2, heading;
    } cases[] = {{10, 0, 64}, {0, 10, 128}, {0, -10, 0}, {-10, 0, 192}, {10, 10, 96}};
    for (const Case& c : cases) EXPECT_EQ(HeadingBetween(0, 0, c.x2, c.y2), c.heading) << c.x2 << "," << c.y2;
    // The literal lies a hair beyond a quarter turn, so rounding down would give -65, and wrapping
    // to a byte would give 192.
    EXPECT_EQ(AngleFromRadians(-1.5707964f), -64);  // truncated toward zero, not wrapped
}

TEST(ColourTables, GreyReadsTheWholeRedChannel) {
    struct Case {
        uint16_t pixel;
        uint8_t grey;
    } cases[] = {{0x7FFF, 31}, {0x7C00, 10}, {0x03E0, 10}, {0x001F, 10}, {0x0421, 1}, {0, 0}, {0x8000, 0}};
    for (const Case& c : cases) EXPECT_EQ(RotatedBlit::Grey(c.pixel), c.grey) << std::hex << c.pixel;
}

// The table is indexed by t * 32 + s. The expected values fit t * s / 32 for mode 1 (961 / 32 =
// 30), a sum capped at 31 for mode 2, t - s floored at 0 for mode 6, and s - t likewise for mode
// 7.
TEST(ColourTables, RenderModeMixes) {
    RotatedBlit::BuildTables();
    struct Case {
        int mode, t, s, result;
    } cases[] = {{1, 31, 31, 30}, {1, 16, 8, 4}, {2, 20, 20, 31}, {2, 3, 4, 7}, {3, 10, 10, 23}, {4, 10, 10, 13},
                 {5, 10, 10, 8},  {6, 9, 5, 4},  {6, 5, 9, 0},    {7, 5, 9, 4}, {7, 9, 5, 0},    {3, 31, 31, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(RenderModeShadeTable(c.mode)[c.t * 32 + c.s], c.result) << c.mode << " " << c.t << " " << c.s;
}

// A quarter turn swaps the sides about the centre: 10 x 4 around (5, 2) becomes 4 x 10, hence
// columns 3..7 and rows -3..7.
TEST(RotateRectBounds, QuarterAndHalfTurns) {
    struct Case {
        uint8_t angle;
        Rect in, out;
    } cases[] = {
        {0, {0, 0, 10, 4}, {0, 0, 10, 4}},
        {64, {0, 0, 10, 4}, {3, -3, 7, 7}},
        {128, {0, 0, 10, 4}, {0, 0, 10, 4}},
        {64, {100, 200, 110, 204}, {103, 197, 107, 207}},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        RotateRectBounds(c.angle, r);
        EXPECT_EQ(r, c.out) << int(c.angle);
    }
}

TEST(RotatedArt, AngleZeroIsThePictureItself) {
    const Art art(7, 5);
    Canvas canvas(12, 9, kBack);
    DrawRotatedArt(art.item(), {0, 0, 7, 5}, canvas.surface(), {2, 3}, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint16_t p = Pattern(x, y);
            EXPECT_EQ(canvas.at(2 + x, 3 + y), p ? p : kBack) << x << "," << y;
        }
    canvas.expectUnchangedOutside({2, 3, 9, 8}, kBack, "angle 0");
}

// Odd sides have a true middle pixel, here (3, 2), so x goes to 6 - x. With an even height the
// formula gives h - y, which pushes row 0 off the picture.
TEST(RotatedArt, AngleHalfTurnIsUpsideDownAboutTheCentre) {
    const Art art(7, 5);
    Canvas canvas(7, 5, kBack);
    DrawRotatedArt(art.item(), {0, 0, 7, 5}, canvas.surface(), {0, 0}, 128);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint16_t p = Pattern(6 - x, 4 - y);
            EXPECT_EQ(canvas.at(x, y), p ? p : kBack) << x << "," << y;
        }
    canvas.expectUnchangedOutside({0, 0, 7, 5}, kBack, "angle 128");
}

// Each angle's turned box is drawn at a place where it reaches past the clip on some side; every
// pixel inside the clip is the formula's, nothing outside changes.
TEST(RotatedArt, TableOfAnglesStaysInsideTheClip) {
    const Art art(9, 6);
    const uint8_t angles[] = {1, 20, 32, 45, 64, 100, 127, 128, 129, 160, 200, 255};
    const Point ats[] = {{-3, -2}, {6, 5}, {2, 1}};
    for (uint8_t angle : angles)
        for (Point at : ats) {
            Rect box{0, 0, art.w, art.h};
            // The turned box can start at negative coordinates. Its top left corner lands on at,
            // so target column x is box column box.left + x - at.x below.
            RotateRectBounds(angle, box);
            Canvas canvas(16, 12, kBack);
            const Rect clip{1, 2, 13, 10};
            DrawRotatedArt(art.item(), box, canvas.surface().clipped(clip), at, angle);
            canvas.expectUnchangedOutside(clip, kBack, "rotated");
            for (int y = clip.top; y < clip.bottom; ++y)
                for (int x = clip.left; x < clip.right; ++x) {
                    const bool inBox = Rect::FromPointSize(at, box.size()).contains({x, y});
                    const uint16_t p = inBox ? Expected(art, angle, box.left + x - at.x, box.top + y - at.y) : 0;
                    ASSERT_EQ(canvas.at(x, y), p ? p : kBack)
                        << "angle " << int(angle) << " at " << at.x << "," << at.y << " pixel " << x << "," << y;
                }
        }
}

TEST(RotatedArt, ShadedAndHuedForms) {
    // Hue 1's colour i is 0x2000 + i, so a hued pixel names the index it took.
    ByteWriter w;
    for (int i = 0; i < 32; ++i) w.u16le(uint16_t(0x2000 + i));
    w.u16le(0x2000);
    w.u16le(0x201F);
    for (int i = 0; i < 20; ++i) w.u8(0);
    std::vector<uint8_t> bytes = w.take();
    ByteReader r(bytes.data(), bytes.size());
    // Entry 0 is what SetSpanHue(1) selects below.
    HueManager::PatchEntry(0, r);
    RotatedBlit::BuildTables();

    const std::vector<uint8_t> white = forge::SolidRunLengthArt(3, 3, 0x7FFF);
    const std::vector<uint8_t> green = forge::SolidRunLengthArt(3, 3, 0x0100);  // green 8
    const ArtItem whiteArt{white.data(), uint32_t(white.size())};
    const ArtItem greenArt{green.data(), uint32_t(green.size())};
    const uint16_t back = 0x2108;  // 8, 8, 8

    Canvas a(3, 3, back);
    SelectShadeTable(2);
    // The centre pixel has u = v = 0 and maps to itself at any angle, which is why each form is
    // judged at (1, 1).
    DrawRotatedArtShaded(greenArt, {0, 0, 3, 3}, a.surface(), {0, 0}, 128);
    EXPECT_EQ(a.at(1, 1), 0x2208);  // green 8 + 8, red and blue 8 + 0

    Canvas b(3, 3, back);
    SetSpanHue(1);
    DrawRotatedArtHued(whiteArt, {0, 0, 3, 3}, b.surface(), {0, 0}, 64);
    EXPECT_EQ(b.at(1, 1), 0x2000 + 31);  // white is the hue's brightest colour

    Canvas c(3, 3, back);
    // Mode 2 and hue 1 are still selected from the two draws above.
    DrawRotatedArtHuedShaded(greenArt, {0, 0, 3, 3}, c.surface(), {0, 0}, 1);
    // Hue colour 8 (0x2008: red 8, blue 8) added to the target's 8, 8, 8.
    EXPECT_EQ(c.at(1, 1), uint16_t((16 << 10) | (8 << 5) | 16));

    // These settings outlive the test, so they go back before another test draws. EXPECT does not
    // return early, so a failed check still gets here.
    SetSpanHue(0);
    SelectShadeTable(1);
    HueManager::ResetForTest();
}

TEST(RotatedArt, MissingArtOrEmptyBoxDrawsNothing) {
    Canvas canvas(8, 8, kBack);
    DrawRotatedArt(ArtItem{}, {0, 0, 8, 8}, canvas.surface(), {0, 0}, 10);
    const Art art(5, 5);
    DrawRotatedArt(art.item(), {3, 3, 3, 9}, canvas.surface(), {0, 0}, 10);
    canvas.expectUnchangedOutside({0, 0, 0, 0}, kBack, "nothing");
}

}  // namespace
