// The HTML engine of the text boxes: a UTF-16 text in a small subset of HTML becomes a list of
// styled runs and anchors, laid out in 18-pixel lines and drawn with the unicode fonts (word wrap,
// alignment, link colours, a selection and a caret). It answers the questions of a clickable or
// editable box (the link, the character under a point, where a character is drawn). The mail
// store's two header functions live here too. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/gfx/geometry.h"

constexpr int32_t kHtmlMaxRuns = 2000;
constexpr int32_t kHtmlMaxLinks = 500;
constexpr size_t kHtmlMaxTitleUnits = 255;  // the title field holds 256 units with its end
constexpr size_t kHtmlMaxAttributeUnits = 255;  // an anchor's NAME and HREF
constexpr int32_t kHtmlMaxLinkRects = 50;
constexpr int32_t kHtmlLineHeight = 18;
constexpr int32_t kHtmlMaxMargin = 4096;  // a page's margin, at most (wider than any window)
constexpr int32_t kHtmlMaxDepth = 64;  // nested levels; deeper opening tags are skipped as unknown
constexpr int32_t kHtmlQuoteIndent = 20;
constexpr int32_t kHtmlQuoteColour = 0x01e0;
constexpr int32_t kHtmlFollowedCapacity = 500;
inline constexpr char16_t kHtmlDefaultTitle[] = u"MORAVEL";

// Style bits of a run (UnicodeSetStyle's word).
constexpr uint32_t kHtmlSmall = 0x0002, kHtmlBig = 0x0004, kHtmlItalic = 0x0008, kHtmlBold = 0x0010,
                   kHtmlUnderline = 0x0020, kHtmlEm = 0x0040, kHtmlStrong = 0x0080, kHtmlH1 = 0x0100,
                   kHtmlHeadingMask = 0x3f00, kHtmlRight = 0x4000, kHtmlCentre = 0x8000,
                   kHtmlAlignMask = 0xc000, kHtmlLinked = 0x10000;

// Document flags (the owning box's word).
constexpr uint32_t kHtmlDocNewlineSkipped = 0x0001, kHtmlDocReadOnly = 0x0002, kHtmlDocNoWrap = 0x0008,
                   kHtmlDocDots = 0x0010, kHtmlDocPlain = 0x0020, kHtmlDocNoLinks = 0x0040,
                   kHtmlDocFitFont = 0x0100, kHtmlDocFirstRunOnly = 0x0400, kHtmlDocAllBold = 0x0800,
                   kHtmlDocAllItalic = 0x1000;

struct HTMLRun {
    std::u16string text;
    int32_t colour = -1;  // -1: the document's text colour
    uint32_t style = 0;
    int32_t link = -1;  // index into the links, -1 outside an anchor
    int32_t indent = 0;
};

struct HTMLLink {
    std::u16string name, address;
    bool internal = false;
    bool followed = false;
    int32_t anchorY = -1;  // document y of the first drawn line, -1 until drawn
    std::vector<Rect> rects;  // hit rectangles of the last render, at most kHtmlMaxLinkRects
};

// The process-wide history of followed addresses: a ring of kHtmlFollowedCapacity copies.
class FollowedLinks {
  public:
    static void Add(std::u16string_view address);
    // Compared ignoring ASCII case.
    static bool Contains(std::u16string_view address);
    static int32_t Count();  // every address ever added
    static int32_t HistoryPosition();
    // The web page window's back button walks the history itself.
    static void SetHistoryPosition(int32_t position);
    // The entry at slot (count modulo the capacity); empty when not held.
    static const std::u16string& At(int32_t slot);
    static void ResetForTest();
};

