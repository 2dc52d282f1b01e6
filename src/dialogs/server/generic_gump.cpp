/*
 * Parses a server's layout text into a tree of elements, composes the part of it that shows into
 * the window's bitmap, and turns clicks and keys into element state and a reply. The constructor
 * parses and measures; the first Draw composes. Pages, button states and typed text live in the
 * tree, and pressed and focused are plain pointers into it, so they are good as long as the tree
 * is. Draw composes again by itself only when there is no frame or more of it has come into view,
 * so code that changes an element's look must call Redraw.
 */
#include "dialogs/server/generic_gump.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>

#include "controls/input_control_gump.h"
#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/speech_messages.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_mouse.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/keyboard.h"

using namespace GenericLayout;

namespace {

// Unicode font 0 for the scope of a measurement or a drawing; the font before it comes back.
class UnicodeFontScope {
  public:
    // The Unicode functions work on one current font, so the old one is restored by the destructor
    // on each way out of the scope. Copying is deleted because a copy would restore the font a
    // second time.
    UnicodeFontScope() : saved_(UnicodeGetFont()) { UnicodeSetFont(kUnicodeFont); }
    ~UnicodeFontScope() { UnicodeSetFont(saved_); }
    UnicodeFontScope(const UnicodeFontScope&) = delete;
    UnicodeFontScope& operator=(const UnicodeFontScope&) = delete;

  private:
    int32_t saved_;
};

Size GumpArtSize(int32_t art) { return GetGumpSize(art); }
// Takes the art number with the item offset 0x4000 already added, as the tilepic statement passes
// it.
Size ItemArtSize(int32_t art) { return SkipDrawHandler::size(GetArt(art)); }

// Space, tab, CR and LF, looked up: the parser asks of every byte of a layout.
constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\r'] = t['\n'] = true;
    return t;
}();
// The cast matters where char is signed: a byte of 0x80 or more would otherwise index before the
// table.
bool IsBlank(char c) { return kBlanks[uint8_t(c)]; }

// A number: an optional '-' and digits, saturated to 32 bits. False when the word is none.
bool ParseNumber(std::string_view word, int32_t& out) {
    // out is written only on success, so a word such as "12x" or a lone "-" leaves the caller's
    // number as it was.
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && word[i] == '-') negative = true, ++i;
    if (i >= word.size()) return false;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
        // Held at 2^31 after each digit, so the 64-bit value cannot overflow however long the word
        // is. The cap is one above INT32_MAX so that -2147483648 still comes out exactly;
        // 99999999999 becomes 2147483647 in the final clamp.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    out = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
}

// Counts the element itself and its ancestors: null is 0, an element in the root list is 1. Group
// uses it to bound nesting, and with it the depth of the recursive walks over the tree.
int32_t DepthOf(const GumpElement* e) {
    int32_t d = 0;
    for (; e; e = e->parent) ++d;
    return d;
}

// An index outside the lines gives an empty text and not a dropped statement. The copy is cut, the
// server's line stays whole.
std::u16string LineAt(const std::vector<std::u16string>& lines, int32_t index) {
    if (index < 0 || size_t(index) >= lines.size()) return {};
    std::u16string t = lines[size_t(index)];
    if (t.size() > kMaxShownUnits) t.resize(kMaxShownUnits);
    return t;
}

// Serves one layout: the page, the group and the numbers carry over from statement to statement,
// and Parse moves the result out at the end. The lines and the art sizes are held by reference and
// must outlive the parser.
class LayoutParser {
  public:
    LayoutParser(const std::vector<std::u16string>& lines, const LayoutArtSizes& art) : lines_(lines), art_(art) {}

    ParsedLayout Parse(const std::string& text) {
        // The layout ends at its first NUL; without one find gives npos, the largest size_t, and
        // the minimum is the text's size.
        const size_t end = std::min(text.size(), text.find('\0'));
        size_t i = 0;
        while (i < end) {
            const size_t open = text.find('{', i);
            if (open == std::string::npos || open >= end) break;
            i = open + 1;
            while (i < end && IsBlank(text[i])) ++i;
            // A statement whose '}' is missing runs to the end of the layout and is still carried
            // out, so a final "{page 1" counts.
            size_t close = text.find('}', i);
            if (close == std::string::npos || close > end) close = end;
            size_t last = close;
            while (last > i && IsBlank(text[last - 1])) --last;
            Statement(std::string_view(text).substr(i, last - i));
            i = close < end ? close + 1 : end;
        }
        if (out_.dropped)
            MVReport::warning("GenericGump: %zu layout statement(s) dropped (bad numbers, missing groups or caps).\n",
                              out_.dropped);
        return std::move(out_);
    }

