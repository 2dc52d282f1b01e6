// The journal window: a resizable scroll of the journal's lines, newest at the bottom, with a
// scroll bar, two arrows, a lock toggle, a minimise button and a resize grip. It follows the
// newest line unless the player scrolled away (the lock shows the view is held). One is open at
// a time (OpenGump art 7; desktop record "DSK_TEXT").
//
// The window keeps the sequence number of its first line, not the entry, so a line the journal
// dropped is a failed lookup (the view then starts at the oldest line kept). Line heights are
// measured as drawn (8-bit lines in font 9 with a continuation indent of 2, UTF-16 lines with the
// unicode measure, at the text width) and cached per entry until the width changes, so following
// the newest line costs only the lines on view.
#pragma once
#include <cstdint>
#include <vector>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CThumbGump;
class CButtonGump;
struct JournalEntry;

class CTextGump : public CGump {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kJournal;
    static constexpr int32_t kBackgroundArt = 2080;  // top; 2081, 2082 middle; 2083 bottom
    static constexpr int32_t kMiddlePieces = 2;
    static constexpr int32_t kUpArrowArt = 2084, kDownArrowArt = 2085;
    static constexpr int32_t kTitleArt = 2090, kRuleArt = 2091, kLockArt = 2092;
    static constexpr int32_t kMinimiseArt = 2093, kGripArt = 2094, kGripHoverArt = 2095;
    static constexpr int32_t kMinimisedArt = 2096;
    static constexpr int32_t kThumbArt = 31;
    static constexpr int32_t kOpenHeight = 300;
    static constexpr int32_t kMinHeight = 220;
    static constexpr int32_t kTextFont = 9;
    static constexpr int32_t kTextIndent = 2;
    static constexpr int32_t kScrollStep = 6;  // rows per arrow step
    static constexpr int32_t kPageEntries = 10;  // entries per paging step
    static constexpr int32_t kClickSlop = 4;  // a press moved further is a drag

    CTextGump(int32_t x, int32_t y);
    ~CTextGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Resize(int32_t width, int32_t height, int32_t userData) override;
    bool IsTextGump() override { return true; }

    // The newest line's last row at the bottom of the text rectangle.
    void ScrollToNewest();
    // Redraws frame 0 (the two flags are the callers' and change nothing).
    static void RedrawText(CTextGump* window, int32_t a, int32_t b);
    // The thumb at the share of all lines' height above the view.
    void PlaceThumb();

    // Steps of the arrows (6 rows toward older or newer text); both turn the lock on.
    void ScrollUpRows(int32_t rows);
    void ScrollDownRows(int32_t rows);
    // One paging step from the scroll-bar column at press y (window coordinates).
    void PageAt(int32_t pressY);

    bool Locked() const;
    void SetLocked(bool on);

    // The entry shown first (null for an empty journal), after resolving a dropped line.
    const JournalEntry* FirstEntry();
    // Height of a journal line as this window draws it (at least one line), cached.
    int32_t EntryHeight(const JournalEntry& entry);

    int32_t moved = 0;
    int32_t held = 0;
    uint32_t clickTick = 0;
    int32_t clickState = 0;
    int32_t textLeft = 38, textTop = 68, textRight = 0, textBottom = 0;
    GumpHandle thumb, lockToggle, minimiseButton, resizeGrip, upArrow, downArrow;
    uint64_t firstSequence = 0;  // the first line shown
    int32_t lineOffset = 0;  // its rows hidden above the text rectangle
    int32_t repeatCounter = 0;
    int32_t pressX = 0, pressY = 0;

  private:
    int32_t TextWidth() const { return textRight - textLeft + 1; }
    void ComputeTextRect();
    void MakeFrames();
    CThumbGump* Thumb() const;

    // Heights by sequence number for the current text width.
    struct CachedHeight {
        uint64_t sequence = 0;
        int32_t height = 0;
    };
    std::vector<CachedHeight> heights_;
    int32_t heightsWidth_ = -1;
    int32_t travelX_ = 0, travelY_ = 0;
};

// The journal's buttons (bound by the window to its arrows and lock toggle).
void BtnJournalScrollUp(CGump* parent);
void BtnJournalScrollDown(CGump* parent);
void BtnJournalScrollEnd(CGump* parent);
