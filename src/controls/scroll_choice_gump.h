// The choice lists: windows that offer up to 100 text entries and report the one the player
// clicks. CScrollChoiceGump is a framed list with a vertical scroll bar (thumb and two repeat
// buttons); in its login form (the game-server list) it adds a "Sort by:" bar with three sort
// buttons and entry markers, and when it closes it either goes back to the main menu (cancelled)
// or shows "Connecting... " (chosen). CPanelChoiceGump is a small panel without scroll bar used
// as a clickable value field. Both write the chosen entry into a linked input field, or leave the
// choice to their owner.
//
// A press chooses at the first idle call after it and, while held, again at every second one; a
// release chooses nothing. The owner and the linked field are handles: a list outlives neither.
// Entry and title texts are cut to 79 characters by the setters.
#pragma once
#include <array>
#include <cstdint>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "gumps/gump.h"

class CScrollChoiceGump;

namespace ScrollChoice {
constexpr int32_t kMaxEntries = 100;
constexpr int32_t kTextRoom = 80;  // 79 characters and the terminator
constexpr int32_t kDefaultHue = 902, kHoverHue = 53, kPanelHoverHue = 33;
constexpr int32_t kListFont = 5, kPanelFont = 9, kTitleFont = 6;
constexpr int32_t kUpArt = 250, kDownArt = 252, kThumbArt = 254;
constexpr int32_t kTrackBottomArt = 255, kTrackMiddleArt = 256, kTrackTopArt = 257;
constexpr int32_t kMarkerArtFirst = 2360;
constexpr int32_t kMarkerX[3] = {26, 40, 54};
constexpr int32_t kSortArtFirst = 2363;
constexpr int32_t kSortX[3] = {80, 188, 296};
constexpr int32_t kSortTooltip[3] = {100060, 100059, 100058};
constexpr int32_t kSortLabelHue = 1153;
constexpr char kConnectingText[] = "Connecting... ";

// What the login flow does for the login form; installed by it, the defaults do what can be done
// without it (the choice closes the list; no main menu and no "Connecting... " box is made).
class LoginHooks {
  public:
    virtual ~LoginHooks() = default;
    // The three sort buttons: by distance, by load, by measured answer time.
    virtual void SortByColumn1(CScrollChoiceGump* list) { (void)list; }
    virtual void SortByColumn2(CScrollChoiceGump* list) { (void)list; }
    virtual void SortByPing(CScrollChoiceGump* list) { (void)list; }
    // A list without a linked field chose an entry: the game-server window's OnListChoice, which
    // remembers the server, sends the choice and closes the list.
    virtual void OnListChoice(CScrollChoiceGump* list, CGump* owner, int32_t id, const char* text);
    // The cancelled login form: a main menu is made and added when none exists (and becomes the
    // current one), and the login sequence is no longer under way.
    virtual void BackToMainMenu() {}
    // The login form closed chosen: the "Connecting... " box (kConnectingText), modal, without its
    // button, kept in ConnectingMessage() until the login protocol closes it.
    virtual void ShowConnecting() {}
};
void SetLoginHooks(LoginHooks* hooks);  // null: the defaults
LoginHooks& Hooks();

// The "Connecting... " box the chosen login form opened; the login protocol closes it later.
GumpHandle& ConnectingMessage();
}  // namespace ScrollChoice

// The fields and the drawing the two lists share, in the order both keep them.
class ChoiceListBase : public CGump {
  public:
    // Appends an entry (its text cut to 79 characters); a 101st is ignored.
    void AddEntry(int32_t id, const char* text, int32_t hue);
    // The wide text of an entry (cut to 79 units); owners that use unicodeTexts fill them so.
    void SetWideText(int32_t index, const char16_t* text);
    void SetTitle(const char* text);
    // Empties the first character of every text (count is the owner's to reset).
    void ClearEntries();
    virtual void RedrawList() = 0;

