/*
 * Exercises the login screen: the main menu, the account panel it embeds, and the login state and
 * settings they share. A base fixture starts the gump manager in a temporary folder and clears the
 * shared globals before and after each test; most tests then build a menu, drive its panel by
 * direct calls such as OnKey and OnOK, and read back fields, handles and mv.cfg. A derived fixture
 * adds a headless video backend, so that the drawn picture can be compared pixel by pixel with the
 * forged arts. Settings must be in place before a menu or panel is built, because its fields are
 * filled from them at that moment.
 */
#include "login/acct_login_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/login_files.h"
#include "gumps/gump_manager.h"
#include "login/login_actions.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"
#include "login/main_menu_gump.h"
#include "net/client_sock.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

// The settings, the login state and the gump manager are process-wide, so SetUp and TearDown both
// reset them. The two scoped members are built before SetUp and destroyed after TearDown, so they
// cover the whole life of the gumps.
class LoginScreenTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        // mv.cfg is written and read by a relative path, so each test works in its own folder. The
        // current folder belongs to the whole process, which is why TearDown moves back.
        std::filesystem::current_path(mvtest::MakeTempDir("login_screen"));
        CGumpManager::startup();
        Login::ResetStateForTest();
        g_login.dontRememberPassword = false;
    }
    void TearDown() override {
        // The focus is dropped first, then the gumps are deleted and the closed ones flushed, and
        // only then does the manager shut down, so each of these calls still finds it running.
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        Login::ResetStateForTest();
        g_login.dontRememberPassword = false;
        // An account or password left here would prefill the panel of the next test that builds a
        // menu.
        g_settings.AcctID.clear();
        g_settings.AcctPassword.clear();
        g_settings.RememberAcctPW = false;
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // Adds the menu to the manager and records it in the login state, as the tests on closing
    // need. The manager frees it, at the latest in TearDown; callers must not delete it
    // themselves.
    static CMainMenuGump* Menu() {
        auto* menu = new CMainMenuGump();
        CGumpManager::AddGump(menu);
        Login::state().mainMenu = GumpHandle(menu);
        return menu;
    }
    // The label child of g showing text, or null.
    static CInputControlGump* Label(CGump* g, const char* text) {
        // Only direct children are walked, so a label inside the embedded panel is not found from
        // the menu. The cast is made only after the kind of gump has been asked.
        for (CGump* c = g->firstChild; c; c = c->nextSibling)
            if (c->IsInputControlGump()) {
                auto* f = static_cast<CInputControlGump*>(c);
                if (f->kind == InputControl::kChoice && std::string(f->text()) == text) return f;
            }
        return nullptr;
    }
    // Tells buttons apart by the function they call. It looks at direct children only, which lets
    // the tests count the menu's buttons and the panel's separately although the panel is a child
    // of the menu.
    static int ButtonsWith(CGump* g, ButtonCallback cb) {
        int n = 0;
        for (CGump* c = g->firstChild; c; c = c->nextSibling)
            if (c->IsButtonGump() && static_cast<CButtonGump*>(c)->callback == cb) ++n;
        return n;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows textWindows_;
};

TEST_F(LoginScreenTest, TheMenuEmbedsThePrefilledPanelAndLeavesTheGame) {
    // Set to true first, so that finding it false afterwards shows that opening the menu cleared
    // it.
    g_inGame = true;
    g_settings.AcctID = "demo";
    g_settings.AcctPassword = "secret";
    g_settings.RememberAcctPW = true;
    CMainMenuGump* menu = Menu();
    EXPECT_FALSE(g_inGame);
    EXPECT_EQ(menu->width, 640);
    EXPECT_EQ(menu->height, 480);
    CAcctLoginGump* panel = menu->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent, menu);
    EXPECT_EQ(Login::state().acctLogin.get(), panel);
    EXPECT_STREQ(panel->accountField->text(), "demo");
    EXPECT_STREQ(panel->passwordField->text(), "secret");
    EXPECT_EQ(CGumpManager::GetFocus(), panel->passwordField) << "the focus starts in the password field";

    // The replay-intro button is the panel's only; the account page is greyed on both.
    EXPECT_EQ(ButtonsWith(menu, &BtnReturnToMainMenu), 0);
    EXPECT_EQ(ButtonsWith(panel, &BtnReturnToMainMenu), 1);
    // The casts give both list entries the one type that the braced list of the loop needs.
    for (CGump* g : {static_cast<CGump*>(menu), static_cast<CGump*>(panel)}) {
        EXPECT_EQ(ButtonsWith(g, &BtnQuitProgram), 1);
        for (CGump* c = g->firstChild; c; c = c->nextSibling)
            if (c->IsButtonGump() && static_cast<CButtonGump*>(c)->callback == &BtnOpenAccountPage) {
                EXPECT_EQ(static_cast<CButtonGump*>(c)->disabled, 1);
            }
    }

    // Without the remembered password only the account is filled.
    CGumpManager::DeleteGump(menu);
    // The account setting stays "demo", so the empty password below can come only from this
    // switch; g_settings.AcctPassword still holds "secret".
    g_settings.RememberAcctPW = false;
    CMainMenuGump* again = Menu();
    EXPECT_STREQ(again->Panel()->accountField->text(), "demo");
    EXPECT_STREQ(again->Panel()->passwordField->text(), "");
}