  private:
    void Statement(std::string_view body) {
        // The keyword and the arguments the longest statement takes (the rest is never read).
        std::string_view words[kMaxArguments + 1];
        size_t count = 0, i = 0;
        // Trailing blanks make a pass in which j equals i, and that pass adds no word.
        while (i < body.size() && count < kMaxArguments + 1) {
            while (i < body.size() && IsBlank(body[i])) ++i;
            size_t j = i;
            while (j < body.size() && !IsBlank(body[j])) ++j;
            if (j > i) words[count++] = body.substr(i, j - i);
            i = j;
        }
        if (count == 0) return;
        char lower[16] = {};
        if (words[0].size() >= sizeof lower) return;  // no keyword is this long
        for (size_t k = 0; k < words[0].size(); ++k) {
            const char c = words[0][k];
            lower[k] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        const std::string_view key(lower, words[0].size());
        // Numbers missing at the end keep the previous statement's values.
        for (size_t k = 1; k < count; ++k)
            if (!ParseNumber(words[k], args_[k - 1])) break;
        // After "{gumppic 10 20 5}", "{gumppic 30}" therefore reads 30, 20, 5. A word that is no
        // number stops the reading in the same way: it and the words after it leave the old values
        // in place.
        const int32_t* a = args_;
        if (key == "page") {
            // Applies to the elements and groups made after it, which Make stamps with it; at the
            // root, page 0 shows on each page.
            page_ = a[0];
        } else if (key == "nodispose") {
            out_.disposable = false;
        } else if (key == "nomove") {
            out_.movable = false;
        } else if (key == "noclose") {
            out_.closable = false;
        } else if (key == "group") {
            Group(a[0]);
        } else if (key == "gumppic") {
            // The number is checked before its size is asked for, so the size function sees only
            // art numbers from 0 to kGumpArtLimit - 1.
            if (!GumpArtOk(a[2])) return Drop();
            auto e = Make(GumpElement::kGumpPic, a[0], a[1], art_.gump(a[2]));
            e->art = a[2];
            Add(std::move(e));
        } else if (key == "tilepic") {
            // The limit applies to the number without the 0x4000 offset. art keeps it without the
            // offset as well, and Redraw adds it again when drawing.
            if (a[2] < 0 || a[2] >= kItemArtLimit) return Drop();
            auto e = Make(GumpElement::kTilePic, a[0], a[1], art_.item(a[2] + 0x4000));
            e->art = a[2];
            Add(std::move(e));
        } else if (key == "resizepic") {
            if (!GumpArtOk(a[2]) || !SizeOk(a[3], a[4])) return Drop();
            auto e = Make(GumpElement::kResizePic, a[0], a[1], {a[3], a[4]});
            e->art = a[2];
            Add(std::move(e));
        } else if (key == "text") {
            std::u16string t = LineAt(lines_, a[3]);
            // The size must be measured in the font that Redraw later draws with. The two extra
            // pixels each way leave one on each side for the outline, which is why the letters
            // start at x + 1, y + 1.
            UnicodeFontScope font;
            const UnicodeTextInfo info = UnicodeCalcInfo(t.c_str());
            auto e = Make(GumpElement::kText, a[0], a[1], {info.width + 2, info.height + 2});
            e->art = a[2];
            e->text = std::move(t);
            Add(std::move(e));
        } else if (key == "croppedtext") {
            if (!SizeOk(a[2], a[3])) return Drop();
            auto e = Make(GumpElement::kCroppedText, a[0], a[1], {a[2] + 2, a[3] + 2});
            e->art = a[4];
            e->text = LineAt(lines_, a[5]);
            Add(std::move(e));
        } else if (key == "textentry") {
            if (!SizeOk(a[2], a[3])) return Drop();
            auto e = Make(GumpElement::kTextEntry, a[0], a[1], {a[2] + 2, a[3] + 2});
            e->art = a[4];
            e->id = a[5];
            e->text = LineAt(lines_, a[6]);
            Add(std::move(e));
        } else if (key == "button") {
            // The second art is shown while the button is held down, but the size comes from the
            // first. The sixth number is both the page flag and the page: "{button 5 5 1 2 1 0 7}"
            // replies with id 7, while "{button 5 5 1 2 0 3 7}" turns to page 3.
            if (!GumpArtOk(a[2]) || !GumpArtOk(a[3])) return Drop();
            auto e = Make(GumpElement::kButton, a[0], a[1], art_.gump(a[2]));
            e->art = a[2];
            e->secondArt = a[3];
            e->flags = (a[4] != 0 ? GumpElement::kReplyButton : 0) | (a[5] != 0 ? GumpElement::kPageButton : 0);
            e->param = a[5];
            e->id = a[6];
            Add(std::move(e));
        } else if (key == "checkbox" || key == "radio") {
            // The fifth number is the starting state, where any value but 0 means set. As with a
            // button, the size is that of the first art whatever the state.
            if (!GumpArtOk(a[2]) || !GumpArtOk(a[3])) return Drop();
            auto e = Make(key == "radio" ? GumpElement::kRadio : GumpElement::kCheckBox, a[0], a[1],
                          art_.gump(a[2]));
            e->art = a[2];
            e->secondArt = a[3];
            e->param = a[4];
            e->state = a[4] != 0;
            e->id = a[5];
            Add(std::move(e));
        }
        // Any other keyword is ignored.
    }

    static bool GumpArtOk(int32_t art) { return art >= 0 && art < kGumpArtLimit; }
    // A zero side is accepted here; such an element stays in the tree and counts against the cap.
    static bool SizeOk(int32_t w, int32_t h) { return w >= 0 && h >= 0 && w <= kMaxFrameSide && h <= kMaxFrameSide; }
    void Drop() { ++out_.dropped; }

    // x and y are taken as they come, up to the limits of 32 bits, so later sums with width and
    // height are made in 64 bits.
    std::unique_ptr<GumpElement> Make(int32_t kind, int32_t x, int32_t y, Size size) {
        auto e = std::make_unique<GumpElement>();
        e->kind = kind;
        e->x = x;
        e->y = y;
        e->width = size.width;
        e->height = size.height;
        e->page = page_;
        e->group = group_;
        return e;
    }

    // The list the current group's element holds (the root at group 0); null when that group
    // does not exist.
    std::vector<std::unique_ptr<GumpElement>>* Target(GumpElement*& parent) {
        parent = nullptr;
        if (group_ == 0) return &out_.roots;
        parent = groupElement_;
        // Null makes Add and Group drop what they were about to add.
        return parent ? &parent->children : nullptr;
    }

    void Add(std::unique_ptr<GumpElement> e) {
        GumpElement* parent = nullptr;
        auto* list = Target(parent);
        if (!list || out_.elements >= kMaxElements) return Drop();
        // A raw pointer is enough: each element has its own heap allocation, so a growing list
        // moves the owning pointers and not the elements.
        e->parent = parent;
        list->push_back(std::move(e));
        ++out_.elements;
    }

    // Searches depth first in layout order, so the first of several groups with one number is
    // found.
    GumpElement* Find(int32_t number) {
        for (auto& r : out_.roots) {
            if (r->kind == GumpElement::kGroup && r->group == number) return r.get();
            if (GumpElement* g = r->FindGroup(number)) return g;
        }
        return nullptr;
    }

    // A new group goes inside the current one: "{group 1}{group 2}" makes 2 a child of 1, while
    // "{group 1}{group 0}{group 2}" makes them siblings at the root. Groups count against the
    // element cap like the rest.
    void Group(int32_t number) {
        if (number != 0) {
            GumpElement* parent = nullptr;
            auto* list = Target(parent);
            if (!list || out_.elements >= kMaxElements || DepthOf(parent) >= kMaxGroupDepth) {
                Drop();
            } else {
                auto g = Make(GumpElement::kGroup, 0, 0, {0, 0});
                // Make has stamped the enclosing group's number; the group itself needs its own,
                // which Find and FindGroup compare.
                g->group = number;
                // A group on a page starts on its own page, so that its children of that page show.
                g->currentPage = page_ != 0 ? page_ : 1;
                g->parent = parent;
                list->push_back(std::move(g));
                ++out_.elements;
            }
        }
        group_ = number;
        // Looked up again and not taken from the group just made. With a repeated number the first
        // group in the tree gets the elements that follow; if the group was dropped and no other
        // has its number, this is null and Add drops them.
        groupElement_ = number != 0 ? Find(number) : nullptr;
    }

    const std::vector<std::u16string>& lines_;
    const LayoutArtSizes& art_;
    ParsedLayout out_;
    int32_t args_[kMaxArguments] = {};
    int32_t page_ = 0;
    int32_t group_ = 0;
    GumpElement* groupElement_ = nullptr;
};

// The hue table is asked one above the layout's number, in 64 bits so that INT32_MAX + 1 does not
// overflow. Without an entry the text is 0x7FFF, white in 5-5-5.
uint16_t TextColour(int32_t hue) {
    const HueManager::HueEntry* e = HueManager::Hue(int64_t(hue) + 1);
    return e ? e->colours[kTextHueIndex] : 0x7FFF;
}

// The part `from` of the picture copied into the frame with its top-left at (x, y), without its
// zero pixels (in 5-6-5 when the presentation uses it).
MV_NO_COVERAGE void CopyWithoutZeros(const Bitmap16& picture, const Rect& from, Bitmap16& frame, int32_t x, int32_t y) {
    const bool to565 = GraphicManager::uses565();
    // Limits the source to the picture, so the rows and columns read below exist; the target is
    // checked separately against the frame.
    const Rect part = from.intersect({0, 0, picture.width, picture.height});
    for (int32_t row = part.top; row < part.bottom; ++row) {
        const int64_t fy = int64_t(y) + row - part.top;
        if (fy < 0 || fy >= frame.height) continue;
        const uint16_t* src = picture.row(row);
        uint16_t* dst = frame.row(int32_t(fy));
        for (int32_t col = part.left; col < part.right; ++col) {
            const int64_t fx = int64_t(x) + col - part.left;
            // Zero means clear: skipping it keeps what earlier elements have drawn at that pixel.
            if (fx < 0 || fx >= frame.width || src[col] == 0) continue;
            dst[fx] = to565 ? To565(src[col]) : src[col];
        }
    }
}

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The rectangle of width x height at (x, y), its far edges held to 32 bits.
Rect Box(int32_t x, int32_t y, int64_t w, int64_t h) {
    return {x, y, Clamp32(int64_t(x) + w), Clamp32(int64_t(y) + h)};
}

Rect Grown(const Rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The test for empty comes first because a negative width or height would turn into a huge
// unsigned area.
uint64_t Area(const Rect& r) { return r.empty() ? 0 : uint64_t(r.width()) * uint64_t(r.height()); }

// An empty inner rectangle counts as held, so a window with nothing on the screen is not composed
// again at each Draw.
bool Holds(const Rect& outer, const Rect& inner) {
    return inner.empty() || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                             inner.bottom <= outer.bottom);
}

// The budget of one redraw never falls below that of a 640 x 480 window.
constexpr uint64_t kBudgetFloor = 640 * 480;
// Zero means no extra cap; the test hook sets it to make a redraw run out early.
uint64_t g_budgetCap = 0;

// Visits shown elements in layout order, a group before its children, so later ones are drawn over
// earlier ones. With no group the root page decides; inside a group its own page does. A hidden
// group hides its whole subtree.
template <typename F>
void ForEachShown(std::vector<std::unique_ptr<GumpElement>>& list, F&& f, const GumpElement* group, int32_t rootPage) {
    for (auto& e : list) {
        const bool shown = group ? group->ShowsChild(*e) : (e->page == 0 || e->page == rootPage);
        if (!shown) continue;
        f(*e);
        if (e->kind == GumpElement::kGroup) ForEachShown(e->children, f, e.get(), rootPage);
    }
}

// Unlike ForEachShown this ignores pages, so the reply also covers elements that are not on
// display.
template <typename F>
void ForEachInTree(const std::vector<std::unique_ptr<GumpElement>>& list, F&& f) {
    for (const auto& e : list) {
        f(*e);
        ForEachInTree(e->children, f);
    }
}

}  // namespace

