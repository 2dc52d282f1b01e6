// The text box: frame and text area, the key tables by flag, the box clipboard, the placeholder,
// mouse selection, links (a name on the page, internal, web) and scrolling.
#include "html/html_box.h"
#include "html/html_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/html_test_fonts.h"
#include "support/forged_art.h"

namespace {

using namespace HTMLBoxFlag;

// The window a box sits in: records what the box hands it.
struct Window : ChatControl {
    // The frame is 400 x 300, larger than the boxes placed in it at (10, 20).
    Window() : ChatControl(nullptr) { NewFrame(400, 300); }
    // The overrides only record. The points are in the window's coordinates, not the box's.
    void HandleLButtonDown(int32_t px, int32_t py) override { downs.push_back({px, py}); }
    void HandleLButtonUp(int32_t px, int32_t py) override { ups.push_back({px, py}); }
    void OnCommand(int32_t v) override { commands.push_back(v); }
    void OnTab() override { ++tabs; }
    std::vector<Point> downs, ups;
    std::vector<int32_t> commands;
    int tabs = 0;
};

// Takes the place of the messenger window, so the command and text of an internal link can be
// compared.
struct Messenger : MessengerWindowHooks {
    void SendCommand(int32_t command, const std::u16string& text) override { sent.push_back({command, text}); }
    std::vector<std::pair<int32_t, std::u16string>> sent;
};

// Keys reach a box without their modifiers; the box asks the mouse for them, so a test sets held
// before it calls OnKey.
struct Mouse : NoMouse {
    KeyModifiers held;
    KeyModifiers HeldModifiers() override { return held; }
};

// The browser opener is a plain function pointer and cannot carry a fixture, so the record is
// static. It outlives each test and has to be cleared by hand.
std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}
int RecordBrowser(const std::string& url) {
    Opened().push_back(url);
    return 1;
}

// Makes text printable for failure messages: a line break becomes '~' and anything from 0x80 up
// becomes '?'. Two texts that differ only in such characters therefore compare equal through N.
std::string N(std::u16string_view s) {
    std::string out;
    for (char16_t u : s) out.push_back(u == u'\n' ? '~' : u < 0x80 ? char(u) : '?');
    return out;
}

class HtmlBox : public mvtest::ForgedArtSuite {
  protected:
    // The fonts are in place before the first box lays out text. The clipboard, the followed links
    // and the opened addresses are shared by all boxes and would otherwise carry over from the
    // test before.
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        fonts = std::make_unique<mvtest::HtmlTestFonts>();
        CGumpManager::SetMouse(&mouse);
        CGumpManager::SetMessengerHooks(&messenger);
        HTMLBox::SetBrowserOpener(&RecordBrowser);
        HTMLBox::Clipboard().clear();
        FollowedLinks::ResetForTest();
        Opened().clear();
        window = new Window;
    }
    // The gumps are deleted and flushed while the mouse, the hooks and the fonts still exist, so a
    // closing box can still reach them. The fonts go last.
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        HTMLBox::SetBrowserOpener(nullptr);
        CGumpManager::SetMessengerHooks(nullptr);
        CGumpManager::SetMouse(nullptr);
        FollowedLinks::ResetForTest();
        fonts.reset();
    }
    // The box sits at (10, 20) in the window, which matters wherever a test compares window
    // coordinates. The caller gets a plain pointer; boxes not deleted by a test go in TearDown.
    HTMLBox* Make(int32_t flags, const std::u16string& text, int32_t w = 200, int32_t h = 100, int32_t tab = 0) {
        auto* box = new HTMLBox(window, 7, flags, tab);
        box->SetRect(10, 20, w, h);
        box->SetHTML(text);
        return box;
    }
    // Reads the box's own picture, so the coordinates count from the box's corner and not the
    // window's.
    uint16_t Pixel(HTMLBox* box, int px, int py) { return box->frames[0]->row(py)[px]; }

    std::unique_ptr<mvtest::HtmlTestFonts> fonts;
    Mouse mouse;
    Messenger messenger;
    Window* window = nullptr;
};

