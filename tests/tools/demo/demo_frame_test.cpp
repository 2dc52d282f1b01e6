/*
 * Draws the demo frame on a forged install and probes its pixels through the labelled section
 * boxes. The fixture draws afresh for each test: managers start, the frame is drawn, the test
 * reads pixels, the managers stop. Probes find their section by label and compare with the fill
 * colour read from the box itself, so a section may move without breaking them as long as its
 * label stays. The last test goes through a file instead: it writes the picture, decodes it and
 * checks the size and the layout of the sections.
 */
#include "demo/demo_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/gfx/bitmap16.h"
#include "support/forged_install.h"
#include "support/png_decode.h"
#include "support/test_env.h"

namespace {

// The frame drawn once on a forged install; the probes look for what each section must show
// without pinning the picture down pixel by pixel.
class DemoFrameDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion here leaves SetUp before the managers start or the frame is drawn,
        // and gtest then skips the test body.
        ASSERT_TRUE(install_.ok());
        demo::StartDemoManagers();
        view_ = frame_.view();
        demo::DrawDemoFrame(view_);
    }
    void TearDown() override { demo::StopDemoManagers(); }

    // An unknown label records a failure without stopping the test, so the caller goes on with a
    // value-initialised Rect.
    Rect box(const std::string& label) const {
        for (const demo::DemoSection& s : demo::DemoSections())
            if (s.label == label) return s.box;
        ADD_FAILURE() << "no section " << label;
        return {};
    }
    uint16_t at(int32_t x, int32_t y) const { return view_.at({x, y}); }
    // The box's own fill, just inside its frame and clear of the label.
    uint16_t fill(const Rect& b) const { return at(b.left + 1, b.top + 1); }
    // Right and bottom are exclusive, as in the other loops over a Rect here. Each comparison adds
    // 0 or 1, so the result is the number of pixels unlike the background.
    int inkIn(const Rect& r, uint16_t background) const {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) n += at(x, y) != background;
        return n;
    }
    int count(const Rect& r, uint16_t colour) const {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) n += at(x, y) == colour;
        return n;
    }
    // Below the label, inside the frame.
    static Rect body(const Rect& b) { return {b.left + 1, b.top + 12, b.right - 1, b.bottom - 1}; }

    // Members are destroyed in reverse order, so the install outlives the frame drawn from it.
    mvtest::ForgedInstall install_;
    OwnedSurface16 frame_{demo::kDemoFrameSize};
    Surface16 view_;
};

TEST_F(DemoFrameDrawing, GumpFrameCoversItsWindowWithArt) {
    const Rect b = box("GUMP FRAME");
    // The window lies 6 pixels inside the box at the left, right and bottom, but 14 below its top,
    // where the label stands.
    const Rect window{b.left + 6, b.top + 14, b.right - 6, b.bottom - 6};
    const uint16_t f = fill(b);
    // Corners, the middle of each edge and the tiled middle far from its first tile.
    const Point probes[] = {{window.left + 2, window.top + 2},
                            {window.right - 3, window.bottom - 3},
                            {(window.left + window.right) / 2, window.top + 3},
                            {window.left + 3, (window.top + window.bottom) / 2},
                            {window.right - 4, window.bottom - 30}};
    for (const Point& p : probes) EXPECT_NE(at(p.x, p.y), f) << p.x << "," << p.y;
    // Up to a tenth of the window may share the fill's colour. The product is taken before the
    // division: a window of 100 x 50 must show more than 4500 pixels of art.
    EXPECT_GT(inkIn(window, f), window.width() * window.height() * 9 / 10);
}

TEST_F(DemoFrameDrawing, ItemArtIsHuedWholeOrOnlyInItsGreyParts) {
    const Rect hued = box("HUED ITEM ART"), partial = box("PARTIAL-HUED ITEM ART");
    const demo::DemoItemSlots s = demo::kDemoItemSlot;
    // Row 0: slot i plain, slot i + 3 hued; the two sections lay their slots out alike.
    int art = 0, huedChanged = 0, partialChanged = 0, partialKept = 0, partialDiffersFromHued = 0;
    // x and y are relative to a section's box, so one pair addresses the same spot in both
    // sections.
    for (int32_t y = s.y; y < s.y + s.height; ++y)
        for (int32_t x = s.x; x < s.x + 3 * s.width; ++x) {
            // Three slots to the right lies the hued copy of the same pixel. With slots 40 wide, x
            // = 5 in the plain copy is compared with x = 125.
            const int32_t shift = 3 * s.width;
            const uint16_t plain = at(hued.left + x, hued.top + y);
            // Art is whatever differs from the fill; an art pixel that happens to have the fill's
            // colour drops out of all the counts.
            if (plain == fill(hued)) continue;
            ++art;
            // Comparing the hued copies pixel by pixel means something only if both sections drew
            // the same plain art, so the first mismatch ends the test.
            ASSERT_EQ(at(partial.left + x, partial.top + y), plain) << "plain copies differ at " << x << "," << y;
            const uint16_t h = at(hued.left + x + shift, hued.top + y);
            const uint16_t p = at(partial.left + x + shift, partial.top + y);
            huedChanged += h != plain;
            partialChanged += p != plain;
            // Kept and changed are complements and add up to art. Requiring some of both rules out
            // a partial hue that recolours everything or nothing.
            partialKept += p == plain;
            partialDiffersFromHued += p != h;
        }
    EXPECT_GT(art, 300);
    EXPECT_GT(huedChanged, art * 9 / 10);
    EXPECT_GT(partialChanged, 20);  // the grey parts
    EXPECT_GT(partialKept, 20);  // the coloured parts
    // Without this, a partial hue that touched the right pixels but gave them the wrong colour
    // could still pass where it matched the full hue.
    EXPECT_GT(partialDiffersFromHued, 20);
}