// ---- elements -----------------------------------------------------------------------------------

GumpElement* GumpElement::FindGroup(int32_t number) {
    // Looks at a child before that child's own descendants, and does not test the element it is
    // called on; the parser's Find does that for the roots.
    for (auto& c : children) {
        if (c->kind == kGroup && c->group == number) return c.get();
        if (GumpElement* g = c->FindGroup(number)) return g;
    }
    return nullptr;
}

// A group is not hit itself; the last shown child that is hit wins, because it is drawn on top.
// Children's coordinates are the window's, not relative to the group, so the point is passed on
// unchanged.
GumpElement* GumpElement::HitTest(int32_t px, int32_t py) {
    if (kind == kGroup) {
        GumpElement* hit = nullptr;
        for (auto& c : children)
            if (ShowsChild(*c))
                if (GumpElement* h = c->HitTest(px, py)) hit = h;
        return hit;
    }
    // Added in 64 bits because x comes from the server: 2147483640 + 100 would overflow 32 bits.
    // The right and bottom edges are outside.
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    return px >= x && px < right && py >= y && py < bottom ? this : nullptr;
}

LayoutArtSizes DefaultLayoutArtSizes() { return {&GumpArtSize, &ItemArtSize}; }

ParsedLayout ParseLayout(const std::string& layout, const std::vector<std::u16string>& lines,
                         const LayoutArtSizes& art) {
    // Either function may be left null and then falls back to the real art, so a caller can
    // replace just one of them.
    LayoutArtSizes a = art;
    if (!a.gump) a.gump = &GumpArtSize;
    if (!a.item) a.item = &ItemArtSize;
    return LayoutParser(lines, a).Parse(layout);
}

