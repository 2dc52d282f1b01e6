/*
 * Exercises two editable lists, one with 8-bit rows that hold mobiles and one with Unicode text
 * rows. Rows form a linked chain, and RowOf leads from a chain node to the input control that
 * shows it. The tests add lines, then type, press, scroll or drag, and read back the row
 * positions, visibility, focus and selection. Changes climb to the window, which counts them. Art
 * and font are loaded once for the suite, while the window and its lists are new in each test.
 */
#include "controls/edit_list_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "forge/control_files.h"
#include "forge/unifont_files.h"
#include "gumps/gump.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

using namespace InputControl;

// The options window that holds the lists: it counts what its lists tell it.
struct Window : CGump {
    Window() : CGump(100, 60, nullptr, nullptr, 1, 300, 250) {}
    void OnChildClicked(CGump*) override { ++changed; }
    int changed = 0;
};

class EditLists : public ::testing::Test {
  protected:
    // The three font slots are attached by pointer to the same bytes, which therefore live in a
    // static member and not in a local.
    static void SetUpTestSuite() {
        art_ = std::make_unique<mvtest::ForgedArt>();
        unifont_ = forge::UnifontFile(forge::ForgedUnifontGlyphs(1));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont_.data(), unifont_.size());
    }
    static void TearDownTestSuite() {
        UnicodeResetForTest();
        art_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        window = new Window;
        CGumpManager::AddGump(window);
    }
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }

    // Tests do not delete the list: it is added as a child of the window and goes with it when
    // TearDown deletes all gumps.
    CEditListGump* Mobiles(int32_t maxRows = 20) {
        auto* l = new CEditListGump(10, 10, 0, 0, int32_t(forge::kEditListArt), maxRows);
        CGumpManager::AddGump(l, window);
        return l;
    }
    CUnicodeEditListGump* Texts(int32_t maxRows = 80) {
        auto* l = new CUnicodeEditListGump(10, 10, 0, 0, int32_t(forge::kUnicodeEditListArt), maxRows, 30);
        CGumpManager::AddGump(l, window);
        return l;
    }
    template <typename List>
    static std::vector<int32_t> RowYs(const List* l) {
        // Walks the whole chain, hidden rows included, so rows scrolled above the frame appear
        // with negative positions.
        std::vector<int32_t> ys;
        for (EditListRow* n = l->headRow; n; n = n->next) ys.push_back(l->RowOf(n)->y);
        return ys;
    }
    template <typename List>
    static std::vector<int32_t> Shown(const List* l) {
        std::vector<int32_t> v;
        for (EditListRow* n = l->headRow; n; n = n->next) v.push_back(l->RowOf(n)->visible);
        return v;
    }
    static std::u16string Text(const CUnicodeEditListGump* l, int32_t i) {
        return std::u16string(l->RowOf(l->NodeAt(i))->text());
    }
    // Types into a row as the key path does: the row takes the focus first.
    static void Type(CUnicodeInputControlGump* row, const std::vector<uint32_t>& keys) {
        // A key may remove the row it is sent to. The row is closed then and freed only by
        // FlushClosedGumps, so the pointer holds until the next flush.
        CGumpManager::SetFocus(row);
        for (uint32_t k : keys) row->OnKey(k);
    }

    static std::unique_ptr<mvtest::ForgedArt> art_;
    static std::vector<uint8_t> unifont_;
    mvtest::ScopedSteppedClock clock;
    Window* window = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> EditLists::art_;
std::vector<uint8_t> EditLists::unifont_;

TEST_F(EditLists, RowsStandWhereTheFormsPutThemAndOnlyThoseInsideTheFrameShow) {
    CEditListGump* m = Mobiles();
    for (int i = 0; i < 7; ++i) m->AddLine("x", i);
    EXPECT_EQ(RowYs(m), (std::vector<int32_t>{3, 20, 38, 55, 73, 88, 105}));
    // The frame is 110 high: a row ending below it is hidden.
    EXPECT_EQ(Shown(m), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0}));
    EXPECT_TRUE(m->RowOf(m->headRow)->mobileTarget);
    EXPECT_FALSE(m->RowOf(m->headRow)->editable);
    EXPECT_EQ(m->maxLength, 29);

    CUnicodeEditListGump* u = Texts();
    for (int i = 0; i < 5; ++i) u->AddLine(u"x", i);
    // Rows stand 29 apart: 7 + 4 * 29 = 123. That last row starts inside the frame but ends below
    // it, so it is hidden whole.
    EXPECT_EQ(RowYs(u), (std::vector<int32_t>{7, 36, 65, 94, 123}));
    EXPECT_EQ(Shown(u), (std::vector<int32_t>{1, 1, 1, 1, 0}));  // 130 high
    EXPECT_TRUE(u->downButton->visible);
    EXPECT_FALSE(u->upButton->visible);
}

