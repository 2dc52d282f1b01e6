// The book window: the page editor over the records (wrap, carry to the next page and spread,
// overflow lost on the last page, Enter pushing lines on, Backspace joining over a page, the keys
// at page ends), books of 0 and 1 pages, the read-only book's page requests and page slots, the
// header and pages sent back (only while connected in the world), and the book messages' bad
// input.
#include "charwin/book_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "forge/commerce_book_files.h"
#include "forge/font_files.h"
#include "input/mouse_manager.h"
#include "connected_world.h"
#include "net/commerce_book_messages.h"
#include "net/packet_manager.h"

namespace {

using namespace itemtest;
namespace ic = InputControl;

constexpr uint32_t kBook = 0x40000300;

std::vector<int32_t> g_sounds;
void RecordSound(int32_t sound) { g_sounds.push_back(sound); }

Bytes Header(uint32_t book, uint8_t writable, uint8_t editable, uint16_t pages, const std::string& title,
             const std::string& author) {
    Msg m(0x93);
    m.u32(book).u8(writable).u8(editable).u16(pages);
    for (size_t i = 0; i < 60; ++i) m.u8(i < title.size() ? uint8_t(title[i]) : 0);
    for (size_t i = 0; i < 30; ++i) m.u8(i < author.size() ? uint8_t(author[i]) : 0);
    return m.b;
}

struct PageText {
    uint16_t page;
    std::vector<std::string> lines;
};
Bytes Pages(uint32_t book, const std::vector<PageText>& pages, int32_t count = -1) {
    Msg m(0x66, true);
    m.u32(book).u16(count < 0 ? uint32_t(pages.size()) : uint32_t(count));
    for (const PageText& p : pages) {
        m.u16(p.page).u16(uint32_t(p.lines.size()));
        for (const std::string& l : p.lines) {
            for (char c : l) m.u8(uint8_t(c));
            m.u8(0);
        }
    }
    return m.Var();
}

Bytes PageRequest(uint32_t book, uint16_t page) { return Msg(0x66, true).u32(book).u16(1).u16(page).u16(0xFFFF).Var(); }

// The text of a page, lines joined by "|"; of a book's records, one string per page.
std::string PageText(const BookPage& p) {
    std::string s;
    for (int32_t l = 0; l < p.lineCount; ++l) s += (l ? "|" : "") + std::string(p.Line(l));
    return s;
}
std::vector<std::string> Text(const BookPages& pages) {
    std::vector<std::string> out;
    for (size_t i = 0; i < pages.size(); ++i) out.push_back(PageText(pages[i]));
    return out;
}

class BookTest : public ConnectedItemWorld {
  protected:
    void SetUp() override {
        ConnectedItemWorld::SetUp();
        saved_ = BookSoundPlayer();
        BookSoundPlayer() = RecordSound;
        g_sounds.clear();
        InstallBookMessages();
        Dispatch(WorldItem(kBook, forge::kFloorGraphic, kCentre + 1, kCentre));
        ASSERT_NE(ItemOf(kBook), nullptr);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        BookSoundPlayer() = saved_;
        ConnectedItemWorld::TearDown();
    }
    CBookGump* Window() { return FindBookWindow(ItemOf(kBook)); }
    Bytes Sent() {
        auto s = g_clientSock->pendingSend();
        Bytes out(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return out;
    }
    void Click(CBookGump& w, int32_t x, int32_t y) {
        w.HandleLButtonDown(x, y);
        w.HandleLButtonUp(x, y);
        clock_.clock.Advance(MouseManager::DoubleClickTime() + 1);
        w.HandleMouseIdle();
    }
    static void Type(CBookGump& w, const std::string& text) {
        for (char c : text) w.OnKey(uint8_t(c));
    }
    mvtest::ScopedSteppedClock clock_;
    BookSoundFn saved_ = nullptr;
};

// ---- the editor over records of 2 lines a page (a small page shows every carry) ----

struct EditorCase {
    const char* name;
    int32_t pages;
    std::vector<std::string> start;  // per page, lines joined by "|"
    BookEditor::Caret caret;
    std::vector<uint32_t> keys;
    std::vector<std::string> expected;
    BookEditor::Caret caretAfter;
};

std::vector<uint32_t> Keys(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<uint32_t> Keys(std::initializer_list<uint32_t> k) { return k; }

TEST_F(BookTest, TheEditorWrapsCarriesJoinsAndStopsAtTheLastPage) {
    // A word of 8 'm' is about half a line: two fit with their blank, a third wraps.
    const int32_t m = FontManager::GetCharWidth(4, 'm'), blank = FontManager::GetCharWidth(4, ' ');
    ASSERT_GT(m, 0);
    const int32_t perWord = std::max(1, (156 - blank) / (2 * m) - 1);
    const std::string w(size_t(perWord), 'm');
    ASSERT_TRUE(BookEditor::Fits(w + " " + w));
    ASSERT_FALSE(BookEditor::Fits(w + " " + w + " " + w));
    const std::string two = w + " " + w + " ";
    std::string tail;  // the longest run of 'm' that still fits behind two words
    while (BookEditor::Fits(two + tail + "m")) tail += "m";
    // A line that fills the width so that a blank typed at its end passes the edge.
    const auto width = [](const std::string& s) { return FontManager::GetStringWidth(4, int32_t(s.size()), s.c_str()); };
    std::string edge;
    for (char c = '!'; c <= '~' && edge.empty(); ++c) {
        if (!FontManager::HasGlyph(4, c)) continue;
        std::string s = w + " ";
        while (width(s + "m") <= 156) s += "m";
        while (width(s + c) <= 156) s += c;
        if (width(s + " ") > 156) edge = s;
    }
    ASSERT_FALSE(edge.empty());
    const int32_t edgeEnd = int32_t(edge.size());
    const EditorCase cases[] = {
        {"wrap at the last blank, the blank staying", 2, {"", ""}, {0, 0, 0}, Keys(two + w), {two + "|" + w, ""},
         {0, 1, perWord}},
        {"carried to the next page", 2, {"", ""}, {0, 0, 0}, Keys(two + two + w), {two + "|" + two, w},
         {1, 0, perWord}},
        {"overflow lost on the last page", 1, {two + "|" + two}, {0, 0, 0}, Keys(w + " "), {two + "|" + two},
         {0, 0, perWord + 1}},
        {"typing past the last page's end leaves the caret on its last line", 1, {two + "|" + two + tail},
         {0, 1, int32_t((two + tail).size())}, Keys("m"), {two + "|" + two}, {0, 1, int32_t(two.size())}},
        {"insert in front pushes the words on over the page", 2, {two + "|" + two, ""}, {0, 0, 0}, Keys(w + " "),
         {w + " " + w + " |" + w + " " + w + " ", w + " "}, {0, 0, perWord + 1}},
        {"Enter splits and pushes the last line to the next page", 2, {"ab|cd", "ef"}, {0, 0, 1}, Keys({ic::kEnter}),
         {"a|b", "cd|ef"}, {0, 1, 0}},
        {"Enter on the last line of a page goes to the next page", 2, {"ab|cd", ""}, {0, 1, 2}, Keys({ic::kEnter}),
         {"ab|cd", ""}, {1, 0, 0}},
        {"Enter on a full last page drops its last line", 1, {"ab|cd"}, {0, 0, 2}, Keys({ic::kEnter}), {"ab|"},
         {0, 1, 0}},
        {"Backspace at a page's start joins the previous page's last line", 2, {"ab|cd", "ef|gh"}, {1, 0, 0},
         Keys({ic::kBackspace}), {"ab|cdef", "gh"}, {0, 1, 2}},
        {"Backspace at a line start pulls the next page's first line up", 2, {"ab|cd", "ef"}, {0, 1, 0},
         Keys({ic::kBackspace}), {"abcd|ef", ""}, {0, 0, 2}},
        {"a page whose only line empties has no lines", 2, {"ab|cd", "e"}, {1, 0, 1}, Keys({ic::kBackspace}),
         {"ab|cd", ""}, {1, 0, 0}},
        {"Delete at a page's last line end takes the next page's first line", 2, {"ab|cd", "ef"}, {0, 1, 2},
         Keys({ic::kKeyDelete}), {"ab|cdef", ""}, {0, 1, 2}},
        {"Delete at the end of the book does nothing", 1, {"ab"}, {0, 0, 2}, Keys({ic::kKeyDelete}), {"ab"},
         {0, 0, 2}},
        {"Right at a full page's end stays; Down from a left page goes right", 3, {"ab|cd", "ef|gh", "ij"},
         {1, 1, 2}, Keys({ic::kKeyRight, ic::kKeyDown}), {"ab|cd", "ef|gh", "ij"}, {2, 0, 2}},
        {"Up from a right page's first line goes to the left page", 3, {"ab", "ef|gh", "ij"}, {2, 0, 1},
         Keys({ic::kKeyUp}), {"ab", "ef|gh", "ij"}, {1, 1, 1}},
        {"Up from page 1 stays (the title is on its left)", 2, {"ab", ""}, {0, 0, 1}, Keys({ic::kKeyUp}), {"ab", ""},
         {0, 0, 1}},
        {"PageDown twice crosses to the next page, PageUp back", 2, {"ab|cd", "e"}, {0, 0, 0},
         Keys({ic::kNavBase + 0x22, ic::kNavBase + 0x22}), {"ab|cd", "e"}, {1, 0, 0}},
        {"Home, End and Left over a line start", 1, {"ab|cd"}, {0, 1, 1},
         Keys({ic::kKeyEnd, ic::kKeyHome, ic::kKeyLeft}), {"ab|cd"}, {0, 0, 2}},
        {"a blank typed at the edge stays on its line", 2, {edge, ""}, {0, 0, edgeEnd}, Keys(" "), {edge + " ", ""},
         {0, 0, edgeEnd + 1}},
        {"the word after it starts the next line", 2, {edge, ""}, {0, 0, edgeEnd}, Keys(" mm"), {edge + " |mm", ""},
         {0, 1, 2}},
        {"Backspace on the empty line after it joins up", 2, {edge + " |", ""}, {0, 1, 0}, Keys({ic::kBackspace}),
         {edge + " ", ""}, {0, 0, edgeEnd + 1}},
        // A server's page may hold more lines than the page shows (2 here): they are kept, in order.
        {"Backspace at a line start keeps the lines the page does not show", 2, {"ab|cd|ef|gh", ""}, {0, 1, 0},
         Keys({ic::kBackspace}), {"abcd|ef|gh", ""}, {0, 0, 2}},
        {"Enter pushes the page's last line on, not its last shown one", 2, {"ab|cd|ef", "xy"}, {0, 0, 1},
         Keys({ic::kEnter}), {"a|b|cd", "ef|xy"}, {0, 1, 0}},
        {"typing keeps them too", 2, {"ab|cd|ef", ""}, {0, 0, 2}, Keys("z"), {"abz|cd|ef", ""}, {0, 0, 3}},
    };
    for (const EditorCase& c : cases) {
        BookPages pages(size_t(c.pages));
        for (size_t p = 0; p < c.start.size() && p < pages.size(); ++p) {
            int32_t l = 0;
            std::string s = c.start[p];
            for (size_t at = 0; !s.empty() || l == 0;) {
                at = s.find('|');
                pages[p].SetLine(l++, s.substr(0, at));
                if (at == std::string::npos) break;
                s = s.substr(at + 1);
            }
            pages[p].lineCount = uint16_t(c.start[p].empty() ? 0 : l);
        }
        BookEditor editor(pages, 2);
        editor.caret = c.caret;
        for (uint32_t k : c.keys) editor.Key(k);
        EXPECT_EQ(Text(pages), c.expected) << c.name;
        EXPECT_EQ(editor.caret, c.caretAfter) << c.name << ": caret " << editor.caret.page << ","
                                              << editor.caret.line << "," << editor.caret.column;
        for (size_t p = 0; p < pages.size(); ++p) {
            const size_t before = c.start.size() > p ? size_t(std::count(c.start[p].begin(), c.start[p].end(), '|')) + 1 : 0;
            EXPECT_LE(pages[p].lineCount, std::max<size_t>(2, before)) << c.name;
            for (int32_t l = 0; l < pages[p].lineCount; ++l) EXPECT_TRUE(BookEditor::Fits(pages[p].Line(l))) << c.name;
        }
    }
}

TEST_F(BookTest, NarrowCharactersStopAt79BytesALine) {
    BookPages pages(1);
    BookEditor editor(pages, 2);
    // A character of the smallest width keeps a line far under 156 pixels for long.
    char narrow = '.';
    for (char c = '!'; c < '~'; ++c)
        if (FontManager::HasGlyph(4, c) && FontManager::GetCharWidth(4, c) < FontManager::GetCharWidth(4, narrow)) narrow = c;
    for (int i = 0; i < 200; ++i) editor.Key(uint8_t(narrow));
    for (int32_t l = 0; l < pages[0].lineCount; ++l) EXPECT_LE(pages[0].Line(l).size(), 79u);
}

// ---- the window ----

TEST_F(BookTest, BooksOfNoAndOnePageShowNoForwardCorner) {
    for (uint16_t count : {0, 1, 2}) {
        Dispatch(Header(kBook, 0, 0, count, "T", "A"));
        CBookGump* w = Window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->width, forge::kBookArtWidth);
        const uint16_t corner = w->frames[0]->row(5)[w->width - 5];
        EXPECT_EQ(corner == GetGumpPixel(BookArt::kBook + 2, {forge::kBookCornerSize - 5, 5}), count == 2) << count;
        EXPECT_EQ(w->RightPage() != nullptr, count >= 1);
        // The forward corner does nothing without a page behind it.
        Click(*w, w->width - 5, 5);
        EXPECT_EQ(w->spread, count == 2 ? 2 : 0) << count;
        CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(BookTest, AReadOnlyBookAsksForEachSpreadAndFillsOnlyItsShownPages) {
    Dispatch(Header(kBook, 0, 0, 5, "A Tale", "Wren"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_sounds, std::vector<int32_t>{85});
    EXPECT_EQ(Sent(), PageRequest(kBook, 1));
    Dispatch(Pages(kBook, {{1, {"one", "two"}}}));
    EXPECT_EQ(std::string(w->RightPage()->Line(1)), "two");
    // The corners follow the spread: the back one past the title page, the forward one while a
    // page follows.
    using Corners = std::pair<bool, bool>;
    auto corners = [&] {
        const uint16_t* row = w->frames[0]->row(5);
        return Corners{row[5] == GetGumpPixel(BookArt::kBook + 1, {5, 5}),
                       row[w->width - 5] == GetGumpPixel(BookArt::kBook + 2, {forge::kBookCornerSize - 5, 5})};
    };
    EXPECT_EQ(corners(), Corners(false, true));
    Click(*w, w->width - 5, 5);  // the forward corner
    ASSERT_EQ(w->spread, 2);
    EXPECT_EQ(corners(), Corners(true, true));
    Bytes expected = PageRequest(kBook, 2);
    const Bytes three = PageRequest(kBook, 3);
    expected.insert(expected.end(), three.begin(), three.end());
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(w->LeftPage()->lineCount, 0);  // emptied for the new spread
    const std::string log = Dispatch(Pages(kBook, {{1, {"early"}}, {2, {"page two"}}, {3, {"page three"}}}));
    EXPECT_NE(log.find("page 1 of book"), std::string::npos) << "a page before the shown one is read past";
    EXPECT_EQ(std::string(w->LeftPage()->Line(0)), "page two");
    EXPECT_EQ(std::string(w->RightPage()->Line(0)), "page three");
    // A double click on the back corner goes back to the title page.
    w->HandleLButtonDown(5, 5);
    w->HandleLButtonUp(5, 5);
    w->HandleLButtonDown(5, 5);
    w->HandleLButtonUp(5, 5);
    EXPECT_EQ(w->spread, 0);
    EXPECT_EQ(Sent(), PageRequest(kBook, 1));
    EXPECT_EQ(corners(), Corners(false, true));
    w->TurnTo(w->LastSpread());
    EXPECT_EQ(corners(), Corners(true, false));
    Sent();
    // The header again only refreshes the open window's texts.
    Dispatch(Header(kBook, 0, 0, 5, "New Title", "Wren"));
    EXPECT_EQ(Window(), w);
    EXPECT_EQ(w->title, "New Title");
}

TEST_F(BookTest, AWritableBookSendsItsChangedHeaderAndPagesOnTurnsAndClose) {
    Dispatch(Header(kBook, 1, 1, 3, "Diary", "Me"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Sent().empty()) << "a writable book asks for nothing";
    EXPECT_EQ(w->pages.size(), 3u);
    // A press on page 1 (the right page) takes the focus; keys type there.
    w->HandleLButtonDown(BookArt::kRightX + 2, BookArt::kTop + 2);
    w->HandleLButtonUp(BookArt::kRightX + 2, BookArt::kTop + 2);
    EXPECT_EQ(CGumpManager::GetFocus(), w);
    Type(*w, "Hi");
    EXPECT_EQ(std::string(w->pages[0].Line(0)), "Hi");
    // The title field's change marks the header.
    auto* title = static_cast<CInputControlGump*>(w->titleField.get());
    ASSERT_NE(title, nullptr);
    title->SetText("Log");
    w->OnChildClicked(title);
    w->NextPage();
    uint8_t header[99];
    uint8_t titleBytes[60] = {'L', 'o', 'g'};
    ASSERT_EQ(PacketManager::buildBookHeader(header, sizeof header, kBook, titleBytes, "Me"), 99u);
    Bytes expected(header, header + 99);
    const Bytes page = Msg(0x66, true).u32(kBook).u16(1).u16(1).u16(1).u8('H').u8('i').u8(0).Var();
    expected.insert(expected.end(), page.begin(), page.end());
    EXPECT_EQ(Sent(), expected);
    // Nothing changed since: closing sends nothing.
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(g_sounds.back(), 85);
}

TEST_F(BookTest, ChangesOfAClosingBookAreSentOnlyWhileConnectedInTheWorld) {
    Dispatch(Header(kBook, 1, 1, 1, "Diary", "Me"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    w->HandleLButtonDown(BookArt::kRightX + 2, BookArt::kTop + 2);
    Type(*w, "x");
    CApp::state().inWorld = 0;
    const std::string log = mvtest::LogDuring([&] {
        CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(log.find("are lost"), std::string::npos);
}

// A server's page with more lines than the window shows: an edit sends every line back, the ones
// the player never saw included.
TEST_F(BookTest, AnEditSendsTheLinesThePageDoesNotShow) {
    Dispatch(Header(kBook, 1, 1, 1, "Diary", "Me"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    ASSERT_LT(w->LinesPerPage(), 20);
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) lines.push_back("line" + std::to_string(i));
    Dispatch(Pages(kBook, {{1, lines}}));
    Sent();
    // The start of line 1, then Backspace: line 1 joins line 0.
    w->HandleLButtonDown(BookArt::kRightX + 1, BookArt::kTop + w->lineHeight + 2);
    w->HandleLButtonUp(BookArt::kRightX + 1, BookArt::kTop + w->lineHeight + 2);
    ASSERT_EQ(w->editor.caret, (BookEditor::Caret{0, 1, 0}));
    w->OnKey(ic::kBackspace);
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    std::vector<std::string> expected = {"line0line1"};
    for (int i = 2; i < 20; ++i) expected.push_back("line" + std::to_string(i));
    const char* sentLines[20];
    for (size_t i = 0; i < expected.size(); ++i) sentLines[i] = expected[i].c_str();
    uint8_t page[16 + 20 * 80];
    const size_t n = PacketManager::buildBookPages(page, sizeof page, kBook, 1, sentLines, expected.size());
    EXPECT_EQ(Sent(), Bytes(page, page + n));
}

// A press below a page that holds one empty line puts the caret on that line.
TEST_F(BookTest, APressBelowAPageOfOneEmptyLineTakesThatLine) {
    Dispatch(Header(kBook, 1, 1, 1, "Diary", "Me"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    Dispatch(Pages(kBook, {{1, {""}}}));
    ASSERT_EQ(w->pages[0].lineCount, 1);
    w->HandleLButtonDown(BookArt::kRightX + 2, BookArt::kTop + 3 * w->lineHeight + 2);
    w->HandleLButtonUp(BookArt::kRightX + 2, BookArt::kTop + 3 * w->lineHeight + 2);
    EXPECT_EQ(w->editor.caret, (BookEditor::Caret{0, 0, 0}));
    Type(*w, "a");
    EXPECT_EQ(Text(w->pages), std::vector<std::string>{"a"});
}

// A writable book of 65,535 pages holds a record only for the pages shown or written, and sends
// only those that changed.
TEST_F(BookTest, AHugeWritableBookHoldsOnlyThePagesShownOrWritten) {
    Dispatch(Header(kBook, 1, 1, 65535, "Tome", "Me"));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pages.size(), 65535u);
    EXPECT_LE(w->RecordsHeld(), 2u);
    w->HandleLButtonDown(BookArt::kRightX + 2, BookArt::kTop + 2);
    w->HandleLButtonUp(BookArt::kRightX + 2, BookArt::kTop + 2);
    Type(*w, "Hi");
    w->TurnTo(w->LastSpread());
    EXPECT_LE(w->RecordsHeld(), 4u);
    const Bytes page = Msg(0x66, true).u32(kBook).u16(1).u16(1).u16(1).u8('H').u8('i').u8(0).Var();
    EXPECT_EQ(Sent(), page);
    Dispatch(Pages(kBook, {{40000, {"far"}}}));
    EXPECT_EQ(std::string(w->pages[39999].Line(0)), "far");
    EXPECT_LE(w->RecordsHeld(), 6u);
}

TEST_F(BookTest, BadBookMessagesAreLoggedAndSkipped) {
    // A cut header, an unknown book: no window.
    Bytes cut = Header(kBook, 0, 0, 5, "T", "A");
    cut.resize(50);
    EXPECT_NE(Dispatch(cut).find("cut"), std::string::npos);
    Dispatch(Header(0x40009999, 0, 0, 5, "T", "A"));
    EXPECT_EQ(Window(), nullptr);
    // Titles and authors without their zero are cut to 59 and 29.
    Dispatch(Header(kBook, 1, 0, 2, std::string(60, 't'), std::string(30, 'a')));
    CBookGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title.size(), 59u);
    EXPECT_EQ(w->author.size(), 29u);
    // 25 lines of 100 bytes: 20 lines of 79; a page count that promises more than is there.
    std::vector<std::string> many(25, std::string(100, 'q'));
    Dispatch(Pages(kBook, {{2, many}, {9, {"no such page"}}, {0, {"no page 0"}}}, 40));
    EXPECT_EQ(w->pages[1].lineCount, 20);
    EXPECT_EQ(w->pages[1].Line(19).size(), 79u);
    EXPECT_EQ(w->pages[0].lineCount, 0);
    // A page cut in its lines keeps the lines before the cut.
    Bytes m = Pages(kBook, {{1, {"first", "second"}}});
    m.resize(m.size() - 4);
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    Dispatch(m);
    EXPECT_EQ(PageText(w->pages[0]), "first|sec");
}

}  // namespace
