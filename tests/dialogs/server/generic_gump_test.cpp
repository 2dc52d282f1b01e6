// The server layout windows: the parser's tree, the frame they draw, the mouse and keys, and the
// 0xB1 reply they send.
#include "dialogs/server/generic_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "forge/dialog_art_files.h"
#include "forge/unifont_files.h"
#include "gumps/gump.h"
#include "gumps/gump_compose.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/tcp_socket.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "testshard/test_shard.h"

namespace {

using namespace testshard;

// Gump art n is (n mod 100) x 10, item art n (n - 0x4000) x 5: the parser's sizes are known.
Size FakeGump(int32_t art) { return {art % 100, 10}; }
// The parser adds 0x4000 to the tile number before it asks: {tilepic 1 2 44} asks for art 0x402C
// and gets 44 x 5.
Size FakeItem(int32_t art) { return {art - 0x4000, 5}; }
// With the sizes supplied as functions, the parser can be tested without art files, and each
// expected width can be worked out from the art number.
const LayoutArtSizes kFake{&FakeGump, &FakeItem};

// Without lines, each text index lies past the end, and the texts come out empty.
ParsedLayout Parse(const std::string& layout, const std::vector<std::u16string>& lines = {}) {
    return ParseLayout(layout, lines, kFake);
}

// Forged arts the windows draw: a 40 x 20 button pair, 12 x 12 box pairs, the nine-piece set.
constexpr int32_t kUp = 5050, kDown = 5051, kOff = 2084, kOn = 2085, kFrameSet = 5100;

class GenericGumpTest : public mvtest::ForgedArtUnicodeSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        InstallGenericGumps();
    }
    // The focus is taken away before the windows are deleted, since one of them may hold it. The
    // socket is reset here too, so that a reply test that stops half way leaves no connection to
    // the next test.
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_clientSock.reset();
    }
    // Opened and drawn once, as the game's frame does: the first draw composes the window.
    static GenericGump* Open(const std::string& layout, const std::vector<std::u16string>& lines = {},
                             uint32_t serial = 0x1234, uint32_t id = 77) {
        // The window manager owns the new window: a test deletes it through CGumpManager, or
        // TearDown does. The place 10,20 is what the drag test counts from.
        auto* g = new GenericGump(10, 20, layout, lines, serial, id);
        g->Draw({0, 0, 800, 600});
        return g;
    }
    // Press and release at one point, counted from the window's own corner and not from the
    // screen's.
    static void Click(GenericGump* g, int32_t px, int32_t py) {
        g->HandleLButtonDown(px, py);
        g->HandleLButtonUp(px, py);
    }
};

// ---- parser -------------------------------------------------------------------------------------