TEST_F(EditLists, TypingIntoTheLastRowAddsOneAndEmptyingARowRemovesIt) {
    CUnicodeEditListGump* u = Texts();
    u->AddLine(u"", 0);
    auto* first = u->RowOf(u->headRow);
    // Text in the last row makes the list append an empty one, so there is again a blank row to
    // type into.
    Type(first, {'A'});
    ASSERT_EQ(u->rowCount, 2);
    EXPECT_EQ(Text(u, 1), u"");
    EXPECT_EQ(u->tailRow, u->NodeAt(1));
    const int told = window->changed;
    EXPECT_GE(told, 1);

    // The typed row is no longer the last: emptying it removes it at once.
    first->OnKey(kBackspace);
    ASSERT_EQ(u->rowCount, 1);
    EXPECT_EQ(Text(u, 0), u"");
    // The appended row has moved from 36 up to the place of the removed one.
    EXPECT_EQ(RowYs(u), (std::vector<int32_t>{7}));
    EXPECT_GT(window->changed, told);
    CGumpManager::FlushClosedGumps();  // the removed row is freed; the list still reads its rows
    EXPECT_EQ(u->RowOf(u->headRow)->textLength(), 0);
}

TEST_F(EditLists, EmptyingAMiddleRowMovesTheRestUpAndTheCaretToTheRowAbove) {
    CUnicodeEditListGump* u = Texts();
    u->AddLine(u"ab", 0);
    u->AddLine(u"cd", 0);
    u->AddLine(u"ef", 0);
    u->AddLine(u"", 0);
    auto* middle = u->RowOf(u->NodeAt(1));
    // End puts the caret behind "cd", so the two backspaces delete d and then c. The second leaves
    // the row empty, and that removes it.
    Type(middle, {kKeyEnd, kBackspace, kBackspace});
    ASSERT_EQ(u->rowCount, 3);
    EXPECT_EQ(Text(u, 0), u"ab");
    EXPECT_EQ(Text(u, 1), u"ef");
    EXPECT_EQ(RowYs(u), (std::vector<int32_t>{7, 36, 65}));
    auto* above = u->RowOf(u->headRow);
    EXPECT_EQ(CGumpManager::GetFocus(), above);
    // The caret lands at the end of "ab", where a further backspace would go on deleting.
    EXPECT_EQ(above->caret(), 2);
    // All three rows end inside the frame, yet the button stays: it goes by whether a row follows
    // the first shown one, not by whether rows are hidden.
    EXPECT_TRUE(u->downButton->visible);

    // The first row emptied hands the focus to the next one.
    Type(above, {kKeyEnd, kBackspace, kBackspace});
    ASSERT_EQ(u->rowCount, 2);
    EXPECT_EQ(Text(u, 0), u"ef");
    EXPECT_EQ(CGumpManager::GetFocus(), u->RowOf(u->headRow));
}

