/*
 * Checks the chat's text box: a log of 18-pixel lines that can also act as a clickable list or as
 * an input line. The boxes are children of a recording window, which stores the scroll notices,
 * the submitted texts and the clicked lines, so a test acts on the box and then compares what the
 * window heard. Keys, text changes and scrolling redraw the box's bitmap, which some tests compare
 * pixel by pixel. The chat settings and the engine's font state are shared by all boxes, so the
 * tests set or restore them around their work.
 */
#include "chat/chat_text_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

// OnKey takes typed characters and editing keys through one number. Enter, Backspace and Tab come
// as control codes, the others as codes from 0xE000 upwards, which must not be inserted as text.
constexpr uint32_t kEnter = 13, kBackspace = 8, kTab = 9;
constexpr uint32_t kEnd = 0xE023, kHome = 0xE024, kLeft = 0xE025, kUp = 0xE026, kRight = 0xE027, kDown = 0xE028,
                   kDelete = 0xE02E;

struct Notice {
    int32_t position, range, id;
    // The defaulted comparison covers all three fields and lets whole vectors of notices be
    // compared.
    friend bool operator==(const Notice&, const Notice&) = default;
};

// A window of the family that records what its boxes tell it.
struct Window : ChatControl {
    Window() : ChatControl(nullptr) {
        // A position other than zero exposes code that mixes up window and screen coordinates.
        x = 100, y = 50;
        NewFrame(400, 300);
    }
    void OnContentRangeChanged(int32_t position, int32_t range, int32_t id) override {
        notices.push_back({position, range, id});
    }
    int32_t OnTextEntered(const char16_t* text, CGump*) override {
        entered.emplace_back(text);
        // The answer tells the box whether the line was taken: 1 makes it start a new line, 0
        // leaves the text where it is.
        return take;
    }
    void OnChildNotify(const char16_t* text, CGump* child) override {
        clicked.emplace_back(text);
        clickChild = child;
    }
    std::vector<Notice> notices;
    std::vector<std::u16string> entered;
    int32_t take = 1;
    std::vector<std::u16string> clicked;
    CGump* clickChild = nullptr;
};

class ChatTextBoxes : public mvtest::ForgedArtUnicodeSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        g_settings = Settings{};
        window = new Window;
    }
    void TearDown() override {
        // Focus goes while the boxes still exist, because a box that loses it removes its caret
        // and redraws.
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_settings = Settings{};
    }
    // A one-row-per-line box of 200 x height at (10, 20) of the window.
    ChatTextBox* Box(int32_t maxLines, int32_t height = 100, int32_t listMode = 0) {
        // The 7 is the id that comes back in every notice of this box.
        auto* b = new ChatTextBox(window, 0, listMode, maxLines, 7, 0);
        b->SetRect(10, 20, 200, height);
        // Setting the box up may already have sent notices; a test should see just its own.
        window->notices.clear();
        return b;
    }
    static void Add(ChatTextBox* b, int n, const char16_t* text = u"line") {
        for (int i = 0; i < n; ++i) b->AddLine(text, 0x7FFF, 0, -1, -1);
    }
    // Moves the pointer over row y of the box.
    static void PointAt(ChatTextBox* b, int32_t py) {
        // The conversion changes both values in place. Rows beyond the box are allowed and put the
        // pointer outside it.
        int32_t sx = 5, sy = py;
        CGump::GumpToScreenCoords(b, sx, sy);
        MouseManager::MoveTo(sx, sy);
    }
    Window* window = nullptr;
};