std::u16string CroppedText(const std::u16string& text, int32_t width) {
    // Measured in the current font, which the caller must have selected. The character that
    // reaches the limit is kept: with width 50, dots of 9 and characters of 8, five give 40 + 9 =
    // 49 and the sixth stops the loop at 57. The result can thus be wider than asked; Redraw cuts
    // it at the element's box.
    if (UnicodeCalcInfo(text.c_str()).width <= width) return text;
    const int32_t dots = UnicodeGetStringWidth(u"...");
    std::u16string out;
    int32_t used = 0;
    for (char16_t c : text) {
        out.push_back(c);
        used += UnicodeGetCharWidth(c);
        if (used + dots >= width) break;
    }
    return out + u"...";
}

// ---- the window ---------------------------------------------------------------------------------

GenericGump::GenericGump(int32_t px, int32_t py, const std::string& layout, const std::vector<std::u16string>& lines,
                         uint32_t serialIn, uint32_t id)
    : CGump(px, py, nullptr, nullptr, 1, 1, 1), serial(serialIn), gumpId(id) {
    debugName = "generic gump";
    normalX = px;
    normalY = py;
    ParsedLayout parsed = ParseLayout(layout, lines);
    elements = std::move(parsed.roots);
    movable = parsed.movable;
    disposable = parsed.disposable;
    closable = parsed.closable;
    // Composed at its first draw: a window the server replaces or closes before it shows costs
    // its parsing and no pictures (a flood of one layout replaces it thousands of times a second).
    FitFrame(false);
    // The gump list owns the window from here on, which is why the opener can call new and keep no
    // pointer.
    CGumpManager::AddGump(this, nullptr);
}