// The size of a gump art.
int32_t ArtW(int32_t art) { return GetGumpSize(art).width; }
int32_t ArtH(int32_t art) { return GetGumpSize(art).height; }

TEST_F(HtmlBox, FrameTilesTextRectAndScrollBar) {
    // Each of the nine tiles probed one pixel in from its own top-left corner.
    auto probeTiles = [&](HTMLBox* box, int32_t base, int32_t w, int32_t h) {
        // One side width and one top height serve for the whole frame: the bottom tiles are
        // expected to start that same top height above the lower edge.
        const int32_t side = ArtW(base + 3), top = ArtH(base + 1);
        // Row by row, in the order of the art numbers, so at[i] belongs to base + i. The right
        // column is measured back from w, which is the frame's width without a scroll bar.
        const Point at[9] = {{1, 1},
                             {side + 1, 1},
                             {w - ArtW(base + 2) + 1, 1},
                             {1, top + 1},
                             {side + 1, top + 1},
                             {w - ArtW(base + 5) + 1, top + 1},
                             {1, h - top + 1},
                             {side + 1, h - top + 1},
                             {w - ArtW(base + 8) + 1, h - top + 1}};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Pixel(box, at[i].x, at[i].y), GetGumpPixel(base + i, {1, 1})) << base + i;
    };
    const int32_t side = ArtW(3503), top = ArtH(3501), bar = ArtW(HTMLBoxArt::kScrollBarWidth);
    ASSERT_GT(side, 0);
    ASSERT_GT(bar, 0);
    // The tiles of the set differ, so the probes tell them apart.
    std::vector<uint16_t> colours;
    for (int i = 0; i < 9; ++i) colours.push_back(GetGumpPixel(3500 + i, {1, 1}));
    // std::unique only drops equal neighbours, so the colours are sorted first; getting end() back
    // means no two were equal.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());

    HTMLBox* box = Make(0, u"");
    // A Rect holds edges, not sizes: the right edge is the box's width less the scroll bar and one
    // side tile.
    EXPECT_EQ(box->textRect, (Rect{side, top, 200 - side - bar, 100 - top}));
    ASSERT_NE(box->scrollBar, nullptr);
    EXPECT_EQ(box->scrollBar->x, 200 - bar);
    EXPECT_EQ(box->scrollBar->y, 0);
    EXPECT_EQ(box->scrollBar->height, 100);
    // The frame ends where the scroll bar begins, so it is probed at 200 - bar and not at 200.
    probeTiles(box, 3500, 200 - bar, 100);
    // The last top tile is cut where the top-right one starts.
    EXPECT_EQ(Pixel(box, 200 - bar - ArtW(3502) - 1, 1), GetGumpPixel(3501, {1, 1}));

    // Either flag alone is enough to choose the 3000 set, and without a scroll bar the frame takes
    // the full width.
    for (int32_t flags : {kOneLine, kFrame3000}) {
        HTMLBox* a = Make(flags | kNoScrollBar, u"");
        EXPECT_EQ(a->frameArt[0], 3000);
        EXPECT_EQ(a->textRect, (Rect{ArtW(3003), ArtH(3001), 200 - ArtW(3003), 100 - ArtH(3001)}));
        EXPECT_EQ(a->scrollBar, nullptr);
        probeTiles(a, 3000, 200, 100);
    }
    // Without a frame the text area is the whole box. Red 255 becomes 31 in five bits, and 31 <<
    // 10 is 0x7C00.
    HTMLBox* bare = Make(kNoFrame | kNoScrollBar, u"<BODY BGCOLOR=#ff0000>x", 50, 30);
    EXPECT_EQ(bare->textRect, (Rect{0, 0, 50, 30}));
    EXPECT_EQ(Pixel(bare, 0, 0), 0x7c00);  // the document cleared the whole box
    HTMLBox* lit = Make(kNoScrollBar, u"");
    // The field is only a mark; the picture changes at Redraw. The highlight flips the 15 colour
    // bits in the text area, while the frame's corner keeps its colour.
    lit->highlighted = 1;
    lit->Redraw();
    EXPECT_EQ(Pixel(lit, side + 1, top + 1), uint16_t(~GetGumpPixel(3504, {1, 1}) & 0x7fff));
    EXPECT_EQ(Pixel(lit, 1, 1), GetGumpPixel(3500, {1, 1}));
}