TEST_F(DemoFrameDrawing, EveryFontDrawsItsSampleHuedAndPartiallyHued) {
    for (int font = 0; font < demo::kDemoFontCount; ++font) {
        SCOPED_TRACE("font " + std::to_string(font));
        const Rect hued = box("FONT " + std::to_string(font) + " HUED");
        const Rect partial = box("FONT " + std::to_string(font) + " PARTIAL-HUED");
        // Equal sizes let one box-relative rectangle serve for both copies.
        ASSERT_EQ(hued.size(), partial.size());
        const Rect sample{demo::kDemoFontSampleX, 1, hued.width() - 1, hued.height() - 1};
        int ink = 0, differ = 0;
        for (int32_t y = sample.top; y < sample.bottom; ++y)
            for (int32_t x = sample.left; x < sample.right; ++x) {
                const uint16_t h = at(hued.left + x, hued.top + y), p = at(partial.left + x, partial.top + y);
                // Ink is counted on the hued copy alone, while differ compares the two copies over
                // the whole sample area.
                ink += h != fill(hued);
                differ += h != p;
            }
        EXPECT_GT(ink, 100);
        // Even a font of coloured ink has a shadow that only full hueing recolours.
        EXPECT_GT(differ, 20);
        // The number in font 0 stands left of the sample.
        EXPECT_GT(inkIn({hued.left + 2, hued.top + 2, hued.left + demo::kDemoFontSampleX, hued.bottom - 1}, fill(hued)),
                  10);
    }
}

TEST_F(DemoFrameDrawing, ParagraphWrapsIntoSeveralLines) {
    const Rect b = box("WRAPPED PARAGRAPH");
    const Rect inside = body(b);
    int lines = 0;
    bool inLine = false;
    for (int32_t y = inside.top + 2; y < inside.bottom; ++y) {
        const bool ink = inkIn({inside.left, y, inside.right, y + 1}, fill(b)) > 0;
        // A line is counted where a row with ink follows a row without. Rows of ink, ink, blank,
        // ink give 2; lines that touch count as one.
        lines += ink && !inLine;
        inLine = ink;
    }
    EXPECT_GE(lines, 4);
}

TEST_F(DemoFrameDrawing, UnicodeStylesAndTheCjkLineShowTheirText) {
    for (const char* label : {"UNICODE BOLD", "UNICODE ITALIC", "UNICODE UNDERLINE", "UNICODE SELECTION", "CJK LINE"})
        EXPECT_GT(count(body(box(label)), demo::kDemoUnicodeColour), 80) << label;

    // Selected glyphs have a colour of their own, so the selection must show both colours.
    EXPECT_GT(count(body(box("UNICODE SELECTION")), demo::kDemoSelectedColour), 40);

    // The underline: a row of text colour far longer than any glyph.
    const Rect u = body(box("UNICODE UNDERLINE"));
    int longest = 0;
    for (int32_t y = u.top; y < u.bottom; ++y) {
        int run = 0;
        for (int32_t x = u.left; x < u.right; ++x) {
            // A pixel of another colour resets the run, and a new row starts from zero. Two text
            // pixels, a gap and three more give 1, 2, 0, 1, 2, 3, so longest becomes 3.
            run = at(x, y) == demo::kDemoUnicodeColour ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, 60);

    // The CJK ideographs and Hangul stand well right of the "CJK: " prefix.
    const Rect c = body(box("CJK LINE"));
    // Counting starts 60 pixels into the body, so the Latin prefix cannot make up the number when
    // the ideographs are missing.
    EXPECT_GT(count({c.left + 60, c.top, c.right, c.bottom}, demo::kDemoUnicodeColour), 200);
}

TEST(DemoFrame, IsWrittenAsA640x480PictureWithSectionsInsideTheFrame) {
    const std::string path = mvtest::MakeTempDir("demo") + "/frame.png";
    std::string error;
    ASSERT_TRUE(demo::WriteDemoFrame(path, &error)) << error;
    const std::string file = mvtest::ReadFile(path);
    const mvtest::DecodedPng d = mvtest::DecodePng(std::vector<uint8_t>(file.begin(), file.end()));
    ASSERT_TRUE(d.ok) << d.fault;
    EXPECT_EQ(d.width, 640u);
    EXPECT_EQ(d.height, 480u);

    const auto& sections = demo::DemoSections();
    const Rect frame{0, 0, 640, 480};
    for (size_t i = 0; i < sections.size(); ++i) {
        // Clipping to the frame leaves a box unchanged only if it already lies inside.
        EXPECT_EQ(sections[i].box.intersect(frame), sections[i].box) << sections[i].label;
        // Starting at i + 1 compares each pair once and no box with itself: three sections give
        // 0-1, 0-2 and 1-2.
        for (size_t j = i + 1; j < sections.size(); ++j)
            EXPECT_TRUE(sections[i].box.intersect(sections[j].box).empty())
                << sections[i].label << " / " << sections[j].label;
    }
}

}  // namespace
