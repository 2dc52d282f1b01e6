// Server layout windows: the server describes the whole window in a small language of
// brace-enclosed statements (pictures, texts, buttons, check boxes, radio buttons, text entry
// fields, grouped and paged) and a list of UTF-16 texts; the window is a tree of GumpElement
// nodes built from it, redrawn into one frame after every change, and answers with 0xB1 (the
// button, the switches that are on and the texts of every entry field) when a reply button is
// pressed or it is closed with the right button.
//
// Every number of a layout is server data: sizes, arts, counts and nesting are checked against
// the caps below; what passes one is dropped (or clipped) and logged once per window.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"
#include "gumps/gump.h"

namespace GenericLayout {
constexpr size_t kMaxElements = 4096;  // elements (groups included) of one window
constexpr int32_t kMaxGroupDepth = 64;  // groups nested inside groups
constexpr int32_t kMaxFrameSide = 2048;  // the frame's width and height
// A redraw's work (pixels cleared, drawn and copied) stays within this many times the part of the
// window that can show; elements past it are left out of that redraw (logged once).
constexpr uint64_t kRedrawScreens = 16;
constexpr size_t kMaxEntryUnits = 239;  // typed into a field, and sent per entry
constexpr size_t kMaxShownUnits = 1023;  // kept of a text for drawing
constexpr size_t kMaxArguments = 8;  // the longest statement (textentry) takes 7
// Gump art numbers lie below this, item art numbers (before the 0x4000 of the data files) too.
constexpr int32_t kGumpArtLimit = 0x10000;
constexpr int32_t kItemArtLimit = 0x4000;
constexpr uint16_t kOutlineKey = 1;
constexpr int32_t kTextHueIndex = 30;
constexpr int32_t kUnicodeFont = 0;
}  // namespace GenericLayout

struct GumpElement {
    enum Kind : int32_t {
        kGroup = 0,
        kGumpPic = 1,
        kTilePic = 2,
        kResizePic = 3,
        kText = 4,
        kButton = 5,
        kCheckBox = 6,
        kRadio = 7,
        kTextEntry = 8,
        kCroppedText = 9,
    };
    static constexpr uint32_t kReplyButton = 1, kPageButton = 2;

    GumpElement* parent = nullptr;  // the group it belongs to, null at the root
    int32_t page = 0;  // 0: every page
    int32_t currentPage = 1;  // a group: the page of its children shown
    int32_t group = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t art = 0, secondArt = 0;
    std::vector<std::unique_ptr<GumpElement>> children;  // a group's, in layout order
    int32_t kind = kGroup;
    std::u16string text;
    uint32_t flags = 0;
    int32_t id = 0;
    int32_t param = 0;
    int32_t state = 0;

    // Depth-first over the descendants (not this element itself).
    GumpElement* FindGroup(int32_t number);
    // The element hit at (px, py): a group asks its shown children (the last hit wins) and is
    // never hit itself; any other element when the point lies within its rectangle.
    GumpElement* HitTest(int32_t px, int32_t py);
    // A child of this group is shown on this page.
    bool ShowsChild(const GumpElement& child) const { return child.page == 0 || child.page == currentPage; }
};

// What the parser asks of the art tables (the defaults read the data files); out-of-table numbers
// never reach them.
struct LayoutArtSizes {
    Size (*gump)(int32_t art) = nullptr;  // gump art
    Size (*item)(int32_t art) = nullptr;  // item art, already + 0x4000
};
LayoutArtSizes DefaultLayoutArtSizes();

struct ParsedLayout {
    std::vector<std::unique_ptr<GumpElement>> roots;
    bool movable = true, disposable = true, closable = true;
    size_t elements = 0;  // groups included
    size_t dropped = 0;  // statements dropped for a bad number, a missing group or a cap
};

// The tree of a layout text; texts come from lines by index (an index at or past the count gives
// an empty text). Texts are measured in unicode font 0 (selected and restored). Pure apart from
// the art sizes and the font metrics.
ParsedLayout ParseLayout(const std::string& layout, const std::vector<std::u16string>& lines,
                         const LayoutArtSizes& art = DefaultLayoutArtSizes());

class GenericGump : public CGump {
  public:
    // Parses, sizes its frame and links itself as a top-level window; the frame is composed at
    // the first Draw (or Redraw).
    GenericGump(int32_t x, int32_t y, const std::string& layout, const std::vector<std::u16string>& lines,
                uint32_t serial, uint32_t gumpId);
    ~GenericGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnKey(uint32_t key) override;
    bool IsGenericGump() override { return true; }
    bool IsDisposable() override { return disposable != 0; }
    void OnClose() override;

    // Composes the frame: the part of it that can show on the screen.
    void Redraw();
    // Composes again first when more of the frame shows than the last redraw composed.
    void Draw(const Rect& dirty) override;
    // 0xB1 with this button id (0: closed with the right button); nothing without a serial or a
    // connection.
    void SendReply(int32_t buttonId);
    // The reply's bytes as SendReply would send them (empty when it cannot be built).
    std::vector<uint8_t> BuildReply(int32_t buttonId) const;
    // The gump manager took the keyboard focus away.
    void LoseFocus();

    // The element a shown root finds at (px, py); the last root hit wins.
    GumpElement* ElementAt(int32_t px, int32_t py);
    bool Shown(const GumpElement& root) const { return root.page == 0 || root.page == currentPage; }

    int32_t currentPage = 1;
    // The pixels the last Redraw cleared, drew or copied, in all its pictures (tests and the
    // benchmark: a redraw costs what can show).
    uint64_t redrawWork = 0;
    uint64_t drawnWork = 0;  // the work of every redraw since the window was made
    // Lowers every window's redraw budget to at most this many pixels (0: each window's own).
    // The fuzz target draws within one screen: a full budget took a tenth of a second a redraw
    // under the sanitizers, and what lies past a budget is left out alike.
    static void SetRedrawBudgetCapForTest(uint64_t pixels);
    int32_t held = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t movable = 1, disposable = 1, closable = 1;
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    std::vector<std::unique_ptr<GumpElement>> elements;
    GumpElement* pressed = nullptr;
    GumpElement* focused = nullptr;

  private:
    // Sizes the frame to what is shown and clears what the last composition drew; make: the
    // frame's pixels are made if there are none yet.
    void FitFrame(bool make);
    void Release(GumpElement& element, int32_t px, int32_t py, bool& closed);
    // The part of a frame of w x h at the window's place that lies on the screen (the whole frame
    // while there is no screen size).
    Rect VisiblePart(int32_t w, int32_t h) const;
    bool clipLogged_ = false;
    bool budgetLogged_ = false;
    Rect composed_;  // the part of the frame the last redraw composed
};

// Which texts a focused entry or a croppedtext shows: the text with "_" while focused; a
// croppedtext wider than its element cut to "..." (the first character that reaches the width
// still taken).
std::u16string CroppedText(const std::u16string& text, int32_t width);

// The 5-6-5 form of a 5-5-5 pixel (the bits above blue move up by one).
constexpr uint16_t To565(uint16_t p) { return uint16_t(((p & 0x7FE0u) << 1) | (p & 0x1Fu)); }

// Installs the focus clean-up of the layout windows (once, with the input controls' hooks).
void InstallGenericGumps();