TEST_F(HtmlBox, KeysByFlags) {
    // One text right at the length limit of a one-line box and one just over it.
    const std::u16string a100(100, u'a'), a101(101, u'a');
    // The named keys are 0xE000 plus the Windows virtual-key code (Home is 0x24), while letters,
    // Backspace, Tab, Enter and Escape come as their character codes.
    constexpr uint32_t kHome = 0xE024, kEnd = 0xE023, kLeft = 0xE025, kRight = 0xE027, kUp = 0xE026, kDown = 0xE028,
                       kIns = 0xE02D, kDel = 0xE02E;
    constexpr int32_t kEdit = kPlainText, kLine = 0x0135, kRead = kPlainText | kReadOnly;
    // Each row is a start state, one key and the state after it. For example 'x' with caret 3 and
    // selection end 1 in "abcd" removes "bc", inserts at 1 and gives "axd" with both at 2.
    const struct {
        int32_t flags;
        std::u16string text;
        // The caret is the fixed end of a selection and sel the moving one, which may lie before
        // it: Shift+Home from 2 gives 2 and 0. Equal values mean nothing is selected.
        int32_t caret, sel;
        uint32_t key;
        bool shift, ctrl;
        std::u16string after;
        // Up and Down keep the column: in "ab\ncd" position 4 is column 1 of the second line, so
        // Up gives 1. After Escape both are -1, which means no caret.
        int32_t caretAfter, selAfter;
    } kCases[] = {
        {kEdit, u"abcd", 2, 2, kHome, false, false, u"abcd", 0, 0},
        {kEdit, u"abcd", 2, 2, kHome, true, false, u"abcd", 2, 0},
        {kEdit, u"abcd", 2, 2, kHome, true, true, u"abcd", 0, 0},  // Shift with Ctrl is not Shift
        {kEdit, u"abcd", 1, 1, kEnd, false, false, u"abcd", 4, 4},
        {kEdit, u"abcd", 1, 1, kEnd, true, false, u"abcd", 1, 4},
        {kEdit, u"abcd", 2, 2, kLeft, false, false, u"abcd", 1, 1},
        {kEdit, u"abcd", 0, 3, kLeft, false, false, u"abcd", 0, 0},
        {kEdit, u"abcd", 2, 0, kLeft, true, false, u"abcd", 2, 0},
        {kEdit, u"abcd", 3, 3, kRight, false, false, u"abcd", 4, 4},
        {kEdit, u"abcd", 4, 1, kRight, false, false, u"abcd", 4, 4},
        {kEdit, u"abcd", 1, 4, kRight, true, false, u"abcd", 1, 4},
        {kEdit, u"ab\ncd", 4, 4, kUp, false, false, u"ab\ncd", 1, 1},
        {kEdit, u"ab\ncd", 1, 1, kDown, false, false, u"ab\ncd", 4, 4},
        {kEdit, u"ab\ncd", 4, 4, kDown, false, false, u"ab\ncd", 4, 4},  // the last line: below
        {kEdit, u"ab\ncd", 4, 4, kUp, true, false, u"ab\ncd", 4, 1},
        {kEdit, u"ab\ncd", 0, 2, kUp, false, false, u"ab\ncd", 0, 0},  // the first line: collapses
        {kLine, u"abcd", 2, 2, kUp, false, false, u"abcd", 2, 2},
        {kEdit, u"abcd", 2, 2, 8, false, false, u"acd", 1, 1},
        {kEdit, u"abcd", 0, 0, 8, false, false, u"abcd", 0, 0},  // Backspace at 0
        {kEdit, u"abcd", 1, 3, 8, false, false, u"ad", 1, 1},
        {kEdit, u"abcd", 4, 4, kDel, false, false, u"abcd", 4, 4},  // Delete at the end
        {kEdit, u"abcd", 1, 1, kDel, false, false, u"acd", 1, 1},
        {kEdit, u"abcd", 2, 2, 13, false, false, u"ab\ncd", 3, 3},
        {kLine, u"abcd", 2, 2, 13, false, false, u"abcd", 2, 2},
        {kEdit, u"abcd", 0, 0, 9, false, false, u"    abcd", 4, 4},
        {kEdit, u"abcd", 2, 2, u'x', false, false, u"abxcd", 3, 3},
        {kEdit, u"abcd", 3, 1, u'x', false, false, u"axd", 2, 2},
        {kEdit, u"abcd", 2, 2, u'Z', false, false, u"abcd", 2, 2},  // no glyph in the font
        {kEdit, u"abcd", 2, 2, kIns, false, false, u"abcd", 2, 2},  // Insert without Shift
        {kLine, a100, 100, 100, u'x', false, false, a100 + u"x", 101, 101},
        {kLine, a101, 101, 101, u'x', false, false, a101, 101, 101},
        {kLine, a100, 100, 100, 8, false, false, std::u16string(99, u'a'), 99, 99},
        {kRead, u"abcd", 2, 2, kHome, false, false, u"abcd", 2, 2},
        {kRead, u"abcd", 2, 2, 8, false, false, u"abcd", 2, 2},
        {kRead, u"abcd", 2, 2, u'x', false, false, u"abcd", 2, 2},
        {kRead, u"abcd", 2, 2, 27, false, false, u"abcd", -1, -1},  // Escape works everywhere
        {kEdit, u"abcd", 2, 3, 27, false, false, u"abcd", -1, -1},
    };
    for (const auto& c : kCases) {
        HTMLBox* box = Make(c.flags, c.text);
        // An editable box starts with its text as a placeholder, which a press would empty.
        // Clearing the mark makes the row's text the text being edited.
        box->placeholderShown = 0;
        box->caret = c.caret;
        box->selectionEnd = c.sel;
        // KeyModifiers takes Ctrl before Shift, the other way round from the table's columns.
        mouse.held = {c.ctrl, c.shift, false};
        box->OnKey(c.key);
        // Cut to 8 characters so the rows with 100 letters still give a short message.
        const std::string what = N(c.text).substr(0, 8) + " key " + std::to_string(c.key) + " flags " +
                                 std::to_string(c.flags) + (c.shift ? " shift" : "");
        EXPECT_EQ(N(box->EditedText()), N(c.after)) << what;
        EXPECT_EQ(box->caret, c.caretAfter) << what;
        EXPECT_EQ(box->selectionEnd, c.selAfter) << what;
        CGumpManager::DeleteGump(box);
    }
}

