/*
 * Drives the character appearance screen through simulated mouse and key input and checks its
 * choices, the pixels of its preview and the creation request made from it. The fixture starts the
 * window manager in a fresh folder with fixed random numbers, and the tests reach the screen
 * through the login state's handle. Pointer helpers turn window points into screen points and feed
 * them to the mouse manager, so a pick runs through capture, drag and release as in play. The
 * pixel helpers read the screen's first frame and compare it with the hue of the current choice.
 * Login state and windows are shared globals, so they are reset around each test.
 */
#include "login/char_creation_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/hue_control_gump.h"
#include "controls/input_control_gump.h"
#include "controls/list_box_gump.h"
#include "controls/scroll_choice_gump.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/appearance_files.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "login/creation_road.h"
#include "login/login_actions.h"
#include "login/login_state.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "support/window_mouse.h"

namespace {

using namespace Appearance;
using forge::AppearanceLook;

// The scoped members at the end are built before SetUp and destroyed after TearDown, so the
// stepped clock, text windows, mouse and random numbers are in place for as long as windows exist.
class AppearanceScreen : public mvtest::ForgedArtSuite {
  protected:
    // The art is checked first because ASSERT_TRUE leaves SetUp at once when it fails. The folder
    // is changed before the manager starts, so relative file paths land in the temporary folder.
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        std::filesystem::current_path(mvtest::MakeTempDir("appearance"));
        CGumpManager::startup();
        Login::ResetStateForTest();
    }
    // Capture and focus are let go before the windows they point at are deleted. The closed
    // windows are flushed while the manager still runs, and only then is it shut down and the
    // login state reset.
    void TearDown() override {
        MouseManager::ReleaseCapture();
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        Login::ResetStateForTest();
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // The screen as the profession screen's accept opens it; shirt row 7 column 3, pants row 12
    // column 19 from the random source.
    CCharCreationGump* Open() {
        Login::OpenCharCreationScreen();
        // The cast gives null if the handle holds another kind of window. EXPECT_NE is used
        // because the ASSERT macros cannot stand in a function that returns a value, so a null
        // still reaches the caller.
        auto* g = dynamic_cast<CCharCreationGump*>(Login::state().charCreation.get());
        EXPECT_NE(g, nullptr);
        return g;
    }
    // Gives an empty string both for no box and for a box without text, so a test comparing with
    // "" accepts either.
    static std::string BoxText() {
        auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
        return box ? box->text : "";
    }
    // A choice's value is one lower than its hue number: skin value 1001 looks up hue 1002, the
    // same number the creation request carries. Entry 16 of that hue is the colour compared with
    // the drawn pixels.
    static uint16_t Swatch(int32_t value) { return HueManager::Hue(int64_t(value) + 1)->colours[16]; }
    // The frame's pixel at a point of the doll.
    static uint16_t Doll(const CCharCreationGump* g, Point p) {
        // The frame is indexed by row first and then by column, with the doll's corner added to
        // the point in both directions.
        return g->frames[0]->row(g->previewAt.y + p.y)[g->previewAt.x + p.x];
    }
    // Each layer has its own probe point. If the layer is not drawn, the point shows whatever lies
    // beneath it, which is how the tests detect an absent beard.
    static uint16_t Probe(const CCharCreationGump* g, AppearanceLook layer) { return Doll(g, forge::LayerProbe(layer)); }
    // A press, a drag over the screen point, a release and a press there, as the mouse manager
    // delivers them.
    static void Click(Point at) {
        MouseManager::MoveTo(at.x, at.y);
        MouseManager::OnLButtonDown(at.x, at.y);
        // Update runs between press and release, so the window under the pointer also gets the
        // drag, which some controls need before a release counts.
        MouseManager::Update();
        MouseManager::OnLButtonUp(at.x, at.y);
    }
    static Point ScreenPointOf(const CGump* g, Point local) {
        int32_t x = local.x, y = local.y;
        // Changes x and y in place, from the window's own coordinates to the screen's.
        CGump::GumpToScreenCoords(g, x, y);
        return {x, y};
    }
    // Opens a style field's list, drags over row `row` and presses it.
    static void PickFromList(CGump* field, int32_t row) {
        Click(ScreenPointOf(field, {10, 10}));
        CGump* list = MouseManager::GetCapture();
        ASSERT_NE(dynamic_cast<CDropListBoxControlGump*>(list), nullptr) << "the list takes the capture";
        // Five pixels below the top of the row, so the point falls inside the row and not on the
        // border between two.
        const Point at = ScreenPointOf(list, {20, row * CListBoxControlGump::kRowHeight + 5});
        MouseManager::MoveTo(at.x, at.y);
        MouseManager::Update();  // the drag lights the row
        MouseManager::OnLButtonDown(at.x, at.y);  // the press picks
        MouseManager::OnLButtonUp(at.x, at.y);
        // The picked list is closed but still waits to be removed; flushing makes the following
        // checks see the windows as they finally stand.
        CGumpManager::FlushClosedGumps();
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows textWindows_;
    mvtest::ScopedWindowMouse mouse_;
    // Taken in the order shirt row, shirt column, pants row, pants column.
    mvtest::ScopedRandom random_{{7, 3, 12, 19}};
};

TEST_F(AppearanceScreen, StartsMaleWithShortHairTheGridsDefaultsAndRandomClothes) {
    CCharCreationGump* g = Open();
    EXPECT_EQ(g->female, 0);
    EXPECT_EQ(g->hairIndex, 1);
    EXPECT_EQ(g->hairItem, 0x203B);
    EXPECT_EQ(g->facialItem, 0);
    EXPECT_STREQ(g->hairField->text(), "Short");
    EXPECT_STREQ(g->facialField->text(), "NONE");
    // The values are one below the hue numbers sent later: 1001 goes out as 1002 and 1101 as 1102.
    EXPECT_EQ(g->Chosen(Skin), 1001);
    EXPECT_EQ(g->Chosen(Hair), 1101);
    EXPECT_EQ(g->Chosen(Facial), 1101);
    // CellValue takes the grid's number, then row and column, so shirt and pants are checked
    // against the random numbers 7, 3 and 12, 19.
    EXPECT_EQ(g->Chosen(Shirt), CHueControlGump::CellValue(3, 7, 3));
    EXPECT_EQ(g->Chosen(Pants), CHueControlGump::CellValue(4, 12, 19));
    for (int32_t c = 0; c < kChoices; ++c) EXPECT_EQ(g->Grid(Choice(c))->visible, 0);
    EXPECT_EQ(g->maleButton->visible, 1);
    EXPECT_EQ(g->femaleButton->visible, 0);
    EXPECT_EQ(g->Panel(CCharCreationGump::PantsPanel)->visible, 1);
    EXPECT_EQ(g->Panel(CCharCreationGump::SkirtPanel)->visible, 0);
    // The name field must hold the focus, since Enter and Escape work the arrows through it.
    EXPECT_EQ(CGumpManager::GetFocus(), g->nameField);
    EXPECT_EQ(g->GetTooltipNumber(5, 5), -1);
    EXPECT_TRUE(g->IsCharCreationGump());
    EXPECT_FALSE(g->IsDisposable());

    // Made once: the profession screen's accept shows the same screen again, choices kept.
    g->visible = 0;
    Login::OpenCharCreationScreen();
    EXPECT_EQ(Login::state().charCreation.get(), g);
    EXPECT_EQ(g->visible, 1);
    // The pointer g is dead after this line; only the handle may be looked at.
    CGumpManager::DeleteGump(g);
    EXPECT_FALSE(Login::state().charCreation) << "closing clears the handle";
}

TEST_F(AppearanceScreen, ThePreviewLayersTakeTheirChoicesHues) {
    CCharCreationGump* g = Open();
    EXPECT_EQ(Probe(g, AppearanceLook::Body), Swatch(g->Chosen(Skin)));
    EXPECT_EQ(Probe(g, AppearanceLook::Shirt), Swatch(g->Chosen(Shirt)));
    EXPECT_EQ(Probe(g, AppearanceLook::Pants), Swatch(g->Chosen(Pants)));
    EXPECT_EQ(Probe(g, AppearanceLook::Hair), Swatch(g->Chosen(Hair)));
    // The plain art's own colour is the reference here, since no choice dyes this layer.
    const forge::AppearanceArt* under = forge::FindAppearanceArt(CCharCreationGump::kMaleUnder);
    EXPECT_EQ(Probe(g, AppearanceLook::Under), under->colour) << "the under-layer is drawn plain";
    EXPECT_EQ(Probe(g, AppearanceLook::Facial), Swatch(g->Chosen(Skin))) << "no facial hair: the chin is skin";
    // The swatches: colour 16 of each choice's entry.
    const struct {
        Choice c;
        int32_t y;
    } swatches[] = {{Skin, 154}, {Shirt, 199}, {Pants, 244}, {Hair, 289}, {Facial, 334}};
    // Twelve rows below each swatch's top, at column 600: for skin that is row 166.
    for (const auto& s : swatches) EXPECT_EQ(g->frames[0]->row(s.y + 12)[600], Swatch(g->Chosen(s.c))) << s.y;
    // The pictures around the doll and the framed panels.
    EXPECT_NE(g->frames[0]->row(60)[300], 0);
    EXPECT_NE(g->frames[0]->row(130)[90], 0);
    EXPECT_NE(g->frames[0]->row(130)[480], 0);
}

TEST_F(AppearanceScreen, ALabelShowsItsGridAndTheGridsHoverAndClickChangeThePreview) {
    CCharCreationGump* g = Open();
    CHueControlGump* grid = g->Grid(Shirt);
    Click(ScreenPointOf(g->Panel(CCharCreationGump::ShirtPanel), {20, 10}));
    EXPECT_EQ(grid->visible, 1);
    EXPECT_EQ(g->firstChild, grid) << "brought to the front";
    const Point cell = ScreenPointOf(grid, grid->CellMiddle(30, 4));
    MouseManager::MoveTo(cell.x, cell.y);
    // No button is down here, so a changed choice can only come from the hover.
    MouseManager::Update();  // hovering selects and tells the screen
    const int32_t hue = CHueControlGump::CellValue(3, 30, 4);
    EXPECT_EQ(g->Chosen(Shirt), hue);
    EXPECT_EQ(Probe(g, AppearanceLook::Shirt), Swatch(hue));
    // Another cell than the hovered one, so the value kept must come from the click's own
    // position.
    Click(ScreenPointOf(grid, grid->CellMiddle(49, 19)));
    EXPECT_EQ(grid->visible, 0) << "a click picks and hides the grid";
    EXPECT_EQ(g->Chosen(Shirt), CHueControlGump::CellValue(3, 49, 19));
    // The shirt label is drawn in the chosen hue too, so the point inside its panel must follow
    // the pick.
    EXPECT_EQ(g->frames[0]->row(199 + 5)[495], Swatch(g->Chosen(Shirt)));
    Click(ScreenPointOf(g->maleButton, {5, 5}));
    EXPECT_EQ(g->female, 1);
    EXPECT_EQ(CGumpManager::GetFocus(), g->nameField) << "Enter and Escape still reach the screen";
}

TEST_F(AppearanceScreen, StyleListsPickByPressDragAndPressAndStayInTheirTables) {
    CCharCreationGump* g = Open();
    PickFromList(g->hairField, 4);
    EXPECT_EQ(g->hairIndex, 4);
    EXPECT_EQ(g->hairItem, 0x2044);
    EXPECT_STREQ(g->hairField->text(), "Mohawk");
    // The field's number has two uses: a row index when the list reports a pick, and the item id
    // at rest. Row 4 goes in and 0x2044 stands there afterwards.
    EXPECT_EQ(g->hairField->number, 0x2044) << "the field holds the item again";
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(g->DropList(), nullptr);
    PickFromList(g->facialField, 7);
    EXPECT_EQ(g->facialIndex, 7);
    EXPECT_EQ(g->facialItem, 0x204D);
    EXPECT_EQ(Probe(g, AppearanceLook::Facial), Swatch(g->Chosen(Facial)));
    // A press on the field, a drag to a row and the release there choose it too.
    const Point field = ScreenPointOf(g->hairField, {10, 10});
    MouseManager::MoveTo(field.x, field.y);
    // The press alone opens the list, before any Update, and the button stays down until the
    // release over row 6.
    MouseManager::OnLButtonDown(field.x, field.y);
    CGump* dragged = g->DropList();
    ASSERT_NE(dragged, nullptr);
    const Point row6 = ScreenPointOf(dragged, {20, 6 * CListBoxControlGump::kRowHeight + 5});
    MouseManager::MoveTo(row6.x, row6.y);
    MouseManager::Update();
    MouseManager::OnLButtonUp(row6.x, row6.y);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(g->hairIndex, 6);
    EXPECT_STREQ(g->hairField->text(), "Topknot");
    EXPECT_EQ(g->DropList(), nullptr);
    // A man is offered ten hair styles, a woman eleven.
    Click(ScreenPointOf(g->hairField, {10, 10}));
    auto* list = dynamic_cast<CDropListBoxControlGump*>(g->DropList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, kMaleHairStyles);
    EXPECT_EQ(list->x, 97);
    EXPECT_STREQ(list->ItemText(9), "2 Tails");
    // A field value outside the table (written from elsewhere) is bounded to it.
    g->hairField->number = 4000;
    g->OnChildClicked(g->hairField);
    EXPECT_EQ(g->hairIndex, kMaleHairStyles - 1);
    g->facialField->number = -3;
    g->OnChildClicked(g->facialField);
    EXPECT_EQ(g->facialIndex, 0);
}

TEST_F(AppearanceScreen, BunsBecomeNoHairForAManAndTheFacialChoiceIsKeptButNotDrawnOrSentForAWoman) {
    CCharCreationGump* g = Open();
    PickFromList(g->facialField, 2);  // a long beard, while male
    ASSERT_EQ(g->facialItem, 0x203E);
    // The handler is called with the button's parent, the screen, and flips the sex there; the
    // same function serves both directions.
    BtnCharCreationGender(g->maleButton->parent);
    EXPECT_EQ(g->female, 1);
    EXPECT_EQ(g->maleButton->visible, 0);
    EXPECT_EQ(g->femaleButton->visible, 1);
    EXPECT_EQ(g->facialField->visible, 0);
    EXPECT_EQ(g->facialLabel->visible, 0);
    EXPECT_EQ(g->Panel(CCharCreationGump::FacialPanel)->visible, 0);
    EXPECT_EQ(g->Panel(CCharCreationGump::PantsPanel)->visible, 0);
    EXPECT_EQ(g->Panel(CCharCreationGump::SkirtPanel)->visible, 1);
    EXPECT_EQ(g->facialItem, 0x203E) << "kept";
    EXPECT_EQ(Probe(g, AppearanceLook::Facial), Swatch(g->Chosen(Skin))) << "not drawn";
    EXPECT_EQ(Probe(g, AppearanceLook::Skirt), Swatch(g->Chosen(Pants))) << "the skirt in the pants hue";
    // Both handlers are called directly although their controls are hidden, which shows that the
    // handlers themselves refuse a woman's facial choices and do not rely on visibility.
    g->OnChildClicked(g->Panel(CCharCreationGump::FacialPanel));
    EXPECT_EQ(g->Grid(Facial)->visible, 0) << "no facial colour for a woman";
    g->OnChoiceFieldClicked(g->facialField);
    EXPECT_EQ(g->DropList(), nullptr) << "nor a facial list";

    // Row 10 exists only in the woman's table, as a man's rows end at 9. Changing back to male
    // therefore has to replace it.
    PickFromList(g->hairField, 10);
    EXPECT_EQ(g->hairIndex, 10);
    EXPECT_EQ(g->hairItem, 0x2046);
    EXPECT_EQ(Probe(g, AppearanceLook::Hair), Swatch(g->Chosen(Hair)));
    Login::CreationRequest r;
    // The request takes each hue one higher than the grid's value, and leaves out the beard
    // although the screen still keeps item 0x203E.
    ASSERT_TRUE(Login::FillRequestFromAppearance(r));
    EXPECT_EQ(r.sex, 1);
    EXPECT_EQ(r.hairItem, 0x2046);
    EXPECT_EQ(r.facialHairItem, 0) << "not sent";
    EXPECT_EQ(r.skinHue, 1002);
    EXPECT_EQ(r.shirtHue, g->Chosen(Shirt) + 1);
    EXPECT_EQ(r.pantsHue, g->Chosen(Pants) + 1);

    const int32_t hairHue = g->Chosen(Hair);
    // Index 10 lies outside the man's table and becomes row 0, "NONE" with item 0. The colour is a
    // separate choice and is not touched.
    g->femaleButton->callback(g);  // back to male
    EXPECT_EQ(g->hairIndex, 0);
    EXPECT_EQ(g->hairItem, 0);
    EXPECT_STREQ(g->hairField->text(), "NONE");
    EXPECT_EQ(g->Chosen(Hair), hairHue) << "the hair colour stays";
    EXPECT_EQ(g->facialField->visible, 1);
    EXPECT_EQ(g->Panel(CCharCreationGump::PantsPanel)->visible, 1);
    EXPECT_EQ(g->Panel(CCharCreationGump::SkirtPanel)->visible, 0);
    EXPECT_EQ(Probe(g, AppearanceLook::Facial), Swatch(g->Chosen(Facial))) << "the beard again";
    // The same request is filled again, so the values of the first filling must be overwritten:
    // the hair item goes from 0x2046 to 0 and the beard from 0 to 0x203E.
    ASSERT_TRUE(Login::FillRequestFromAppearance(r));
    EXPECT_EQ(r.sex, 0);
    EXPECT_EQ(r.hairItem, 0);
    EXPECT_EQ(r.facialHairItem, 0x203E);
    EXPECT_EQ(r.facialHairHue, 1102);
}

TEST_F(AppearanceScreen, TheNextArrowChecksTheNameAndKeepsIt) {
    const struct {
        const char* typed;
        const char* box;  // "" when accepted
    } cases[] = {
        {"", kNameTooShort},      {"A", kNameTooShort},       {"Al", ""},
        {"Lord Al", kUnacceptableName}, {"Al  Bo", kUnacceptableName}, {"Ysolde Weaver", ""},
        {"Al1", "Al"},  // the field refuses the digit: "Al" is accepted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CCharCreationGump* g = Open();
        // The keys go in one at a time, so the field's own filter decides about each character
        // before the name is checked.
        for (const char* p = c.typed; *p; ++p) g->nameField->OnKey(uint8_t(*p));
        const std::string shown = g->nameField->text();
        g->nameField->OnKey(InputControl::kEnter);  // Enter is the next arrow
        EXPECT_EQ(g->visible, 0);
        // The last row puts the expected field text in the box column: "Al1" shows "Al", which
        // equals it, so the name counts as accepted. For the refused rows the message never equals
        // the typed name.
        const bool accepted = *c.box == 0 || std::string(c.box) == shown;
        if (accepted) {
            EXPECT_EQ(BoxText(), "");
            EXPECT_EQ(Login::state().creation.name, shown);
        } else {
            EXPECT_EQ(BoxText(), c.box);
            EXPECT_EQ(Login::state().creation.name, "");
            BtnWaitingCancel(Login::WaitingGump());  // its button shows the screen again
            EXPECT_EQ(g->visible, 1);
            EXPECT_EQ(CGumpManager::GetFocus(), g->nameField) << "the box hands the keys back";
        }
        // Without this the next pass would open the same screen with the old name still typed in,
        // and the stored name of an accepted case would spoil the check of a refused one.
        Login::DeleteWaitingGump();
        Login::DeleteScreen(Login::state().charCreation);
        Login::state().creation = {};
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(AppearanceScreen, BackAndEscapeShowTheProfessionScreenAgain) {
    CCharCreationGump* g = Open();
    // A plain window is enough here, since going back only has to make visible whatever the
    // profession handle holds.
    auto* profession = new CGump(0, 0, nullptr, nullptr, 1, 640, 480);
    profession->visible = 0;
    CGumpManager::AddGump(profession);
    Login::state().profession = GumpHandle(profession);
    g->nameField->OnKey(InputControl::kEscape);
    EXPECT_EQ(profession->visible, 1);
    EXPECT_EQ(g->visible, 0);
    // Shown again, with its choices.
    g->hairIndex = 5;
    Login::OpenCharCreationScreen();
    EXPECT_EQ(g->visible, 1);
    EXPECT_EQ(g->hairIndex, 5);
    // Ties the arrows to the two handlers, so that a click on them leads to back and accept as
    // Escape and Enter do.
    EXPECT_EQ(g->backArrow->callback, &BtnCharCreationBack);
    EXPECT_EQ(g->nextArrow->callback, &BtnCharCreationAccept);
}

TEST_F(AppearanceScreen, TheForgedArtsHaveTheirSizesAndEveryStateItsOwnFace) {
    for (const forge::AppearanceArt& a : forge::AppearanceArts()) {
        EXPECT_EQ(GetGumpSize(int32_t(a.id)), (Size{a.width, a.height})) << a.id;
        // One point near the corner and one in the middle, so both border and face are compared
        // with what the forging code computes.
        for (Point p : {Point{2, 2}, Point{a.width / 2, a.height / 2}})
            EXPECT_EQ(GetGumpPixel(int32_t(a.id), p), forge::AppearanceArtPixel(a, p.x, p.y)) << a.id;
    }
    // Checks that 1808 can be told from the other three by a single pixel; those three are not
    // compared with one another.
    EXPECT_NE(GetGumpPixel(1808, {2, 2}), GetGumpPixel(1809, {2, 2}));
    EXPECT_NE(GetGumpPixel(1808, {2, 2}), GetGumpPixel(1810, {2, 2}));
    EXPECT_NE(GetGumpPixel(1808, {2, 2}), GetGumpPixel(1805, {2, 2}));
}

}  // namespace