TEST_F(LoginScreenTest, ClosingTheMenuClearsItsHandlesSoALogOutFindsNothingFreed) {
    CMainMenuGump* menu = Menu();
    ASSERT_TRUE(Login::state().acctLogin);
    // Closing and freeing are two steps. The handles are checked between them, so they must be
    // cleared by the close itself and not by the later flush.
    CGumpManager::CloseAllGumps();
    EXPECT_FALSE(Login::state().mainMenu);
    EXPECT_FALSE(Login::state().acctLogin);
    EXPECT_EQ(Login::state().mainMenu.id(), 0u);
    EXPECT_EQ(Login::state().acctLogin.id(), 0u);
    CGumpManager::FlushClosedGumps();
    Login::DeleteScreen(Login::state().mainMenu);  // what a later log-out does: nothing to free
    (void)menu;
}

TEST_F(LoginScreenTest, EnterOnTheMenuLogsInThroughThePanel) {
    CMainMenuGump* menu = Menu();
    CAcctLoginGump* panel = menu->Panel();
    panel->accountField->SetText("demo");
    panel->passwordField->SetText("pw");
    EXPECT_EQ(panel->okArrow->callback, &BtnAcctLoginOK);
    // The menu has no fields of its own: its Enter runs the panel's login, which reads the
    // panel's fields (and here, with no login server to reach, ends in the box over the panel).
    menu->OnOK();
    EXPECT_EQ(Login::state().account, "demo");
    EXPECT_EQ(Login::state().password, "pw");
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Couldn't connect to Moravel.  Please try again in a few moments.");
    EXPECT_EQ(box->covered.get(), panel);
    // The box hides the panel it covers, so the Escape step below has to make the panel visible
    // again by hand.
    EXPECT_EQ(panel->visible, 0);

    // Escape in a field reaches the panel's cancel: a new main menu replaces this one.
    panel->visible = 1;
    panel->accountField->OnKey(InputControl::kEscape);
    // The old menu can still be read here because a closed gump stays allocated until
    // FlushClosedGumps. For the same reason the new menu cannot have taken its address, so
    // comparing the two pointers further down is sound.
    EXPECT_TRUE(menu->IsClosed());
    ASSERT_TRUE(Login::state().mainMenu);
    EXPECT_NE(Login::state().mainMenu.get(), menu);
}

