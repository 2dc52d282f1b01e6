/*
 * Drives the character selection window and its two confirmation dialogs, for playing and for
 * deleting a character, with no connection involved. Each test opens windows on a freshly started
 * gump manager, calls their own handlers (clicks, keys, OnOK, OnCancel) and then reads three
 * places: the window's fields, the shared Login::state(), and the box in the waiting slot. The
 * windows reach one another through the handles in that state, so a selection is registered in
 * charSelect before a dialog has to bring it back.
 */
#include "login/login_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/gfx/main_window.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "login/delete_char_gump.h"
#include "login/login_actions.h"
#include "login/login_state.h"
#include "login/play_char_gump.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

// The gump manager, the login state, the settings and the working directory belong to the whole
// process, so TearDown has to undo what a test did there. The two members are built before SetUp
// and destroyed after TearDown, so they outlast every window a test opens.
class CharacterSelectionTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        std::filesystem::current_path(mvtest::MakeTempDir("char_select"));  // playing saves settings
        CGumpManager::startup();
        Login::ResetStateForTest();
        // A name that no test character bears: finding it still in Login::state().playerName
        // proves that nothing was played.
        g_settings.PlayerName = "nobody";
    }
    void TearDown() override {
        // A closed window can still be asked for IsClosed(), so closing everything is not the end
        // of it: the flush has to follow, and both must come before shutdown.
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        Login::ResetStateForTest();
        g_settings.DefaultChar = 0;
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // The text of the box in the message box slot ("" when empty).
    static std::string BoxText() {
        // The cast gives null for an empty slot and also for a window of another kind, so "" means
        // that no waiting box with a text is there.
        auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
        return box ? box->text : "";
    }
    // The slot index of each name is its place in the list: {"Aria", "Bram"} takes slots 0 and 1,
    // both without a password. The handle is set first, so the window is already the registered
    // selection when the names arrive.
    static CLoginGump* Open(std::vector<const char*> names = {}) {
        auto* g = new CLoginGump();
        CGumpManager::AddGump(g);
        Login::state().charSelect = GumpHandle(g);
        for (size_t i = 0; i < names.size(); ++i) g->AddCharacter(names[i], "", int32_t(i));
        return g;
    }
    // What the five fields show, and the slot indices behind them.
    static std::vector<std::string> Names(const CLoginGump* g) {
        std::vector<std::string> v;
        for (const CHoverInputControlGump* f : g->slotFields) v.push_back(f->text());
        return v;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows textWindows_;
};

// Positions are packed while slot indices are not: slots 0, 2 and 4 stand at positions 0, 1 and 2.
// RemoveCharacter takes the slot index, so 2 removes Bram, and Cole moves to position 1 with his
// index 4 unchanged.
TEST_F(CharacterSelectionTest, CharactersFillTheFirstPositionsAndARemovalClosesTheGap) {
    CLoginGump* g = Open();
    g->AddCharacter("", "", 0);  // an empty name is no character
    EXPECT_EQ(g->count, 0);
    g->AddCharacter("Aria", "", 0);
    g->AddCharacter("Bram", "pw", 2);
    g->AddCharacter("Cole", "", 4);
    EXPECT_EQ(g->count, 3);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"Aria", "Bram", "Cole", "", ""}));
    // -1 marks a position with no character behind it.
    EXPECT_EQ(g->slotIndex, (std::array<int32_t, 5>{0, 2, 4, -1, -1}));
    EXPECT_EQ(g->slotFields[0]->tooltipNumber, CLoginGump::kFilledTooltip);
    EXPECT_EQ(g->slotFields[3]->tooltipNumber, CLoginGump::kEmptyTooltip);

    g->RemoveCharacter(7);  // no such slot: nothing
    EXPECT_EQ(g->count, 3);
    // Removing the character at position 1 of 3 moves the later one up.
    g->RemoveCharacter(2);
    EXPECT_EQ(g->count, 2);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"Aria", "Cole", "", "", ""}));
    EXPECT_EQ(g->slotIndex, (std::array<int32_t, 5>{0, 4, -1, -1, -1}));
    // Cole's new field keeps the filled look, while the one he left must lose both its tooltip and
    // its editable state.
    EXPECT_EQ(g->slotFields[1]->tooltipNumber, CLoginGump::kFilledTooltip);
    EXPECT_EQ(g->slotFields[2]->tooltipNumber, CLoginGump::kEmptyTooltip);
    EXPECT_EQ(g->slotFields[2]->editable, 0) << "the emptied field is read-only";

    g->RemoveAllCharacters();
    EXPECT_EQ(g->count, 0);
    EXPECT_EQ(Names(g), std::vector<std::string>(5, ""));
}