TEST(GenericLayoutParse, EachKeywordFillsItsFields) {
    struct Case {
        std::string statement;
        int32_t kind, x, y, width, height, art, secondArt, id, param, state;
        uint32_t flags;
    };
    // The widths follow from the fake sizes: picture 1234 is 34 wide and button art 240 is 40.
    // Text boxes grow by 2 each way, 50 x 18 to 52 x 20, which leaves a pixel on each side for the
    // outline. A button's numbers after its arts are its type, page and reply id: type 1 sets flag
    // 1, type 0 sets flag 2 for a page switch. A check box or radio keeps its starting state in
    // both param and state. The last row shows that neither capitals nor spaces in the braces
    // matter.
    const std::vector<Case> cases = {
        {"{gumppic 5 6 1234}", GumpElement::kGumpPic, 5, 6, 34, 10, 1234, 0, 0, 0, 0, 0},
        {"{tilepic 1 2 44}", GumpElement::kTilePic, 1, 2, 44, 5, 44, 0, 0, 0, 0, 0},
        {"{resizepic 0 0 5100 300 200}", GumpElement::kResizePic, 0, 0, 300, 200, 5100, 0, 0, 0, 0, 0},
        {"{croppedtext 3 4 50 18 902 0}", GumpElement::kCroppedText, 3, 4, 52, 20, 902, 0, 0, 0, 0, 0},
        {"{textentry 3 4 100 18 33 7 0}", GumpElement::kTextEntry, 3, 4, 102, 20, 33, 0, 7, 0, 0, 0},
        {"{button 9 8 240 241 1 0 5}", GumpElement::kButton, 9, 8, 40, 10, 240, 241, 5, 0, 0, 1},
        {"{button 9 8 240 241 0 2 0}", GumpElement::kButton, 9, 8, 40, 10, 240, 241, 0, 2, 0, 2},
        {"{checkbox 1 1 210 211 1 42}", GumpElement::kCheckBox, 1, 1, 10, 10, 210, 211, 42, 1, 1, 0},
        {"{ RADIO 1 1 210 211 0 43 }", GumpElement::kRadio, 1, 1, 10, 10, 210, 211, 43, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ParsedLayout p = Parse(c.statement, {u"abc"});
        ASSERT_EQ(p.roots.size(), 1u);
        const GumpElement& e = *p.roots[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
        EXPECT_EQ(e.art, c.art);
        EXPECT_EQ(e.secondArt, c.secondArt);
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.param, c.param);
        EXPECT_EQ(e.state, c.state);
        EXPECT_EQ(e.flags, c.flags);
        // Both kinds end with a line index, here 0, so they take the only line given.
        if (c.kind == GumpElement::kCroppedText || c.kind == GumpElement::kTextEntry) {
            EXPECT_EQ(e.text, u"abc");
        }
    }
}

TEST(GenericLayoutParse, FlagsPagesAndTheGroupChain) {
    // The current page and group apply to the statements after them. Radio 1 and group 2 land in
    // group 1, and radio 2 in group 2; after {group 0} the picture and group 3 are roots again,
    // which makes three.
    ParsedLayout p = Parse(
        "{nomove}{noclose}{page 1}{group 1}{radio 0 0 210 211 0 1}{group 2}{radio 0 0 210 211 0 2}"
        "{group 0}{page 2}{gumppic 0 0 5}{group 3}{radio 0 0 210 211 0 3}");
    EXPECT_FALSE(p.movable);
    EXPECT_FALSE(p.closable);
    // No {nodispose} was given, so this flag keeps its default.
    EXPECT_TRUE(p.disposable);
    // Group 2 nests inside group 1 (the chain); group 0 returns to the root.
    ASSERT_EQ(p.roots.size(), 3u);
    const GumpElement& g1 = *p.roots[0];
    EXPECT_EQ(g1.kind, GumpElement::kGroup);
    EXPECT_EQ(g1.group, 1);
    ASSERT_EQ(g1.children.size(), 2u);
    EXPECT_EQ(g1.children[0]->kind, GumpElement::kRadio);
    EXPECT_EQ(g1.children[0]->parent, &g1);
    EXPECT_EQ(g1.children[1]->group, 2);
    EXPECT_EQ(g1.children[1]->children.size(), 1u);
    EXPECT_EQ(p.roots[1]->kind, GumpElement::kGumpPic);
    EXPECT_EQ(p.roots[1]->page, 2);
    // A group on page 2 starts on its own page: its page-2 children show.
    const GumpElement& g3 = *p.roots[2];
    EXPECT_EQ(g3.page, 2);
    EXPECT_EQ(g3.currentPage, 2);
    ASSERT_EQ(g3.children.size(), 1u);
    // Had the group started on page 1, its radio on page 2 would stay hidden even with page 2 in
    // view.
    EXPECT_TRUE(g3.ShowsChild(*g3.children[0]));
    EXPECT_EQ(p.dropped, 0u);
}

TEST(GenericLayoutParse, BadInputIsDroppedOrBounded) {
    struct Case {
        std::string layout;
        size_t roots, dropped;
    };
    // The last column counts statements that were understood but refused. An unknown keyword,
    // stray text and {group 0} make no element and are not counted. Tile number 16384 (0x4000) is
    // already outside the item table.
    const std::vector<Case> cases = {
        {"{frobnicate 1 2}{gumppic 1 1 5}", 1, 0},  // an unknown keyword is ignored
        {"{gumppic 1 1 5}{gumppic 2 2 6", 2, 0},  // the end of the text closes the statement
        {"{gumppic 1 1 -5}", 0, 1},  // art outside its table
        {"{gumppic 1 1 70000}", 0, 1},
        {"{tilepic 1 1 16384}", 0, 1},
        {"{resizepic 0 0 5100 -1 10}", 0, 1},  // a negative size
        {"{resizepic 0 0 5100 10 5000}", 0, 1},  // past the frame's cap
        {"{textentry 0 0 4000 10 0 1 0}", 0, 1},
        {"{button 0 0 5 70000 1 0 1}", 0, 1},
        {"{group 0}{gumppic 0 0 5}", 1, 0},
        {"garbage before { gumppic 0 0 5 } and after", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ParsedLayout p = Parse(c.layout);
        EXPECT_EQ(p.roots.size(), c.roots);
        EXPECT_EQ(p.dropped, c.dropped);
    }
}

TEST_F(GenericGumpTest, NumbersSaturateAndMissingOnesAreKept) {
    // Numbers too large for 32 bits stop at the nearest end of the range, so positions can lie at
    // the extremes, and sums with them need a wider type.
    ParsedLayout p = Parse("{gumppic 99999999999 -99999999999 5}{gumppic 7}{text 1 2 3 9}", {u"x"});
    ASSERT_EQ(p.roots.size(), 3u);
    EXPECT_EQ(p.roots[0]->x, INT32_MAX);
    EXPECT_EQ(p.roots[0]->y, INT32_MIN);
    // Missing numbers keep the previous statement's.
    EXPECT_EQ(p.roots[1]->x, 7);
    EXPECT_EQ(p.roots[1]->y, INT32_MIN);
    EXPECT_EQ(p.roots[1]->art, 5);
    // A text index past the count gives an empty text.
    EXPECT_EQ(p.roots[2]->text, u"");
    // A word that is no number ends the arguments: "-" and "1x" are none.
    ParsedLayout q = Parse("{gumppic 3 4 5}{gumppic 8 - 6}");
    ASSERT_EQ(q.roots.size(), 2u);
    EXPECT_EQ(q.roots[1]->x, 8);
    // The 8 is read, then "-" stops the reading, so y stays at the 4 of the statement before.
    EXPECT_EQ(q.roots[1]->y, 4);
}

TEST(GenericLayoutParse, ElementAndNestingCaps) {
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "{gumppic 0 0 5}";
    ParsedLayout p = Parse(many);
    EXPECT_EQ(p.elements, GenericLayout::kMaxElements);
    // Statements past the cap are still counted: with 4,096 kept, 904 of the 5,000 are dropped.
    EXPECT_EQ(p.dropped, 5000 - GenericLayout::kMaxElements);

    std::string deep;
    // Each group that is not 0 opens inside the one before it, so 70 of them in a row nest 70
    // deep.
    for (int i = 1; i <= 70; ++i) deep += "{group " + std::to_string(i) + "}";
    deep += "{gumppic 0 0 5}";  // its group was too deep: dropped with it
    ParsedLayout d = Parse(deep);
    int32_t depth = 0;
    // Follows the first child down and counts each element met, so a picture wrongly kept in the
    // deepest group would add a level too.
    for (const GumpElement* g = d.roots.empty() ? nullptr : d.roots[0].get(); g;
         g = g->children.empty() ? nullptr : g->children[0].get())
        ++depth;
    EXPECT_EQ(depth, GenericLayout::kMaxGroupDepth);
    // Groups 65 to 70 make six, and the picture inside them is the seventh.
    EXPECT_EQ(d.dropped, 70 - 64 + 1u);
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(GenericGumpTest, TheFrameGrowsToWhatIsShownWithinTheCap) {
    // The up art is 40 x 20, so the frame needs 30 + 40 = 70 by 5 + 20 = 25. The area on page 2
    // does not count until its page is shown.
    GenericGump* g = Open("{gumppic 30 5 " + std::to_string(kUp) + "}{page 2}{resizepic 0 0 5100 500 400}");
    EXPECT_EQ(g->width, 70);
    EXPECT_EQ(g->height, 25);
    // Row 5, column 30 of a frame 70 wide: the picture's own first pixel.
    EXPECT_EQ(g->currentBitmap()->pixels[size_t(5) * 70 + 30], GetGumpPixel(kUp, {0, 0}));
    // Setting the page by hand draws nothing, so the redraw has to be asked for.
    g->currentPage = 2;
    g->Redraw();
    EXPECT_EQ(g->width, 500);
    EXPECT_EQ(g->height, 400);
    // The picture would need 3040 x 3020. The frame stops at the cap and the picture falls outside
    // it.
    GenericGump* big = Open("{gumppic 3000 3000 " + std::to_string(kUp) + "}");
    EXPECT_EQ(big->width, GenericLayout::kMaxFrameSide);
    EXPECT_EQ(big->height, GenericLayout::kMaxFrameSide);
}

TEST_F(GenericGumpTest, CroppedTextFitsOrIsCutWithDots) {
    UnicodeSetFont(0);
    // Measured in font 0, which was chosen just before. The width is exactly that of the whole
    // word, the tightest case in which nothing may be cut.
    const int32_t w = UnicodeCalcInfo(u"Hello").width;
    EXPECT_EQ(CroppedText(u"Hello", w), u"Hello");
    const std::u16string cut = CroppedText(u"Hello world", w);
    EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
    EXPECT_LT(cut.size(), std::u16string(u"Hello world...").size());
    // The first character that reaches the width is still taken.
    const int32_t dots = UnicodeGetStringWidth(u"...");
    const std::u16string kept = cut.substr(0, cut.size() - 3);
    EXPECT_GE(UnicodeGetStringWidth(kept.c_str()) + dots, w);
    // With its last character the text and the dots reach the width, and without it they fall
    // short. The result may therefore be a little wider than the width asked for.
    EXPECT_LT(UnicodeGetStringWidth(kept.substr(0, kept.size() - 1).c_str()) + dots, w);
}

TEST_F(GenericGumpTest, TextsAreOutlinedAndTheFocusedEntryShowsACaret) {
    GenericGump* g = Open("{textentry 0 0 120 18 0 1 0}", {u"Ab"});
    // Counts the pixels of one colour in the frame; a true comparison adds 1.
    auto lit = [&](uint16_t colour) {
        size_t n = 0;
        for (uint16_t p : g->currentBitmap()->pixels) n += p == colour;
        return n;
    };
    const size_t outline = lit(GenericLayout::kOutlineKey);
    EXPECT_GT(outline, 0u);
    // The press gives the entry the focus and redraws the window at once, so the pixels can be
    // counted again without a draw.
    g->HandleLButtonDown(2, 2);
    EXPECT_EQ(g->focused, g->elements[0].get());
    EXPECT_GT(lit(GenericLayout::kOutlineKey), outline);  // the "_" has its own outline
    // Red and green move up one bit and blue stays. Green gains a sixth bit that is left 0, so
    // white becomes 0xFFDF and not 0xFFFF, and the lowest green bit 0x0020 becomes 0x0040.
    EXPECT_EQ(To565(0x7FFF), 0xFFDF);
    EXPECT_EQ(To565(0x001F), 0x001F);
    EXPECT_EQ(To565(0x0020), 0x0040);
}

// The whole frame as a layout window draws it with nothing clipped: every shown element at its
// full size, each text into a picture of its element's size (the reference for the clipped redraw).
Bitmap16 WholeFrame(GenericGump& g) {
    std::vector<GumpElement*> shown;
    // Collects what is shown, in tree order, which is also the drawing order: later elements cover
    // earlier ones. A root is asked of the window and a child of its group, as each has its own
    // current page. A group adds only its children, as it has no picture. The lambda is handed
    // itself so that it can recurse.
    auto walk = [&](auto&& self, std::vector<std::unique_ptr<GumpElement>>& list, const GumpElement* group) -> void {
        for (auto& e : list) {
            if (!(group ? group->ShowsChild(*e) : g.Shown(*e))) continue;
            if (e->kind != GumpElement::kGroup) shown.push_back(e.get());
            if (e->kind == GumpElement::kGroup) self(self, e->children, e.get());
        }
    };
    walk(walk, g.elements, nullptr);
    // Starts at 1 so that an empty layout still has a frame. The sums are 64 bits wide because a
    // position may be as large as INT32_MAX.
    int64_t w = 1, h = 1;
    for (GumpElement* e : shown) w = std::max(w, int64_t(e->x) + e->width), h = std::max(h, int64_t(e->y) + e->height);
    // The cap comes before the cast, which would otherwise cut a large size down to its low 16
    // bits.
    Bitmap16 f(uint16_t(std::min<int64_t>(w, 2048)), uint16_t(std::min<int64_t>(h, 2048)));
    // Puts a finished picture into the frame. Pixels of value 0 are see-through, and what falls
    // outside the frame is left out. Colours are converted here when the screen uses 5-6-5,
    // because texts and tiles are first drawn into pictures of their own.
    auto copy = [&](const Bitmap16& pic, int32_t x, int32_t y) {
        for (int32_t r = 0; r < pic.height; ++r)
            for (int32_t c = 0; c < pic.width; ++c) {
                const int64_t fx = int64_t(x) + c, fy = int64_t(y) + r;
                const uint16_t p = pic.row(r)[c];
                if (p && fx >= 0 && fy >= 0 && fx < f.width && fy < f.height)
                    f.row(int32_t(fy))[fx] = GraphicManager::uses565() ? To565(p) : p;
            }
    };
    UnicodeSetFont(0);
    for (GumpElement* e : shown) {
        switch (e->kind) {
            case GumpElement::kGumpPic: DrawGump(CopyPixels, e->art, f.view(), {e->x, e->y}); break;
            case GumpElement::kButton:
            case GumpElement::kCheckBox:
            case GumpElement::kRadio:
                // State 1 means pressed for a button and on for a box or radio; each shows its
                // second art.
                DrawGump(CopyPixels, e->state ? e->secondArt : e->art, f.view(), {e->x, e->y});
                break;
            case GumpElement::kTilePic: {
                Bitmap16 pic(uint16_t(e->width), uint16_t(e->height));
                // Layouts number tiles from 0, while the art table holds them from 0x4000.
                SkipDrawHandler::draw(CopyPixels, GetArt(e->art + 0x4000), pic.view(), {0, 0});
                copy(pic, e->x, e->y);
                break;
            }
            case GumpElement::kResizePic: {
                // The frame drawer picks its ornaments at random, so this matches the window's
                // frame only if the random numbers start from the same place.
                GumpFrameRecord r;
                r.x = e->x, r.y = e->y, r.width = e->width, r.height = e->height, r.baseArt = e->art, r.target = &f;
                DrawGumpFrameRecord(r);
                break;
            }
            default: {
                std::u16string t = e->text;
                // The focused entry has state 1 and shows its caret as a "_" after the text.
                if (e->kind == GumpElement::kTextEntry && e->state) t += u"_";
                if (e->kind == GumpElement::kCroppedText) t = CroppedText(t, e->width);
                Bitmap16 pic(uint16_t(e->width), uint16_t(e->height));
                // Hues in a layout count from 0 and the table from 1, hence the + 1. Without such
                // a hue the text is white.
                const HueManager::HueEntry* hue = HueManager::Hue(int64_t(e->art) + 1);
                // The text starts at 1,1, so that the outline added next has room above and to the
                // left.
                UnicodeRenderText(pic.view(), t.c_str(), {1, 1}, hue ? hue->colours[30] : 0x7FFF);
                OutlineImage16(pic.pixels.data(), pic.width, pic.height, GenericLayout::kOutlineKey);
                copy(pic, e->x, e->y);
                break;
            }
        }
    }
    return f;
}

// Where the window can show (its frame on the 800 x 600 screen), it shows what the whole frame
// shows; elsewhere its frame stays clear. After a move the part that comes into view is drawn when
// the window is.
TEST_F(GenericGumpTest, TheClippedRedrawShowsWhatTheWholeFrameShowsWhereItCanShow) {
    mvtest::ScopedRandom random;  // the framed areas' ornaments fall alike
    // The screen size is shared by the whole program; it is put back at the end for the tests that
    // follow.
    const Size savedFrame = g_frame.size;
    g_frame.size = {800, 600};
    const std::string up = std::to_string(kUp), off = std::to_string(kOff), on = std::to_string(kOn);
    const std::string tile = std::to_string(forge::kMenuModel44);
    // The elements cross the frame's and the screen's edges on purpose: with the window at 0,0 the
    // entry begins 5 pixels left of the frame, one cropped text runs past column 800, and another,
    // 32 high from row 596, past row 600.
    const std::string layout = "{resizepic 0 0 5100 900 700}{gumppic 850 650 " + up + "}{button 5 5 " + up + " " +
                               std::to_string(kDown) + " 1 0 3}{checkbox 700 500 " + off + " " + on +
                               " 1 4}{tilepic 780 590 " + tile + "}{text 10 40 33 0}{croppedtext 790 300 300 60 0 1}" +
                               "{textentry -5 100 400 18 0 7 2}{croppedtext 200 596 100 30 0 0}{text 795 20 0 1}";
    const std::vector<std::u16string> lines = {u"Hello there", u"A long line that the box cuts with dots",
                                               u"typed"};
    // Whole corner in view, cut at the left and top, cut at the right and bottom, a small corner
    // left, a strip at the left edge, and nothing in view at all.
    const Point places[] = {{0, 0}, {-300, -200}, {500, 400}, {780, 590}, {-890, 10}, {900, 0}};
    for (const Point at : places) {
        SCOPED_TRACE(::testing::Message() << "at " << at.x << "," << at.y);
        // Reset before the window draws and again before the reference does, so both get the same
        // ornaments.
        random.Reset();
        auto* g = new GenericGump(at.x, at.y, layout, lines, 1, 1);
        g->Draw({0, 0, 800, 600});
        random.Reset();
        const Bitmap16 whole = WholeFrame(*g);
        ASSERT_EQ((Size{g->width, g->height}), (Size{whole.width, whole.height}));
        size_t wrong = 0, drawn = 0;
        for (int32_t y = 0; y < whole.height; ++y)
            for (int32_t x = 0; x < whole.width; ++x) {
                // The frame's own pixel moved to the window's place: does it fall on the 800 x 600
                // screen?
                const bool shows = at.x + x >= 0 && at.x + x < 800 && at.y + y >= 0 && at.y + y < 600;
                const uint16_t got = g->currentBitmap()->row(y)[x];
                wrong += got != (shows ? whole.row(y)[x] : 0);
                drawn += got != 0;
            }
        EXPECT_EQ(wrong, 0u);
        // Makes sure that the comparison was not between two blank frames. At 900,0 nothing can
        // show, so the added 1 lets that place through.
        EXPECT_GT(drawn + size_t(at.x >= 800), 0u);
        // Moved fully on screen: drawing the window draws what it now shows.
        g->Move(-g->x, -g->y);
        // The newly visible part is drawn by the next Draw, which picks its ornaments anew; they
        // must fall as they did in the reference.
        random.Reset();
        g->Draw({0, 0, 800, 600});
        size_t after = 0;
        // With the window at 0,0 only the first 800 columns and 600 rows are on screen, so only
        // those are compared.
        for (int32_t y = 0; y < std::min<int32_t>(whole.height, 600); ++y)
            for (int32_t x = 0; x < std::min<int32_t>(whole.width, 800); ++x)
                after += g->currentBitmap()->row(y)[x] != whole.row(y)[x];
        EXPECT_EQ(after, 0u);
        CGumpManager::DeleteGump(g);
        CGumpManager::FlushClosedGumps();
    }
    g_frame.size = savedFrame;
}

// The largest layouts the parser accepts (4,096 elements, each of the largest size, texts of 1,023
// wide units) redraw within the fixed budget: the work is bounded by what can show, not by the
// sizes the layout declares. Typing into an entry of such a window stays within it too.
TEST_F(GenericGumpTest, TheLargestLayoutsRedrawWithinAFixedBudget) {
    const Size savedFrame = g_frame.size;
    g_frame.size = {800, 600};
    // One screen is 480,000 pixels, and the budget is a fixed number of them however much a layout
    // declares.
    const uint64_t budget = GenericLayout::kRedrawScreens * 800 * 600;
    const std::vector<std::u16string> lines = {std::u16string(1023, u'W')};
    const std::string tile = std::to_string(forge::kMenuModel44);
    const struct {
        const char* what;
        std::string first, rest;
    } cases[] = {
        {"cropped texts", "{croppedtext 0 0 2048 2048 0 0}", "{croppedtext}"},
        {"text entries", "{textentry 0 0 2048 2048 0 1 0}", "{textentry}"},
        {"texts", "{text 0 0 0 0}", "{text}"},
        {"framed areas", "{resizepic 0 0 5100 2048 2048}", "{resizepic}"},
        {"tile pictures", "{tilepic 0 0 " + tile + "}", "{tilepic}"},
        {"pictures", "{gumppic 0 0 5100}", "{gumppic}"},
    };
    const size_t count = GenericLayout::kMaxElements;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string layout = c.first;
        // A statement without numbers repeats those of the one before, so each copy has the full
        // size but takes few characters. For cropped texts this gives 31 + 4,095 x 13 = 53,266
        // characters; written out in full they would need 126,976 and pass the limit checked
        // below.
        for (size_t i = 1; i < count; ++i) layout += c.rest;
        ASSERT_LT(layout.size(), 0xFFFFu);
        auto* g = new GenericGump(0, 0, layout, lines, 1, 1);
        EXPECT_EQ(g->elements.size(), count);
        EXPECT_LE(g->redrawWork, budget);
        // Where the elements are entries this gives one the focus, so the key after it changes a
        // text and draws the window again.
        g->HandleLButtonDown(2, 2);
        g->OnKey('a');
        EXPECT_LE(g->redrawWork, budget);
        CGumpManager::KillFocus();
        CGumpManager::DeleteGump(g);
        CGumpManager::FlushClosedGumps();
    }
    g_frame.size = savedFrame;
}

// ---- mouse and keys -----------------------------------------------------------------------------

TEST_F(GenericGumpTest, PageButtonsSwitchPagesWithoutAReply) {
    // The picture on page 0, the page button on page 1, the text on page 2.
    GenericGump* g = Open("{gumppic 0 40 " + std::to_string(kUp) + "}{page 1}{button 0 0 " + std::to_string(kUp) +
                          " " + std::to_string(kDown) + " 0 2 0}{page 2}{text 0 70 0 0}",
                          {u"Page two"});
    // Page 1 is shown first: the button can be hit and the text of page 2 cannot.
    EXPECT_TRUE(g->HitTest(1, 1));
    EXPECT_FALSE(g->HitTest(1, 71));
    Click(g, 1, 1);
    EXPECT_FALSE(g->IsClosed());
    EXPECT_EQ(g->currentPage, 2);
    EXPECT_FALSE(g->HitTest(1, 1));
    EXPECT_TRUE(g->HitTest(1, 71));
    // The picture was given before any {page}, so it belongs to page 0 and stays when the page
    // changes.
    EXPECT_TRUE(g->HitTest(1, 41));
}

TEST_F(GenericGumpTest, AReplyButtonActsOnlyWhenReleasedInside) {
    GenericGump* g = Open("{button 0 0 " + std::to_string(kUp) + " " + std::to_string(kDown) + " 1 0 9}");
    g->HandleLButtonDown(5, 5);
    EXPECT_EQ(g->elements[0]->state, 1);
    EXPECT_EQ(g->currentBitmap()->pixels[0], GetGumpPixel(kDown, {0, 0}));
    // Outside the 40 x 20 button: the press is forgotten, the up art returns and no reply is made.
    g->HandleLButtonUp(100, 100);
    EXPECT_FALSE(g->IsClosed());
    EXPECT_EQ(g->elements[0]->state, 0);
    EXPECT_EQ(g->currentBitmap()->pixels[0], GetGumpPixel(kUp, {0, 0}));
    Click(g, 5, 5);
    EXPECT_TRUE(g->IsClosed());
}

TEST_F(GenericGumpTest, CheckBoxesAndRadiosInGroupsAndAtTheRoot) {
    const std::string box = std::to_string(kOff) + " " + std::to_string(kOn);
    GenericGump* g = Open("{checkbox 0 0 " + box + " 0 1}{radio 20 0 " + box + " 1 2}{radio 40 0 " + box +
                          " 0 3}{group 5}{radio 60 0 " + box + " 1 4}{radio 80 0 " + box + " 0 5}");
    // Roots 0 to 2 are the check box and radios 2 and 3. Root 3 is the group, so radios 4 and 5
    // are its children and not roots.
    auto& e = g->elements;
    Click(g, 1, 1);
    EXPECT_EQ(e[0]->state, 1);
    Click(g, 1, 1);
    EXPECT_EQ(e[0]->state, 0);
    // The boxes are 12 wide, so 41 falls on the radio at 40. Turning it on clears only the radios
    // that share its parent.
    Click(g, 41, 1);  // root radios: 3 on, 2 off; the group's untouched
    EXPECT_EQ(e[1]->state, 0);
    EXPECT_EQ(e[2]->state, 1);
    EXPECT_EQ(e[3]->children[0]->state, 1);
    Click(g, 81, 1);  // in the group: 5 on, 4 off; the root's untouched
    EXPECT_EQ(e[3]->children[0]->state, 0);
    EXPECT_EQ(e[3]->children[1]->state, 1);
    EXPECT_EQ(e[2]->state, 1);
    g->HandleLButtonDown(41, 1);  // pressed on a radio, released off it: nothing
    g->HandleLButtonUp(41, 100);
    // The radio was already on before the press, and a release outside leaves it so.
    EXPECT_EQ(e[2]->state, 1);
}

TEST_F(GenericGumpTest, DragMovesOnlyAMovableWindowNotFromAnElement) {
    const std::string pic = "{gumppic 0 0 " + std::to_string(kFrameSet) + "}{button 20 0 " + std::to_string(kUp) +
                            " " + std::to_string(kDown) + " 1 0 1}";
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable);
        GenericGump* g = Open(movable ? pic : "{nomove}" + pic);
        g->HandleLButtonDown(2, 2);
        g->HandleMouseDrag(7, 9);
        g->HandleLButtonUp(7, 9);
        // From 10,20 the window moves by the way from the press to the drag, 7 - 2 = 5 and 9 - 2 =
        // 7, and ends at 15,27.
        EXPECT_EQ(g->x, movable ? 15 : 10);
        EXPECT_EQ(g->y, movable ? 27 : 20);
        const int32_t before = g->x;
        // The button covers columns 20 to 59. A press there belongs to the button, so the drag
        // leaves even a movable window in place.
        g->HandleLButtonDown(25, 2);  // on the button
        g->HandleMouseDrag(40, 2);
        EXPECT_EQ(g->x, before);
        CGumpManager::DeleteGump(g);
    }
}