TEST_F(LoginScreenTest, TabAlternatesTheFocusBetweenTheFields) {
    CAcctLoginGump* panel = Menu()->Panel();
    ASSERT_EQ(CGumpManager::GetFocus(), panel->passwordField);
    // The focus starts in the password field, so the first Tab goes to the account and the second
    // comes back. The selected mark has to move along with the focus, leaving exactly one field
    // marked each time.
    panel->passwordField->OnKey(InputControl::kTab);
    EXPECT_EQ(CGumpManager::GetFocus(), panel->accountField);
    EXPECT_EQ(panel->accountField->selected, 1);
    EXPECT_EQ(panel->passwordField->selected, 0);
    panel->accountField->OnKey(InputControl::kTab);
    EXPECT_EQ(CGumpManager::GetFocus(), panel->passwordField);
    EXPECT_EQ(panel->accountField->selected, 0);
    EXPECT_EQ(panel->passwordField->selected, 1);

    // Typing goes into the focused field; the password shows one '*' per character.
    for (char c : std::string("AB")) CGumpManager::GetFocus()->OnKey(uint32_t(c));
    EXPECT_STREQ(panel->passwordField->text(), "AB");
    // An unmasked field with the same size, margins, selection and colour serves as the reference.
    // It is given "**" for the two typed characters, so equal pixels prove that the password is
    // drawn as stars while text() still returns "AB".
    auto* plain = new CHoverInputControlGump(0, 0, 0, 210, 30, InputControl::kText, 16, 5, 847, 1, 0, 0);
    plain->marginX = panel->passwordField->marginX;
    plain->marginY = panel->passwordField->marginY;
    plain->selected = panel->passwordField->selected;
    plain->selectedColour = panel->passwordField->selectedColour;
    plain->SetText("**");
    CGumpManager::AddGump(plain, panel);
    CGumpManager::KillFocus();  // the caret is drawn only in the focused field
    plain->Redraw();
    panel->passwordField->Redraw();
    ASSERT_TRUE(plain->frames[0] && panel->passwordField->frames[0]);
    EXPECT_EQ(plain->frames[0]->pixels, panel->passwordField->frames[0]->pixels) << "drawn as the stars";
    // Two blank frames would also compare equal, so this counts the pixels that differ from the
    // first one and asks for at least one.
    int differ = 0;
    const Bitmap16& masked = *panel->passwordField->frames[0];
    for (uint16_t p : masked.pixels) differ += p != masked.pixels[0];
    EXPECT_GT(differ, 0) << "something is drawn";
}

TEST_F(LoginScreenTest, TheArrowBlinksOnlyWithBothFieldsFilled) {
    CAcctLoginGump* panel = Menu()->Panel();
    const struct {
        const char* account;
        const char* password;
        int32_t blinkArt;
    } cases[] = {
        {"", "", 0},
        {"demo", "", 0},
        {"", "pw", 0},
        {"d", "p", CAcctLoginGump::kArrowHover},
    };
    // One panel goes through all the rows, and Update has to run after the texts are set, since
    // the blink art is read right after it. One character in each field is enough, and a blink art
    // of 0 means no blinking.
    for (const auto& c : cases) {
        panel->accountField->SetText(c.account);
        panel->passwordField->SetText(c.password);
        panel->Update();
        EXPECT_EQ(panel->okArrow->blinkArt, c.blinkArt) << c.account << "/" << c.password;
    }
    EXPECT_EQ(panel->okArrow->blinkPeriod, 12);
    EXPECT_EQ(panel->okArrow->blinkLength, 6);
}

TEST_F(LoginScreenTest, TheSavePasswordBoxFollowsTheRememberedSetting) {
    // Holds neither of the two strings searched for below, so finding them proves that opening the
    // panel wrote the file.
    const std::string start = "RememberAcctPW=yes\r\nNumPassTries=3\r\n";
    const struct {
        bool remember;
        bool savingOffBefore;  // the flag from an earlier panel
        bool disabled, ticked, savingOffAfter;
        int32_t labelHue;
        bool writes;  // RememberAcctPW=no and NumPassTries=-1 reach mv.cfg
    } cases[] = {
        {true, false, false, true, false, 902, false},
        {true, true, false, true, false, 902, false},
        {false, false, true, false, true, 995, true},
        {false, true, true, false, true, 995, false},  // written once: the flag already says so
    };
    // Third row as an example: with remembering off and the flag clear, the box opens disabled and
    // unticked, the label has hue 995, the flag becomes set and mv.cfg gets both lines. The fourth
    // row differs only in the flag being set already, and the file stays as it was. The second row
    // shows a set flag being cleared when remembering is on.
    for (const auto& c : cases) {
        {
            std::string error;
            ASSERT_TRUE(forge::WriteText("mv.cfg", start, &error)) << error;
        }
        g_settings.RememberAcctPW = c.remember;
        // The flag is kept in two places, here and in g_login. Both start alike and both are
        // checked after the panel opens, so a change to only one of them fails.
        Login::state().passwordSavingOff = c.savingOffBefore;
        g_login.dontRememberPassword = c.savingOffBefore;
        // The panel is opened without a menu, after the file, the setting and the flags are ready,
        // because it acts on them while opening.
        auto* panel = new CAcctLoginGump();
        CGumpManager::AddGump(panel);
        const std::string where = std::string("remember ") + (c.remember ? "on" : "off") + ", flag before " +
                                  (c.savingOffBefore ? "set" : "clear");
        EXPECT_EQ(Login::state().rememberAtOpen, c.remember) << where;
        EXPECT_EQ(panel->saveToggle->disabled, c.disabled ? 1 : 0) << where;
        EXPECT_EQ(panel->saveToggle->checked, c.ticked ? 1 : 0) << where;
        EXPECT_EQ(Login::state().passwordSavingOff, c.savingOffAfter) << where;
        EXPECT_EQ(g_login.dontRememberPassword, c.savingOffAfter) << where;
        CInputControlGump* label = Label(panel, "Save Password");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->colour, c.labelHue) << where;
        const std::string cfg = mvtest::ReadFile("mv.cfg");
        // Both lines must appear together or not at all, so each search is compared with the same
        // column.
        EXPECT_EQ(cfg.find("RememberAcctPW=no") != std::string::npos, c.writes) << where << ": " << cfg;
        EXPECT_EQ(cfg.find("NumPassTries=-1") != std::string::npos, c.writes) << where << ": " << cfg;
        // Deleting the panel must also empty its handle, so the next row starts with no panel
        // recorded.
        CGumpManager::DeleteGump(panel);
        EXPECT_FALSE(Login::state().acctLogin);
    }
}

