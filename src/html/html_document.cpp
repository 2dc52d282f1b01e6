/*
 * Turns marked-up text into styled runs, paints them into a 16-bit surface and answers clicks and
 * caret questions about the result. Construction reads the title, colours and margins first, then
 * splits the body into runs by recursing once per open tag. Rendering lays the runs out and fills
 * in the links' hit rectangles and anchor heights, so a link lookup tells something useful only
 * after a render. Measuring and drawing share the unicode module's current style, which has to be
 * set before widths are asked for and restored afterwards. Followed addresses live in one
 * process-wide ring shared by the documents. The last part reads dates and bracketed text from
 * mail headers and does not depend on the rest.
 */
#include "html/html_document.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/app/no_coverage.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/unicode.h"
#include "platform/calendar.h"

namespace {

constexpr char16_t kNewline = u'\n';
constexpr char16_t kSpace = u' ';
constexpr size_t kNone = std::u16string::npos;

// Folds a to z and leaves other units alone, so accented letters compare by exact value.
char16_t UpperAscii(char16_t u) { return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u; }

// Whether text[pos...] starts with word (ASCII, ignoring case); an empty word always matches.
bool StartsNoCase(const std::u16string& text, size_t pos, std::u16string_view word) {
    // The position is tested first: with pos beyond the end, the unsigned subtraction would wrap
    // to a huge length and let the loop read outside the text.
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(text[pos + i]) != UpperAscii(word[i])) return false;
    return true;
}

// The lengths must agree, unlike StartsNoCase, which accepts any text that goes on after the word.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// The position after the next ">" from pos, or the end.
size_t SkipTag(const std::u16string& text, size_t pos) {
    // An unterminated tag swallows the rest of the text. Callers therefore always get a position
    // they can slice from, at most text.size().
    const size_t gt = text.find(u'>', pos);
    return gt == kNone ? text.size() : gt + 1;
}

// A colour at pos: a colour name, else a "#rrggbb" or decimal number, when it lies in 0..0x7fff;
// -1 when none starts here, kColourOutOfRange for a number outside the range.
constexpr int32_t kColourOutOfRange = -2;
int32_t ColourAt(const std::u16string& text, size_t pos) {
    // The parsers take a zero-terminated string, so pos may be at most text.size(), where they
    // meet the terminator. A name is tried before a number.
    const char16_t* at = text.c_str() + pos;
    int32_t c = UnicodeParseColor(at);
    if (c < 0) c = UnicodeParseColorNumber(at);
    if (c < 0) return -1;
    // Callers treat the two failures differently: -1 means try again one unit on, while an
    // out-of-range number ends the search for this value. 32767 is accepted and 32768 is not.
    return c <= 0x7fff ? c : kColourOutOfRange;
}

// The pen of the current unicode style, read once per run.
struct Pen {
    // A snapshot of global state: it goes stale as soon as UnicodeSetStyle or UnicodeRestoreStyle
    // is called, so take it after setting the style and don't keep it across runs.
    bool italic = false, bold = false, underline = false, compact = false;
    int32_t extras = 0;
    static Pen Current() {
        Pen p;
        p.italic = UnicodeStyleIsItalic();
        p.bold = UnicodeStyleIsBold();
        p.underline = UnicodeStyleIsUnderlined();
        p.compact = UnicodeGetCompact();
        // The gap after a glyph is one pixel, or none in compact style. Bold adds one for its
        // doubled pixel and italic one for its slant, so bold italic gives 1 + 1 + 1 = 3, and
        // compact plain gives 0.
        p.extras = (p.compact ? 0 : 1) + (p.bold ? 1 : 0) + (p.italic ? 1 : 0);
        return p;
    }
    // A glyph's advance; a space its width; a unit without a glyph none.
    int32_t Advance(char16_t u, const uint8_t** rows = nullptr, UnicodeGlyphInfo* out = nullptr) const {
        UnicodeGlyphInfo gi;
        const uint8_t* r = UnicodeGetGlyph(u, &gi);
        if (rows) *rows = r;
        if (out) *out = gi;
        // With xOffset 1, width 6 and bold (extras 2) the pen moves 9 pixels. The extras are left
        // out for units without a glyph, so a space is exactly its own width.
        return r ? gi.xOffset + gi.width + extras : gi.width;
    }
};

// Pixel writes limited to the clip rectangle; a pixel's and a line's are untraced in the fuzz
// build (loops over pixels).
struct Canvas {
    // Holds a reference to the surface, so a canvas must not outlive it. The clip has to lie
    // inside the surface, because the writes below check against the clip and nothing else; Render
    // ensures this by intersecting with the buffer's bounds.
    const Surface16& s;
    Rect clip;
    MV_NO_COVERAGE void Put(int64_t x, int64_t y, uint16_t c) const {
        // The test is made on the 64-bit values, before the narrowing below, so a far-off
        // coordinate can't wrap round into the visible area.
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
        s.row(static_cast<int32_t>(y))[x] = c;
    }
    MV_NO_COVERAGE void HLine(int64_t x0, int64_t x1, int64_t y, uint16_t c) const {
        if (y < clip.top || y >= clip.bottom) return;
        const int64_t from = std::max<int64_t>(x0, clip.left), to = std::min<int64_t>(x1, clip.right);
        if (from < to) FillPixels(s.row(static_cast<int32_t>(y)) + from, size_t(to - from), c);
    }
    // Traced: its branches follow the pen (italic, bold, compact) that the markup sets.
    void Glyph(const uint8_t* rows, const UnicodeGlyphInfo& g, int64_t penX, int64_t top, uint16_t colour,
               const Pen& pen) const {
        // Glyph rows are padded to whole bytes, with the leftmost pixel in the top bit. A width of
        // 9 takes 2 bytes per row, and column 8 is bit 0x80 of the second one.
        const size_t rowBytes = size_t(g.width + 7) / 8;
        // Halves the three five-bit channels at once. The mask drops the bit that each channel's
        // shift pushes into its lower neighbour: 0x7fff becomes 0x3def.
        const uint16_t half = static_cast<uint16_t>((colour >> 1) & 0x3def);
        for (int32_t r = 0; r < g.height; ++r) {
            const int64_t y = top + g.yOffset + r;
            if (y < clip.top || y >= clip.bottom) continue;
            const uint8_t* bits = rows + size_t(r) * rowBytes;
            // Slants by moving upper rows right, one pixel for every two rows above the bottom
            // one. With a height of 16 the top row shifts by 7 and the last row by 0.
            const int64_t shift = pen.italic ? (g.height - r - 1) / 2 : 0;
            bool first = true;
            for (int32_t col = 0; col < g.width; ++col) {
                if (!(bits[col >> 3] & (0x80u >> (col & 7)))) continue;
                // In compact style there is no gap between glyphs, so the first set pixel of each
                // row is drawn at half brightness to keep neighbours apart.
                const uint16_t c = (pen.compact && first) ? half : colour;
                first = false;
                const int64_t x = penX + g.xOffset + col + shift;
                Put(x, y, c);
                // Bold is the same pixel written again one column to the right. In a stroke the
                // next column then overwrites it, so the order from left to right matters for the
                // half-bright pixel.
                if (pen.bold) Put(x + 1, y, c);
            }
        }
    }
    // Selected cells: the complement, with 0 kept visible as 1. The caret: the complement, 0 too.
    void Invert(int64_t x0, int64_t x1, int64_t y0, int64_t y1, bool keepZeroVisible) const {
        // The complement must stay within the bits of the pixel format. With the 15-bit mask,
        // 0x001f turns into 0x7fe0 and the top bit stays clear.
        const uint16_t mask = GraphicManager::uses565() ? 0xffff : 0x7fff;
        // Clipping gives l >= r or t >= b for an empty or fully hidden cell, and the loops then do
        // nothing. Zero-width cells depend on this.
        const int64_t l = std::max<int64_t>(x0, clip.left), r = std::min<int64_t>(x1, clip.right);
        const int64_t t = std::max<int64_t>(y0, clip.top), b = std::min<int64_t>(y1, clip.bottom);
        for (int64_t y = t; y < b; ++y) {
            uint16_t* row = s.row(static_cast<int32_t>(y));
            for (int64_t x = l; x < r; ++x) {
                const uint16_t p = row[x];
                row[x] = (keepZeroVisible && p == 0) ? 1 : static_cast<uint16_t>(~p & mask);
            }
        }
    }
};

