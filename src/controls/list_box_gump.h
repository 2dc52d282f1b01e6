// The pop-up list that lets the player pick one value for an input field: the owner builds it
// under the field, fills it with up to 100 (value, text) items, shows it as a top-level gump and
// gives it the mouse capture; the list follows the pointer, lights the row under it, scrolls when
// the pointer leaves it above or below, and on the click writes the chosen item into the linked
// field and closes itself. CListBoxControlGump picks on release over a vertical frame of gump
// art; CDropListBoxControlGump picks on press over a framed background and tells the field's
// window only when the value changes.
#pragma once
#include <array>
#include <cstdint>

#include "gumps/gump.h"

class CInputControlGump;

class CListBoxControlGump : public CGump {
  public:
    static constexpr int32_t kMaxItems = 100;
    static constexpr int32_t kMaxText = 40;  // characters an item keeps
    static constexpr int32_t kRowHeight = 14;
    static constexpr int32_t kHighlightArt = 5109;
    static constexpr int32_t kUpArrowArt = 2435, kDownArrowArt = 2437;
    static constexpr int32_t kHoverHue = 33;
    // The list stays on a 640 x 480 screen; a scrolling list ends above this line.
    static constexpr int32_t kScreenHeight = 480, kScrollingBottom = 460;

    // art: the base of the background pieces (art, art + 1..3 repeated, art + 4); visibleRows:
    // its low byte, 0 = every item shown.
    CListBoxControlGump(int32_t x, int32_t y, int32_t art, int32_t unused1, int32_t unused2, int32_t font,
                        int32_t colour, int32_t visibleRows);
    ~CListBoxControlGump() override;

    // Appends an item (its text cut to 40 characters); a 101st is ignored.
    void AddItem(int32_t value, const char* text);
    // -1: the whole list; a row index: that row.
    virtual void Redraw(int32_t row);

    bool IsTransparent() override { return false; }
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleRButtonUp(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;

    const char* ItemText(int32_t i) const { return i >= 0 && i < count ? texts[size_t(i)].data() : ""; }
    CInputControlGump* Linked() const;

    GumpHandle linkedControl;  // the field that gets the choice; set by the owner
    int32_t scrolling = 0;
    int32_t count = 0;
    int32_t hoverRow = -1;
    int32_t visibleRows = 0;
    int32_t firstRow = 0;
    std::array<int32_t, kMaxItems> values{};
    std::array<std::array<char, kMaxText + 1>, kMaxItems> texts{};
    uint16_t font = 0;
    uint16_t colour = 0;

  protected:
    // For the drop-down list, whose size is given.
    CListBoxControlGump(int32_t x, int32_t y, int32_t art, int32_t width, int32_t height, int32_t font, int32_t colour,
                        int32_t visibleRows, bool sized);
    // The frame bitmap at the list's current size (made or remade, cleared), or null.
    Bitmap16* Frame();
    // Writes item i into the linked field and tells its window; onlyWhenChanged skips an equal value.
    void Pick(bool onlyWhenChanged);
    void SetHover(int32_t row);
    // The text area: between the pieces on top and at the bottom, 6 pixels in from the sides.
    Rect TextArea() const;
    void DrawItem(Bitmap16& frame, int32_t i, Point at, const Rect& clip, int32_t hue);
};

class CDropListBoxControlGump : public CListBoxControlGump {
  public:
    CDropListBoxControlGump(int32_t x, int32_t y, int32_t art, int32_t width, int32_t height, int32_t unused,
                            int32_t font, int32_t colour, int32_t visibleRows);
    void Redraw(int32_t row) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseDrag(int32_t x, int32_t y) override;
};