TEST_F(GenericGumpTest, RightClickClosesUnlessNoClose) {
    const std::string pic = "{gumppic 0 0 " + std::to_string(kUp) + "}";
    GenericGump* stays = Open("{noclose}" + pic);
    stays->HandleRButtonUp(1, 1);
    EXPECT_FALSE(stays->IsClosed());
    GenericGump* goes = Open(pic);
    goes->HandleRButtonUp(1, 1);
    EXPECT_TRUE(goes->IsClosed());
    // A window is disposable unless its layout says {nodispose}; whether it may be closed is a
    // flag of its own.
    EXPECT_TRUE(Open(pic)->IsDisposable());
    EXPECT_FALSE(Open("{nodispose}" + pic)->IsDisposable());
}

TEST_F(GenericGumpTest, TypingIntoTheFocusedEntry) {
    GenericGump* g = Open("{textentry 0 0 200 18 0 1 0}{textentry 0 30 200 18 0 2 1}", {u"An", u""});
    auto& first = *g->elements[0];
    auto& second = *g->elements[1];
    g->OnKey('x');  // no focus yet
    EXPECT_EQ(first.text, u"An");
    g->HandleLButtonDown(2, 2);
    g->HandleLButtonUp(2, 2);
    ASSERT_EQ(CGumpManager::GetFocus(), g);
    // "An" grows to "Ann", two backspaces leave "A", and the next key makes "An" again. The last
    // two keys must change nothing, or the comparison fails.
    g->OnKey('n');
    g->OnKey(8);
    g->OnKey(8);
    g->OnKey('n');
    g->OnKey(0xE000 + 0x25);  // Left: nothing
    g->OnKey(1);  // no glyph
    EXPECT_EQ(first.text, u"An");
    // Another entry takes the focus; the first loses its caret.
    g->HandleLButtonDown(2, 32);
    EXPECT_EQ(first.state, 0);
    EXPECT_EQ(second.state, 1);
    // The entry starts empty and gets 300 keys, more than it holds; those past the cap are
    // ignored.
    for (int i = 0; i < 300; ++i) g->OnKey('a' + i % 26);
    EXPECT_EQ(second.text.size(), GenericLayout::kMaxEntryUnits);
    g->OnKey(13);  // Enter gives the focus away
    // The focus is kept in two places, in the window and in the window manager, and Enter has to
    // clear both.
    EXPECT_EQ(g->focused, nullptr);
    EXPECT_EQ(second.state, 0);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
}