// Compares the reused window with one built from scratch for the same list, so a leftover of any
// earlier use shows up as a difference. The selection starts at 1 and then goes to 3, 1 and 0, so
// each reset has to move it.
TEST_F(CharacterSelectionTest, AResetForANewListShowsWhatANewSelectionShows) {
    Login::state().selectedSlot = 1;
    CLoginGump* kept = Open({"Aria", "Bram", "Cole"});
    // Passing the mouse over the last field and away again gives the reset a used hover field to
    // deal with.
    kept->slotFields[4]->HandleMouseMove(1, 1);
    kept->slotFields[4]->HandleMouseMoveAway();
    for (int32_t remembered : {3, 1, 0}) {
        SCOPED_TRACE(remembered);
        Login::state().selectedSlot = remembered;
        kept->ResetForNewList();
        kept->AddCharacter("Dana", "", 2);
        auto* fresh = new CLoginGump();
        CGumpManager::AddGump(fresh);
        fresh->AddCharacter("Dana", "", 2);
        EXPECT_EQ(kept->count, 1);
        EXPECT_EQ(kept->selected, remembered);
        EXPECT_EQ(kept->slotIndex, fresh->slotIndex);
        for (size_t i = 0; i < 5; ++i) {
            const CHoverInputControlGump *a = kept->slotFields[i], *b = fresh->slotFields[i];
            EXPECT_EQ(std::string(a->text()), b->text()) << i;
            EXPECT_EQ(a->selected, b->selected) << i;
            EXPECT_EQ(a->tooltipNumber, b->tooltipNumber) << i;
            EXPECT_EQ(a->editable, b->editable) << i;
            // A plain truth check: a mismatch names the field and does not print pixel values.
            EXPECT_TRUE(a->frames[0]->pixels == b->frames[0]->pixels) << "field " << i << " shows another picture";
        }
        CGumpManager::DeleteGump(fresh);
        CGumpManager::FlushClosedGumps();
        // Leaves two characters in the window, so the next reset has more to clear than the single
        // Dana who is added after it.
        kept->AddCharacter("Eli", "", 0);
    }
}

// The refused sixth is not kept waiting either: when slot 0 goes and the last position becomes
// free, it stays empty and F does not appear.
TEST_F(CharacterSelectionTest, FiveCharactersFillEveryFieldAndASixthIsIgnored) {
    CLoginGump* g = Open({"A", "B", "C", "D", "E"});
    EXPECT_EQ(g->count, 5);
    g->AddCharacter("F", "", 5);
    EXPECT_EQ(g->count, 5);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    g->RemoveCharacter(0);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"B", "C", "D", "E", ""}));
    EXPECT_EQ(g->slotIndex, (std::array<int32_t, 5>{1, 2, 3, 4, -1}));
}

TEST_F(CharacterSelectionTest, TheRememberedSlotIsSelectedAtOpen) {
    // Positions 0 to 4 are taken as they are, even 3 and 4, which are empty with only two
    // characters; 5 and -1 fall outside and become 0.
    const struct {
        int32_t remembered;
        int32_t selected;
    } cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Login::state().selectedSlot = c.remembered;
        CLoginGump* g = Open({"A", "B"});
        EXPECT_EQ(g->selected, c.selected) << c.remembered;
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(g->slotFields[size_t(i)]->selected, i == c.selected ? 1 : 0);
        CGumpManager::DeleteGump(g);
        EXPECT_FALSE(Login::state().charSelect) << "the destructor clears its handle";
    }
}

TEST_F(CharacterSelectionTest, ADoubleClickPlaysAFilledSlotAndStartsANewCharacterOnAnEmptyOne) {
    CLoginGump* g = Open({"Aria", "Bram"});
    // The empty slot goes first, because playing changes playerName, fills the box slot and hides
    // the window, which would spoil the checks for "nothing happened".
    g->OnControlDoubleClicked(g->slotFields[3]);  // empty: the new character (creation comes later)
    EXPECT_EQ(g->selected, 3);
    EXPECT_STREQ(g->SelectedName(), "");
    EXPECT_EQ(g->SelectedSlotIndex(), -1);
    EXPECT_EQ(Login::state().playerName, "nobody") << "nothing was played";
    EXPECT_EQ(BoxText(), "");

    g->OnControlDoubleClicked(g->slotFields[1]);  // filled, no list password: played at once
    EXPECT_EQ(g->selected, 1);
    EXPECT_STREQ(g->SelectedName(), "Bram");
    EXPECT_EQ(g->SelectedSlotIndex(), 1);
    EXPECT_EQ(Login::state().playerName, "Bram");
    EXPECT_EQ(Login::state().selectedSlot, 1);
    EXPECT_EQ(BoxText(), "Entering Aldmere...");
    // Playing hides the window and does not close it, so its buttons can still be read below.
    EXPECT_EQ(g->visible, 0);

    // Comparing the function addresses checks the wiring without running any of the callbacks.
    EXPECT_EQ(g->nextArrow->callback, &BtnCharSelectPlay);
    EXPECT_EQ(g->backArrow->callback, &ReconnectAndLogin);
    EXPECT_EQ(g->newButton->callback, &BtnCharSelectNew);
    EXPECT_EQ(g->deleteButton->callback, &BtnCharSelectDelete);
}