    // The entry at a point of the gump (-1: outside the text area or past the last entry).
    int32_t EntryAt(int32_t x, int32_t y) const;
    int32_t LineHeight() const;

    CGump* Owner() const { return owner.get(); }
    CInputControlGump* Linked() const;
    // The list was given a field that has gone since: a choice has nowhere to go (and is not
    // the owner's to take either).
    bool LinkedGone() const { return linkedControl.id() != 0 && !Linked(); }

    int32_t hoverEntry = -1;
    int32_t ignoreRelease = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    Rect listRect;
    int32_t firstEntry = 0;
    int32_t count = 0;
    int32_t pressTicks = 0;
    std::array<int32_t, 3> markerIds{-1, -1, -1};
    std::array<int32_t, ScrollChoice::kMaxEntries> ids{};
    std::array<uint16_t, ScrollChoice::kMaxEntries> hues{};
    std::array<std::array<char, ScrollChoice::kTextRoom>, ScrollChoice::kMaxEntries> texts{};
    std::array<std::array<char16_t, ScrollChoice::kTextRoom>, ScrollChoice::kMaxEntries> wideTexts{};
    std::array<char, ScrollChoice::kTextRoom> title{};
    GumpHandle owner;
    CThumbGump* thumb = nullptr;
    GumpHandle linkedControl;
    int32_t cancelled = 1;
    uint8_t unicodeTexts = 0;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override { (void)x, (void)y; }
    bool UsesGameAreaOffset() override { return true; }

  protected:
    ChoiceListBase() = default;
    // The font whose "Aq" line height spaces the entries (and picks them).
    virtual int32_t EntryFont() const = 0;
    // Press and idle as both lists count them; the idle's choice is the class's.
    void Press(int32_t x, int32_t y);
    // True when the held press chooses now.
    bool IdleStep();
    void Release();
    // Writes entry e into the linked field and tells the owner; false without a linked field.
    bool WriteToLinked(int32_t e);
    void MakeFrame();
    void DrawEntryText(Bitmap16& frame, int32_t e, Point at, int32_t font, int32_t hue);
    void DrawTitle(Bitmap16& frame);
};

class CScrollChoiceGump : public ChoiceListBase {
  public:
    // art: the frame art of the background. The list is linked by its creator.
    CScrollChoiceGump(CGump* owner, int32_t art, int32_t x, int32_t y, int32_t width, int32_t height,
                      CInputControlGump* linkedControl, int32_t loginList, int32_t unicodeTexts);
    ~CScrollChoiceGump() override;

    void RedrawList() override;
    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void OnClose() override;
    virtual void ChooseAt(int32_t x, int32_t y);

    // The scroll buttons' steps (the callbacks call these).
    void ScrollUp();
    void ScrollDown();

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    int32_t scrollX = 0;
    int32_t scrollTop = 1;
    int32_t scrollBottom = 0;
    int32_t font = ScrollChoice::kListFont;
    uint8_t loginList = 0;
    uint8_t closesOnRightClick = 0;

  protected:
    // The defaults only (no frame, no scroll bar), for derived lists that set their fields and
    // make their children themselves.
    CScrollChoiceGump();
    int32_t EntryFont() const override { return font; }
};

class CPanelChoiceGump : public ChoiceListBase {
  public:
    CPanelChoiceGump(int32_t x, int32_t y, int32_t width, int32_t height, CGump* owner,
                     CInputControlGump* linkedControl, int32_t art, int32_t unicodeTexts);

    void RedrawList() override;
    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnClose() override;

    int32_t hovered = 0;

  protected:
    // The panel draws its entries in font 9 and picks by the same lines, so a click lands on the
    // entry drawn under it.
    int32_t EntryFont() const override { return ScrollChoice::kPanelFont; }
    void ChooseAt(int32_t x, int32_t y);
};

void BtnScrollChoiceUp(CGump* list);
void BtnScrollChoiceDown(CGump* list);
