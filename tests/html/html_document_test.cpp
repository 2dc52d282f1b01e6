// The HTML engine: tags into runs and links, the page head, layout and drawing probes, the
// lookups of a box, and the two mail header functions.
#include "html/html_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/unicode_font.h"
#include "html/html_test_fonts.h"
#include "support/test_env.h"

namespace {

// Turns UTF-16 text into plain ASCII for comparisons and failure messages. Units from 0x80 up all
// become "?", so two texts that differ only there look the same.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t u : s) out.push_back(u == u'\n' ? '~' : u < 0x80 ? char(u) : '?');
    return out;
}

// Each run as [text:style:colour:link:indent], style in hex, a newline as "~", defaults left out.
std::string Runs(const HTMLDocument& d) {
    std::string out;
    for (const auto& r : d.runs()) {
        // The first branch that matches decides how much is shown. A link or an indent prints all
        // four fields, so an unset colour then appears as -1, as in [~q~:0:480:-1:20]. Style is in
        // hex but colour is in decimal: 31744 is 0x7c00.
        char tail[80] = "";
        if (r->link >= 0 || r->indent)
            std::snprintf(tail, sizeof tail, ":%x:%d:%d:%d", r->style, r->colour, r->link, r->indent);
        else if (r->colour >= 0)
            std::snprintf(tail, sizeof tail, ":%x:%d", r->style, r->colour);
        else if (r->style)
            std::snprintf(tail, sizeof tail, ":%x", r->style);
        out += "[" + Narrow(r->text) + tail + "]";
    }
    return out;
}

// Compares the whole run list, empty runs included: the parser ends a run at a tag even when no
// text has gathered, so "<B>word</B> plain" starts with []. Tags still open at the end of the text
// are closed one level at a time, which gives the trailing runs such as [:8][].
TEST(HtmlParse, TagsBecomeRuns) {
    // Some styles add up and some replace each other. I (8) and U (20) nest to 28, but EM inside
    // STRONG gives 40 alone and BIG inside SMALL gives 4 alone. Block tags such as CENTER, DIV and
    // BQ put a newline before and after their text. With kHtmlDocNoLinks the A tag opens nothing,
    // so its closing tag ends the text and m is lost.
    const struct {
        const char16_t* html;
        uint32_t flags;
        const char* runs;
    } kCases[] = {
        {u"", 0, ""},
        {u"<B>word</B> plain", 0, "[][word:10][ plain]"},
        {u"a</FONT>b", 0, "[a]"},  // a closing tag at the top level ends the text
        {u"<TABLE>a</TABLE>b", 0, "[][a]"},
        {u"a\\<B>b", 0, "[a\\<B>b]"},  // the backslash shows and keeps the tag as text
        {u"\"<B>\"x", 0, "[\"<B>\"x]"},
        {u"<H1>a<H2>b", 0, "[][a:100][b:200][:100][]"},  // a heading replaces the outer heading
        {u"<CENTER>c</CENTER>d", 0, "[][~c~:8000][d]"},
        {u"<BQ>q</BQ>", 0, "[][~q~:0:480:-1:20][]"},
        {u"a<BR>b", 0, "[a][~b]"},
        {u"<DIV ALIGN=RIGHT>r</DIV>", 0, "[][~r~:4000][]"},
        {u"<p align=\"center\">p</p>", 0, "[][~p~:8000][]"},
        {u"<CENTER><DIV ALIGN=X>l</DIV></CENTER>", 0, "[][~:8000][~l~][~:8000][]"},
        {u"<SMALL><BIG>x", 0, "[][:2][x:4][:2][]"},
        {u"<BASEFONT SIZE=2 COLOR=#ff0000>x", 0, "[][x:2:31744][]"},
        {u"<BASEFONT SIZE=6>x", 0, "[][x:4][]"},
        {u"<BASEFONT SIZE=SMALL COLOR=lime>x", 0, "[][x:2:992][]"},
        {u"<B><BASEFONT SIZE=1>x", 0, "[][:10][x:10][]"},  // only at the top level
        {u"<STRONG><EM>x", 0, "[][:80][x:40][:80][]"},
        {u"<I><U>x", 0, "[][:8][x:28][:8][]"},
        {u"<B>x</B>", kHtmlDocPlain, "[<B>x</B>]"},
        {u"a<I>b", kHtmlDocAllBold, "[a:10][b:18][:10]"},
        {u"a<B>b", kHtmlDocAllItalic, "[a:8][b:18][:8]"},
        {u"<A HREF=\"u\">l</A>m", kHtmlDocNoLinks, "[][l]"},
    };
    for (const auto& c : kCases) {
        HTMLDocument d(c.html, c.flags);
        EXPECT_EQ(Runs(d), c.runs) << Narrow(c.html) << " flags " << c.flags;
    }
}

// A tag opened beyond kHtmlMaxDepth loses its style but not its text. With kHtmlMaxDepth - 1
// underlines open, B takes the last level and x is bold; with one more, B is skipped and x is
// still there, only underlined.
TEST(HtmlParse, NestingPastTheLimitSkipsOpeningTags) {
    for (int depth : {kHtmlMaxDepth - 1, kHtmlMaxDepth, kHtmlMaxDepth + 1}) {
        std::u16string html;
        for (int i = 0; i < depth; ++i) html += u"<U>";
        html += u"<B>x";
        HTMLDocument d(html, 0);
        // The run is looked up by its text because the number of empty runs around it changes with
        // the depth. The pointer is borrowed from d and must not outlive it.
        const HTMLRun* x = nullptr;
        for (const auto& r : d.runs())
            if (r->text == u"x") x = r.get();
        // Must be an ASSERT: the checks below dereference x.
        ASSERT_NE(x, nullptr) << depth;
        EXPECT_EQ((x->style & kHtmlBold) != 0, depth < kHtmlMaxDepth) << depth;
        EXPECT_NE(x->style & kHtmlUnderline, 0u);
    }
}