TEST_F(GenericGumpTest, AWindows1252ByteIsStoredAsItsUnit) {
    // A font of printable ASCII and the euro sign in slot 0 for this test.
    std::vector<forge::ForgedGlyph> glyphs = forge::ForgedUnifontGlyphs(0);
    // A key without a glyph in the font is not stored, so the euro sign needs one before it can be
    // typed.
    glyphs.push_back(forge::GlyphFromRows(0x20AC, 0, 0, {"###", "#..", "###"}));
    const std::vector<uint8_t> font = forge::UnifontFile(glyphs);
    UnicodeAttachFontForTest(0, font.data(), font.size());
    GenericGump* g = Open("{textentry 0 0 200 18 0 1 0}", {u""});
    g->HandleLButtonDown(2, 2);
    // Byte 0x80 is the euro sign in Windows-1252, so it is stored as the unit 0x20AC, the same as
    // the key after it.
    g->OnKey(0x80);
    g->OnKey(0x20AC);  // the unit itself, as typed with UnicodeSpeech
    EXPECT_EQ(g->elements[0]->text, u"\u20AC\u20AC");
    // The windows go before the font they draw with is taken away. Then the usual fonts are loaded
    // again for the tests that follow.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    UnicodeResetForTest();
    UnicodeLoadFonts();
}