TEST_F(LoginScreenTest, AClickMarksTheFieldActive) {
    CAcctLoginGump* panel = Menu()->Panel();
    // Calls the click handler directly, without a mouse event. A click must unmark the other field
    // as well as mark its own.
    panel->OnControlClicked(panel->accountField);
    EXPECT_EQ(panel->accountField->selected, 1);
    EXPECT_EQ(panel->passwordField->selected, 0);
    panel->OnControlClicked(panel->accountField);  // already active: nothing changes
    EXPECT_EQ(panel->accountField->selected, 1);
    panel->OnControlClicked(panel->passwordField);
    EXPECT_EQ(panel->accountField->selected, 0);
    EXPECT_EQ(panel->passwordField->selected, 1);
}

}  // namespace

namespace {

// The login screen as the running program shows it: linked with AddGump over the forged install
// and drawn by the manager's pass into the presented picture.
class LoginScreenPicture : public LoginScreenTest {
  protected:
    // The base fixture runs first because the draw context belongs to the manager it starts. The
    // context is recreated last, once the backend, the window and the 640 by 480 frame size are
    // set.
    void SetUp() override {
        LoginScreenTest::SetUp();
        g_settings.UseToolTips = false;
        ResetPresentationForTest();
        SetFillTestPattern(false);
        platform::SetVideoBackend(&video_);
        ASSERT_TRUE(video_.CreateWindow("t", 640, 480, true));
        g_frame.size = {640, 480};
        CGumpManager::RecreateDrawContext();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        ResetPresentationForTest();
        // The backend pointer refers to the member video_, which dies with the fixture, so it is
        // taken back before that. The gumps and the presentation are cleared earlier, while the
        // backend is still installed.
        platform::SetVideoBackend(nullptr);
        LoginScreenTest::TearDown();
    }
    // The picture is stored row by row, 640 pixels wide: (300, 20) is element 20 * 640 + 300 =
    // 13100. Nothing checks the range, so x must lie in 0..639 and y in 0..479.
    uint16_t At(const std::vector<uint16_t>& picture, int32_t x, int32_t y) const {
        return picture[size_t(y) * 640 + size_t(x)];
    }
    platform::HeadlessVideo video_;
};

TEST_F(LoginScreenPicture, TheMenuDrawsItsArtsPanelAndButtons) {
    g_settings.AcctID = "demo";
    Menu();
    ASSERT_TRUE(CGumpManager::DrawContextReady());
    CGumpManager::DrawAllGumps({0, 0, 640, 480}, 1);
    const std::vector<uint16_t> picture = video_.Picture();
    ASSERT_EQ(picture.size(), size_t(640 * 480));
    // Gives the colour the forge drew at a point of an art, in the art's own coordinates, or
    // 0xFFFF for an id the forge does not have.
    auto art = [](uint32_t id, int x, int y) {
        const forge::LoginArt* a = forge::FindLoginArt(id);
        return a ? forge::LoginArtPixel(*a, x, y) : uint16_t(0xFFFF);
    };
    // Each row pairs a screen point with the same point inside the art, so it also fixes where the
    // art is placed. The quit button's (590, 16) is (35, 12) in its art, which puts its corner at
    // (555, 4). The backdrop repeats every 40 pixels, so (600, 300) falls on (0, 20) of the tile.
    const struct {
        const char* what;
        Point at;
        uint16_t want;
    } probes[] = {
        {"backdrop tile", {600, 300}, art(3604, 600 % 40, 300 % 40)},
        {"title picture", {620, 200}, art(5500, 620, 200)},
        {"banner", {300, 20}, art(5536, 300, 16)},
        {"panel frame corner", {131, 291}, art(5054, 3, 3)},
        {"quit button", {590, 16}, art(5513, 35, 12)},
        {"next arrow", {612, 458}, art(5540, 2, 13)},
        {"home page button", {20, 150}, art(5519, 6, 4)},
    };
    for (const auto& p : probes) EXPECT_EQ(At(picture, p.at.x, p.at.y), p.want) << p.what;
    // The account field shows the remembered account: ink over the field's background.
    int ink = 0;
    // Compares 65 by 30 pixels of the field with one pixel just left of that area, taken as the
    // background. Asking for more than 10 different pixels keeps the check independent of the
    // exact glyph shapes.
    for (int32_t y = 343; y < 373; ++y)
        for (int32_t x = 335; x < 400; ++x) ink += At(picture, x, y) != At(picture, 334, 344);
    EXPECT_GT(ink, 10);
}

}  // namespace