TEST_F(EditLists, TheEightBitListRemovesByTheRowStep) {
    CEditListGump* m = Mobiles();
    for (int i = 0; i < 5; ++i) m->AddLine("row", i);
    m->AddLine(EditList::kNewRowText, 0);
    // The mobile form: a pressed row is selected (hue 88) and Delete removes it.
    EditListRow* second = m->NodeAt(1);
    m->OnControlClicked(m->RowOf(second));
    EXPECT_EQ(m->selectedRow, second);
    EXPECT_EQ(m->RowOf(second)->colour, EditList::kSelectedHue);
    // The list itself takes the focus here, not the row, so Delete arrives at the list's OnKey.
    EXPECT_EQ(CGumpManager::GetFocus(), m);
    const int told = window->changed;
    m->OnKey(kKeyDelete);
    EXPECT_EQ(m->rowCount, 5);
    EXPECT_EQ(m->selectedRow, nullptr);
    // The rows below move up by a fixed 17 and are not laid out afresh: 38, 55, 73 and 88 become
    // 21, 38, 56 and 71. A fresh layout would put the second row at 20.
    EXPECT_EQ(RowYs(m), (std::vector<int32_t>{3, 21, 38, 56, 71}));
    EXPECT_EQ(window->changed, told + 1);

    // Delete does nothing without a selection or on the last row.
    m->OnKey(kKeyDelete);
    // The last row can be selected, but it is the one that takes a new entry, so Delete leaves it
    // in place.
    m->OnControlClicked(m->RowOf(m->tailRow));
    m->OnKey(kKeyDelete);
    EXPECT_EQ(m->rowCount, 5);
    // Losing the focus gives the row its colour back.
    CGumpManager::KillFocus();
    EXPECT_EQ(m->selectedRow, nullptr);
    EXPECT_EQ(m->RowOf(m->tailRow)->colour, EditList::kRowHue);
}

TEST_F(EditLists, AFilledNewRowOfTheMobileFormAddsTheNextNewRow) {
    CEditListGump* m = Mobiles();
    m->AddLine(EditList::kNewRowText, 0);
    CInputControlGump* row = m->RowOf(m->tailRow);
    // Fills the row by hand and then reports it through OnChildClicked, which is where the list
    // notices that its last row is in use and appends another.
    row->number = 0x1234;
    row->SetText("(mobile)");
    m->OnChildClicked(row);
    ASSERT_EQ(m->rowCount, 2);
    EXPECT_STREQ(m->RowOf(m->tailRow)->text(), EditList::kNewRowText);
    EXPECT_EQ(m->RowOf(m->headRow)->number, 0x1234);
}

TEST_F(EditLists, AFullListAddsNoRow) {
    CUnicodeEditListGump* u = Texts(2);
    u->AddLine(u"a", 0);
    u->AddLine(u"", 0);
    // The list already has its two rows, so this line is dropped without an error.
    u->AddLine(u"", 0);
    EXPECT_EQ(u->rowCount, 2);
    // Typing into the last row would normally append one. At the limit the text is still taken and
    // only the new row is left out.
    Type(u->RowOf(u->tailRow), {'b'});
    EXPECT_EQ(u->rowCount, 2);
    EXPECT_EQ(Text(u, 1), u"b");
}

TEST_F(EditLists, ScrollButtonsMoveEveryRowAndHideAtTheEnds) {
    CUnicodeEditListGump* u = Texts();
    for (int i = 0; i < 6; ++i) u->AddLine(u"r", i);
    BtnUnicodeEditListScrollUp(u);  // already at the first row: nothing
    EXPECT_EQ(u->firstShownIndex, 0);
    EXPECT_EQ(RowYs(u)[0], 7);

    BtnUnicodeEditListScrollDown(u);
    EXPECT_EQ(u->firstShownIndex, 1);
    EXPECT_EQ(u->firstShownRow, u->NodeAt(1));
    // One step moves each row up by 29, so the first goes from 7 to -22 and the sixth from 152 to
    // 123, which is still too low to show.
    EXPECT_EQ(RowYs(u), (std::vector<int32_t>{-22, 7, 36, 65, 94, 123}));
    EXPECT_EQ(Shown(u), (std::vector<int32_t>{0, 1, 1, 1, 1, 0}));
    EXPECT_TRUE(u->upButton->visible);

    for (int i = 0; i < 10; ++i) BtnUnicodeEditListScrollDown(u);
    // Scrolling stops when the last row is the first shown one, so of the ten presses only four
    // act, from index 1 to 5.
    EXPECT_EQ(u->firstShownIndex, 5);
    EXPECT_FALSE(u->downButton->visible);

    for (int i = 0; i < 10; ++i) BtnUnicodeEditListScrollUp(u);
    EXPECT_EQ(u->firstShownIndex, 0);
    EXPECT_FALSE(u->upButton->visible);
    EXPECT_TRUE(u->downButton->visible);
    EXPECT_EQ(RowYs(u)[0], 7);
    // A callback handed something else does nothing.
    BtnEditListScrollDown(u);
    BtnUnicodeEditListScrollDown(nullptr);
    EXPECT_EQ(u->firstShownIndex, 0);
}