// count is the number of addresses added so far, not the number held, and its remainder by the
// capacity is the slot written next. history is a position of its own, with -1 for none.
struct FollowedRing {
    std::array<std::u16string, kHtmlFollowedCapacity> entries;
    int32_t count = 0;
    int32_t history = -1;
};
FollowedRing& Ring() {
    // Created at first use and shared by every document in the process; there is no locking here.
    static FollowedRing ring;
    return ring;
}

}  // namespace

// ---- followed links -----------------------------------------------------------------------------

void FollowedLinks::Add(std::u16string_view address) {
    FollowedRing& r = Ring();
    // Once the ring is full the oldest entry is overwritten: with count equal to the capacity, the
    // remainder is 0 and slot 0 is reused.
    r.entries[size_t(r.count) % kHtmlFollowedCapacity] = std::u16string(address);
    // Taken before count grows, so it names the entry before the one just added. The first address
    // gives -1, the second 0.
    r.history = r.count - 1;
    if (r.count < INT32_MAX) ++r.count;
}

bool FollowedLinks::Contains(std::u16string_view address) {
    const FollowedRing& r = Ring();
    // Until the ring has filled once, the slots from count upwards are still empty strings.
    // Limiting the search to the held ones keeps an empty address from matching them.
    const int32_t held = std::min(r.count, kHtmlFollowedCapacity);
    for (int32_t i = 0; i < held; ++i)
        if (EqualNoCase(r.entries[size_t(i)], address)) return true;
    return false;
}

int32_t FollowedLinks::Count() { return Ring().count; }
int32_t FollowedLinks::HistoryPosition() { return Ring().history; }
// Clamped from below only; a position above the newest entry is stored as given.
void FollowedLinks::SetHistoryPosition(int32_t position) { Ring().history = std::max(position, -1); }
// Takes a slot number, not a running count. The reference points into the ring, so a later Add may
// change the text behind it; outside the slots it refers to a shared empty string.
const std::u16string& FollowedLinks::At(int32_t slot) {
    static const std::u16string empty;
    if (slot < 0 || slot >= kHtmlFollowedCapacity) return empty;
    return Ring().entries[size_t(slot)];
}
void FollowedLinks::ResetForTest() { Ring() = FollowedRing{}; }

// ---- parsing ------------------------------------------------------------------------------------

HTMLDocument::HTMLDocument(std::u16string_view text, uint32_t flags) : title(kHtmlDefaultTitle), flags_(flags) {
    std::u16string copy(text);
    // A terminator inside the text ends it, as it would for the callers' zero-terminated texts.
    if (const size_t z = copy.find(u'\0'); z != kNone) copy.resize(z);
    // Must come before the tag pass: it cuts the text down to the body and sets the colours and
    // margins. If nothing is left there are no runs, and Render then returns 0.
    ParseHead(copy);
    if (copy.empty()) return;
    if (flags_ & kHtmlDocPlain) {
        // A plain document is one run without markup. The -1 for colour means "use textColour",
        // looked up while drawing, and the -1 for link means the run belongs to no link.
        AddRun(copy, 0, copy.size(), 0, -1, -1, 0);
        return;
    }
    ParseTags(copy, 0, 0, -1, -1, 0, u"", 0);
}

void HTMLDocument::ParseHead(std::u16string& text) {
    title = kHtmlDefaultTitle;
    // For these documents the text stays whole and the title keeps its default, even when it
    // contains TITLE or BODY tags.
    if (flags_ & (kHtmlDocPlain | kHtmlDocNoLinks)) return;
    const size_t n = text.size();
    size_t titleStart = kNone, bodyStart = kNone, bodyEnd = kNone;
    bool quoted = false;
    size_t p = 0;
    while (p < n) {
        const char16_t u = text[p];
        if (u == u'\\') {
            // A backslash hides the next unit from the scan, so neither an escaped quote nor an
            // escaped "<" counts. The step may pass the end, which just ends the loop.
            p += 2;
            continue;
        }
        if (u == u'"') {
            quoted = !quoted;
            ++p;
            continue;
        }
        if (u != u'<' || quoted) {
            ++p;
            continue;
        }
        if (StartsNoCase(text, p, u"<TITLE")) {
            titleStart = SkipTag(text, p);
            p = titleStart;
        } else if (titleStart != kNone && StartsNoCase(text, p, u"</TITLE")) {
            // The title is taken when its closing tag is met, so an unclosed TITLE leaves the
            // default. Clearing titleStart makes a further closing tag without an opening one do
            // nothing.
            title = text.substr(titleStart, std::min(p - titleStart, kHtmlMaxTitleUnits));
            titleStart = kNone;
            ++p;
        } else if (StartsNoCase(text, p, u"<BODY")) {
            const size_t end = SkipTag(text, p);
            const size_t gt = end == n ? n : end - 1;
            enum class Pending { None, Text, Background, Link, Visited, Top, Bottom, Left, Right } pending = Pending::None;
            static const struct {
                const char16_t* name;
                Pending kind;
            } kNames[] = {{u"TEXT", Pending::Text},           {u"BGCOLOR", Pending::Background},
                          {u"LINK", Pending::Link},           {u"VLINK", Pending::Visited},
                          {u"TOPMARGIN", Pending::Top},       {u"BOTTOMMARGIN", Pending::Bottom},
                          {u"LEFTMARGIN", Pending::Left},     {u"RIGHTMARGIN", Pending::Right}};
            // Scans the attributes unit by unit, with pending holding the name last seen. For
            // TEXT=5 the name sets pending, "=" gives no colour and is stepped over, and 5 is then
            // stored and clears pending. A new name replaces one still waiting for its value.
            size_t a = p + 5;
            while (a < gt) {
                if (pending >= Pending::Text && pending <= Pending::Visited) {
                    const int32_t c = ColourAt(text, a);
                    // An out-of-range number is dropped whole: read again one unit on, its last
                    // digits would give another colour.
                    if (c == kColourOutOfRange) pending = Pending::None;
                    if (c >= 0) {
                        (pending == Pending::Text         ? textColour
                         : pending == Pending::Background ? backgroundColour
                         : pending == Pending::Link       ? linkColour
                                                          : visitedLinkColour) = c;
                        pending = Pending::None;
                    }
                } else if (pending != Pending::None) {
                    // Bounded when read: the layout adds margins to window positions and sizes.
                    const int32_t m = std::min(UnicodeParseColorNumber(text.c_str() + a), kHtmlMaxMargin);
                    if (m >= 0) {
                        (pending == Pending::Top      ? topMargin
                         : pending == Pending::Bottom ? bottomMargin
                         : pending == Pending::Left   ? leftMargin
                                                      : rightMargin) = m;
                        pending = Pending::None;
                    }
                }
                bool named = false;
                for (const auto& name : kNames) {
                    if (StartsNoCase(text, a, name.name)) {
                        pending = name.kind;
                        // Stepping over the whole name keeps LINK from being found again inside
                        // VLINK.
                        a += std::char_traits<char16_t>::length(name.name);
                        named = true;
                        break;
                    }
                }
                if (!named) ++a;
            }
            bodyStart = end;
            p = end;
        } else if (StartsNoCase(text, p, u"</BODY")) {
            bodyEnd = p;
            break;
        } else {
            ++p;
        }
    }
    // The end is cut before the front is erased, because both positions were taken in the uncut
    // text; erasing first would shift bodyEnd.
    if (bodyEnd != kNone) text.resize(bodyEnd);
    if (bodyStart != kNone) text.erase(0, std::min(bodyStart, text.size()));
}

