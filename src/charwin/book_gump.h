// The book window: a two-page spread of a book item, the title page (title and author) first,
// then numbered pages two at a time, turned at the corners. A writable book is held whole in the
// window and, when the server also lets the player edit it, typed into; the changed header and
// pages go back to the server on every page turn and when the window closes. Other books keep
// only the two pages shown and ask the server for each spread as it is turned to.
//
// The editor (BookEditor) works over the page records alone, so that the window, the tests and
// the benchmark drive the same code. CBookGump's argument-less constructor is the base of the
// spellbook window: no frame, no pages, no fields; the five operations after CGump's are the
// ones a subclass replaces.
//
// The book messages (0x93, 0x66) are handled here too (InstallBookMessages). Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gumps/gump.h"
#include "net/message_dispatch.h"

class CClientSock;
class CItemObj;

namespace BookArt {
constexpr int32_t kBook = 510;  // the frame; + 1 the back corner, + 2 the forward corner
constexpr int32_t kFont = 4, kNumberFont = 9;
constexpr int32_t kTextColour = 18, kLabelColour = 902, kCaretColour = 8;
constexpr int32_t kSound = 85;
constexpr int32_t kLeftX = 38, kRightX = 224, kTop = 32, kBottom = 210, kPageWidth = 156;
constexpr int32_t kLeftRight = 194, kRightRight = 380;
constexpr int32_t kTextHeight = 178;  // line k shows while (k + 1) x line height stays within it
}  // namespace BookArt

// One page: the line count, 20 lines of 80 bytes (zero-terminated) and the changed flag.
struct BookPage {
    static constexpr int32_t kLines = 20;
    static constexpr size_t kLineRoom = 80;
    uint16_t lineCount = 0;
    std::array<std::array<char, kLineRoom>, kLines> lines{};
    uint32_t changed = 0;

    std::string_view Line(int32_t line) const;
    // Cut to 79 characters, zero-terminated; a line outside 0..19 is not written.
    void SetLine(int32_t line, std::string_view text);
    void Clear();
};

// The page records of a book: size() pages, each record made (empty) when it is first asked for
// (shown, typed into or received), so that a book of 65,535 pages costs what is read or written
// of it. Iteration visits the records made, in page order.
class BookPages {
  public:
    using Records = std::map<size_t, BookPage>;
    BookPages() = default;
    explicit BookPages(size_t count) : count_(count) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Page i's record (i below size()), made when first asked for.
    BookPage& operator[](size_t i) { return records_[i]; }
    // Page i's record, or an empty page when none was made.
    const BookPage& operator[](size_t i) const;
    const BookPage* Find(size_t i) const;
    // size() empty pages, no record.
    void Reset(size_t count);
    size_t Held() const { return records_.size(); }
    Records& records() { return records_; }
    const Records& records() const { return records_; }

    template <typename It, typename Page>
    struct Iterator {
        It it;
        Page& operator*() const { return it->second; }
        Iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return it != other.it; }
    };
    Iterator<Records::iterator, BookPage> begin() { return {records_.begin()}; }
    Iterator<Records::iterator, BookPage> end() { return {records_.end()}; }
    Iterator<Records::const_iterator, const BookPage> begin() const { return {records_.begin()}; }
    Iterator<Records::const_iterator, const BookPage> end() const { return {records_.end()}; }

  private:
    size_t count_ = 0;
    Records records_;
};

// The editing of a writable book's pages: caret moves, insertion with wrapping and carrying
// over pages, Enter, Backspace, Delete. A page shows linesPerPage lines (at most 20); a line is at
// most 156 pixels of font 4 and at most 79 characters (a blank that ends a line may pass the
// width: the wrap keeps it on its line). A page the server sent with more lines than it shows
// keeps them: the editor works over every line of a page, in order, and only its caret keeps to
// the lines shown. Every page a key touches gets its changed flag. Records: page n of the book is
// pages[n - 1]; a record r is a left page when r is odd.
class BookEditor {
  public:
    struct Caret {
        int32_t page = 0, line = 0, column = 0;
        friend bool operator==(const Caret&, const Caret&) = default;
    };

    BookEditor(BookPages& pages, int32_t linesPerPage);

    // One key as OnKey hears it (characters, 8, 13, or 0xE000 + the virtual key). True when
    // the key was one of the editor's (the caret or the text may have changed).
    bool Key(uint32_t key);
    // The caret placed on a page, line and column (each cut to what the page holds).
    void Place(int32_t page, int32_t line, int32_t column);

    Caret caret;
    int32_t linesPerPage = 1;

    // A line's text as it fits: the width and room tests, and where an over-long line is cut
    // (after the last blank that fits, the blank staying on the line).
    static bool Fits(std::string_view text);
    static size_t CutPoint(std::string_view text);