TEST_F(GenericGumpTest, OnlyTheLastOverlappingRootActs) {
    const std::string b = std::to_string(kUp) + " " + std::to_string(kDown);
    GenericGump* g = Open("{button 0 0 " + b + " 0 2 0}{button 0 0 " + b + " 0 3 0}");
    Click(g, 1, 1);
    // Both buttons cover the point. The later one lies on top and takes the click, so page 3 is
    // shown and not page 2.
    EXPECT_EQ(g->currentPage, 3);
    EXPECT_EQ(g->elements[0]->state, 0);
}

// ---- the reply ----------------------------------------------------------------------------------

std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

TEST_F(GenericGumpTest, TheReplyInTreeOrderWithHiddenPagesAndCutEntries) {
    const std::string box = std::to_string(kOff) + " " + std::to_string(kOn);
    GenericGump* g = Open("{checkbox 0 0 " + box + " 1 11}{textentry 0 20 50 18 0 3 0}{group 4}{radio 0 40 " + box +
                              " 1 12}{group 0}{page 2}{checkbox 0 60 " + box + " 1 13}{textentry 0 80 50 18 0 4 1}",
                          {u"Hi", std::u16string(300, u'z')}, 0xAABBCCDD, 0x01020304);
    const std::vector<uint8_t> reply = g->BuildReply(6);
    // The two zeros hold the place of the length, which is known only at the end.
    std::vector<uint8_t> want = {0xB1, 0, 0};
    Append(want, Be32(0xAABBCCDD));
    Append(want, Be32(0x01020304));
    Append(want, Be32(6));
    // Three switches are on. Their ids follow in tree order, with the radio inside group 4 between
    // the two root check boxes.
    Append(want, Be32(3));
    Append(want, Be32(11));
    Append(want, Be32(12));
    Append(want, Be32(13));  // on a hidden page, still reported
    Append(want, Be32(2));
    // Entry id 3, then the length 2 in characters and not bytes, then two bytes for each
    // character, high byte first.
    Append(want, {0, 3, 0, 2, 0, 'H', 0, 'i'});
    // The 300 characters of entry 4 are cut to 239, and the length given is that of the cut text.
    Append(want, {0, 4, 0, 239});
    for (int i = 0; i < 239; ++i) Append(want, {0, 'z'});
    // The length covers the whole message, its first three bytes included: 525 bytes here, so 0x02
    // and 0x0D.
    want[1] = uint8_t(want.size() >> 8);
    want[2] = uint8_t(want.size());
    EXPECT_EQ(reply, want);
}