TEST_F(HtmlBox, OneLineLimitTestsTheLengthBeforeInserting) {
    HTMLBox* box = Make(0x0135, std::u16string(100, u'a'));
    box->caret = box->selectionEnd = 100;
    // The length is 100, which still passes, so all five characters go in and make 105. The next
    // insert finds 105 and is refused whole.
    box->InsertText(u"12345");
    EXPECT_EQ(box->EditedText().size(), 105u);
    box->InsertText(u"x");
    EXPECT_EQ(box->EditedText().size(), 105u);
    // A caret past the end inserts at the end.
    HTMLBox* past = Make(kPlainText, u"ab");
    // 9 is past the two letters, so it counts as 2, and the caret ends at 2 + 1 = 3.
    past->caret = past->selectionEnd = 9;
    past->InsertText(u"c");
    EXPECT_EQ(N(past->EditedText()), "abc");
    EXPECT_EQ(past->caret, 3);
    // No document text: nothing to insert into.
    HTMLBox* empty = Make(kPlainText, u"");
    // A box emptied by a press can be typed into, as the placeholder test shows; one given an
    // empty string from the start takes nothing.
    empty->caret = empty->selectionEnd = 0;
    empty->InsertText(u"c");
    EXPECT_TRUE(empty->EditedText().empty());
}