TEST(HtmlParse, AnchorsAndTheirLimits) {
    {
        // Covers a quoted address, a name holding an escaped quote, and INT, which has no value
        // and marks the link as internal by being present.
        HTMLDocument d(u"<A HREF=\"http://h/\" NAME=\"n\\\"m\" INT>go</A>", 0);
        ASSERT_EQ(d.links().size(), 1u);
        EXPECT_EQ(d.links()[0]->address, u"http://h/");
        EXPECT_EQ(d.links()[0]->name, u"n\"m");
        EXPECT_TRUE(d.links()[0]->internal);
        EXPECT_EQ(Runs(d), "[][go:10000:-1:0:0][]");
    }
    {
        // A name alone is no address: no link style. An anchor inside an anchor is skipped.
        HTMLDocument d(u"<A NAME=\"x\">a</A><A HREF=\"1\">b<A HREF=\"2\">c</A>d</A>", 0);
        ASSERT_EQ(d.links().size(), 2u);
        EXPECT_FALSE(d.links()[0]->internal);
        // The first </A> closes the outer anchor, since the inner one never opened: c keeps link 1
        // and d has none. The second </A> then stands at the top level and ends the text, so no
        // empty run follows d.
        EXPECT_EQ(Runs(d), "[][a:0:-1:0:0][][b:10000:-1:1:0][c:10000:-1:1:0][d]");
    }
    {
        std::u16string html;
        // The <= makes one anchor more than the limit. That last anchor adds no link, but its text
        // is kept as an ordinary run with link -1.
        for (int i = 0; i <= kHtmlMaxLinks; ++i) html += u"<A HREF=\"x\">a</A>";
        HTMLDocument d(html, 0);
        EXPECT_EQ(d.links().size(), size_t(kHtmlMaxLinks));
        EXPECT_EQ(d.runs().back()->text, u"a");
        EXPECT_EQ(d.runs().back()->link, -1);
    }
    {
        std::u16string html;
        // Each BR starts a new run, so this asks for about 2100 of them. If kHtmlMaxRuns is ever
        // raised past that, the count here has to grow too, or the cap is no longer reached.
        for (int i = 0; i < 2100; ++i) html += u"a<BR>";
        HTMLDocument d(html, 0);
        EXPECT_EQ(d.runs().size(), size_t(kHtmlMaxRuns));
    }
}

TEST(HtmlParse, PageHead) {
    HTMLDocument d(u"<HTML><HEAD><TITLE>My page</TITLE></HEAD><BODY TEXT=\"#00ff00\" BGCOLOR=red LINK=blue "
                   u"VLINK=31 TOPMARGIN=5 LEFTMARGIN=\"7\" RIGHTMARGIN=3 BOTTOMMARGIN=2 >hi</BODY>rest",
                   0);
    EXPECT_EQ(d.title, u"My page");
    // Colours are stored with five bits per channel: 255 becomes 31, so green is 31 << 5 = 0x03e0
    // and red is 31 << 10 = 0x7c00. A bare number such as VLINK=31 is taken as the stored value
    // itself.
    EXPECT_EQ(d.textColour, 0x03e0);
    EXPECT_EQ(d.backgroundColour, 0x7c00);
    EXPECT_EQ(d.linkColour, 0x001f);
    EXPECT_EQ(d.visitedLinkColour, 31);
    EXPECT_EQ(d.topMargin, 5);
    EXPECT_EQ(d.leftMargin, 7);
    EXPECT_EQ(d.rightMargin, 3);
    EXPECT_EQ(d.bottomMargin, 2);
    // Only the text inside BODY becomes runs: the title goes to its own field, and "rest" after
    // </BODY> is dropped.
    EXPECT_EQ(Runs(d), "[hi]");

    // A colour out of range is ignored, not read again from its last digits; a value that never
    // parses leaves the default.
    HTMLDocument bad(u"<BODY LINK=99999 TEXT=none VLINK=#0000ff>x", 0);
    EXPECT_EQ(bad.linkColour, 0x001f);
    // The default text colour is 1, not 0, so default text still shows as ink against the zeroed
    // pixels of the drawing tests.
    EXPECT_EQ(bad.textColour, 1);
    EXPECT_EQ(bad.visitedLinkColour, 0x001f);

    // 300 units are more than a title may hold; the excess is cut off and the title is kept.
    const std::u16string longTitle = u"<TITLE>" + std::u16string(300, u'x') + u"</TITLE><BODY>b";
    EXPECT_EQ(HTMLDocument(longTitle, 0).title.size(), kHtmlMaxTitleUnits);
    EXPECT_EQ(HTMLDocument(u"plain", 0).title, u"MORAVEL");
    // Under kHtmlDocPlain and kHtmlDocNoLinks the TITLE tag has no effect and the default title
    // stays.
    EXPECT_EQ(HTMLDocument(u"<TITLE>t</TITLE><BODY>b", kHtmlDocPlain).title, u"MORAVEL");
    EXPECT_EQ(HTMLDocument(u"<TITLE>t</TITLE><BODY>b", kHtmlDocNoLinks).title, u"MORAVEL");
}