TEST(GumpReplyBuilder, EntriesThatWouldPassTheLimitAreLeftOut) {
    const std::u16string text(239, u'q');
    // Each entry takes 4 + 2 x 239 = 482 bytes, so 200 of them need 96,400, more than a 16-bit
    // length can state. They share one text, which has to outlive the call.
    std::vector<PacketManager::GumpReplyEntry> entries(200, {1, text.data(), text.size()});
    // Larger than 65,535, so it is the message's length limit that stops the entries and not the
    // end of the buffer.
    std::vector<uint8_t> buffer(70000);
    size_t written = 0;
    const size_t n = PacketManager::buildGumpReply(buffer.data(), buffer.size(), 1, 2, 3, nullptr, 0, entries.data(),
                                                   entries.size(), &written);
    ASSERT_GT(n, 0u);
    EXPECT_LE(n, 0xFFFFu);
    // The other fields take 23 bytes: id, length, serial, window id, button and the two counts.
    // That leaves 65,512, and 65,512 / 482 gives 135 whole entries.
    EXPECT_EQ(written, (0xFFFFu - 23) / (4 + 2 * 239));
    EXPECT_EQ((size_t(buffer[1]) << 8) | buffer[2], n);
    // The low byte of the text count. It must state the 135 entries written and not the 200
    // offered, or a reader would run past the end.
    EXPECT_EQ(buffer[22], uint8_t(written));
}