TEST_F(HtmlBox, CutAndPasteThroughTheBoxClipboard) {
    HTMLBox* box = Make(kPlainText, u"abcd");
    box->caret = 1, box->selectionEnd = 3;
    mouse.held.shift = false;
    box->OnKey(0xE02E);  // Delete without Shift: no copy
    EXPECT_TRUE(HTMLBox::Clipboard().empty());
    EXPECT_EQ(N(box->EditedText()), "ad");

    // The text is set anew before the caret and selection, because the first Delete left only
    // "ad".
    box->SetHTML(u"abcd");
    // A selection made backwards: the cut takes 1 to 3, "bc", and the caret goes to the lower end.
    box->caret = 3, box->selectionEnd = 1;
    mouse.held.shift = true;
    box->OnKey(0xE02E);  // Shift+Delete: cut
    EXPECT_EQ(N(HTMLBox::Clipboard()), "bc");
    EXPECT_EQ(N(box->EditedText()), "ad");
    EXPECT_EQ(box->caret, 1);

    // Another box pastes it over its selection.
    HTMLBox* other = Make(kPlainText, u"wxyz");
    other->caret = 1, other->selectionEnd = 3;
    // Shift is still held from the cut, which makes Insert a paste. "xy" gives way to "bc", and
    // the caret stands after it at 1 + 2 = 3.
    other->OnKey(0xE02D);
    EXPECT_EQ(N(other->EditedText()), "wbcz");
    EXPECT_EQ(other->caret, 3);
    // A selection end past the text deletes nothing.
    other->caret = 1, other->selectionEnd = 40;
    other->DeleteSelection(true);
    EXPECT_EQ(N(other->EditedText()), "wbcz");
    // Nothing was deleted, so nothing was copied either: the earlier cut is still there.
    EXPECT_EQ(N(HTMLBox::Clipboard()), "bc");
}

// The last constructor argument decides. With 0, as in the key table, Tab inserts four spaces;
// with 1 it calls the parent's OnTab and leaves the text alone.
TEST_F(HtmlBox, TabGoesToTheParentWhenAsked) {
    HTMLBox* box = Make(kPlainText, u"ab", 200, 100, 1);
    box->caret = box->selectionEnd = 1;
    box->OnKey(9);
    EXPECT_EQ(window->tabs, 1);
    EXPECT_EQ(N(box->EditedText()), "ab");
}