TEST_F(CharacterSelectionTest, EnterPlaysAndEscapeGoesBackToTheMenu) {
    CLoginGump* g = Open({"Aria"});
    // Aria fills position 0 only, so OnOK finds nobody at position 2 and says so in a box. A
    // double click on an empty position shows no box.
    g->selected = 2;
    g->OnOK();
    EXPECT_EQ(BoxText(), "No character to login with.");
    Login::DeleteWaitingGump();
    g->OnCancel();
    EXPECT_TRUE(g->IsClosed());
    EXPECT_FALSE(Login::state().charSelect);
    EXPECT_TRUE(Login::state().mainMenu);
}

TEST_F(CharacterSelectionTest, ASingleClickMovesTheSelection) {
    CLoginGump* g = Open({"Aria", "Bram", "Cole"});
    g->OnControlClicked(g->slotFields[2]);
    EXPECT_EQ(g->selected, 2);
    EXPECT_EQ(g->slotFields[0]->selected, 0);
    EXPECT_EQ(g->slotFields[2]->selected, 1);
    g->OnControlClicked(g->nextArrow);  // not a slot field: nothing
    EXPECT_EQ(g->selected, 2);
}

TEST_F(CharacterSelectionTest, ThePlayConfirmationAsksForThePasswordAndShowsTheSelectionAgain) {
    CLoginGump* selection = Open({"Bram"});
    // Hidden by hand, so that the closing dialog has something to bring back.
    selection->visible = 0;
    auto* dialog = new CPlayCharGump("Bram", "listpw");
    CGumpManager::AddGump(dialog);
    EXPECT_EQ(dialog->x, 121);
    EXPECT_EQ(dialog->y, 102);
    EXPECT_EQ(CGumpManager::GetFocus(), dialog->passwordField);
    EXPECT_EQ(dialog->passwordField->masked, 1);
    EXPECT_EQ(dialog->TypedPassword(), "") << "the default password is not filled in";
    for (char c : std::string("typed")) dialog->passwordField->OnKey(uint32_t(c));
    EXPECT_EQ(dialog->TypedPassword(), "typed");
    EXPECT_EQ(dialog->okButton->callback, &BtnPlayCharOK);
    // Enter in the field is the dialog's OK: a password other than the list's is refused there.
    Login::state().characters[0].password = "listpw";
    // Open gave Bram slot 0, which is why the list's password was put into characters[0]; "typed"
    // does not match it.
    dialog->passwordField->OnKey(InputControl::kEnter);
    EXPECT_EQ(BoxText(), "Incorrect password.");
    Login::DeleteWaitingGump();

    dialog->HandleRButtonUp(5, 5);  // a right click closes it
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(selection->visible, 1);
}

TEST_F(CharacterSelectionTest, TheDeleteConfirmationIsCentredAndTakesEveryClick) {
    CLoginGump* selection = Open({"Bram"});
    selection->visible = 0;
    auto* dialog = new CDeleteCharGump("Bram", "");
    CGumpManager::AddGump(dialog);
    const Size a = WindowArt::ArtSize(CDeleteCharGump::kArt), view = GetGameViewSize();
    EXPECT_EQ(dialog->width, 2 * a.width + 268);
    EXPECT_EQ(dialog->height, 2 * a.height + 124);
    // Each half is rounded down by itself: a view of 640 and a dialog of 301 give 320 - 150 = 170,
    // where (640 - 301) / 2 would give 169.
    EXPECT_EQ(dialog->x, view.width / 2 - dialog->width / 2);
    EXPECT_EQ(dialog->y, view.height / 2 - dialog->height / 2);
    // This point lies far outside the dialog, yet it counts as a hit, so a click there does not
    // reach the windows beneath.
    EXPECT_TRUE(dialog->HitTest(-300, 900));
    EXPECT_EQ(dialog->okButton->callback, &BtnDeleteCharConfirm);

    // It moves with a drag, then Escape closes it and the selection shows again.
    const Point before{dialog->x, dialog->y};
    // From (20, 20) to (25, 27) the mouse travels 5 right and 7 down, and the dialog must move by
    // just that.
    dialog->HandleLButtonDown(20, 20);
    dialog->HandleMouseDrag(25, 27);
    dialog->HandleLButtonUp(25, 27);
    EXPECT_EQ((Point{dialog->x, dialog->y}), (Point{before.x + 5, before.y + 7}));
    dialog->OnCancel();
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(selection->visible, 1);

    // Enter confirms: the dialog goes and "Deleting character... " waits without a button.
    selection->visible = 0;
    dialog = new CDeleteCharGump("Bram", "");
    CGumpManager::AddGump(dialog);
    dialog->OnOK();
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(BoxText(), "Deleting character... ");
    EXPECT_TRUE(static_cast<CWaitingGump*>(Login::WaitingGump())->buttonRect().empty());
    // Unlike after Escape, the selection stays hidden: the dialog has handed over to the waiting
    // box.
    EXPECT_EQ(selection->visible, 0);
}

}  // namespace