// A margin is bounded when it is read, so that the layout's sums cannot overflow: at the ends of
// the number range it stops at kHtmlMaxMargin. A value that is no margin (a sign, a number that
// wraps negative) is read again one unit on, as the scan goes: its later digits are the margin.
TEST(HtmlParse, MarginsAtTheEndsOfTheNumberRangeAreBounded) {
    // The 65535 case uses std::min so that it holds whether kHtmlMaxMargin lies above or below
    // that value.
    const struct {
        const char16_t* value;
        int32_t margin;
    } kCases[] = {
        {u"0", 0},
        {u"65535", std::min(65535, kHtmlMaxMargin)},
        {u"2147483647", kHtmlMaxMargin},
        {u"4294967295", kHtmlMaxMargin},  // -1, then 294967295
        {u"-1", 1},
        {u"-2147483648", kHtmlMaxMargin},  // then 2147483648 (negative), then 147483648
    };
    for (const auto& c : kCases) {
        const std::u16string v = c.value;
        SCOPED_TRACE(std::string(v.begin(), v.end()));
        // All four margins get the same value in one tag, so each is checked against the same
        // limits, and a value that is scanned again must still leave the attributes after it
        // readable.
        HTMLDocument d(u"<BODY TOPMARGIN=" + v + u" BOTTOMMARGIN=" + v + u" LEFTMARGIN=" + v + u" RIGHTMARGIN=" + v +
                           u">text",
                       0);
        EXPECT_EQ(d.topMargin, c.margin);
        EXPECT_EQ(d.bottomMargin, c.margin);
        EXPECT_EQ(d.leftMargin, c.margin);
        EXPECT_EQ(d.rightMargin, c.margin);
    }
}

// ---- drawing ------------------------------------------------------------------------------------

class HtmlRender : public ::testing::Test {
  protected:
    // The width is also the pitch of the surface, so a pixel's index is y * kW + x.
    static constexpr int kW = 120, kH = 80;
    // The list of followed links is static and shared by all documents. It is emptied before and
    // after each test, or a link followed in one test would be drawn as visited in another. Zero
    // in px stands for "nothing drawn".
    void SetUp() override {
        FollowedLinks::ResetForTest();
        px.assign(size_t(kW) * kH, 0);
    }
    void TearDown() override { FollowedLinks::ResetForTest(); }
    // The surface draws straight into px, which is how At() sees the result. It is built anew for
    // each draw, so it always has the current buffer.
    Surface16 Target() { return Surface16(px.data(), kW, kH, kW); }
    // By default there is no scroll, no selection or caret (both ends -1) and no clearing of the
    // background. Returns the height that Render reports.
    int32_t Draw(HTMLDocument& d, Rect clip, int32_t scroll = 0, int32_t s = -1, int32_t e = -1, bool clear = false) {
        return d.Render(Target(), &clip, scroll, s, e, clear);
    }
    // No range check: x must be in 0 to kW - 1 and y in 0 to kH - 1.
    uint16_t At(int x, int y) const { return px[size_t(y) * kW + size_t(x)]; }
    // Inked pixels of a row from x on, up to the first gap of two.
    int InkFrom(int x, int y) const {
        // The count ends at the first blank pixel or at the right edge, so a blank start gives 0.
        int n = 0;
        while (x < kW && At(x, y) != 0) ++n, ++x;
        return n;
    }
    // Gives -1 for a row with no ink.
    int FirstInk(int y) const {
        for (int x = 0; x < kW; ++x)
            if (At(x, y) != 0) return x;
        return -1;
    }
    // The pixel positions in these tests rest on the metrics of these fonts: in the plain font a
    // letter advances 4 and inks 3, a dot advances 2, a space 8, and a line is 18 high.
    mvtest::HtmlTestFonts fonts;
    std::vector<uint16_t> px;
};

TEST_F(HtmlRender, NothingToDrawGivesZero) {
    HTMLDocument empty(u"", 0);
    EXPECT_EQ(Draw(empty, {0, 0, kW, kH}), 0);
    HTMLDocument d(u"a", 0);
    // An empty surface with no clip gives 0 as well, even when clearing is asked for.
    EXPECT_EQ(d.Render(Surface16{}, nullptr, 0, -1, -1, true), 0);
    for (uint16_t p : px) ASSERT_EQ(p, 0);
}

// The width of the ink on row 7 tells which font was used: 3 is plain, 5 is BIG, 1 is SMALL, and
// STRONG adds one pixel to the plain 3. H5 and EM begin at pixel 2 because their glyph is slanted.
TEST_F(HtmlRender, StylesPickFontAndEffects) {
    const struct {
        const char16_t* html;
        int first, ink;  // on the glyph's first row (7)
        bool underline;
    } kCases[] = {
        {u"a", 0, 3, false},           {u"<H1>a</H1>", 0, 6, true},     {u"<H2>a</H2>", 0, 6, false},
        {u"<H3>a</H3>", 0, 5, false},  {u"<H4>a</H4>", 0, 4, false},    {u"<H5>a</H5>", 2, 3, false},
        {u"<H6>a</H6>", 0, 3, false},  {u"<BIG>a</BIG>", 0, 5, false},  {u"<SMALL>a</SMALL>", 0, 1, false},
        {u"<U>a</U>", 0, 3, true},     {u"<EM>a</EM>", 2, 3, false},    {u"<STRONG>a</STRONG>", 0, 4, false},
        {u"<A HREF=\"u\">a</A>", 0, 3, true},
    };
    for (const auto& c : kCases) {
        px.assign(px.size(), 0);
        HTMLDocument d(c.html, 0);
        // The line stays 18 high in every case, so a larger font does not change the height of the
        // page.
        EXPECT_EQ(Draw(d, {0, 0, kW, kH}), 18) << Narrow(c.html);
        EXPECT_EQ(FirstInk(7), c.first) << Narrow(c.html);
        EXPECT_EQ(InkFrom(c.first, 7), c.ink) << Narrow(c.html);
        // Row 14 is below the ink of the letter, so a pixel there can only be the underline.
        EXPECT_EQ(At(0, 14) != 0, c.underline) << Narrow(c.html);
    }
}