GenericGump::~GenericGump() = default;

void GenericGump::OnClose() {
    if (CGumpManager::GetFocus() == this) {
        // Cleared before the focus goes, so that a LoseFocus called by the change finds no entry
        // and does not redraw a closing window.
        focused = nullptr;
        CGumpManager::SetFocus(nullptr);
    }
}

Rect GenericGump::VisiblePart(int32_t w, int32_t h) const {
    const Rect frame{0, 0, w, h};
    const Size screen = g_frame.size;
    // With no screen size yet the whole frame counts as visible.
    if (screen.empty()) return frame;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // The screen's rectangle in window coordinates. A 300 x 200 window at (-100, 50) on an 800 x
    // 600 screen gives left 100, top -50, right 900, bottom 550, and the visible part is (100, 0)
    // to (300, 200).
    const int64_t left = -int64_t(sx), top = -int64_t(sy);
    return frame.intersect({Clamp32(left), Clamp32(top), Clamp32(left + screen.width), Clamp32(top + screen.height)});
}

// With make false a window that has no frame gets its size only; one that has a frame is still
// cleared or remade.
void GenericGump::FitFrame(bool make) {
    // The frame is as large as what is shown (never past the cap); everything else stays clear.
    int64_t w = 1, h = 1;
    ForEachShown(
        elements,
        [&](GumpElement& e) {
            if (e.kind == GumpElement::kGroup) return;
            w = std::max(w, int64_t(e.x) + e.width);
            h = std::max(h, int64_t(e.y) + e.height);
        },
        nullptr, currentPage);
    if (w > kMaxFrameSide || h > kMaxFrameSide) {
        if (!clipLogged_)
            MVReport::warning("GenericGump 0x%08X: a frame of %lld x %lld clipped to %d x %d.\n", unsigned(gumpId),
                              (long long)w, (long long)h, int(kMaxFrameSide), int(kMaxFrameSide));
        clipLogged_ = true;
        w = std::min<int64_t>(w, kMaxFrameSide);
        h = std::min<int64_t>(h, kMaxFrameSide);
    }
    // One frame per size: a redraw at the same size clears what the last one composed. The first
    // is made by the first composition.
    redrawWork = 0;
    Bitmap16* f = frames[0].get();
    if (f && f->width == w && f->height == h) {
        // Only the part composed last time can hold pixels, so clearing that is enough. This needs
        // composed_ to describe this very frame, which is why it is reset below only after the
        // clearing.
        for (int32_t row = composed_.top; row < composed_.bottom; ++row)
            std::fill_n(f->row(row) + composed_.left, composed_.width(), uint16_t(0));
        redrawWork += Area(composed_);
    } else if (f || make) {
        RemakeBitmap(frames[0], uint16_t(w), uint16_t(h));
        redrawWork += uint64_t(w) * uint64_t(h);
    }
    width = rowPitch = int32_t(w);
    height = int32_t(h);
    composed_ = {};
}

void GenericGump::SetRedrawBudgetCapForTest(uint64_t pixels) { g_budgetCap = pixels; }