  private:
    // The lines a page holds (at most 20), and of them the lines it shows.
    int32_t Count(int32_t page) const;
    int32_t Shown(int32_t page) const;
    std::string Get(int32_t page, int32_t line) const;
    void Set(int32_t page, int32_t line, std::string_view text);
    void SetCount(int32_t page, int32_t count);
    int32_t Pages() const { return int32_t(pages_.size()); }
    // Writes text at (page, line) and wraps it on, over lines and pages; the caret follows the
    // character it stood at.
    void WrapFrom(int32_t page, int32_t line, std::string text);
    // A new line at (page, at); a full page's last line (the last it holds) goes to the top of
    // the next page.
    void InsertLine(int32_t page, int32_t at, std::string text);
    // The line at (page, at) goes; a page that was exactly full takes the next page's first line.
    void RemoveLine(int32_t page, int32_t at);
    // Line (page, line) appended to (toPage, toLine), which is wrapped again.
    void Join(int32_t toPage, int32_t toLine, int32_t page, int32_t line);

    void Insert(char ch);
    void Enter();
    void Backspace();
    void Delete();
    void Left();
    void Right();
    void Up();
    void Down();
    void PageUp();
    void PageDown();
    void CutColumn();

    BookPages& pages_;
};

class CBookGump : public CGump {
  public:
    // The base form (the spellbook's): no frame, no pages, no input fields, empty texts.
    CBookGump();
    // A book window at (x, y) of gump art art for the book item.
    CBookGump(int32_t x, int32_t y, int32_t art, CItemObj* book, std::string_view title, std::string_view author,
              int32_t pageCount, int32_t writable, int32_t editable);
    ~CBookGump() override;

    // ---- the operations added after CGump's, in this order ----
    virtual void Redraw();
    virtual void NextPage();
    virtual void PreviousPage();
    virtual void OnSingleClick(int32_t px, int32_t py);
    virtual void OnDoubleClick(int32_t px, int32_t py);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void OnKey(uint32_t key) override;
    void OnChildClicked(CGump* child) override;
    bool IsBookGump() override { return true; }
    void OnClose() override;

    // Sends the changed header and pages (a writable book with its item, while connected in the
    // world; otherwise the loss is logged) and clears their flags.
    void SendChanges();
    // The header handler's refresh of an open window: new title and author, repainted.
    void SetTexts(std::string_view newTitle, std::string_view newAuthor);
    // The page-text handler: lines of a page into its record (when it has one), repainted when
    // shown. False when the page has no record here.
    bool ReceivePage(int32_t pageNumber, const std::vector<std::string>& pageLines);
    // Turns to spread s (even, 0..last): sends the changes, asks for the pages of a read-only
    // book, plays the sound, repaints.
    void TurnTo(int32_t newSpread);

    bool Editable() const { return writable && editable; }
    int32_t LastSpread() const { return pageCount % 2 == 0 ? pageCount : pageCount - 1; }
    // The record shown on the left (-1 none) and on the right (-1 none).
    int32_t LeftRecord() const;
    int32_t RightRecord() const;
    BookPage* LeftPage();
    BookPage* RightPage();
    // Lines a page shows: (k + 1) x line height within 178, at most 20.
    int32_t LinesPerPage() const;
    // The book item, or null when it has gone.
    CItemObj* Book() const;
    // The page records the window holds now.
    size_t RecordsHeld() const { return pages.Held(); }

    // ---- fields ----
    BookPages pages;
    int32_t writable = 0, editable = 0;
    int32_t headerChanged = 0;
    int32_t spread = 0;
    int32_t pageCount = 0;
    std::string title, author;  // at most 59 and 29 characters
    GumpHandle titleField, authorField;
    BookEditor editor{pages, 1};
    int32_t buttonHeld = 0, clickState = 0, dragging = 0;
    uint32_t firstClickTime = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t art = 0;
    int32_t lineHeight = 0, baseLine = 0;
    int32_t turnSound = 0;  // the full form's 85; the base form plays none
    uint32_t bookSerial = 0;
    int32_t redraws = 0;

  private:
    void RequestPage(int32_t pageNumber);
    void RequestSpread();
    void ShowFields(bool shown);
    void KeepCaretShown();
    void PaintPage(Bitmap16& frame, const BookPage* page, int32_t left, int32_t right, int32_t record);
    Bitmap16 background_;  // the art and corners the frame starts from
    int32_t backgroundCorners_ = -1;
};

// How the book's sound is played (the sound manager; tests put a recorder here).
using BookSoundFn = void (*)(int32_t sound);
BookSoundFn& BookSoundPlayer();

// The open book window of an item, or null.
CBookGump* FindBookWindow(const CObj* book);

// 0x93 and 0x66 into the dispatch table.
void InstallBookMessages();
void HandleBookHeader(MessageView message, CClientSock& connection);  // 0x93
void HandleBookPages(MessageView message, CClientSock& connection);  // 0x66