TEST_F(HtmlRender, ColoursOfTextQuotesAndLinks) {
    HTMLDocument d(u"<BODY TEXT=#ff0000 LINK=#00ff00 VLINK=#0000ff>a<A HREF=\"http://x/\">a</A><BQ>a</BQ>", 0);
    Draw(d, {0, 0, kW, kH});
    EXPECT_EQ(At(0, 7), 0x7c00);  // the text colour
    EXPECT_EQ(At(4, 7), 0x03e0);  // a link not followed
    EXPECT_EQ(At(20, 18 + 7), kHtmlQuoteColour);  // the quote, indented on its own line
    std::u16string address;
    // LinkAt searches the places recorded by the last draw, so Draw has to come first. A hit also
    // adds the address to the followed links, which is why the same pixel changes colour in the
    // next draw.
    EXPECT_EQ(d.LinkAt(5, 5, address), 0);
    Draw(d, {0, 0, kW, kH});
    EXPECT_EQ(At(4, 7), 0x001f);  // followed
    // Another document showing the same address draws it visited too.
    HTMLDocument other(u"<A HREF=\"HTTP://X/\">a</A>", 0);
    px.assign(px.size(), 0);
    Draw(other, {0, 0, kW, kH});
    // This page sets no VLINK, so the expected value is the default visited colour. The address
    // matches although its case differs.
    EXPECT_EQ(At(0, 7), 0x7c00);
}

TEST_F(HtmlRender, WrapAlignmentMarginsAndDots) {
    // With a limit of 30, "aaa bbb" needs 12 + 8 + 12 = 32 and wraps to two lines (36), while "aa
    // bb" needs 24 and stays on one. Aligned blocks are 54 high, as their two newlines add an
    // empty line above and below, and their text has its ink on row 18 + 7 = 25. The margins case
    // gives 4 + 18 + 3 = 25.
    const struct {
        const char16_t* html;
        uint32_t flags;
        int clipRight;
        int height;
        Point inked, blank;
    } kCases[] = {
        {u"aaa bbb", 0, 30, 36, {0, 25}, {20, 7}},  // the space does not fit with the next word
        {u"aa bb", 0, 30, 18, {16, 7}, {0, 25}},
        {u"aaa bbb", kHtmlDocNoWrap, 30, 18, {20, 7}, {0, 25}},
        {u"<CENTER>ab</CENTER>", 0, 100, 54, {45, 25}, {44, 25}},
        {u"<DIV ALIGN=RIGHT>ab</DIV>", 0, 100, 54, {97, 25}, {90, 25}},
        {u"<BODY LEFTMARGIN=10 TOPMARGIN=4 BOTTOMMARGIN=3>a", 0, 100, 25, {10, 11}, {0, 7}},
        // Three dots where the next three units would reach the limit, nothing after them.
        {u"aaaaaaaaaa", kHtmlDocDots, 30, 18, {24, 11}, {20, 7}},
        {u"aaaaaaaaaa", kHtmlDocDots, 30, 18, {18, 7}, {26, 11}},
    };
    for (const auto& c : kCases) {
        px.assign(px.size(), 0);
        HTMLDocument d(c.html, c.flags);
        EXPECT_EQ(Draw(d, {0, 0, c.clipRight, kH}), c.height) << Narrow(c.html);
        EXPECT_NE(At(c.inked.x, c.inked.y), 0) << Narrow(c.html);
        EXPECT_EQ(At(c.blank.x, c.blank.y), 0) << Narrow(c.html);
    }
}

// The dots of a shortened line start at the first unit whose next three units (of mixed widths
// here: a 4, . 2, space 8) would reach the limit; before it the units are drawn as they are.
TEST_F(HtmlRender, DotsStartWhereTheNextThreeUnitsReachTheLimit) {
    // The texts mix the three widths so that the cut falls on letters, dots and spaces, and some
    // begin or end with dots that could be mistaken for the added ones.
    const char16_t* kTexts[] = {u"a.a.a.a.a.a.a.a.", u"aa aa aa aa", u"..a..a..a..a..a..", u"a a.a  aaaaaaa",
                                u".....a a a a", u"a..a..a..a..a.."};
    const auto advance = [](char16_t u) { return u == u'a' ? 4 : u == u'.' ? 2 : 8; };
    for (const char16_t* text : kTexts) {
        for (const int limit : {30, 33, 37, 41}) {
            const std::u16string t(text);
            std::vector<int> x(t.size() + 1, 0);
            // x[i] is where unit i starts, the sum of the advances before it.
            for (size_t i = 0; i < t.size(); ++i) x[i + 1] = x[i] + advance(t[i]);
            // The length of the text means that everything fits and no dots are due.
            size_t dotsAt = t.size();
            for (size_t i = 0; i < t.size() && dotsAt == t.size(); ++i) {
                int ahead = 0;
                // Near the end fewer than three units are left, and only those count. Example: "aa
                // aa aa aa" at limit 30 has unit 3 at x 16, and 16 + 4 + 4 + 8 = 32 reaches the
                // limit, so the dots stand at 16, 18 and 20. Unit 2 gives only 8 + 16 = 24.
                for (size_t j = i; j < std::min(t.size(), i + 3); ++j) ahead += advance(t[j]);
                if (x[i] + ahead >= limit) dotsAt = i;
            }
            // Two rows are enough to tell the glyphs apart: a letter has ink on rows 7 and 11, a
            // dot only on row 11.
            std::vector<uint16_t> row7(kW, 0), row11(kW, 0);
            for (size_t i = 0; i < dotsAt; ++i) {
                if (t[i] == u'a')
                    for (int c = x[i]; c < x[i] + 3 && c < limit; ++c) row7[size_t(c)] = row11[size_t(c)] = 1;
                if (t[i] == u'.' && x[i] < limit) row11[size_t(x[i])] = 1;
            }
            // The three dots are 2 apart, and those at or past the limit are clipped.
            for (int d = 0; d < 3 && dotsAt < t.size(); ++d)
                if (x[dotsAt] + 2 * d < limit) row11[size_t(x[dotsAt] + 2 * d)] = 1;
            px.assign(px.size(), 0);
            HTMLDocument doc(t, kHtmlDocDots);
            Draw(doc, {0, 0, limit, kH});
            std::vector<uint16_t> got7(kW, 0), got11(kW, 0);
            // Reduces each colour to 0 or 1 so that the rows compare with the expected ones.
            for (int c = 0; c < kW; ++c) got7[size_t(c)] = At(c, 7) != 0, got11[size_t(c)] = At(c, 11) != 0;
            EXPECT_EQ(got7, row7) << Narrow(t) << " " << limit;
            EXPECT_EQ(got11, row11) << Narrow(t) << " " << limit;
        }
    }
}