TEST_F(EditLists, TabWalksDownAndScrollsTheNextRowIntoTheFrame) {
    CUnicodeEditListGump* u = Texts();
    for (int i = 0; i < 5; ++i) u->AddLine(u"r", i);
    CGumpManager::SetFocus(u->RowOf(u->NodeAt(2)));
    // The row at 94 is already in view, so only the focus moves.
    u->OnTab();
    EXPECT_EQ(CGumpManager::GetFocus(), u->RowOf(u->NodeAt(3)));
    EXPECT_EQ(u->firstShownIndex, 0);
    u->OnTab();  // row 4 at 123 ends below the frame
    EXPECT_EQ(CGumpManager::GetFocus(), u->RowOf(u->NodeAt(4)));
    EXPECT_EQ(u->firstShownIndex, 1);
    u->OnTab();  // no next row
    EXPECT_EQ(CGumpManager::GetFocus(), u->RowOf(u->NodeAt(4)));
}

TEST_F(EditLists, PressingAnEditableRowSelectsItOnlyUntilTheRowTakesTheFocus) {
    CUnicodeEditListGump* u = Texts();
    u->AddLine(u"abc", 0);
    u->AddLine(u"", 0);
    auto* row = u->RowOf(u->headRow);
    row->HandleLButtonDown(2, 2);
    EXPECT_EQ(CGumpManager::GetFocus(), row);
    // The press selects the row for a moment, and taking the focus clears that again. In the
    // mobile list the row stays selected because the focus goes to the list.
    EXPECT_EQ(u->selectedRow, nullptr);
    EXPECT_EQ(row->colour, EditList::kRowHue);
}

TEST_F(EditLists, DraggingTheFrameMovesTheWindow) {
    CUnicodeEditListGump* u = Texts();
    u->HandleLButtonDown(150, 100);
    u->HandleMouseDrag(152, 101);  // within the slop: still a click
    EXPECT_EQ(u->ignoreRelease, 0);
    EXPECT_EQ(window->x, 102);
    EXPECT_EQ(window->y, 61);
    u->HandleMouseDrag(160, 110);
    EXPECT_EQ(u->ignoreRelease, 1);
    // Each drag moves the window by the distance from the press point, because the coordinates are
    // relative to the list, which moves along. The first gives 100 + 2 = 102, the second 102 +
    // (160 - 150) = 112; measuring from the previous drag point would give 110.
    EXPECT_EQ(window->x, 112);
    EXPECT_EQ(window->y, 71);
    u->HandleLButtonUp(160, 110);
    u->HandleMouseDrag(170, 120);  // released: the window stays
    EXPECT_EQ(window->x, 112);
}

TEST_F(EditLists, AsciiRowsWidenEachByteToOneUnit) {
    CUnicodeEditListGump* u = Texts();
    // Both bytes above 0x7F would be negative in a signed char, and widened with their sign 0xE9
    // would become 0xFFE9. They have to pass through an unsigned type.
    u->AddLineAscii("\xE9t\xFF", 7);
    const std::u16string t = Text(u, 0);
    EXPECT_EQ(t, (std::u16string{char16_t(0xE9), u't', char16_t(0xFF)}));
    EXPECT_EQ(u->RowOf(u->headRow)->number, 7);
    u->AddLineAscii(std::string(300, 'a').c_str(), 0);  // cut to the row's room
    EXPECT_EQ(Text(u, 1).size(), size_t(CUnicodeInputControlGump::kMaxChars));
    u->AddLineAscii(nullptr, 0);
    EXPECT_EQ(Text(u, 2), u"");
}

TEST_F(EditLists, TheUsedPartOfTheFrameShowsTheSecondPicture) {
    CEditListGump* m = Mobiles();
    m->AddLine("a", 0);
    m->AddLine("b", 0);
    // Fetched after the rows are added, since the place where the two pictures meet depends on the
    // number of rows.
    const Bitmap16* f = m->frames[0].get();
    ASSERT_NE(f, nullptr);
    // Two rows: the second picture down to 2 x 17 + 9 = 43, the first below it.
    const uint16_t used = forge::ControlArtColour(forge::kEditListArt + 1);
    const uint16_t rest = forge::ControlArtColour(forge::kEditListArt);
    EXPECT_EQ(f->row(42)[60], used);
    EXPECT_EQ(f->row(43)[60], rest);
}

}  // namespace