TEST_F(HtmlBox, PlaceholderCaretAndDragSelection) {
    HTMLBox* box = Make(kPlainText, u"Type here");
    EXPECT_EQ(box->placeholderShown, 1);
    // The first press in the text area empties the placeholder, puts the caret at 0 and takes the
    // focus.
    box->HandleLButtonDown(40, box->textRect.top + 4);
    EXPECT_EQ(box->placeholderShown, 0);
    EXPECT_TRUE(box->EditedText().empty());
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(CGumpManager::GetFocus(), box);
    mouse.held = {};
    // The keys go in one at a time, so each letter depends on the caret having moved past the one
    // before.
    for (char16_t u : std::u16string(u"abcd")) box->OnKey(u);
    EXPECT_EQ(N(box->EditedText()), "abcd");
    // The second press keeps the text and moves the caret: 'b' is 4..7 into the text area.
    const int32_t left = box->textRect.left, row = box->textRect.top + 4;
    box->HandleLButtonDown(left + 5, row);
    EXPECT_EQ(N(box->EditedText()), "abcd");
    EXPECT_EQ(box->caret, 1);
    // Letters are 4 wide, so 13 falls in the fourth one (12 to 15) and the selection ends at 3.
    // The caret stays where the press put it.
    box->HandleMouseDrag(left + 13, row);
    EXPECT_EQ(box->caret, 1);
    EXPECT_EQ(box->selectionEnd, 3);
    // The presses went on to the window, in its coordinates.
    ASSERT_EQ(window->downs.size(), 2u);
    // The box stands at (10, 20) in the window, so that is added to the point. The drag is no
    // press and adds no entry.
    EXPECT_EQ(window->downs[1], (Point{10 + left + 5, 20 + row}));

    // A read-only box keeps its text and takes no caret; a press outside the text area neither.
    HTMLBox* shown = Make(kPlainText | kReadOnly, u"Read me");
    shown->HandleLButtonDown(40, shown->textRect.top + 4);
    EXPECT_EQ(N(shown->EditedText()), "Read me");
    EXPECT_EQ(shown->caret, -1);
    HTMLBox* prompt = Make(kPlainText, u"Prompt");
    // (2, 2) is on the frame, so the prompt stays and is still marked as a placeholder.
    prompt->HandleLButtonDown(2, 2);
    EXPECT_EQ(prompt->placeholderShown, 1);
    EXPECT_EQ(N(prompt->EditedText()), "Prompt");
}

TEST_F(HtmlBox, ClickCommandReportsTheValue) {
    HTMLBox* box = Make(0x0337, u"someone");
    // The command carries this number, not the box's text, and a single entry shows that the press
    // on the frame sent none.
    box->value = 50;
    box->HandleLButtonDown(20, 12);
    box->HandleLButtonDown(2, 2);  // outside the text area
    EXPECT_EQ(window->commands, (std::vector<int32_t>{50}));
}