// The ink width shows which font was chosen: 5 for big, 3 for plain, 1 for small. At width 15 the
// big text (18) is too wide but the plain one (12) fits; at 10 even 12 is too wide. Text that was
// never big starts from the plain step.
TEST_F(HtmlRender, FitFontDropsBigThenTakesSmall) {
    const struct {
        const char16_t* html;
        int width, ink;
    } kCases[] = {
        {u"<BIG>aaa</BIG>", 20, 5},  // 18 fits in font 0
        {u"<BIG>aaa</BIG>", 15, 3},  // plain font 1: 12
        {u"<BIG>aaa</BIG>", 10, 1},  // small
        {u"aaa", 10, 1},
        {u"aaa", 13, 3},
    };
    for (const auto& c : kCases) {
        px.assign(px.size(), 0);
        HTMLDocument d(c.html, kHtmlDocFitFont);
        Draw(d, {0, 0, c.width, kH});
        EXPECT_EQ(InkFrom(0, 7), c.ink) << Narrow(c.html) << " " << c.width;
    }
}

// A marked pixel is inverted within the pixel format: in 5-5-5 blank 0 becomes 0x7fff and text
// colour 1 becomes 0x7ffe, in 5-6-5 they become 0xffff and 0xfffe. Letters are 4 wide, so index 1
// is at x 4. The caret stands at the first of the two indexes, s, so {2, 1} lights x 8 and {1, 2}
// does not.
TEST_F(HtmlRender, SelectionAndCaretInvertTheirCells) {
    const struct {
        int s, e;
        bool use565;
        Point at;
        uint16_t pixel;
    } kCases[] = {
        {1, 2, false, {4, 0}, 1},  // blank in the selected cell stays visible
        {1, 2, false, {4, 7}, 0x7ffe},  {1, 2, false, {3, 0}, 0},  {1, 2, false, {8, 0}, 0},
        {2, 1, false, {4, 7}, 0x7ffe},  // either order
        {2, 1, false, {8, 0}, 0x7fff},  // ... with the caret at the start end
        {1, 1, false, {4, 0}, 0x7fff},  {1, 1, false, {4, 7}, 0x7ffe},  {1, 1, false, {5, 0}, 0},
        {3, 3, false, {12, 17}, 0x7fff},  // at the end of the text
        {1, 1, true, {4, 0}, 0xffff},   {1, 2, true, {4, 7}, 0xfffe},
    };
    // use565 is a global setting, so it is put back at the end. The loop uses EXPECT because a
    // failed ASSERT would return before that.
    const bool saved = g_settings.use565;
    for (const auto& c : kCases) {
        px.assign(px.size(), 0);
        g_settings.use565 = c.use565;
        HTMLDocument d(u"abc", kHtmlDocPlain);
        Draw(d, {0, 0, kW, kH}, 0, c.s, c.e);
        EXPECT_EQ(At(c.at.x, c.at.y), c.pixel) << c.s << "," << c.e << " at " << c.at.x << "," << c.at.y;
    }
    g_settings.use565 = saved;
}