TEST_F(GenericGumpTest, TheServerGetsOneReplyAndNoneWithoutASerial) {
    // The shard takes one connection and reads until the client closes it, so the whole traffic
    // can be checked afterwards.
    ShardScript script{Accept(), DrainUntilClosed()};
    TestShard shard(script);
    ASSERT_TRUE(shard.start());
    g_clientSock = std::make_unique<CClientSock>();
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x01020304u), 1);
    const std::string button = "{button 0 0 " + std::to_string(kUp) + " " + std::to_string(kDown) + " 1 0 4}";
    Click(Open(button, {}, 0), 1, 1);  // serial 0: closes, sends nothing
    GenericGump* two = Open(button, {}, 0x22, 2);
    GenericGump* three = Open("{gumppic 0 0 " + std::to_string(kUp) + "}", {}, 0x33, 3);
    Click(two, 1, 1);
    three->HandleRButtonUp(1, 1);
    // What is queued has to be sent before the socket goes. Closing it is also what lets the shard
    // finish, so join() must come after both.
    g_clientSock->flush();
    g_clientSock.reset();
    const ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    std::vector<std::pair<uint32_t, uint32_t>> replies;  // serial, button
    // The size check covers the last byte read, number 14. The serial is in bytes 3 to 6 and the
    // button in 11 to 14; the window id between them is passed over.
    for (const ShardMessage& m : shard.received())
        if (m.id() == 0xB1 && m.bytes.size() >= 15)
            replies.push_back({uint32_t(m.bytes[3]) << 24 | m.bytes[4] << 16 | m.bytes[5] << 8 | m.bytes[6],
                               uint32_t(m.bytes[11]) << 24 | m.bytes[12] << 16 | m.bytes[13] << 8 | m.bytes[14]});
    using Replies = std::vector<std::pair<uint32_t, uint32_t>>;
    // One reply for each window with a serial, in the order they were closed. A right click
    // answers with button 0.
    EXPECT_EQ(replies, (Replies{{0x22, 4}, {0x33, 0}}));
}

}  // namespace