TEST_F(HtmlBox, LinksScrollSendOrOpen) {
    // Each row names what should reach the messenger and what should reach the browser; both empty
    // means the link is ignored. An INT link goes out as command 1 with its address as the text.
    const struct {
        const char16_t* html;
        int32_t flags;
        std::vector<std::pair<int32_t, std::u16string>> sent;
        std::vector<std::string> opened;
    } kCases[] = {
        {u"<A HREF=\"http://example.com/\">w</A>", 0, {}, {"http://example.com/"}},
        {u"<A INT HREF=\"mail 3\">w</A>", 0, {{1, u"mail 3"}}, {}},
        {u"<A HREF=\"http://a\u012F\">w</A>", 0, {}, {}},  // not narrowed into "/"
        {u"<A HREF=\"http://a\u0001b\">w</A>", 0, {}, {}},
        {u"<A HREF=\"javascript:x\">w</A>", 0, {}, {}},
        {u"<A HREF=\"http://example.com/\">w</A>", kLinksOff, {}, {}},
        {u"<A HREF=\"#none\">w</A>", 0, {}, {}},
    };
    for (const auto& c : kCases) {
        messenger.sent.clear();
        Opened().clear();
        HTMLBox* box = Make(c.flags, c.html);
        // The button is released here without a press before it, so the caret and selection are
        // set by hand.
        box->caret = box->selectionEnd = 0;
        box->HandleLButtonUp(box->textRect.left + 1, box->textRect.top + 2);
        EXPECT_EQ(messenger.sent, c.sent) << N(c.html);
        EXPECT_EQ(Opened(), c.opened) << N(c.html);
        CGumpManager::DeleteGump(box);
    }
    // Every release is also passed on to the window, whether or not the link was followed. This is
    // counted before the page below adds one more.
    EXPECT_EQ(window->ups.size(), std::size(kCases));

    // A name on the same page scrolls there and sends nothing.
    std::u16string page = u"<A HREF=\"#end\">w</A>";
    for (int i = 0; i < 12; ++i) page += u"<BR>a";
    page += u"<BR><A NAME=\"end\">e</A>";
    // These lines keep the target far from the end of the page, so the scroll position is not cut
    // off at the maximum.
    for (int i = 0; i < 30; ++i) page += u"<BR>a";
    messenger.sent.clear();
    Opened().clear();
    HTMLBox* box = Make(0, page, 200, 100);
    box->caret = box->selectionEnd = 0;
    const Rect text = box->textRect;
    box->HandleLButtonUp(text.left + 1, text.top + 2);
    // "end" is on line 13 of 44; the content is 44 lines less the height of the text area.
    EXPECT_EQ(box->contentHeight, 44 * 18 - text.height());
    // The name stands after 13 lines of 18, that is 234 down, and the text area's top edge is part
    // of the position.
    EXPECT_EQ(box->scrollY, text.top + 13 * 18);
    EXPECT_EQ(box->caret, 0);
    EXPECT_TRUE(messenger.sent.empty());
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HtmlBox, ScrollingStepsPositionsAndFollowsTheCaret) {
    std::u16string lines;
    // Ten line breaks make eleven lines, the last one empty.
    for (int i = 0; i < 10; ++i) lines += u"a\n";
    HTMLBox* box = Make(kPlainText, lines, 200, 60);
    const int32_t shown = box->textRect.height();
    // contentHeight is how far the box can scroll, not the height of the text: 11 * 18 = 198 less
    // the part in view.
    EXPECT_EQ(box->contentHeight, 11 * 18 - shown);
    box->OnScrollStep(1, nullptr);
    EXPECT_EQ(box->scrollY, 18);
    box->OnScrollStep(0, nullptr);
    // The second step up starts at 0 already and must not go below it.
    box->OnScrollStep(0, nullptr);
    EXPECT_EQ(box->scrollY, 0);
    // The position is a share of the range: 50 of 100 is half of contentHeight. 500 of 100 is past
    // the end and stops at contentHeight.
    box->OnScrollTo(50, 100, nullptr);
    EXPECT_EQ(box->scrollY, (11 * 18 - shown) / 2);
    box->OnScrollTo(500, 100, nullptr);
    EXPECT_EQ(box->scrollY, box->contentHeight);
    box->scrollY = 0;
    box->caret = box->selectionEnd = 0;
    mouse.held = {};
    box->OnKey(0xE023);  // End: the last line comes into view
    // Ten times "a" and a line break is 20 characters, so End goes to the end of the text and not
    // of the first line.
    EXPECT_EQ(box->caret, 20);
    EXPECT_EQ(box->scrollY, box->contentHeight);
    box->OnKey(0xE024);
    EXPECT_EQ(box->scrollY, 0);
}

}  // namespace

// The kept frames give what a fresh paint over a cleared picture gives, whatever the picture held
// and whichever sizes and arts were painted between (more than are kept).
TEST_F(HtmlBox, KeptFramesPaintAsAFreshFrameOverAClearedPicture) {
    FrameArts arts{};
    for (size_t i = 0; i < arts.size(); ++i) arts[i] = HTMLBoxArt::kFrameA + int32_t(i);
    FrameArts other = arts;
    // Same size but two corners exchanged: a kept frame found by its size alone would show the
    // wrong corners.
    std::swap(other[0], other[8]);
    struct Case {
        uint16_t w, h;
        // Points at the arrays above, which live as long as the cases do.
        const FrameArts* arts;
    };
    std::vector<Case> cases;  // more sizes than are kept, each twice, two arts at one size
    // From 30 x 40 up to 125 x 97, twenty different sizes.
    for (uint16_t i = 0; i < 20; ++i) cases.push_back({uint16_t(30 + 5 * i), uint16_t(40 + 3 * i), &arts});
    cases.push_back({30, 40, &other});
    cases.push_back({640, 480, &arts});  // the large ones: one is kept
    cases.push_back({640, 480, &arts});
    cases.push_back({700, 500, &arts});
    cases.push_back({640, 480, &other});
    // The second round meets frames that were kept as well as frames that had to make way for
    // others.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
            Bitmap16 fresh(c.w, c.h), kept(c.w, c.h);
            // The frame is 8 narrower than the picture, so the last 8 columns belong to no tile
            // and must come out cleared.
            PaintTiledFrame(fresh, *c.arts, c.w - 8, c.h);
            // Two empty pictures would also be equal, so the fresh one has to show something.
            ASSERT_NE(std::count(fresh.pixels.begin(), fresh.pixels.end(), 0), long(fresh.pixels.size()));
            // Any pixel that is neither painted nor cleared keeps this value and makes the
            // comparison fail.
            FillPixels(kept.pixels.data(), kept.pixels.size(), 0x1234);  // what the picture held
            PaintClearedShared(kept, *c.arts, c.w - 8, c.h);
            EXPECT_EQ(kept.pixels, fresh.pixels);
        }
}