namespace {

// The forged login arts read back through the gump-art reader as the forge drew them, and the
// three faces of every button differ.
TEST_F(LoginScreenTest, EveryForgedLoginArtReadsBackWithDistinctButtonFaces) {
    for (const forge::LoginArt& a : forge::LoginArts()) {
        const int32_t id = int32_t(a.id);
        ASSERT_EQ(GetGumpSize(id), (Size{a.width, a.height})) << id;
        // The bottom right pixel is the last one of the art, so data that is cut short or shifted
        // shows up there even when the centre is right.
        for (const Point p : {Point{a.width / 2, a.height / 2}, Point{a.width - 1, a.height - 1}, Point{3, 3}})
            EXPECT_EQ(GetGumpPixel(id, p), forge::LoginArtPixel(a, p.x, p.y)) << id << " at " << p.x << "," << p.y;
    }
    const struct {
        // The ids do not follow one pattern: in most rows hover is up + 1 and pressed is up + 2,
        // but the rows of 1144 and 1147 have them the other way round. Keep the column order when
        // adding a row.
        int32_t up, pressed, hover;
    } buttons[] = {{5540, 5542, 5541}, {5537, 5539, 5538}, {5513, 5515, 5514}, {5516, 5518, 5517}, {5519, 5521, 5520},
                   {5522, 5524, 5523}, {5525, 5527, 5526}, {5510, 5512, 5511}, {5530, 5532, 5531}, {5533, 5535, 5534},
                   {5608, 5610, 5609}, {1144, 1145, 1146}, {1147, 1148, 1149}, {1150, 1152, 1151}, {1153, 1155, 1154}};
    for (const auto& b : buttons) {
        const Size s = GetGumpSize(b.up);
        // One point near the top edge, taken from the size of the up face, is used for all three
        // faces; a face 60 wide is read at (29, 2).
        const Point mid{s.width / 2 - 1, 2};
        EXPECT_NE(GetGumpPixel(b.up, mid), GetGumpPixel(b.pressed, mid)) << b.up;
        EXPECT_NE(GetGumpPixel(b.up, mid), GetGumpPixel(b.hover, mid)) << b.up;
        // This third comparison is needed because pressed and hover could both differ from up and
        // still be equal to each other.
        EXPECT_NE(GetGumpPixel(b.pressed, mid), GetGumpPixel(b.hover, mid)) << b.up;
    }
    EXPECT_NE(GetGumpPixel(210, {4, 4}), GetGumpPixel(211, {4, 4})) << "the box's off and on faces";
}

}  // namespace