void GenericGump::Redraw() {
    FitFrame(true);
    // Only the part of the frame on the screen is composed; Draw composes again when more of it
    // comes into view.
    const Rect visible = VisiblePart(width, height);
    // Set even when nothing is visible: Draw compares against it, and composes again once some of
    // the window comes onto the screen.
    composed_ = visible;
    if (visible.empty()) {
        drawnWork += redrawWork;
        return;
    }
    Bitmap16* f = frames[0].get();
    // The floor keeps small windows from running out: 200 x 100 visible pixels are 20,000, but the
    // budget is still kRedrawScreens times 307,200. The clearing done by FitFrame is already in
    // redrawWork and counts against it.
    uint64_t budget = kRedrawScreens * std::max(Area(visible), kBudgetFloor);
    if (g_budgetCap) budget = std::min(budget, g_budgetCap);
    Bitmap16& frame = *f;
    const Surface16 view = frame.view().clipped(visible);
    UnicodeFontScope font;
    size_t leftOut = 0;
    // Adds the work of a drawing, or refuses it (and every element after it) past the budget.
    auto afford = [&](uint64_t work) {
        if (leftOut == 0 && redrawWork + work <= budget) {
            redrawWork += work;
            return true;
        }
        ++leftOut;
        return false;
    };
    ForEachShown(
        elements,
        [&](GumpElement& e) {
            if (e.kind == GumpElement::kGroup) return;
            // Counted without being drawn, for the number in the warning.
            if (leftOut) {
                ++leftOut;
                return;
            }
            switch (e.kind) {
                case GumpElement::kGumpPic:
                case GumpElement::kButton:
                case GumpElement::kCheckBox:
                case GumpElement::kRadio: {
                    const int32_t art = e.kind == GumpElement::kGumpPic || !e.state ? e.art : e.secondArt;
                    // Read again here because the second art may differ in size from the first,
                    // which gave e.width and e.height.
                    const Size s = GetGumpSize(art);
                    const Rect part = Box(e.x, e.y, s.width, s.height).intersect(visible);
                    if (part.empty() || !afford(Area(part))) break;
                    DrawGump(CopyPixels, art, view, {e.x, e.y});
                    break;
                }
                case GumpElement::kTilePic: {
                    if (e.width <= 0 || e.height <= 0 || e.width > kMaxFrameSide || e.height > kMaxFrameSide) break;
                    const Rect part = Box(e.x, e.y, e.width, e.height).intersect(visible);
                    // Charged twice, for drawing into the scratch picture and for copying out of
                    // it.
                    if (part.empty() || !afford(2 * Area(part))) break;
                    // The scratch picture holds just the visible part, so the item is drawn
                    // shifted: with e.x at -10 and the part starting at 0 it is drawn at -10
                    // there, and its first ten columns are cut off.
                    Bitmap16 pic(uint16_t(part.width()), uint16_t(part.height()));
                    SkipDrawHandler::draw(CopyPixels, GetArt(e.art + 0x4000), pic.view(),
                                          {e.x - part.left, e.y - part.top});
                    CopyWithoutZeros(pic, {0, 0, pic.width, pic.height}, frame, part.left, part.top);
                    break;
                }
                case GumpElement::kResizePic: {
                    // Drawn even where none of it shows: its ornaments take their places alike.
                    if (!afford(Area(Box(e.x, e.y, e.width, e.height).intersect(visible)))) break;
                    GumpFrameRecord r;
                    r.x = e.x, r.y = e.y, r.width = e.width, r.height = e.height;
                    r.baseArt = e.art;
                    r.target = &frame;
                    r.clip = visible;
                    DrawGumpFrameRecord(r);
                    break;
                }
                case GumpElement::kText:
                case GumpElement::kTextEntry:
                case GumpElement::kCroppedText: {
                    // Two pixels of each side belong to the outline, so a side of 2 has no room
                    // for letters.
                    if (e.width <= 2 || e.height <= 2 || e.width > kMaxFrameSide + 2 || e.height > kMaxFrameSide + 2)
                        break;
                    // The text's picture is the element's size; only its part that shows and can hold
                    // the letters or their outline is drawn, into a scratch picture two pixels larger
                    // all round (within the picture), so that the outline there is the whole
                    // picture's.
                    const Rect picture = Box(e.x, e.y, e.width, e.height);
                    if (picture.intersect(visible).empty()) break;
                    std::u16string t = e.text;
                    // The state of an entry means it has the focus. The underscore is its caret
                    // and goes into this copy only, so it does not reach the reply.
                    if (e.kind == GumpElement::kTextEntry && e.state) t += u"_";
                    if (e.kind == GumpElement::kCroppedText) t = CroppedText(t, e.width);
                    const Rect ink = UnicodeTextInk(t.c_str(), {e.x + 1, e.y + 1});
                    // Take a 60 x 30 element at (10, 10) with ink from (11, 11) to (41, 23), all
                    // on the screen. One pixel for the outline makes part (10, 10) to (42, 24);
                    // two more make scratch (8, 8) to (44, 26), which the element's box cuts to
                    // (10, 10) to (44, 26).
                    const Rect part = Grown(ink.intersect(picture), 1).intersect(picture).intersect(visible);
                    if (part.empty()) break;
                    const Rect scratch = Grown(part, 2).intersect(picture);
                    // Three passes over the scratch picture are charged: the letters, the outline
                    // and the copy.
                    if (!afford(3 * Area(scratch))) break;
                    Bitmap16 pic(uint16_t(scratch.width()), uint16_t(scratch.height()));
                    UnicodeRenderText(pic.view(), t.c_str(), {e.x + 1 - scratch.left, e.y + 1 - scratch.top},
                                      TextColour(e.art));
                    OutlineImage16(pic.pixels.data(), pic.width, pic.height, kOutlineKey);
                    CopyWithoutZeros(pic, part.offset({-scratch.left, -scratch.top}), frame, part.left, part.top);
                    break;
                }
                default:
                    break;
            }
        },
        nullptr, currentPage);
    // redrawWork covers one redraw, drawnWork adds them up over the window's life.
    drawnWork += redrawWork;
    if (leftOut && !budgetLogged_) {
        MVReport::warning("GenericGump 0x%08X: %zu element(s) left out of a redraw past its budget.\n",
                          unsigned(gumpId), leftOut);
        budgetLogged_ = true;
    }
}

