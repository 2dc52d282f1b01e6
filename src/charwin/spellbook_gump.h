// The spellbook window: a book of spells on the book window's base form. Spreads 1 to 7 are the
// index (each page lists the spells held of one circle), then one page a spell held (its icon,
// name, rune letters and reagents), two pages a spread. A click on a name turns to its page, a
// double click on a name or on a spell page's icon casts it (text command 0x27 "%d %d" of the
// spell number and the book's serial; the book then minimises). A spell page's icon dragged more
// than 4 pixels is pulled out as a spell icon window. The tabs turn to the index of a circle, the
// corners page by page (a double click to the first or last spread).
//
// The book item's containerGump links the window; its contents are the spells (the amount is the
// spell number 1..64, others are skipped). Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "charwin/book_gump.h"

class CContainerObj;

namespace SpellbookArt {
constexpr int32_t kBook = 2220, kMinimised = 2234;
constexpr int32_t kLeftMarkTop = 2221, kRightMarkTop = 2222, kLeftMark = 2223, kRightMark = 2224;
constexpr int32_t kFirstTab = 2225, kBackCorner = 2235, kForwardCorner = 2236;
constexpr int32_t kDots = 2101;
constexpr int32_t kExtraHeight = 20;  // the open frame is the art's height + 20
constexpr int32_t kBackX = 50, kForwardX = 321, kCornerY = 8;
constexpr int32_t kTabY = 175;
constexpr int32_t kTabX[8] = {58, 93, 130, 164, 227, 260, 297, 332};
constexpr int32_t kLeftX = 62, kLeftRight = 182, kRightX = 225, kRightRight = 348;
constexpr int32_t kTop = 10, kBottom = 194;
constexpr int32_t kIconY = 40;
constexpr int32_t kListTop = 46, kHitTop = 48;
constexpr int32_t kTitleFont = 6, kListFont = 9, kRuneFont = 8;
constexpr int32_t kInk = 0, kListColour = 648;
constexpr int32_t kIndexPages = 8;
constexpr int32_t kPullDistance = 4;
constexpr uint8_t kCastCommand = 0x27;
}  // namespace SpellbookArt

class CSpellbookGump : public CBookGump {
  public:
    // (-1, y) centres the window on the game view.
    CSpellbookGump(int32_t x, int32_t y, CContainerObj* book);
    ~CSpellbookGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    // The idle call is the book's: after the double-click time a held button drags, a released one
    // runs the single click (this class's).
    bool AcceptsDrop() override { return true; }
    bool IsSpellbookGump() override { return true; }
    void OnClose() override;

    void Redraw() override;
    void NextPage() override;
    void PreviousPage() override;
    void OnSingleClick(int32_t px, int32_t py) override;
    void OnDoubleClick(int32_t px, int32_t py) override;

    // The spells held (0..63), in the book's order, each once; read from the item.
    std::vector<int32_t> HeldSpells() const;
    // The spell whose name lies under the point of an index spread, or -1.
    int32_t SpellAt(int32_t px, int32_t py) const;
    // The spell of a spell spread's left (0) or right (1) page, or -1.
    int32_t PageSpell(int32_t side) const;
    // The index spread of a circle (1..8): the odd one it stands on.
    static int32_t IndexSpreadOf(int32_t circle) { return circle % 2 ? circle : circle - 1; }
    // Turns to spread s (kept odd and within the pages), repaints, plays the sound.
    void GoTo(int32_t s);
    // Casts spell (0..63) from the book and minimises it.
    void Cast(int32_t spell);
    int32_t LastSpellSpread() const { return pageCount % 2 ? pageCount : pageCount - 1; }
    CContainerObj* BookItem() const;

    int32_t spellCount = 0;
    int32_t indexPages = SpellbookArt::kIndexPages;
    int32_t pressedSpell = -1;
    int32_t listLineHeight = 0;

  private:
    std::vector<int32_t> held_;  // as the last repaint counted them
    void PaintIndexPage(const Surface16& view, int32_t circle, int32_t x0, int32_t lastLineMark);
    void PaintSpellPage(const Surface16& view, int32_t spell, int32_t x0, bool left);
    void PaintMarker(const Surface16& view, bool left, int32_t lineY);
    void PullIcon(int32_t px, int32_t py);
};

// The window of a spellbook item: made centred, linked and added, or null for no book.
CGump* OpenSpellbookWindow(CContainerObj* book);
// The open spellbook repainted (any other window: nothing).
void RedrawSpellbookWindow(CGump* window);
// What the desktop keeps of a spellbook: its spread, its page count, and setting the spread.
int32_t SpellbookSpread(CGump* window);
int32_t SpellbookPageCount(CGump* window);
void SetSpellbookSpread(CGump* window, int32_t spread);