TEST_F(HtmlRender, ClipClearAndFontStateRestored) {
    // A non-zero fill, so that a pixel cleared to 0 outside the clip would be noticed as well.
    px.assign(px.size(), 0x5555);
    // The font style is global state. Render changes it for its runs and has to leave both style
    // and font as the caller set them.
    UnicodeSetStyle(kHtmlBig);
    const int32_t font = UnicodeGetFont();
    HTMLDocument d(u"<BODY BGCOLOR=#0000ff>aaaaaaaaaaaaaaaa <I>x</I>", 0);
    // The long word is not broken, but the x after the space moves to a second line. The result 36
    // is the height of the whole text, more than the 28 rows of the clip.
    EXPECT_EQ(Draw(d, {10, 2, 40, 30}, 0, -1, -1, true), 36);
    EXPECT_EQ(UnicodeGetStyle(), kHtmlBig);
    EXPECT_EQ(UnicodeGetFont(), font);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Right and bottom of the clip are exclusive: column 40 and row 30 must stay
            // untouched.
            const bool outside = x < 10 || x >= 40 || y < 2 || y >= 30;
            if (outside) {
                ASSERT_EQ(At(x, y), 0x5555) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(At(10, 2), 0x001f);
    // Text starts at the corner of the clip, so the glyph's row 7 is at y 2 + 7 = 9.
    EXPECT_EQ(At(10, 9), 1);
}

TEST_F(HtmlRender, LinkLookups) {
    HTMLDocument d(u"<A HREF=\"http://a/\">ab</A> <A INT HREF=\"mail\">cd</A> <A NAME=\"x\">ef</A>", 0);
    Draw(d, {0, 0, kW, kH});
    // With 4 per letter and 8 per space the three anchors start at x 0, 16 and 32. LinkAt gives 0
    // for a normal address, 1 for an INT link and -1 for no link; an anchor with only a name
    // counts as no link.
    const struct {
        Point at;
        int result;
        const char16_t* address;
    } kCases[] = {
        {{1, 5}, 0, u"http://a/"}, {{17, 5}, 1, u"mail"}, {{33, 5}, -1, u""},
        {{12, 5}, -1, u""},  // the space between
        {{1, 18}, -1, u""},  {{100, 5}, -1, u""},
    };
    for (const auto& c : kCases) {
        // The old value shows that a miss empties the address and does not just leave it alone.
        std::u16string address = u"stale";
        EXPECT_EQ(d.LinkAt(c.at.x, c.at.y, address), c.result) << c.at.x;
        EXPECT_EQ(address, c.address) << c.at.x;
    }
    EXPECT_TRUE(FollowedLinks::Contains(u"HTTP://A/"));
    EXPECT_TRUE(FollowedLinks::Contains(u"mail"));
    EXPECT_EQ(FollowedLinks::Count(), 2);
    EXPECT_EQ(FollowedLinks::HistoryPosition(), 0);

    // A link to a name on the page gives that anchor's document y, at any scroll.
    HTMLDocument page(u"a<BR><BR><A NAME=\"down\">d</A><BR><A HREF=\"#DOWN\">go</A> <A HREF=\"#nope\">no</A>", 0);
    for (int scroll : {0, 10}) {
        Draw(page, {0, 0, kW, kH}, scroll);
        std::u16string address;
        // The point is on the surface and moves up with the scroll, but the result is a position
        // in the document and stays 36.
        EXPECT_EQ(page.LinkAt(1, 54 - scroll + 5, address), 36) << scroll;
        EXPECT_TRUE(address.empty());
        EXPECT_EQ(page.LinkAt(17, 54 - scroll + 5, address), -1);
    }
    // Jumps within the page are not recorded as followed, so the count is still 2.
    EXPECT_EQ(FollowedLinks::Count(), 2);

    // A wrapped link is clickable on both of its lines.
    HTMLDocument wrapped(u"<A HREF=\"w\">aaa bbb</A>", 0);
    Draw(wrapped, {0, 0, 30, kH});
    std::u16string address;
    // At limit 30 "bbb" starts the second line at y 18. On the first line the letters take 12 and
    // the space 8, so x 11 is still in the link and x 20 is past it.
    EXPECT_EQ(wrapped.LinkAt(1, 20, address), 0);
    EXPECT_EQ(wrapped.LinkAt(11, 2, address), 0);
    EXPECT_EQ(wrapped.LinkAt(20, 2, address), -1);
}

// This test has no fixture, so it resets the shared list itself at both ends.
TEST(HtmlFollowedLinks, RingReplacesTheOldest) {
    FollowedLinks::ResetForTest();
    auto name = [](int i) {
        std::u16string s = u"u";
        for (char c : std::to_string(i)) s.push_back(char16_t(c));
        return s;
    };
    for (int i = 0; i < kHtmlFollowedCapacity + 2; ++i) FollowedLinks::Add(name(i));
    // Count() is the number of links added, not the number still held. The two extra ones
    // overwrote slots 0 and 1, so u0 and u1 are gone and u2 is the oldest left.
    EXPECT_EQ(FollowedLinks::Count(), kHtmlFollowedCapacity + 2);
    EXPECT_EQ(FollowedLinks::HistoryPosition(), kHtmlFollowedCapacity);
    EXPECT_EQ(FollowedLinks::At(0), name(kHtmlFollowedCapacity));
    EXPECT_FALSE(FollowedLinks::Contains(u"U0"));
    EXPECT_FALSE(FollowedLinks::Contains(u"u1"));
    EXPECT_TRUE(FollowedLinks::Contains(u"U2"));
    FollowedLinks::ResetForTest();
}

// Unlike LinkAt, these two lookups need no draw first: they lay the text out themselves in the box
// they are given.
TEST_F(HtmlRender, CharacterIndexAndCaretPosition) {
    HTMLDocument d(u"ab\ncd", kHtmlDocPlain);
    const Rect box{10, 5, 100, 60};
    // The box starts at (10, 5). Point (15, 6) is 5 into the line, past the first letter, so the
    // index is 1; (11, 24) is 19 down, on the second line, which starts at index 3 after the
    // newline. A point right of a line gives that line's end, one below the text gives the end of
    // the text, and one above the box gives -1.
    const struct {
        Point at;
        int index;
    } kIndexes[] = {
        {{11, 6}, 0}, {{15, 6}, 1}, {{50, 6}, 2}, {{11, 24}, 3}, {{15, 24}, 4},
        {{50, 24}, 5}, {{11, 45}, 5}, {{11, 2}, -1}, {{5, 6}, 0},
    };
    for (const auto& c : kIndexes) EXPECT_EQ(d.CharIndexAt(c.at.x, c.at.y, &box, 0), c.index) << c.at.x << "," << c.at.y;
    const struct {
        int index;
        // An index past the end is brought back to the end, so 99 gives the same place as 5.
        Point at;
    } kCarets[] = {{0, {10, 5}}, {2, {18, 5}}, {3, {10, 23}}, {5, {18, 23}}, {99, {18, 23}}};
    for (const auto& c : kCarets) {
        Point p;
        ASSERT_TRUE(d.CaretPosition(c.index, p, &box, 0)) << c.index;
        EXPECT_EQ(p, c.at) << c.index;
    }
    Point p;
    EXPECT_FALSE(d.CaretPosition(-1, p, &box, 0));
    EXPECT_FALSE(d.CaretPosition(0, p, nullptr, 0));
    EXPECT_EQ(d.CharIndexAt(11, 6, nullptr, 0), -1);
    ASSERT_TRUE(d.CaretPosition(3, p, &box, 5));
    // The scroll is subtracted from y: 23 - 5 = 18.
    EXPECT_EQ(p, (Point{10, 18}));

    HTMLDocument readOnly(u"ab", kHtmlDocPlain | kHtmlDocReadOnly);
    EXPECT_EQ(readOnly.CharIndexAt(11, 6, &box, 0), -1);
    EXPECT_FALSE(readOnly.CaretPosition(0, p, &box, 0));
    HTMLDocument none(u"", kHtmlDocPlain);
    EXPECT_EQ(none.CharIndexAt(11, 6, &box, 0), -1);

    // Wrapped as drawn: the word after the space starts the second line.
    HTMLDocument wrapped(u"aaa bbb", kHtmlDocPlain);
    const Rect narrow{0, 0, 30, 60};
    ASSERT_TRUE(wrapped.CaretPosition(4, p, &narrow, 0));
    EXPECT_EQ(p, (Point{0, 18}));
    EXPECT_EQ(wrapped.CharIndexAt(5, 20, &narrow, 0), 5);
    HTMLDocument oneLine(u"aaa bbb\ncc", kHtmlDocPlain | kHtmlDocNewlineSkipped);
    ASSERT_TRUE(oneLine.CaretPosition(8, p, &narrow, 0));
    // Index 8 is the first c. With the newline skipped and no wrapping it stays on the first line
    // at 12 + 8 + 12 = 32, beyond the box's width of 30.
    EXPECT_EQ(p, (Point{32, 0}));
}

// ---- mail header text ---------------------------------------------------------------------------

std::string Fields(const std::tm& t) {
    char s[40];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return s;
}

TEST(MailDate, FormsAndZonesInUniversalTime) {
    // ParseMailDate gives local time. With the zone set to UTC0 the expected fields are universal
    // time.
    mvtest::ScopedEnv env{{"TZ", "UTC0"}};
    // The zone is taken off to reach universal time: 21:49 at -0230 is 00:19 on the next day, here
    // also the next month. A zone that starts with neither sign counts as plus when digits follow.
    // Result -2 is a text that cannot be read as a date, -1 an empty or blank one.
    const struct {
        const char* text;
        int result;
        const char* fields;
    } kCases[] = {
        {"Wed Jun 30 21:49:08 1993", 0, "1993-06-30 21:49:08"},  // no zone: UT
        {"  Wed Jun 30 21:49:08 1993 +0100", 0, "1993-06-30 20:49:08"},
        {"Wed Jun 30 21:49:08 1993 -0230", 0, "1993-07-01 00:19:08"},
        {"Wed Jun 30 21:49:08 1993 x0100", 0, "1993-06-30 20:49:08"},
        {"Wed Jun 30 21:49:08 1993 EST", 0, "1993-07-01 02:49:08"},
        {"Wed Jun 30 21:49:08 1993 EDT", 0, "1993-07-01 01:49:08"},
        {"Wed Jun 30 21:49:08 1993 PST", 0, "1993-07-01 05:49:08"},
        {"Wed Jun 30 21:49:08 1993 GMT", 0, "1993-06-30 21:49:08"},
        {"Wed Jun 30 21:49:08 1993 Z", 0, "1993-06-30 21:49:08"},
        {"Wed Jun 30 21:49:08 1993 UT", 0, "1993-06-30 21:49:08"},
        {"Wed Jun 30 21:49:08 1993 J", -2, ""},
        {"Wed Jun 30 21:49:08 1993 UTC", -2, ""},
        {"Wed Jun 30 21:49:08 1993 +01000", -2, ""},
        {"Wed Jun 30 21:49:08 1993 +01a0", -2, ""},
        {"Wed Jun 30 1993", -2, ""},
        {"Wed Xyz 30 21:49:08 1993", -2, ""},
        {"", -1, ""},
        {" \t ", -1, ""},
    };
    for (const auto& c : kCases) {
        std::tm t{};
        // A value left from before, so that the check below proves the structure is zeroed on
        // failure.
        t.tm_year = 77;
        EXPECT_EQ(ParseMailDate(&t, c.text), c.result) << c.text;
        if (c.result == 0)
            EXPECT_EQ(Fields(t), c.fields) << c.text;
        else
            EXPECT_EQ(t.tm_year, 0) << c.text;  // zeroed
    }
    std::tm t{};
    EXPECT_EQ(ParseMailDate(&t, nullptr), -1);
    EXPECT_EQ(ParseMailDate(nullptr, "Wed Jun 30 21:49:08 1993"), -1);

    const char* kMonths[] = {"Jan", "Feb", "mar", "Apr", "May", "Jun", "Jul", "AUG", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        // Month names are matched in any case. The weekday is not checked against the date: "Mon"
        // is accepted for 2 January 2021, a Saturday.
        const std::string text = std::string("Mon ") + kMonths[m] + " 2 03:04:05 2021";
        ASSERT_EQ(ParseMailDate(&t, text.c_str()), 0) << text;
        EXPECT_EQ(t.tm_mon, m) << text;
    }
}

// A year outside 1 to 9999 cannot be converted: refused when read, so that neither the conversion
// nor the store's two-digit year leaves the range of an int.
TEST(MailDate, YearsAtTheEndsOfTheRangeAreRefused) {
    mvtest::ScopedEnv env{{"TZ", "UTC0"}};
    // A refused year has its own result, -3. The five hours added for the zone stay within 30 June
    // and 1 July, so the years 1 and 9999 are not pushed over their limits.
    const struct {
        const char* year;
        int result;
    } kCases[] = {{"1", 0},      {"9999", 0},  {"0", -3},          {"-1", -3},         {"65535", -3},
                  {"10000", -3}, {"2147483647", -3}, {"-2147483648", -3}, {"4294967295", -3}};
    for (const auto& c : kCases) {
        const std::string text = std::string("Wed Jun 30 21:49:08 ") + c.year + " -0500";
        std::tm t{};
        EXPECT_EQ(ParseMailDate(&t, text.c_str()), c.result) << text;
    }
}

// The hand reader takes each field as the scanf form it stands in for, on the edges of that form:
// short texts, blanks where the form has none and where it has some, signs, overflow, long zones.
TEST(MailDate, TheFieldReaderReadsAsItsScanfForm) {
    const char* kTexts[] = {
        "Wed Jun 30 21:49:08 1993",     "Wed Jun 30 21:49:08 1993 +0100 trailing",
        "Wed", "Wed J", "Wed Jun", "Wed Jun ", "Wed Jun x", "Wed Jun 30", "Wed Jun 30 21", "Wed Jun 30 21 :49:08 1993",
        "Wed Jun 30 21: 49:08 1993",    "Wed Jun 30 21:49:8 1993 Z", "Wed Jun 30 21:49:08",
        "Wed Jun 30 21:49:08 +", "Wed Jun 30 21:49:08 -x", "Wed\tJun\t30\t21:49:08\t1993\tEST",
        "WedsJun+30 -21:+49:-08 +1993 ABCDEFGHIJKLMNOPQRS", "Wed Jun 99999999999 21:49:08 1993",
        "Wed Jun -99999999999999999999 21:49:08 1993", "Wed Jun 4294967297 21:49:08 1993",
        "Wed Jun 9223372036854775807 1:2:3 4", "Wed Jun -9223372036854775808 1:2:3 4",
        "Wed Jun 30 21:49:08 1993\r\n", "Wed Jun 30 21:49:08 1993 \v\fZ", "Wed\nJun\n1\n2:3:4\n5\n\n6",
        "Wed Jun 30 21:49:08 1993 +0100+0200", "    ", "Wed ", "abcd", "ab\0cd",
    };
    for (const char* text : kTexts) {
        // %c writes no terminator, so weekday and month rely on the zeroed extra element to end as
        // strings.
        char weekday[5] = {}, month[4] = {}, zone[16] = {};
        int day = 0, hours = 0, minutes = 0, seconds = 0, year = 0;
        const int scanned = std::sscanf(text, "%4c %3c %d %d:%d:%d %d %15s", weekday, month, &day, &hours, &minutes,
                                        &seconds, &year, zone);
        MailDateFields f;
        ASSERT_EQ(ReadMailDateFields(text, f), scanned) << text;
        const int numbers[] = {day, hours, minutes, seconds, year};
        const int read[] = {f.day, f.hours, f.minutes, f.seconds, f.year};
        // The numbers are conversions 3 to 7, so number i was read only if scanned is at least i +
        // 3. Those not reached are not compared.
        for (int i = 0; i < 5 && i + 2 < scanned; ++i) EXPECT_EQ(read[i], numbers[i]) << text << " field " << i + 2;
        // sscanf may leave part of a text in the buffer of a conversion that failed, so an
        // unconverted field is expected to be empty in the reader, whatever the buffer holds.
        EXPECT_EQ(std::string(f.weekday), scanned >= 1 ? std::string(weekday) : std::string()) << text;
        EXPECT_EQ(std::string(f.month), scanned >= 2 ? std::string(month) : std::string()) << text;
        EXPECT_EQ(std::string(f.zone), scanned >= 8 ? std::string(zone) : std::string()) << text;
    }
}

TEST(MailDate, LocalZoneIsAppliedOnceWithSummerTime) {
    // One hour ahead of universal time, two in summer, which runs from the last Sunday in March to
    // the last Sunday in October.
    mvtest::ScopedEnv env{{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}};
    std::tm t{};
    ASSERT_EQ(ParseMailDate(&t, "Wed Jan 15 12:00:00 2020 +0000"), 0);
    EXPECT_EQ(Fields(t), "2020-01-15 13:00:00");
    EXPECT_EQ(t.tm_isdst, 0);
    ASSERT_EQ(ParseMailDate(&t, "Wed Jul 15 12:00:00 2020 +0000"), 0);
    EXPECT_EQ(Fields(t), "2020-07-15 14:00:00");
    EXPECT_EQ(t.tm_isdst, 1);
    // 12:00 at -0500 is 17:00 universal, and two hours of summer time make 19:00. Applying the
    // local zone twice or leaving out the summer hour would show here.
    ASSERT_EQ(ParseMailDate(&t, "Wed Jul 15 12:00:00 2020 -0500"), 0);
    EXPECT_EQ(Fields(t), "2020-07-15 19:00:00");
}

TEST(ExtractDelimited, PartBetweenPartners) {
    // The capacity counts the terminator: 4 leaves room for "abc" and 1 only for the empty string.
    // The search for the opening sign ends with the first line; a missing partner takes the rest
    // of that line. A quote is its own partner.
    const struct {
        const char16_t* text;
        char16_t opening;
        size_t capacity;
        const char16_t* out;
    } kCases[] = {
        {u"Joe <joe@x.org>", u'<', 64, u"joe@x.org"}, {u"a (b) c", u'(', 64, u"b"},
        {u"x {y}", u'{', 64, u"y"},                   {u"x [y]", u'[', 64, u"y"},
        {u"say \"hi\" now", u'"', 64, u"hi"},         {u"no bracket", u'<', 64, u""},
        {u"line\r\n<later>", u'<', 64, u""},          {u"<abcdef>", u'<', 4, u"abc"},
        {u"<open\r\nrest>", u'<', 64, u"open"},       {u"<unterminated", u'<', 64, u"unterminated"},
        {u"<x>", u'<', 1, u""},
    };
    for (const auto& c : kCases) {
        char16_t out[64];
        // Without a match the function still has to write an empty string; the "?" would show if
        // it did not.
        out[0] = u'?';
        ExtractDelimited(out, c.text, c.opening, c.capacity);
        EXPECT_EQ(std::u16string(out), c.out) << Narrow(c.text);
    }
    ExtractDelimited(nullptr, u"<x>", u'<', 4);  // no crash
    char16_t out[4] = u"zz";
    // A null text counts as one without a match, so out is emptied.
    ExtractDelimited(out, nullptr, u'<', 4);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