void GenericGump::Draw(const Rect& dirty) {
    // visible is the window's own flag here, not the rectangle of that name in Redraw. Composing
    // must come before the base class draws, because the first Draw finds no frame.
    if (visible && (!frames[0] || !Holds(composed_, VisiblePart(width, height)))) Redraw();
    CGump::Draw(dirty);
}

// The last hit wins, in keeping with the drawing order, so the element seen on top gets the click.
GumpElement* GenericGump::ElementAt(int32_t px, int32_t py) {
    GumpElement* hit = nullptr;
    for (auto& r : elements)
        if (Shown(*r))
            if (GumpElement* h = r->HitTest(px, py)) hit = h;
    return hit;
}

// Gaps between the elements are not part of the window for the mouse.
bool GenericGump::HitTest(int32_t px, int32_t py) { return ElementAt(px, py) != nullptr; }

void GenericGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 1);
    held = 1;
    // HandleLButtonUp finds the pressed element again through this point, and dragging measures
    // from it.
    pressX = px;
    pressY = py;
    GumpElement* e = ElementAt(px, py);
    if (!e) return;
    switch (e->kind) {
        case GumpElement::kButton:
            e->state = 1;
            pressed = e;
            Redraw();
            break;
        case GumpElement::kCheckBox:
        case GumpElement::kRadio:
            // The state changes on release, so there is nothing to redraw yet; pressed also keeps
            // a drag from moving the window.
            pressed = e;
            break;
        case GumpElement::kTextEntry:
            // The old focus must go first. If another entry of this window has it, LoseFocus
            // clears focused, and would clear the new entry if that were set already.
            CGumpManager::KillFocus();
            CGumpManager::SetFocus(this);
            e->state = 1;
            focused = e;
            Redraw();
            break;
        default:
            break;
    }
}

void GenericGump::Release(GumpElement& e, int32_t px, int32_t py, bool& closed) {
    pressed = nullptr;
    // A press takes effect only if the release lands on the same element, so sliding off before
    // letting go cancels it.
    const bool inside = e.HitTest(px, py) == &e;
    switch (e.kind) {
        case GumpElement::kButton:
            if (inside) {
                // A reply wins over a page turn when both flags are set. The reply is sent before
                // the window closes because it is built from the elements.
                if (e.flags & GumpElement::kReplyButton) {
                    SendReply(e.id);
                    CGumpManager::DeleteGump(this);
                    closed = true;
                    return;
                }
                // Inside a group the button turns that group's page, at the root the window's. The
                // Redraw below also fits the frame to the new page.
                if (e.flags & GumpElement::kPageButton) {
                    if (e.parent)
                        e.parent->currentPage = e.param;
                    else
                        currentPage = e.param;
                }
            }
            e.state = 0;
            Redraw();
            break;
        case GumpElement::kCheckBox:
            if (inside) e.state = !e.state;
            Redraw();
            break;
        case GumpElement::kRadio:
            // The radios of one list exclude each other, whatever their pages, so each group is a
            // set of its own. Clicking one that is already set leaves it set.
            if (inside && !e.state) {
                auto& siblings = e.parent ? e.parent->children : elements;
                for (auto& s : siblings)
                    if (s->kind == GumpElement::kRadio) s->state = 0;
                e.state = 1;
            }
            Redraw();
            break;
        default:
            break;
    }
}

void GenericGump::HandleLButtonUp(int32_t px, int32_t py) {
    held = 0;
    // Found from the press point, not from where the button came up; Release makes that
    // comparison.
    GumpElement* e = ElementAt(pressX, pressY);
    bool closed = false;
    if (e) Release(*e, px, py, closed);
    pressed = nullptr;
    CGumpManager::Mouse().ReleaseCapture();
}