void HTMLDocument::AddRun(const std::u16string& text, size_t start, size_t end, uint32_t style, int32_t colour,
                          int32_t link, int32_t indent) {
    // Runs beyond the limit are dropped silently, so the text simply ends there. Empty runs count
    // towards the limit too.
    if (runs_.size() >= size_t(kHtmlMaxRuns)) return;
    auto run = std::make_unique<HTMLRun>();
    // An empty or invalid range still makes a run, with empty text. The layout walks over it, but
    // it carries its link, which is how an anchor with no content gets a height.
    if (start < end && end <= text.size()) run->text.assign(text, start, end - start);
    if (flags_ & kHtmlDocAllBold)
        style |= kHtmlBold;
    else if (flags_ & kHtmlDocAllItalic)
        style |= kHtmlItalic;
    run->style = style;
    run->colour = colour;
    run->link = link;
    run->indent = indent;
    runs_.push_back(std::move(run));
}

// Handles one nesting level: scans from pos, adds a run at each tag, and calls itself for an
// opening tag with the changed values passed by value, so nothing needs undoing on return. It
// stops at the tag named by closing and returns the position after it, or the text's length when
// that tag never comes. span marks the first unit not yet in a run.
size_t HTMLDocument::ParseTags(std::u16string& t, size_t pos, uint32_t style, int32_t colour, int32_t link,
                               int32_t indent, std::u16string_view closing, int32_t depth) {
    const size_t n = t.size();
    size_t span = pos;
    bool quoted = false;
    // Bounds the recursion. At the deepest level opening tags are skipped like unknown ones,
    // though BR and closing tags still work.
    const bool canOpen = depth < kHtmlMaxDepth;
    // A nested level; scanning goes on after its closing tag with this level's values.
    auto nest = [&](size_t contentStart, uint32_t s, int32_t c, int32_t l, int32_t ind, std::u16string_view name) {
        pos = span = ParseTags(t, contentStart, s, c, l, ind, name, depth + 1);
    };
    // The ">" of the tag at lt becomes the newline that starts the content.
    auto newlineContent = [&](size_t lt) -> size_t {
        const size_t gt = t.find(u'>', lt);
        if (gt == kNone) return n;
        // The text is altered in place, keeping its length, so positions held by outer levels stay
        // valid. The returned index is that of the newline, which makes it the first unit of the
        // content.
        t[gt] = kNewline;
        return gt;
    };
    auto tagEnd = [&](size_t lt) { return std::min(t.find(u'>', lt), n); };
    while (pos < n) {
        const char16_t u = t[pos];
        if (u == u'\\') {
            // The escaped unit is not examined; both units stay in the span and so end up in the
            // run's text.
            pos += 2;
            continue;
        }
        if (u == u'"') {
            quoted = !quoted;
            ++pos;
            continue;
        }
        if (u != u'<' || quoted) {
            ++pos;
            continue;
        }
        const size_t lt = pos, name = lt + 1;
        if (StartsNoCase(t, lt, u"</CENTER") || StartsNoCase(t, lt, u"</DIV") || StartsNoCase(t, lt, u"</P") ||
            StartsNoCase(t, lt, u"</BQ")) {
            // Closing a block breaks the line: the "<" becomes a newline and goes into the run as
            // its last unit. The name is compared from lt + 2, past the "</", because lt itself no
            // longer holds "<". When the name isn't the one awaited, the break stays and the level
            // goes on.
            t[lt] = kNewline;
            AddRun(t, span, lt + 1, style, colour, link, indent);
            if (StartsNoCase(t, lt + 2, closing)) return SkipTag(t, lt);
            pos = span = SkipTag(t, lt);
            continue;
        }
        // The text before the tag is stored first, with the values that held up to here. This
        // happens for unknown tags too, so they split a run even though they change nothing.
        AddRun(t, span, lt, style, colour, link, indent);
        const char16_t first = name < n ? UpperAscii(t[name]) : 0;
        if (StartsNoCase(t, name, u"BASEFONT")) {
            // Opens a level at the top or directly inside another BASEFONT. Inside any other tag
            // it is skipped and the style stays as it was.
            if (!canOpen || !(closing.empty() || closing == u"BASEFONT")) {
                pos = span = SkipTag(t, lt);
                continue;
            }
            const size_t gt = tagEnd(lt);
            int32_t size = -1, c = colour;
            bool sizePending = false, colourPending = false;
            for (size_t a = name + 8; a < gt;) {
                if (colourPending) {
                    const int32_t v = ColourAt(t, a);
                    if (v >= 0) c = v;
                    // An out-of-range number ends the wait and keeps the inherited colour, for the
                    // same reason as in the BODY tag.
                    if (v != -1) colourPending = false;
                }
                if (sizePending) {
                    if (StartsNoCase(t, a, u"BIG")) {
                        size = 7, sizePending = false;
                    } else if (StartsNoCase(t, a, u"SMALL")) {
                        size = 1, sizePending = false;
                    } else if (t[a] >= u'0' && t[a] <= u'9') {
                        // The cap of 1000 keeps a long row of digits from overflowing. The loop
                        // has already moved a past the digits, hence the continue.
                        int32_t v = 0;
                        while (a < gt && t[a] >= u'0' && t[a] <= u'9') v = std::min(v * 10 + (t[a++] - u'0'), 1000);
                        size = v, sizePending = false;
                        continue;
                    }
                }
                if (StartsNoCase(t, a, u"SIZE")) {
                    // SIZE without a usable value counts as 4, the normal size.
                    size = 4, sizePending = true, a += 4;
                } else if (StartsNoCase(t, a, u"COLOR")) {
                    colourPending = true, a += 5;
                } else {
                    ++a;
                }
            }
            uint32_t s = style;
            // Sizes 1 to 3 give small, 4 normal, 5 and up big: SIZE=2 sets the small bit and
            // clears the big one. With 0, or with no SIZE at all, the inherited bits remain.
            if (size >= 1 && size <= 3)
                s = (s | kHtmlSmall) & ~kHtmlBig;
            else if (size == 4)
                s &= ~(kHtmlSmall | kHtmlBig);
            else if (size >= 5)
                s = (s | kHtmlBig) & ~kHtmlSmall;
            nest(gt < n ? gt + 1 : n, s, c, link, indent, u"BASEFONT");
            continue;
        }
        if (canOpen && StartsNoCase(t, name, u"STRONG")) {
            // Strong and emphasis replace each other, as do small and big below, so the innermost
            // tag wins.
            nest(SkipTag(t, lt), (style | kHtmlStrong) & ~kHtmlEm, colour, link, indent, u"STRONG");
        } else if (canOpen && StartsNoCase(t, name, u"CENTER")) {
            nest(newlineContent(lt), (style & ~kHtmlAlignMask) | kHtmlCentre, colour, link, indent, u"CENTER");
        } else if (canOpen && StartsNoCase(t, name, u"SMALL")) {
            nest(SkipTag(t, lt), (style | kHtmlSmall) & ~kHtmlBig, colour, link, indent, u"SMALL");
        } else if (canOpen && StartsNoCase(t, name, u"BIG")) {
            nest(SkipTag(t, lt), (style | kHtmlBig) & ~kHtmlSmall, colour, link, indent, u"BIG");
        } else if (canOpen && (StartsNoCase(t, name, u"DIV") || first == u'P')) {
            const bool div = StartsNoCase(t, name, u"DIV");
            const size_t gt = tagEnd(lt);
            uint32_t s = style;
            for (size_t a = name + (div ? 3 : 1); a < gt; ++a) {
                if (!StartsNoCase(t, a, u"ALIGN")) continue;
                // The first ALIGN decides and clears the inherited alignment. Any value other than
                // centre or right therefore means left, even inside a centred block.
                s &= ~kHtmlAlignMask;
                for (size_t v = a + 5; v < gt; ++v) {
                    if (StartsNoCase(t, v, u"CENTE")) {
                        s |= kHtmlCentre;
                        break;
                    }
                    if (StartsNoCase(t, v, u"RIGHT")) {
                        s |= kHtmlRight;
                        break;
                    }
                }
                break;
            }
            nest(newlineContent(lt), s, colour, link, indent, div ? u"DIV" : u"P");
        } else if (canOpen && StartsNoCase(t, name, u"BQ")) {
            // Quotes add up: a BQ inside a BQ is indented by twice kHtmlQuoteIndent. The colour
            // replaces one set by an outer BASEFONT.
            nest(newlineContent(lt), style, kHtmlQuoteColour, link, indent + kHtmlQuoteIndent, u"BQ");
        } else if (StartsNoCase(t, name, u"BR")) {
            // Opens no level: the newline becomes the first unit of the next span, and the scan
            // goes on after it.
            pos = span = newlineContent(lt);
            if (pos < n) ++pos;
        } else if (canOpen && StartsNoCase(t, name, u"EM")) {
            nest(SkipTag(t, lt), (style | kHtmlEm) & ~kHtmlStrong, colour, link, indent, u"EM");
        } else if (canOpen && first == u'H' && name + 1 < n && t[name + 1] >= u'1' && t[name + 1] <= u'6') {
            // Heading bits lie next to each other from kHtmlH1 up: for H3, h is 2 and the bit is
            // kHtmlH1 << 2. The mask removes an outer heading, so one is set at a time.
            const int h = t[name + 1] - u'1';
            static const char16_t* const kHeadings[] = {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6"};
            nest(SkipTag(t, lt), (style & ~kHtmlHeadingMask) | (kHtmlH1 << h), colour, link, indent, kHeadings[h]);
        } else if (canOpen && (first == u'B' || first == u'I' || first == u'U')) {
            // These tests look at one letter, so they must stay after the longer names starting
            // with B, such as BIG, BQ and BR, which would otherwise be taken for bold. Unlike the
            // sizes, these bits add to the inherited ones.
            const uint32_t bit = first == u'B' ? kHtmlBold : first == u'I' ? kHtmlItalic : kHtmlUnderline;
            nest(SkipTag(t, lt), style | bit, colour, link, indent, first == u'B' ? u"B" : first == u'I' ? u"I" : u"U");
        } else if (canOpen && first == u'A' && !(flags_ & kHtmlDocNoLinks) && link < 0 &&
                   links_.size() < size_t(kHtmlMaxLinks)) {
            // Reached when no link is open, so links don't nest, and while the link limit has
            // room; otherwise the tag is skipped and its content keeps the outer values.
            auto anchor = std::make_unique<HTMLLink>();
            size_t a = name + 1;
            while (a < n && t[a] != u'>') {
                if (StartsNoCase(t, a, u"INT")) {
                    anchor->internal = true;
                    a += 3;
                    continue;
                }
                const bool isName = StartsNoCase(t, a, u"NAME");
                if (!isName && !StartsNoCase(t, a, u"HREF")) {
                    ++a;
                    continue;
                }
                std::u16string& value = isName ? anchor->name : anchor->address;
                // A value is what stands between the next two quotes; an unquoted one is not read.
                // Jumping past the closing quote keeps a ">" inside the value from ending the tag.
                const size_t q = t.find(u'"', a + 4);
                if (q == kNone) {
                    a = n;
                    break;
                }
                value.clear();
                size_t r = q + 1;
                while (r < n && t[r] != u'"') {
                    // The backslash is dropped and the next unit taken as it is, so a quote can be
                    // part of a value. Units over the limit are read but not stored, which keeps
                    // the scan in step.
                    if (t[r] == u'\\' && r + 1 < n) ++r;
                    if (value.size() < kHtmlMaxAttributeUnits) value.push_back(t[r]);
                    ++r;
                }
                a = r < n ? r + 1 : n;
            }
            // The index is the place the anchor is about to take, so it must be read before the
            // push_back below. Runs refer to their link by this number.
            const int32_t index = static_cast<int32_t>(links_.size());
            const bool addressed = !anchor->address.empty();
            links_.push_back(std::move(anchor));
            // An anchor with just a name still passes its index on, so that Render can note its
            // height, but without kHtmlLinked its text keeps the ordinary colour.
            nest(a < n ? a + 1 : n, addressed ? style | kHtmlLinked : style, colour, index, indent, u"A");
        } else if (name < n && t[name] == u'/') {
            // At the top level the closing name is empty: any closing tag here ends the text.
            if (StartsNoCase(t, name + 1, closing)) return SkipTag(t, lt);
            // A closing tag that doesn't match this level is skipped and closes nothing.
            pos = span = SkipTag(t, lt);
        } else {
            pos = span = SkipTag(t, lt);
        }
    }
    AddRun(t, span, n, style, colour, link, indent);
    return n;
}

void HTMLDocument::ReplaceFirstRun(std::u16string text) {
    // Changes the text and keeps the style, colour, link and indent. The run object itself is
    // replaced, so a pointer to the old one is no longer valid. Without runs nothing happens.
    if (runs_.empty()) return;
    auto run = std::make_unique<HTMLRun>(*runs_.front());
    run->text = std::move(text);
    runs_.front() = std::move(run);
}

// ---- measuring ----------------------------------------------------------------------------------

namespace {
// A position in the runs: the unit at pos of run r; past the last unit of a run it moves on.
struct RunPos {
    size_t r = 0, p = 0;
};
}  // namespace

// Walks the units of consecutive runs as if they were one text. It refers to the document's run
// list, so that list must not change while a cursor is in use.
struct HTMLDocument::Cursor {
    const std::vector<std::unique_ptr<HTMLRun>>& runs;
    size_t count;  // runs taken into account
    RunPos at;
    Cursor(const HTMLDocument& d, size_t run, size_t pos)
        : runs(d.runs_), count((d.flags_ & kHtmlDocFirstRunOnly) ? std::min<size_t>(1, d.runs_.size()) : d.runs_.size()),
          at{run, pos} {
        Settle();
    }
    // Moves on over exhausted and empty runs, so that Unit() and Run() are valid whenever End() is
    // false. It must run after any direct change of at, as Render does with its look-ahead cursor.
    void Settle() {
        while (at.r < count && at.p >= runs[at.r]->text.size()) ++at.r, at.p = 0;
    }
    bool End() const { return at.r >= count; }
    char16_t Unit() const { return runs[at.r]->text[at.p]; }
    const HTMLRun& Run() const { return *runs[at.r]; }
    void Next() {
        ++at.p;
        Settle();
    }
};

// Width from a position to the next space, newline or allowed break. It crosses run borders, so a
// word with a tag in its middle is measured whole, but with the style set at the moment of the
// call. At a space, a newline or the end the result is 0.
int32_t HTMLDocument::WordWidth(size_t run, size_t pos) const {
    const Pen pen = Pen::Current();
    int64_t w = 0;
    for (Cursor c(*this, run, pos); !c.End();) {
        const char16_t u = c.Unit();
        if (u == kSpace || u == kNewline) break;
        w += pen.Advance(u);
        c.Next();
        if (c.End() || UnicodeCanBreakBetween(u, c.Unit())) break;
    }
    return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

// Measures the run as a single line, leaving out newlines and counting the indent. It sets and
// restores the style itself, so Render asks before setting the run's own style. Exactly filling
// the width counts as not fitting.
bool HTMLDocument::RunFits(const HTMLRun& run, uint32_t style, int32_t width) const {
    UnicodeSetStyle(style);
    const Pen pen = Pen::Current();
    int64_t w = run.indent;
    for (char16_t u : run.text)
        if (u != kNewline) w += pen.Advance(u);
    UnicodeRestoreStyle();
    return w < width;
}

// Offset of a line from the left margin. For centred and right-aligned text it adds up the words
// that will go on the line, stopping where the next would reach the available width. It needs the
// style to be set already, and takes alignment and indent from the run in which the position
// settles.
int32_t HTMLDocument::LineStartX(size_t run, size_t pos, int32_t available) const {
    Cursor c(*this, run, pos);
    if (c.End()) return 0;
    const HTMLRun& first = c.Run();
    if (!(first.style & kHtmlAlignMask)) return first.indent;
    const Pen pen = Pen::Current();
    int64_t measured = 0;
    while (!c.End() && c.Unit() != kNewline) {
        if (c.Unit() == kSpace) {
            measured += pen.Advance(kSpace);
            c.Next();
            continue;
        }
        const RunPos word = c.at;
        const int32_t w = WordWidth(word.r, word.p);
        if (measured + w >= available) break;
        measured += w;
        // Past the word: up to a space, a newline or the break WordWidth stopped at.
        for (;;) {
            const char16_t u = c.Unit();
            if (u == kSpace || u == kNewline) break;
            c.Next();
            if (c.End() || UnicodeCanBreakBetween(u, c.Unit())) break;
        }
    }
    // The room left over, less one pixel to match the strict comparison used for wrapping. With
    // 200 available, no indent and 100 measured, 99 is free: right alignment starts at 99,
    // centring at 49. When nothing is free the line starts at its indent.
    const int64_t free = int64_t(available) - first.indent - measured - 1;
    if (free < 0) return first.indent;
    return static_cast<int32_t>(first.indent + ((first.style & kHtmlRight) ? free : free / 2));
}

// ---- drawing ------------------------------------------------------------------------------------

void HTMLDocument::AddHit(int32_t link, int32_t left, int32_t top, int32_t right) {
    // Link numbers outside the list and empty spans leave no rectangle, so a link that wraps gets
    // one for each line it has something on.
    if (link < 0 || size_t(link) >= links_.size() || right <= left) return;
    auto& rects = links_[size_t(link)]->rects;
    if (rects.size() < size_t(kHtmlMaxLinkRects)) rects.push_back({left, top, right, top + kHtmlLineHeight});
}

int32_t HTMLDocument::Render(const Surface16& buffer, const Rect* clipRect, int32_t scrollY, int32_t selectionStart,
                             int32_t selectionEnd, bool clear) {
    // Lays out and paints the whole document and returns its full height, which does not depend on
    // how far it is scrolled, because lines outside the clip are laid out as well. A surface that
    // can't be drawn to, missing fonts or an empty document give 0.
    if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0 || buffer.pitch < buffer.width) return 0;
    if (!UnicodeFontsLoaded()) UnicodeLoadFonts();
    if (!UnicodeFontsLoaded() || runs_.empty()) return 0;
    // Rectangles and anchor heights belong to the latest layout. Without this reset, clicks would
    // still hit where links were before scrolling or resizing.
    for (auto& l : links_) {
        l->rects.clear();
        l->anchorY = -1;
    }
    const Rect clip = clipRect ? clipRect->intersect(buffer.bounds()) : buffer.bounds();
    const Canvas canvas{buffer, clip};
    if (clear)
        for (int32_t y = clip.top; y < clip.bottom; ++y)
            canvas.HLine(clip.left, clip.right, y, static_cast<uint16_t>(backgroundColour));
    if (scrollY < 0) scrollY = 0;

    const int32_t x0 = clip.left + leftMargin;
    const int32_t limit = clip.right - rightMargin;
    const int32_t available = limit - x0;
    int32_t lineTop = clip.top + topMargin - scrollY;
    int32_t lines = 1;
    // The first line starts at the margin itself. Indent and alignment come in through newLine,
    // and since block tags put a newline in front of their content, that content gets both.
    int32_t x = x0;
    const bool wrapping = !(flags_ & (kHtmlDocNewlineSkipped | kHtmlDocNoWrap | kHtmlDocDots));
    const bool dots = (flags_ & kHtmlDocDots) != 0;
    // The ends may come in either order. With start 5 and end 2, units 2 to 4 are inverted and the
    // caret stands at 5; with start 2 and end 5 the same units are inverted and no separate caret
    // is drawn, as unit 2 is selected.
    const int32_t selLo = std::min(selectionStart, selectionEnd), selHi = std::max(selectionStart, selectionEnd);
    int64_t k = 0;  // units laid out so far
    bool caretDrawn = false;
    int32_t dotsLeft = 0;
    bool skipLine = false;
    char16_t previous = 0;
    bool lineHasUnits = false;
    const size_t count = (flags_ & kHtmlDocFirstRunOnly) ? 1 : runs_.size();
    // The width of the next three units from a unit (fewer before a newline or the end), in the
    // current run's pen, for the dots of a shortened text. Kept as a running sum: asked at the
    // next unit of the same run, it drops the first unit and measures only the one after the last.
    struct {
        bool valid = false;
        size_t run = 0, pos = 0;
        int n = 0;
        bool stopped = false;
        int64_t sum = 0;
        int32_t advances[3] = {};
    } ahead;
    Cursor aheadEnd(*this, 0, 0);
    auto widthAhead = [&](size_t ri, size_t i, const Pen& pen) {
        // For "abcd", the call at a measures a, b and c; the call at b drops a and measures just
        // d. After a newline or in a new run the condition fails, and the sum starts afresh.
        if (ahead.valid && ahead.run == ri && ahead.pos + 1 == i && ahead.n > 0) {
            ahead.sum -= ahead.advances[0];
            ahead.advances[0] = ahead.advances[1];
            ahead.advances[1] = ahead.advances[2];
            --ahead.n;
        } else {
            aheadEnd.at = {ri, i};
            aheadEnd.Settle();
            ahead.n = 0;
            ahead.sum = 0;
            ahead.stopped = false;
        }
        while (ahead.n < 3 && !ahead.stopped) {
            if (aheadEnd.End() || aheadEnd.Unit() == kNewline) {
                ahead.stopped = true;
                break;
            }
            const int32_t a = pen.Advance(aheadEnd.Unit());
            ahead.advances[ahead.n++] = a;
            ahead.sum += a;
            aheadEnd.Next();
        }
        ahead.valid = true;
        ahead.run = ri;
        ahead.pos = i;
        return static_cast<int32_t>(ahead.sum);
    };

    for (size_t ri = 0; ri < count; ++ri) {
        const HTMLRun& run = *runs_[ri];
        uint16_t colour;
        if (run.style & kHtmlLinked) {
            const HTMLLink* l = run.link >= 0 && size_t(run.link) < links_.size() ? links_[size_t(run.link)].get() : nullptr;
            // Visited if followed from this document, or if any document added the same address to
            // the ring and it is still held there.
            const bool visited = l && (l->followed || FollowedLinks::Contains(l->address));
            colour = static_cast<uint16_t>(visited ? visitedLinkColour : linkColour);
        } else {
            colour = static_cast<uint16_t>(run.colour < 0 ? textColour : run.colour);
        }
        uint32_t style = run.style;
        // Tries the run as it is, then without big, then small. A run that wasn't big has already
        // failed at normal size and goes straight to small. The result isn't measured again.
        if ((flags_ & kHtmlDocFitFont) && !RunFits(run, style, available)) {
            const bool big = (style & kHtmlBig) != 0;
            style &= ~kHtmlBig;
            if (!big || !RunFits(run, style, available)) style |= kHtmlSmall;
        }
        // Paired with the UnicodeRestoreStyle at the end of the loop body; an early exit in
        // between would leave the style set for other users of the module.
        UnicodeSetStyle(style);
        const Pen pen = Pen::Current();
        HTMLLink* link = run.link >= 0 && size_t(run.link) < links_.size() ? links_[size_t(run.link)].get() : nullptr;
        // Adding the scroll offset cancels the one taken off lineTop, so the height is the same at
        // any scroll position. The -1 test keeps the first run of a link from being overruled by
        // its later ones.
        if (link && link->anchorY == -1) link->anchorY = scrollY + lineTop;
        int32_t partStart = x;
        auto newLine = [&](size_t nextPos) {
            if (link) AddHit(run.link, partStart, lineTop, std::min(clip.right, x));
            lineTop += kHtmlLineHeight;
            ++lines;
            // With a newline as the last unit of a run, the position settles in the next run. The
            // line after a closing CENTER therefore follows the alignment of the text after it,
            // not the centred one.
            x = x0 + LineStartX(ri, nextPos, available);
            partStart = x;
            dotsLeft = 0;
            skipLine = false;
            lineHasUnits = false;
        };
        auto cell = [&](int64_t index, int32_t left, int32_t width) {
            // A selected unit is inverted whole; otherwise a one-pixel caret is drawn at the start
            // position, once per render.
            if (index >= selLo && index < selHi) {
                canvas.Invert(left, int64_t(left) + width, lineTop, int64_t(lineTop) + kHtmlLineHeight, true);
            } else if (!caretDrawn && selectionStart >= 0 && index == selectionStart) {
                canvas.Invert(left, int64_t(left) + 1, lineTop, int64_t(lineTop) + kHtmlLineHeight, false);
                caretDrawn = true;
            }
        };
        const std::u16string& text = run.text;
        // k grows with every unit, including newlines, skipped spaces and units hidden behind the
        // dots, so it stays the index that the selection uses.
        for (size_t i = 0; i < text.size(); ++i, ++k) {
            const char16_t u = text[i];
            if (u == kNewline) {
                if (flags_ & kHtmlDocNewlineSkipped) continue;
                // A newline has no width of its own, so a selected one is shown as a block 8
                // pixels wide.
                cell(k, x, 8);
                newLine(i + 1);
                previous = u;
                continue;
            }
            if (skipLine) continue;
            char16_t shown = u;
            if (dots) {
                // Once the next three units would reach the limit, this one and the two after it
                // are drawn as dots and the rest of the line is skipped until a newline. Looking
                // three ahead leaves room before the limit is passed.
                if (dotsLeft == 0 && x + widthAhead(ri, i, pen) >= limit) dotsLeft = 3;
                if (dotsLeft > 0) {
                    shown = u'.';
                    if (--dotsLeft == 0) skipLine = true;
                }
            }
            const uint8_t* rows = nullptr;
            UnicodeGlyphInfo gi;
            const int32_t advance = pen.Advance(shown, &rows, &gi);
            if (rows) {
                // Wraps before a glyph where a break is allowed and the word ahead would reach the
                // limit. lineHasUnits keeps a word wider than the line from leaving an empty line
                // before it.
                if (wrapping && lineHasUnits && UnicodeCanBreakBetween(previous, u) && x + WordWidth(ri, i) >= limit)
                    newLine(i);
                canvas.Glyph(rows, gi, x, lineTop, colour, pen);
                if (pen.underline) canvas.HLine(x, int64_t(x) + advance, lineTop + kUnicodeUnderlineRow, colour);
                cell(k, x, advance);
                x += advance;
                lineHasUnits = true;
            } else if (advance > 0) {
                // A space is dropped at a wrap instead of starting the next line. With the limit
                // at 100, x at 80, a word of 16 and a space of 4, the sum is 100, so the line
                // breaks here.
                if (wrapping && x + WordWidth(ri, i + 1) + advance >= limit) {
                    newLine(i + 1);
                    previous = u;
                    continue;
                }
                if (pen.underline) canvas.HLine(x, int64_t(x) + advance, lineTop + kUnicodeUnderlineRow, colour);
                cell(k, x, advance);
                x += advance;
                lineHasUnits = true;
            } else {
                cell(k, x, 0);
            }
            previous = u;
        }
        if (link) AddHit(run.link, partStart, lineTop, std::min(clip.right, x));
        // The caret after the last unit of a run has no cell of its own and is drawn here. At a
        // border between runs this comes before the next run's first cell, and caretDrawn prevents
        // a second one.
        if (!caretDrawn && selectionStart >= 0 && k == selectionStart) {
            canvas.Invert(x, int64_t(x) + 1, lineTop, int64_t(lineTop) + kHtmlLineHeight, false);
            caretDrawn = true;
        }
        UnicodeRestoreStyle();
    }
    return bottomMargin + topMargin + lines * kHtmlLineHeight;
}

// ---- lookups ------------------------------------------------------------------------------------

int32_t HTMLDocument::LinkAt(int32_t x, int32_t y, std::u16string& address) {
    // Uses the rectangles of the last Render. A miss, or an anchor without an address, gives -1.
    // For "#name" the result is that anchor's height and address stays empty; otherwise address is
    // filled and the result is 1 for an internal link, 0 for others. An empty address thus tells a
    // height from these flags.
    address.clear();
    for (auto& l : links_) {
        const bool hit =
            std::any_of(l->rects.begin(), l->rects.end(), [&](const Rect& r) { return r.contains({x, y}); });
        if (!hit) continue;
        if (l->address.empty()) return -1;
        l->followed = true;
        if (l->address[0] == u'#') {
            const std::u16string_view target = std::u16string_view(l->address).substr(1);
            for (const auto& other : links_)
                if (EqualNoCase(other->name, target)) return other->anchorY;
            return -1;
        }
        address = l->address;
        // Only whole addresses go into the ring; a jump inside the document marks just the link
        // object.
        FollowedLinks::Add(address);
        return l->internal ? 1 : 0;
    }
    return -1;
}

// The first run laid out as in Render (left-aligned), each unit's cell as (left, top) and one more
// entry for the end of the text; widths follow from the next cell on the same line.
bool HTMLDocument::LayoutFirstRun(const Rect& r, int32_t scrollY, std::vector<Point>& cells) const {
    // The wrapping tests below repeat those of Render. A change to one has to be made in the
    // other, or clicks and carets will drift away from the drawn text.
    if (runs_.empty() || (flags_ & kHtmlDocReadOnly)) return false;
    if (!UnicodeFontsLoaded()) UnicodeLoadFonts();
    const HTMLRun& run = *runs_.front();
    if (scrollY < 0) scrollY = 0;
    const int32_t lineStart = r.left + leftMargin + run.indent;
    const int32_t limit = r.right - rightMargin;
    const bool wrapping = !(flags_ & (kHtmlDocNewlineSkipped | kHtmlDocNoWrap | kHtmlDocDots));
    UnicodeSetStyle(run.style);
    const Pen pen = Pen::Current();
    int32_t x = lineStart, top = r.top + topMargin - scrollY;
    bool lineHasUnits = false;
    char16_t previous = 0;
    cells.clear();
    cells.reserve(run.text.size() + 1);
    const std::u16string& t = run.text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t u = t[i];
        if (u == kNewline) {
            cells.push_back({x, top});
            if (flags_ & kHtmlDocNewlineSkipped) continue;
            x = lineStart, top += kHtmlLineHeight, lineHasUnits = false, previous = u;
            continue;
        }
        const uint8_t* rows = nullptr;
        const int32_t advance = pen.Advance(u, &rows);
        if (rows) {
            if (wrapping && lineHasUnits && UnicodeCanBreakBetween(previous, u) && x + WordWidth(0, i) >= limit)
                x = lineStart, top += kHtmlLineHeight;
        } else if (advance > 0 && wrapping && x + WordWidth(0, i + 1) + advance >= limit) {
            // The space dropped at the wrap still gets a cell, at the end of its line, so cells
            // keeps one entry per unit and an index into it is an index into the text.
            cells.push_back({x, top});
            x = lineStart, top += kHtmlLineHeight, lineHasUnits = false, previous = u;
            continue;
        }
        cells.push_back({x, top});
        x += advance;
        lineHasUnits = lineHasUnits || advance > 0;
        previous = u;
    }
    cells.push_back({x, top});
    UnicodeRestoreStyle();
    return true;
}

