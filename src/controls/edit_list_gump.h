// The edit list: a framed column of input-field rows that grows and shrinks as the player edits
// it. Typing into the empty last row adds a new empty row below it, emptying any other row
// removes it, Tab walks down the rows and two repeat buttons scroll the column when it is longer
// than the frame. CEditListGump holds 8-bit rows and is built in its mobile form (rows are not
// typed into; a double click on the "(new)" row asks for a mobile, Delete removes the selected
// row); CUnicodeEditListGump holds UTF-16 rows and is built in its text form.
//
// The rows are child gumps of the list; the list keeps them in a doubly linked list of nodes,
// each holding a handle to its row, so a row that went away is never read. The list's parent
// hears OnChildClicked(list) after every change of a row's text and after every removal.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <type_traits>
#include <utility>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "gumps/gump.h"

namespace EditList {
constexpr int32_t kRowX = 10, kRowWidth = 136;
constexpr int32_t kRowHue = 902, kSelectedHue = 88;
constexpr int32_t kMaxLength8 = 29;
constexpr int32_t kUpArt = 2435, kUpHoverArt = 2436, kDownArt = 2437, kDownHoverArt = 2438;
// A press that moves further than this (in x or y) is a drag of the window, not a click.
constexpr int32_t kDragSlop = 4;
// The 8-bit list's row pitch. The data files' row art 5031 is 16 high, so a removal's step (its
// height plus one) and the adding step agree; the list uses the fixed step everywhere so that a
// row art of another height cannot misplace the rows.
constexpr int32_t kRowStep8 = 17, kRowStepUnicode = 29;
constexpr char kNewRowText[] = "(new)";
}  // namespace EditList

// One row of the list: the row control (a handle) and its neighbours.
struct EditListRow {
    GumpHandle control;
    EditListRow* next = nullptr;
    EditListRow* prev = nullptr;
};

// What the two forms share; Row is CInputControlGump or CUnicodeInputControlGump.
template <typename Row>
class BasicEditListGump : public CGump {
  public:
    using CharT = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<Row>().text())>>;
    using String = std::basic_string<CharT>;

    ~BasicEditListGump() override;

    // Appends a row with the text (cut to the row's room) and value; nothing at maxRows.
    void AddLine(const CharT* text, int64_t value);
    void RemoveLine(EditListRow* node);
    // The list lost the keyboard focus: the selected row gets its colour back, no selection.
    void LoseFocus();

    // The row control of a node (null when none).
    Row* RowOf(const EditListRow* node) const;
    // The node of a row control of this list (null when none).
    EditListRow* NodeOf(const CGump* row) const;
    EditListRow* NodeAt(int32_t index) const;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnKey(uint32_t key) override;
    void OnChildClicked(CGump* child) override;
    void OnTab() override;
    void OnControlClicked(CGump* control) override;

    // The scroll buttons' actions (their callbacks call these on the list).
    void ScrollUp();
    void ScrollDown();

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    int32_t ignoreRelease = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t mobileList = 0;
    EditListRow* headRow = nullptr;
    EditListRow* tailRow = nullptr;
    EditListRow* firstShownRow = nullptr;
    EditListRow* selectedRow = nullptr;
    uint16_t savedColour = 0;
    int16_t rowX = EditList::kRowX;
    int32_t rowCount = 0;
    int32_t maxRows = 0;
    int32_t firstShownIndex = 0;
    int32_t maxLength = 0;

  protected:
    BasicEditListGump(int32_t x, int32_t y, int32_t art, int32_t maxRows, int32_t mobileList, int32_t maxLength,
                      ButtonCallback up, ButtonCallback down);

    // What differs between the forms.
    virtual int32_t RowStep() const = 0;
    virtual int32_t TopLimit() const = 0;  // a row above this is hidden
    virtual int32_t NewRowY() const = 0;  // y of the row AddLine appends
    virtual int32_t UsedBandExtra() const = 0;  // the second picture's band below the last row
    virtual int32_t UsedPictureArt() const = 0;
    virtual Row* MakeRow(int32_t y) = 0;

    void RedrawBackground();
    // Every row moves by dy; each is shown only while it lies inside the frame.
    void ShiftRows(const EditListRow* from, int32_t dy);
    void ShowIfInside(Row* row);
    void SetRowColour(Row* row, uint16_t colour);
    void NotifyParent();

  private:
    std::list<EditListRow> nodes_;
};

class CEditListGump : public BasicEditListGump<CInputControlGump> {
  public:
    // Two ignored arguments as the windows pass them; the size is the art's.
    CEditListGump(int32_t x, int32_t y, int32_t unused1, int32_t unused2, int32_t art, int32_t maxRows);
    bool IsEditListGump() override { return true; }

  protected:
    int32_t RowStep() const override { return EditList::kRowStep8; }
    int32_t TopLimit() const override { return 3; }
    int32_t NewRowY() const override;
    int32_t UsedBandExtra() const override { return 9; }
    int32_t UsedPictureArt() const override { return gumpArt + 1; }
    CInputControlGump* MakeRow(int32_t y) override;
};

class CUnicodeEditListGump : public BasicEditListGump<CUnicodeInputControlGump> {
  public:
    CUnicodeEditListGump(int32_t x, int32_t y, int32_t unused1, int32_t unused2, int32_t art, int32_t maxRows,
                         int32_t maxLength);
    // Each byte becomes one unit of 0 to 255, as 8-bit text is widened everywhere.
    void AddLineAscii(const char* text, int64_t value);
    bool IsUnicodeEditListGump() override { return true; }

  protected:
    int32_t RowStep() const override { return EditList::kRowStepUnicode; }
    int32_t TopLimit() const override { return 7; }
    int32_t NewRowY() const override;
    int32_t UsedBandExtra() const override { return 13; }
    int32_t UsedPictureArt() const override { return gumpArt - 1; }
    CUnicodeInputControlGump* MakeRow(int32_t y) override;
};

// The scroll buttons' callbacks; each gets the list as the button's parent.
void BtnEditListScrollUp(CGump* list);
void BtnEditListScrollDown(CGump* list);
void BtnUnicodeEditListScrollUp(CGump* list);
void BtnUnicodeEditListScrollDown(CGump* list);

extern template class BasicEditListGump<CInputControlGump>;
extern template class BasicEditListGump<CUnicodeInputControlGump>;