class HTMLDocument {
  public:
    HTMLDocument(std::u16string_view text, uint32_t flags);
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    // Draws into the buffer (its own clip rectangle is ignored: clip, or the whole buffer when
    // null) and returns the laid-out height; 0 and nothing drawn for an invalid buffer, no fonts or
    // no runs. Selection start doubles as the caret.
    int32_t Render(const Surface16& buffer, const Rect* clip, int32_t scrollY, int32_t selectionStart,
                   int32_t selectionEnd, bool clear);
    // -1: no link, a link without an address or an unknown "#name"; the anchor's y for "#name";
    // else 1 for an internal link and 0 for another, with the address copied out.
    int32_t LinkAt(int32_t x, int32_t y, std::u16string& address);
    int32_t CharIndexAt(int32_t x, int32_t y, const Rect* textRect, int32_t scrollY) const;
    bool CaretPosition(int32_t index, Point& out, const Rect* textRect, int32_t scrollY) const;

    const std::vector<std::unique_ptr<HTMLRun>>& runs() const { return runs_; }
    const std::vector<std::unique_ptr<HTMLLink>>& links() const { return links_; }
    // The edited text of a box: its first run (null without runs).
    HTMLRun* firstRun() { return runs_.empty() ? nullptr : runs_.front().get(); }
    void ReplaceFirstRun(std::u16string text);
    uint32_t flags() const { return flags_; }
    // The reply window's quote toggle shows or hides the quoted runs (kHtmlDocFirstRunOnly).
    void setFlags(uint32_t flags) { flags_ = flags; }

    int32_t topMargin = 0, rightMargin = 0, bottomMargin = 0, leftMargin = 0;
    int32_t textColour = 1, backgroundColour = 0, linkColour = 0x001f, visitedLinkColour = 0x7c00;
    std::u16string title;

  private:
    struct Cursor;
    void ParseHead(std::u16string& text);
    size_t ParseTags(std::u16string& text, size_t pos, uint32_t style, int32_t colour, int32_t link, int32_t indent,
                     std::u16string_view closing, int32_t depth);
    void AddRun(const std::u16string& text, size_t start, size_t end, uint32_t style, int32_t colour, int32_t link,
                int32_t indent);
    int32_t LineStartX(size_t run, size_t pos, int32_t available) const;
    int32_t WordWidth(size_t run, size_t pos) const;
    bool RunFits(const HTMLRun& run, uint32_t style, int32_t width) const;
    // Lays out the first run as an editable box does: each unit's cell left-top, and the end.
    bool LayoutFirstRun(const Rect& textRect, int32_t scrollY, std::vector<Point>& cells) const;
    void AddHit(int32_t link, int32_t left, int32_t top, int32_t right);

    uint32_t flags_ = 0;
    std::vector<std::unique_ptr<HTMLRun>> runs_;
    std::vector<std::unique_ptr<HTMLLink>> links_;
};

// The date line of a mail header ("Tue Mar  3 10:00:00 2026 +0100": weekday, month, day, time,
// year, an optional zone) into local broken-down time: 0, or -1 (no text), -2 (another form), -3 (not
// convertible, a year outside kMailMinYear to kMailMaxYear among them), -4 (not broken down again).
constexpr int kMailMinYear = 1, kMailMaxYear = 9999;
int ParseMailDate(std::tm* out, const char* text);
// The fields of that line as the form "%4c %3c %d %d:%d:%d %d %15s" reads them (weekday, month,
// day, hours, minutes, seconds, year, zone), by hand: the count read (-1: the text ended before
// the first), as that form counts them. ParseMailDate's reader (a mailbox list has thousands).
struct MailDateFields {
    char weekday[5] = {}, month[4] = {}, zone[16] = {};
    int day = 0, hours = 0, minutes = 0, seconds = 0, year = 0;
};
int ReadMailDateFields(const char* text, MailDateFields& out);

// The part of a line between the opening unit and its partner ("(" ")", "<" ">", "{" "}", "[" "]",
// else the unit itself), stopping at a line end; at most capacity - 1 units, always terminated.
void ExtractDelimited(char16_t* out, const char16_t* text, char16_t opening, size_t capacity);