int32_t HTMLDocument::CharIndexAt(int32_t x, int32_t y, const Rect* textRect, int32_t scrollY) const {
    // Maps a point to the index of a unit. Above the text, without a rectangle or for a read-only
    // document the result is -1; below the last line it is the text's length. cells always holds
    // the end entry, so front() and back() are valid.
    if (!textRect) return -1;
    std::vector<Point> cells;
    if (!LayoutFirstRun(*textRect, scrollY, cells)) return -1;
    const int32_t firstTop = cells.front().y;
    if (y < firstTop) return -1;
    const int32_t length = static_cast<int32_t>(cells.size()) - 1;
    const int32_t line = (y - firstTop) / kHtmlLineHeight;
    const int32_t top = firstTop + line * kHtmlLineHeight;
    if (top > cells.back().y) return length;
    // The units of the point's line: from the first cell at that top to the last one.
    int32_t from = -1, to = -1;
    for (int32_t i = 0; i <= length; ++i) {
        if (cells[size_t(i)].y != top) {
            if (from >= 0) break;
            continue;
        }
        if (from < 0) from = i;
        to = i;
    }
    if (from < 0) return length;
    if (x < cells[size_t(from)].x) return from;
    for (int32_t i = from; i < to; ++i) {
        const Point next = cells[size_t(i) + 1];
        // The last unit of a line has its successor on another line and counts as having no width
        // here. A point right of the text falls through to the return below: in "ab", newline,
        // "cd", a click beyond b gives 2, the newline itself.
        const int32_t right = next.y == top ? next.x : cells[size_t(i)].x;
        if (x >= cells[size_t(i)].x && x < right) return i;
    }
    return to;
}