void GenericGump::HandleRButtonUp(int32_t, int32_t) {
    CGumpManager::Mouse().ReleaseCapture();
    // A window the server marked noclose ignores the right click. Otherwise the server is told
    // button 0 before the window closes.
    if (!closable) return;
    SendReply(0);
    CGumpManager::DeleteGump(this);
}

void GenericGump::HandleMouseDrag(int32_t px, int32_t py) {
    // A press on a button, checkbox or radio sets pressed and so blocks the move; a press on a
    // picture or text does not.
    if (movable && held && !pressed) Move(px - pressX, py - pressY);
}

void GenericGump::OnKey(uint32_t key) {
    if (!focused || focused->kind != GumpElement::kTextEntry) return;
    namespace vk = platform::vk;
    const uint32_t nav = InputControl::kNavBase;
    // There is no cursor inside the text, so Backspace (8) and Delete both remove the last unit.
    if (key == 8 || key == nav + vk::Delete) {
        if (!focused->text.empty()) {
            focused->text.pop_back();
            Redraw();
        }
        return;
    }
    if (key == 9 || key == nav + vk::End || key == nav + vk::Home || key == nav + vk::Left || key == nav + vk::Up ||
        key == nav + vk::Right || key == nav + vk::Down)
        return;
    if (key == 13 || key == 27) {
        // Enter and Escape leave the entry but keep its text; LoseFocus takes the caret away.
        CGumpManager::KillFocus();
        return;
    }
    char32_t unit = key;
    // Keys from 0x80 to 0xFF are Windows-1252 bytes: 0x80 becomes U+20AC, the euro sign.
    if (key >= 0x80 && key <= 0xFF) unit = platform::Windows1252ToUnicode(uint8_t(key));
    // The text is stored in 16-bit units, so larger values are refused, as are the remaining
    // navigation codes, which are not characters.
    if (unit == 0 || unit > 0xFFFF || (unit >= nav && unit < nav + 0x100)) return;
    // The glyph test asks the current font, so the drawing font must be selected first.
    UnicodeFontScope font;
    if (!UnicodeHasGlyph(char16_t(unit)) || focused->text.size() >= kMaxEntryUnits) return;
    focused->text.push_back(char16_t(unit));
    Redraw();
}

void GenericGump::LoseFocus() {
    if (focused && focused->kind == GumpElement::kTextEntry) {
        // Clearing the state before the redraw is what removes the caret from the picture.
        focused->state = 0;
        focused = nullptr;
        Redraw();
    }
    focused = nullptr;
}

std::vector<uint8_t> GenericGump::BuildReply(int32_t buttonId) const {
    std::vector<uint32_t> switches;
    std::vector<PacketManager::GumpReplyEntry> entries;
    ForEachInTree(elements, [&](const GumpElement& e) {
        if ((e.kind == GumpElement::kCheckBox || e.kind == GumpElement::kRadio) && e.state)
            switches.push_back(uint32_t(e.id));
        // The entry points into the element's text and does not copy it, so the tree must not
        // change until the reply is built.
        if (e.kind == GumpElement::kTextEntry) entries.push_back({uint16_t(e.id), e.text.data(), e.text.size()});
    });
    std::vector<uint8_t> out(0xFFFF);
    size_t written = 0;
    const size_t n = PacketManager::buildGumpReply(out.data(), out.size(), serial, gumpId, uint32_t(buttonId),
                                                   switches.data(), switches.size(), entries.data(), entries.size(),
                                                   &written);
    if (n && written < entries.size())
        MVReport::warning("GenericGump 0x%08X: %zu of %zu entries left out of the reply (65,535 bytes).\n",
                          unsigned(gumpId), entries.size() - written, entries.size());
    // A failed build gives n = 0 and so an empty vector, which SendReply takes as the error.
    out.resize(n);
    return out;
}

void GenericGump::SendReply(int32_t buttonId) {
    // Without a serial or a connection nothing is sent; the callers close the window all the same.
    if (serial == 0 || !g_clientSock) return;
    const std::vector<uint8_t> reply = BuildReply(buttonId);
    if (reply.empty()) {
        MVReport::error("GenericGump 0x%08X: the reply could not be built.\n", unsigned(gumpId));
        return;
    }
    g_clientSock->sendPacket(reply.data(), reply.size());
}

namespace {
// Checks the kind before the cast and returns false for null or another sort of window, which it
// leaves untouched.
bool GenericFocusLost(CGump* gump) {
    if (!gump || !gump->IsGenericGump()) return false;
    static_cast<GenericGump*>(gump)->LoseFocus();
    return true;
}
}  // namespace

void InstallGenericGumps() {
    // The flag keeps a second start-up call, as tests may make, from adding the focus handler
    // twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    InputControl::InstallFocusHooks();
    InputControl::AddFocusLostHandler(&GenericFocusLost);
}