TEST_F(ChatTextBoxes, ScrollArithmeticKeepsTheViewWhereItWas) {
    // The range is the height of all lines less the height of the box: one line in a box of 100
    // gives 18 - 100 = -82. Position 0 shows the first line at the top, and a position equal to
    // the range shows the last line at the bottom. An underfull box therefore has a negative range
    // and, while it follows its lines, a negative position.
    struct Step {
        enum Op { AddLine, Top, Bottom, Remove, ClearAll, StepDown, StepUp, Fraction } op;
        int32_t range, position, lines;  // after the step
        bool quiet = false;  // the parent hears nothing
    };
    // In the full log of three lines the range is 54 - 20 = 34 and half of it is 17. The next line
    // pushes out the oldest, 18 pixels high, so the position would become -1 and stops at 0. In
    // the underfull box a step down from 0 goes straight to the bottom at -46, and a step up from
    // there changes nothing.
    struct Case {
        const char* what;
        int32_t maxLines, height;
        std::vector<Step> steps;
    } cases[] = {
        {"underfull stays at the bottom, then starts at the top",
         100, 100,
         {{Step::AddLine, -82, -82, 1}, {Step::AddLine, -64, -64, 2}, {Step::Top, -64, 0, 2},
          {Step::AddLine, -46, 0, 3}, {Step::StepDown, -46, -46, 3}, {Step::StepUp, -46, -46, 3, true}}},
        {"scrolled up stays, at the bottom follows",
         100, 50,
         {{Step::AddLine, -32, -32, 1}, {Step::AddLine, -14, -14, 2}, {Step::AddLine, 4, 4, 3},
          {Step::AddLine, 22, 22, 4}, {Step::Top, 22, 0, 4}, {Step::StepUp, 22, 0, 4, true},
          {Step::AddLine, 40, 0, 5}, {Step::StepDown, 40, 18, 5}, {Step::Bottom, 40, 40, 5},
          {Step::StepDown, 40, 40, 5, true}, {Step::AddLine, 58, 58, 6}}},
        {"a box of one line keeps replacing it at the bottom",
         1, 100,
         {{Step::AddLine, -82, -82, 1}, {Step::AddLine, -82, -82, 1}, {Step::AddLine, -82, -82, 1}}},
        {"a full log at the bottom follows although its range is below one line",
         3, 50,
         {{Step::AddLine, -32, -32, 1}, {Step::AddLine, -14, -14, 2}, {Step::AddLine, 4, 4, 3},
          {Step::AddLine, 4, 4, 3}, {Step::AddLine, 4, 4, 3}}},
        {"a full log scrolled up keeps its top",
         3, 20,
         {{Step::AddLine, -2, -2, 1}, {Step::AddLine, 16, 16, 2}, {Step::AddLine, 34, 34, 3},
          {Step::Fraction, 34, 17, 3, true}, {Step::AddLine, 34, 0, 3}}},
        {"removing and clearing",
         100, 50,
         {{Step::AddLine, -32, -32, 1}, {Step::AddLine, -14, -14, 2}, {Step::AddLine, 4, 4, 3},
          {Step::AddLine, 22, 22, 4}, {Step::Remove, 4, 4, 3}, {Step::Top, 4, 0, 3}, {Step::Remove, -14, 0, 2},
          {Step::ClearAll, -50, 0, 0}, {Step::ClearAll, -50, 0, 0, true}, {Step::Remove, -50, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new box, since lines and position carry over from step to step.
        ChatTextBox* b = Box(c.maxLines, c.height);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(n++);
            // Cleared before each step, so that the comparison below accepts exactly one notice,
            // sent by this step.
            window->notices.clear();
            switch (s.op) {
                case Step::AddLine: b->AddLine(u"line", 0x7FFF, 0, -1, -1); break;
                case Step::Top: b->ScrollTo(0); break;
                case Step::Bottom: b->ScrollTo(b->scrollRange()); break;
                // The lines all have the same text, yet one call removes a single line.
                case Step::Remove: b->RemoveEntry(u"line"); break;
                case Step::ClearAll: b->Clear(); break;
                case Step::StepDown: b->ScrollStep(1); break;
                case Step::StepUp: b->ScrollStep(0); break;
                case Step::Fraction: b->ScrollToFraction(1, 2); break;
            }
            EXPECT_EQ(b->scrollRange(), s.range);
            EXPECT_EQ(b->scrollPosition(), s.position);
            EXPECT_EQ(b->lineCount(), s.lines);
            if (s.quiet)
                EXPECT_TRUE(window->notices.empty());
            else
                EXPECT_EQ(window->notices, (std::vector<Notice>{{s.position, s.range, 7}}));
        }
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(ChatTextBoxes, LinesShowFromTheBottomUpAndTheMouseFindsThem) {
    // Two lines in a box of 100 rows stand at the bottom at first: "second" on rows 82 to 99,
    // "first" on 64 to 81. After scrolling to 0 they take rows 0 to 17 and 18 to 35, and the space
    // below them belongs to no line.
    ChatTextBox* b = Box(100, 100, 1);
    b->AddLine(u"first", 0x7FFF, 0, -1, -1);
    b->AddLine(u"second", 0x7FFF, 0, -1, -1);
    struct Probe {
        int32_t row;
        const char16_t* line;  // null: none
        int32_t top;
    };
    const Probe atBottom[] = {{99, u"second", 82}, {82, u"second", 82}, {81, u"first", 64}, {63, nullptr, 0},
                              {0, nullptr, 0}};
    const Probe atTop[] = {{0, u"first", 0}, {17, u"first", 0}, {18, u"second", 18}, {36, nullptr, 0}};
    // The bottom probes come first, as adding lines leaves the box there; the second set scrolls
    // to the top before it looks.
    for (const auto& [probes, scroll] : {std::pair{std::vector<Probe>(std::begin(atBottom), std::end(atBottom)), false},
                                         std::pair{std::vector<Probe>(std::begin(atTop), std::end(atTop)), true}}) {
        if (scroll) b->ScrollTo(0);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.row);
            PointAt(b, p.row);
            // The start value of -1 can't be mistaken for a row, so a top that was never filled in
            // would show.
            int32_t top = -1;
            const ChatLine* line = b->LineAtMouse(&top);
            ASSERT_EQ(line != nullptr, p.line != nullptr);
            if (!line) continue;
            EXPECT_EQ(line->text, p.line);
            EXPECT_EQ(top, p.top);
        }
    }
    PointAt(b, 500);  // outside the box
    EXPECT_EQ(b->LineAtMouse(), nullptr);
}

TEST_F(ChatTextBoxes, ListModeHighlightsTheLineUnderThePointerAndReportsAClick) {
    ChatTextBox* b = Box(100, 100, 1);
    b->AddLine(u"alpha", 0x7FFF, 0, -1, -1);
    b->AddLine(u"beta", 0x7FFF, 0, -1, -1);
    b->ScrollTo(0);
    // Row 200 is outside the box, so this picture has no highlighted line and can serve as the
    // reference.
    PointAt(b, 200);
    b->HandleMouseMove(0, 0);
    // This must be a copy, because the next redraw changes the bitmap.
    const std::vector<uint16_t> plain = b->currentBitmap()->pixels;
    PointAt(b, 20);  // over "beta", rows 18..35
    b->HandleMouseMove(5, 20);
    const Bitmap16& f = *b->currentBitmap();
    // The highlight covers x 2 to 197 and the line's rows 18 to 35, leaving two pixels free at
    // either side of the 200-wide box. The probes sit on its corners and just outside each edge.
    struct Probe {
        int32_t x, y;
        bool inverted;
    } probes[] = {{2, 18, true}, {197, 35, true}, {1, 20, false}, {198, 20, false}, {5, 17, false}, {5, 36, false}};
    for (const Probe& p : probes) {
        const uint16_t was = plain[size_t(p.y) * f.width + p.x];
        // Inverting flips the 15 colour bits and keeps the top bit clear, so 0 becomes 0x7FFF.
        EXPECT_EQ(f.pixels[size_t(p.y) * f.width + p.x], p.inverted ? uint16_t(~was & 0x7FFF) : was)
            << p.x << "," << p.y;
    }
    b->HandleLButtonDown(5, 20);
    // The press alone reports nothing; the click counts on release.
    EXPECT_TRUE(window->clicked.empty());
    b->HandleLButtonUp(5, 20);
    EXPECT_EQ(window->clicked, (std::vector<std::u16string>{u"beta"}));
    EXPECT_EQ(window->clickChild, b);
    PointAt(b, 60);  // below the lines
    b->HandleLButtonUp(5, 60);
    // A release over the empty space adds no report, so the count stays at one.
    EXPECT_EQ(window->clicked.size(), 1u);
}

TEST_F(ChatTextBoxes, EntriesAreListedOnce) {
    ChatTextBox* b = Box(100);
    b->AddEntry(u"Op", 1, 2, -1, -1, "enu");
    b->AddEntry(u"Guest", 1, 2, -1, -1);
    // A second entry with the same text takes over the new colours, range and language in the old
    // one's place, so "Op" stays at the front.
    b->AddEntry(u"Op", 3, 4, 0, 1, "deutsch");
    ASSERT_EQ(b->lineCount(), 2);
    // This refers to the entry inside the box, so it must not be used once "Op" has been removed
    // below.
    const ChatLine& op = b->lines().front();
    EXPECT_EQ((std::vector<int32_t>{op.colour, op.secondColour, op.rangeStart, op.rangeEnd}),
              (std::vector<int32_t>{3, 4, 0, 1}));
    // Three letters of the language are kept, and leaving it out gives an empty one.
    EXPECT_STREQ(op.language, "deu");
    // Removing a name that isn't listed changes nothing.
    b->RemoveEntry(u"Nobody");
    b->RemoveEntry(u"Op");
    ASSERT_EQ(b->lineCount(), 1);
    EXPECT_EQ(b->lines().front().text, u"Guest");
    EXPECT_STREQ(b->lines().front().language, "");
}

// An input line: "abc" with the caret at its end.
TEST_F(ChatTextBoxes, KeysEditTheLastLine) {
    // The table below keeps a pointer into this string, which therefore has to live as long as the
    // cases do.
    const std::u16string full(ChatTextBox::kMaxTextUnits, u'a');
    // The caret runs from 0 to the text length. Up acts like Home and Down like End. A key that
    // changes neither text nor caret must not cause a redraw, which covers keys at either end of
    // the line, characters the font lacks and typing into a full line. For example, Left moves
    // from 3 to 2, and "x" then gives "abxc" with the caret at 3.
    struct Case {
        const char16_t* start;
        std::vector<uint32_t> keys;
        const char16_t* text;
        int32_t caret;
        bool redrawnByLastKey;
    } cases[] = {
        {u"abc", {kBackspace}, u"ab", 2, true},
        {u"abc", {kHome, kBackspace}, u"abc", 0, false},
        {u"abc", {kDelete}, u"abc", 3, false},
        {u"abc", {kHome, kDelete}, u"bc", 0, true},
        {u"abc", {kHome}, u"abc", 0, true},
        {u"abc", {kUp, kHome}, u"abc", 0, false},
        {u"abc", {kEnd}, u"abc", 3, false},
        {u"abc", {kHome, kDown}, u"abc", 3, true},
        {u"abc", {kLeft, u'x'}, u"abxc", 3, true},
        {u"abc", {kHome, kLeft}, u"abc", 0, false},
        {u"abc", {kHome, kRight, u'Z'}, u"aZbc", 2, true},
        {u"abc", {kRight}, u"abc", 3, false},
        {u"abc", {kTab}, u"abc", 3, false},
        {u"abc", {forge::kForgedUnifontMissingUnit}, u"abc", 3, false},
        {u"abc", {0xE070}, u"abc", 3, false},  // a function key
        {u"abc", {1}, u"abc", 3, false},
        {full.c_str(), {u'b'}, full.c_str(), ChatTextBox::kMaxTextUnits, false},
        {u"", {u'a', u' ', u'b'}, u"a b", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start, c.start + std::char_traits<char16_t>::length(c.start)).substr(0, 8) +
                     " keys " + std::to_string(c.keys.size()) + " first " + std::to_string(c.keys[0]));
        ChatTextBox* b = Box(10, 40);
        b->AddLine(c.start, 0x7FFF, 0, -1, -1);
        // Adding a line doesn't show a caret; it has to be placed before keys can edit at the end.
        b->MoveCaretToEnd();
        uint32_t before = 0;
        for (uint32_t k : c.keys) {
            // Overwritten before every key, so in the end it holds the count from just before the
            // last one.
            before = b->renderCount();
            b->OnKey(k);
        }
        EXPECT_EQ(std::u16string(b->GetText()), c.text);
        EXPECT_EQ(b->caret(), c.caret);
        EXPECT_EQ(b->renderCount() > before, c.redrawnByLastKey);
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(ChatTextBoxes, EnterSubmitsAndStartsANewLineWhenTaken) {
    // A taken line stays in the log and an empty one follows it with the caret at 0. With room for
    // a single line the empty one replaces "hello". A refused line keeps its text, and the caret
    // stays at 5.
    struct Case {
        int32_t maxLines, take;
        std::vector<std::u16string> lines;  // afterwards, oldest first
        int32_t caret;
    } cases[] = {
        {10, 1, {u"hello", u""}, 0},
        {10, 0, {u"hello"}, 5},
        {1, 1, {u""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxLines) + " take " + std::to_string(c.take));
        window->take = c.take;
        window->entered.clear();
        ChatTextBox* b = Box(c.maxLines, 40);
        // The unusual colours and range show that a new line inherits them from the submitted one,
        // even when that line is pushed out of the box.
        b->AddLine(u"hello", 0x1234, 0x0042, 1, 2);
        b->MoveCaretToEnd();
        b->OnKey(kEnter);
        EXPECT_EQ(window->entered, (std::vector<std::u16string>{u"hello"}));
        std::vector<std::u16string> texts;
        for (const ChatLine& l : b->lines()) texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(b->caret(), c.caret);
        const ChatLine& last = b->lines().back();
        EXPECT_EQ((std::vector<int32_t>{last.colour, last.secondColour, last.rangeStart, last.rangeEnd}),
                  (std::vector<int32_t>{0x1234, 0x0042, 1, 2}));
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(ChatTextBoxes, ATextEndingInDollarIsSubmittedWithoutIt) {
    // A given text that ends in the mark is submitted at once, together with what it was appended
    // to, and leaves an empty line. Without the mark it just becomes the line, and the caret keeps
    // its place: 3 in "plain" although the text has 5 units. It moves when the line gets shorter,
    // from 3 to 0 for an empty text. Appending nothing submits nothing, even if the line already
    // ends in the mark.
    struct Case {
        const char* what;
        bool append;
        const char16_t* start;
        const char16_t* given;
        std::vector<std::u16string> entered;
        const char16_t* lineAfter;
        int32_t caretAfter;  // the caret stood at the end of the start text
    } cases[] = {
        {"set", false, u"old", u"/join Lobby$", {u"/join Lobby"}, u"", 0},
        {"append", true, u"/msg ", u"Op$", {u"/msg Op"}, u"", 0},
        {"set without", false, u"old", u"plain", {}, u"plain", 3},
        {"only the mark", false, u"old", u"$", {u""}, u"", 0},
        {"empty given: the caret stays inside the line", false, u"old", u"", {}, u"", 0},
        {"appending nothing to a line that ends in it", true, u"cost$", u"", {}, u"cost$", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shared by all cases, so submissions of the previous one are dropped.
        window->entered.clear();
        ChatTextBox* b = Box(10, 40);
        b->AddLine(c.start, 0x7FFF, 0, -1, -1);
        b->MoveCaretToEnd();
        if (c.append)
            b->AppendText(c.given);
        else
            b->SetText(c.given);
        EXPECT_EQ(window->entered, c.entered);
        EXPECT_EQ(std::u16string(b->GetText()), c.lineAfter);
        EXPECT_EQ(b->caret(), c.caretAfter);
        CGumpManager::DeleteGump(b);
    }
}

TEST_F(ChatTextBoxes, FontStateIsTheBoxsWhileItWorksAndRestoredAfter) {
    g_settings.ChatFontNumber = 2;
    g_settings.ChatSpaceWidth = 12;
    g_settings.ChatAntiAlias = true;
    g_settings.PopupHelpTextFont = 1;
    const char16_t* text = u"a b c";
    // Sets the engine's font state and leaves it changed. The 4 is the margin that GetTextWidth
    // includes.
    auto widthIn = [&](int32_t font, int32_t space, bool compact) {
        UnicodeSetFont(font);
        UnicodeSetSpaceWidth(space);
        UnicodeSetCompact(compact);
        return UnicodeCalcInfo(text).width + 4;
    };
    // Chat text follows the three chat settings, while popup help has its own font with a space
    // width of 3 and no compact spacing.
    const int32_t chatWidth = widthIn(2, 12, true), popupWidth = widthIn(1, 3, false);
    // Were both widths equal, the checks below could not tell which font the box had used.
    ASSERT_NE(chatWidth, popupWidth);

    mvtest::ScopedMessageBoxRecorder boxes;
    for (bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "popup help" : "chat");
        // A known outer state, different from both modes, that has to be in force again after the
        // box's work.
        UnicodeSetFont(0);
        UnicodeSetSpaceWidth(3);
        UnicodeSetCompact(false);
        ChatTextBox* b = Box(10, 40);
        // Held in an optional so that the mode can end at the reset, before the state is checked
        // and not at the end of the block.
        std::optional<ChatTextBox::PopupHelpScope> mode;
        if (popup) mode.emplace();
        b->AddLine(text, 0x7FFF, 0, -1, -1);
        EXPECT_EQ(b->GetTextWidth(), popup ? popupWidth : chatWidth);
        b->MoveCaretToEnd();
        b->OnKey(u'x');
        b->Remeasure();
        b->Render();
        mode.reset();
        EXPECT_EQ((std::vector<int32_t>{UnicodeGetFont(), UnicodeGetSpaceWidth(), UnicodeGetCompact()}),
                  (std::vector<int32_t>{0, 3, 0}));
        CGumpManager::DeleteGump(b);
    }
    EXPECT_FALSE(ChatTextBox::PopupHelpMode());
    // A space width the engine refuses is not set at every redraw.
    g_settings.ChatSpaceWidth = 0;
    // With a width of 0 the box must work without raising a message box, and the engine keeps its
    // 3.
    ChatTextBox* b = Box(10, 40);
    b->AddLine(text, 0x7FFF, 0, -1, -1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(UnicodeGetSpaceWidth(), 3);
}

TEST_F(ChatTextBoxes, BackgroundCaretAndFocus) {
    ChatTextBox* b = Box(10, 40);
    b->SetBackground(0x0C63);
    b->AddLine(u"", 0x7FFF, 0, -1, -1);
    // The reference is kept through the redraws below, while the pixels are copied, so later
    // drawing can be compared with the earlier picture.
    const Bitmap16& f = *b->currentBitmap();
    EXPECT_EQ(f.row(0)[0], 0x0C63);
    // Row 39, column 199 is the last pixel of the 200 x 40 box, so the colour has to fill it from
    // corner to corner.
    EXPECT_EQ(f.row(39)[199], 0x0C63);
    const std::vector<uint16_t> noCaret = f.pixels;
    b->MoveCaretToEnd();
    EXPECT_EQ(b->caret(), 0);
    EXPECT_NE(f.pixels, noCaret) << "the caret shows";
    CGumpManager::SetFocus(b);
    CGumpManager::KillFocus();
    // -1 means that there is no caret, unlike 0, which is a caret before the first unit.
    EXPECT_EQ(b->caret(), -1);
    EXPECT_EQ(f.pixels, noCaret);

    // A tiled art; a missing one turns into colour 0 for good.
    b->SetBackground(-2700);
    EXPECT_EQ(f.row(0)[0], GetGumpPixel(2700, {0, 0}));
    // A negative background is an art number with its sign turned. Column 33 has to repeat the
    // art's column 1, as tiles 32 wide do.
    EXPECT_EQ(f.row(0)[33], GetGumpPixel(2700, {1, 0}));
    b->SetBackground(-9999);
    // Storing 0 drops the number of the missing art, so later redraws no longer ask for it.
    EXPECT_EQ(b->background(), 0);
    EXPECT_EQ(f.row(0)[0], 0);
}

// Every pixel of the frame is the art's, tiled from the corner (a transparent pixel shows colour 0).
::testing::AssertionResult TiledWith(const Bitmap16& f, int32_t art) {
    const Size s = GetGumpSize(art);
    // An empty size would make the remainders below divide by zero, so a missing art is reported
    // first.
    if (s.empty()) return ::testing::AssertionFailure() << "art " << art << " is missing";
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x)
            if (f.row(y)[x] != GetGumpPixel(art, {x % s.width, y % s.height}))
                return ::testing::AssertionFailure() << "art " << art << " differs at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// Redraws reuse the tiled art of the last one: it must hold nothing drawn over it, and follow a
// new art or a new size.
TEST_F(ChatTextBoxes, ATiledBackgroundFollowsItsArtAndSize) {
    ChatTextBox* b = Box(10, 40);
    b->SetBackground(-2700);
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2700));
    b->AddLine(u"line", 0x7FFF, 0, -1, -1);
    EXPECT_FALSE(TiledWith(*b->currentBitmap(), 2700)) << "the line shows";
    b->Clear();
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2700)) << "the cleared line is gone";
    // Here the art changes while the size stays; the next step changes the size and keeps the art.
    b->SetBackground(-2701);
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2701));
    // 230 x 70 and the 70 x 230 further down both have 16100 pixels. A box that compared the pixel
    // count alone would reuse the old tiles with the wrong row length.
    b->SetRect(10, 20, 230, 70);
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2701));
    b->SetBackground(-2700);
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2700));
    b->SetRect(10, 20, 70, 230);  // as many pixels in another shape
    EXPECT_TRUE(TiledWith(*b->currentBitmap(), 2700));
}

}  // namespace