bool HTMLDocument::CaretPosition(int32_t index, Point& out, const Rect* textRect, int32_t scrollY) const {
    if (!textRect || index < 0) return false;
    std::vector<Point> cells;
    if (!LayoutFirstRun(*textRect, scrollY, cells)) return false;
    // An index beyond the text is moved to the end entry, so the caret then stands after the last
    // unit.
    out = cells[std::min(size_t(index), cells.size() - 1)];
    return true;
}

// ---- mail header text ---------------------------------------------------------------------------

namespace {
bool IsFormSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
void SkipSpace(const char*& p) {
    while (IsFormSpace(*p)) ++p;
}
// "%Nc": n characters, whatever they are; the ones there are when the text ends sooner (then
// nothing more is read). The count taken.
int ReadChars(const char*& p, char* out, int n) {
    // Blanks are taken like other characters and no terminator is written; the zeroed fields of
    // the caller supply it. p stops at the text's end at the latest.
    int i = 0;
    for (; i < n && p[i]; ++i) out[i] = p[i];
    p += i;
    return i;
}
// "%d": blanks, a sign, digits; held in a long (saturated), then narrowed as the form narrows.
bool ReadDecimal(const char*& p, int& out) {
    // On failure the blanks have been passed, but a lone sign has not, and out is unchanged.
    SkipSpace(p);
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    unsigned long long v = 0;
    bool over = false;
    constexpr unsigned long long kLimit = 9223372036854775807ULL;
    for (; *q >= '0' && *q <= '9'; ++q) {
        // Tests before multiplying whether v * 10 plus the digit would exceed the limit. After an
        // overflow the remaining digits are still consumed, so p ends up behind the whole number.
        if (!over && v > (kLimit - unsigned(*q - '0')) / 10) over = true;
        if (!over) v = v * 10 + unsigned(*q - '0');
    }
    long long value;
    if (over)
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    // Keeps the low 32 bits: 4294967297 becomes 1, and a number saturated at the positive end
    // becomes -1. Range checks are therefore up to the caller.
    out = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    p = q;
    return true;
}
}  // namespace