// A box placed from a drawn twin shows what a box drawn itself at that size shows: the twin's
// picture when text, flags and state agree, its own drawing when anything that decides the
// picture differs (the highlight, links, a scroll bar).
TEST_F(HtmlBox, PlacedFromADrawnTwinShowsWhatItsOwnDrawingShows) {
    constexpr int32_t kRow = 0x01B7;  // frameless one-line read-only plain text, fitted
    const int32_t framed = HTMLBoxFlag::kReadOnly | HTMLBoxFlag::kNoScrollBar;
    struct Case {
        const char* name;
        // The twin may differ in flags or highlight from the box placed from it; its picture must
        // then not be taken over.
        int32_t flags, twinFlags;
        uint8_t highlighted, twinHighlighted;
        std::u16string text;
    };
    const Case cases[] = {
        {"a row's text", kRow, kRow, 0, 0, u"3 Messages from a name far too long to be shown whole here"},
        {"a highlighted row", kRow, kRow, 1, 1, u"Subject"},
        {"the twin highlighted", kRow, kRow, 0, 1, u"Subject"},
        {"another colour", kRow, kRow | 0x1000, 0, 0, u"Subject"},
        {"a framed box", framed, framed, 0, 0, u"one\ntwo"},
        {"links", framed, framed, 0, 0, u"<a href=\"http://x/\">link</a>"},
        {"a scroll bar", HTMLBoxFlag::kReadOnly, HTMLBoxFlag::kReadOnly, 0, 0, u"text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTMLBox* twin = Make(c.twinFlags, c.text, 180, 18);
        twin->highlighted = c.twinHighlighted;
        twin->Redraw();
        // The reference: a box with the placed one's flags and highlight that does its own drawing
        // at the same size.
        HTMLBox* fresh = Make(c.flags, c.text, 180, 18);
        fresh->highlighted = c.highlighted;
        fresh->Redraw();
        // Built without Make, which would size and draw it by SetRect. The text and the highlight
        // are set before SetRectFrom, because they decide whether the twin's picture fits.
        auto* placed = new HTMLBox(window, 7, c.flags, 0);
        placed->SetHTML(c.text);
        placed->highlighted = c.highlighted;
        placed->SetRectFrom(*twin, 10, 20);
        EXPECT_EQ(placed->x, 10);
        EXPECT_EQ(placed->y, 20);
        EXPECT_EQ(placed->textRect, fresh->textRect);
        EXPECT_EQ(placed->contentHeight, fresh->contentHeight);
        // The size is asserted first, so that the pixels compared next have the same rows.
        ASSERT_EQ(placed->width, fresh->width);
        ASSERT_EQ(placed->height, fresh->height);
        EXPECT_EQ(placed->frames[0]->pixels, fresh->frames[0]->pixels);
        std::u16string address;
        // A picture alone is not enough: the placed box's document must find the same links as one
        // that was drawn.
        EXPECT_EQ(placed->document->LinkAt(12, 5, address), fresh->document->LinkAt(12, 5, address));
    }
}