int ReadMailDateFields(const char* p, MailDateFields& f) {
    // Reads as sscanf would with "%4c %3c %d %d:%d:%d %d %15s" and returns its count: 8 with a
    // zone, 7 without, -1 when there is nothing to read. The weekday takes four characters, so it
    // includes the blank after a three-letter name.
    f = MailDateFields{};
    if (!p) return -1;
    const int weekday = ReadChars(p, f.weekday, 4);
    // A field cut short by the end of the text still counts as read, which is why a partial
    // weekday gives 1 and a partial month 2.
    if (weekday < 4) return weekday > 0 ? 1 : -1;
    SkipSpace(p);
    const int month = ReadChars(p, f.month, 3);
    if (month < 3) return month > 0 ? 2 : 1;
    SkipSpace(p);
    int* const numbers[] = {&f.day, &f.hours, &f.minutes, &f.seconds, &f.year};
    for (int i = 0; i < 5; ++i) {
        if (i == 2 || i == 3) {  // the ':' before minutes and seconds, matched as it stands
            // When field i fails, the weekday, the month and i numbers have been read, hence 2 +
            // i. For "14 07" the missing colon is found at i = 2 and gives 4. A blank before the
            // colon fails too, while one after it is skipped by ReadDecimal.
            if (*p != ':') return 2 + i;
            ++p;
        } else if (i == 4) {
            SkipSpace(p);
        }
        if (!ReadDecimal(p, *numbers[i])) return 2 + i;
    }
    SkipSpace(p);
    int n = 0;
    // Stops at 15 characters so that the zero from the reset struct still ends the string, which
    // needs room for 16. ParseMailDate measures it with strlen.
    while (n < 15 && p[n] && !IsFormSpace(p[n])) {
        f.zone[n] = p[n];
        ++n;
    }
    return n > 0 ? 8 : 7;
}

int ParseMailDate(std::tm* out, const char* text) {
    // Returns 0 with the date in local time, -1 for missing or blank text, -2 for a form it can't
    // read, -3 for a year or date it can't convert, and -4 when the local conversion fails. Once
    // both pointers are given, out is all zero for every result but 0.
    if (!out || !text) return -1;
    *out = std::tm{};
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    if (!*text) return -1;
    MailDateFields f;
    const int fields = ReadMailDateFields(text, f);
    char* const month = f.month;
    char* const zone = f.zone;
    const int day = f.day, hours = f.hours, minutes = f.minutes, seconds = f.seconds, year = f.year;
    if (fields < 7) return -2;
    // A year a mail can carry: outside it the conversion and the broken-down year would leave the
    // range of an int.
    if (year < kMailMinYear || year > kMailMaxYear) return -3;
    // Without a zone the time is taken as universal time; the two-letter branch below gives it
    // offset 0.
    if (fields == 7) std::strcpy(zone, "UT");
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    const char m0 = up(month[0]), m1 = up(month[1]), m2 = up(month[2]);
    int mon;
    // Looks at no more letters than are needed to tell the months apart: J followed by A is
    // January, otherwise a third letter N means June and anything else July. Other spellings with
    // a known first letter are accepted as well.
    switch (m0) {
    case 'A': mon = m1 == 'P' ? 3 : 7; break;
    case 'D': mon = 11; break;
    case 'F': mon = 1; break;
    case 'J': mon = m1 == 'A' ? 0 : m2 == 'N' ? 5 : 6; break;
    case 'M': mon = m2 == 'R' ? 2 : 4; break;
    case 'N': mon = 10; break;
    case 'O': mon = 9; break;
    case 'S': mon = 8; break;
    default: return -2;
    }
    const size_t zl = std::strlen(zone);
    int offset = 0;
    const char z0 = up(zone[0]);
    if (zl == 1) {
        // A single letter other than J is accepted, but its offset stays 0 whichever letter it is.
        if (z0 < 'A' || z0 > 'Z' || z0 == 'J') return -2;
    } else if (zl == 2) {
        offset = 0;
    } else if (zl == 3) {
        // An S in the middle means standard time, anything else daylight time, one hour further
        // east: EST gives -300 minutes and EDT -240.
        const bool standard = up(zone[1]) == 'S';
        switch (z0) {
        case 'C': offset = standard ? -360 : -300; break;
        case 'E': offset = standard ? -300 : -240; break;
        case 'G': offset = 0; break;
        case 'M': offset = standard ? -420 : -360; break;
        case 'P': offset = standard ? -480 : -420; break;
        default: return -2;
        }
    } else if (zl == 5 && std::all_of(zone + 1, zone + 5, [](char c) { return c >= '0' && c <= '9'; })) {
        // Hours and minutes become minutes: "+0530" gives 5 * 60 + 30 = 330, and "-0530" gives
        // -330.
        offset = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 60 + (zone[3] - '0') * 10 + (zone[4] - '0');
        if (zone[0] == '-') offset = -offset;
    } else {
        return -2;
    }
    std::tm fields_tm{};
    fields_tm.tm_sec = seconds;
    fields_tm.tm_min = minutes;
    fields_tm.tm_hour = hours;
    fields_tm.tm_mday = day;
    fields_tm.tm_mon = mon;
    fields_tm.tm_year = year - 1900;
    fields_tm.tm_isdst = 0;
    int64_t when = 0;
    if (!platform::SecondsFromUtcFields(fields_tm, when)) return -3;
    // The fields were converted as if they were universal time, so the zone's offset is taken off
    // afterwards. For 12:00 EST, -300 minutes adds 18000 seconds and gives 17:00.
    when -= int64_t(offset) * 60;
    if (!platform::LocalFieldsFromSeconds(when, *out)) {
        *out = std::tm{};
        return -4;
    }
    return 0;
}

void ExtractDelimited(char16_t* out, const char16_t* text, char16_t opening, size_t capacity) {
    // capacity counts the terminator. From here on out always holds a terminated string, empty
    // when the opening mark isn't found on the first line.
    if (!out || capacity == 0) return;
    out[0] = 0;
    if (!text) return;
    size_t i = 0;
    while (text[i] && text[i] != u'\r' && text[i] != u'\n' && text[i] != opening) ++i;
    // The second test is needed for an opening of 0, which would otherwise match the terminator
    // and send the copy loop past the end of the text.
    if (text[i] != opening || !opening) return;
    const char16_t partner = opening == u'(' ? u')' : opening == u'<' ? u'>' : opening == u'{' ? u'}'
                             : opening == u'[' ? u']' : opening;
    size_t o = 0;
    // Stops at the partner, the end of the line or the full buffer, so a missing partner yields
    // the rest of the line. With capacity 4, "(abcdef)" gives "abc". Marks without a bracket
    // partner, such as quotes, end at their next occurrence.
    for (++i; text[i] && text[i] != partner && text[i] != u'\r' && text[i] != u'\n' && o + 1 < capacity; ++i)
        out[o++] = text[i];
    out[o] = 0;
}
