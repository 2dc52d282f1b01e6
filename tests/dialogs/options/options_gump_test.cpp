// The options screen over the forged "options" section and art: the section's grammar, the rows'
// clicks and drags, the colour rows with a picker, the tabs, scrolling the long tab, the bottom
// buttons, the filter page and the macro page.
#include "dialogs/options/options_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "charwin/hue_picker_sink.h"
#include "controls/button_gump.h"
#include "controls/edit_list_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/app.h"
#include "core/app/speech_lists.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/files/save_config_options.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "dialogs/options/macro_page.h"
#include "dialogs/options/option_items.h"
#include "dialogs/options/settings_access.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/options_files.h"
#include "gumps/dumb_gump.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "platform/keyboard.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

// Returns a fresh copy of the texts, so a caller that keeps a pointer to them needs a named
// vector.
std::vector<std::u16string> Section() { return forge::OptionsLanguageSection().texts; }

// The screen saves the filter lists into the install: a writable one of its own for the suite.
class OptionsScreen : public testing::Test {
  protected:
    // Runs once for the suite, so the tests share one forged install and whatever they write into
    // it. The install is made before the fonts are loaded, and TearDownTestSuite undoes the two in
    // reverse order.
    static void SetUpTestSuite() {
        art_ = std::make_unique<mvtest::ForgedArt>(mvtest::ForgedInstall::Access::Writable);
        UnicodeResetForTest();
        UnicodeLoadFonts();
    }
    static void TearDownTestSuite() {
        UnicodeResetForTest();
        art_.reset();
    }
    static inline std::unique_ptr<mvtest::ForgedArt> art_;
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(art_ && art_->ok());
        // mv.cfg and macros.txt are read by relative name, so the working folder moves to a
        // temporary one before a test can write them.
        std::filesystem::current_path(mvtest::MakeTempDir("options"));
        // Settings, macros and speech lists are globals that the screen reads when it is built.
        // They are put back to their defaults here, and a test that wants other values sets them
        // before calling Open.
        g_settings = Settings{};
        Macros().clear();
        GetSpeechLists() = SpeechLists{};
        CGumpManager::startup();
        RegisterOptionsWindow();
        ClearRestartNeeded();
    }
    void TearDown() override {
        CloseColorPicker();
        SetOptionHuePickerOpener(nullptr);
        SetTranslateSpeechAutomatically(true);
        SetTranslateBarksOnClick(true);
        // Deleting only closes the windows: a test can still ask a deleted screen for IsClosed.
        // The flush then lets go of them, and both steps come before shutdown.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        // The pending marks sit in a global table that ends at a null key. Left set, a restart
        // change from one test would still count as pending in the next.
        for (RestartBoolConfigOption* r = restartBoolConfigOptions; r->key; ++r) r->pending = false;
        g_settings = Settings{};
        Macros().clear();
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // The window manager takes the new screen over, so tests close it through DeleteGump or leave
    // it to TearDown. The default texts are a temporary that ends with the calling expression; the
    // screen must have taken what it needs by then.
    OptionsGump* Open(const std::vector<std::u16string>& texts = Section()) {
        auto* g = new OptionsGump(&texts);
        CGumpManager::AddGump(g);
        return g;
    }
    // Walks the sibling chain from the top window down. Tests compare the count before and after a
    // press to see whether a message box appeared.
    static size_t TopLevelCount() {
        size_t n = 0;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) ++n;
        return n;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows windows_;
};

// A row owner that counts redraws.
struct Owner : OptionItemOwner {
    int redraws = 0;
    // Only counts and draws nothing, which lets rows be tested without a screen around them.
    void RedrawFrame() override { ++redraws; }
};

TEST_F(OptionsScreen, SectionGrammarReadsTabsAndRowsAndStopsWhereItMust) {
    using T = std::vector<std::u16string>;
    // Text 0 is the restart notice. The tab header follows with its title and description, and
    // after that the rows come in pairs: a label, then its kind line.
    const T head = {u"restart", u"##", u"#TAB3", u"Title", u"Description"};
    auto with = [&](T rows) {
        T t = head;
        t.insert(t.end(), rows.begin(), rows.end());
        return t;
    };
    // rows is the number expected over all tabs. In the case with unknown keys, A and B are
    // skipped but reading goes on to C, which gives 1; in the case with the unknown kind, reading
    // ends at B, so the valid C is not reached and the count is also 1.
    struct Case {
        const char* name;
        T texts;
        size_t rows;
    } cases[] = {
        {"nothing", {}, 0},
        {"no tab header", {u"r", u"Label", u"#CHECKBOX%Sound"}, 0},
        {"header in lower case is fine, #tab is not", {u"r", u"##", u"#tab3", u"T", u"D", u"L", u"#CHECKBOX%Sound"}, 0},
        {"#TAB with a letter", {u"r", u"##", u"#TABA", u"T", u"D", u"L", u"#CHECKBOX%Sound"}, 0},
        {"a header without its texts", {u"r", u"##", u"#TAB1", u"T"}, 0},
        {"rows, then #end in any case", with({u"A", u"#CHECKBOX%Sound", u"#end", u"B", u"#CHECKBOX%Music"}), 1},
        {"a key no table has is skipped", with({u"A", u"#CHECKBOX%Nope", u"B", u"#COLOR%Nope", u"C", u"#CHECKBOX%Music"}), 1},
        {"an unknown kind stops", with({u"A", u"#CHECKBOX%Sound", u"B", u"#checkbox%Music", u"C", u"#DUMMY"}), 1},
        {"a label without its kind line", with({u"A", u"#DUMMY", u"B"}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsGump* g = Open(c.texts);
        EXPECT_EQ(g->rows.size(), c.rows);
        // The digit in #TAB3 is the tab's index as it stands: title and row both land at 3, not at
        // 2.
        if (c.rows) {
            EXPECT_EQ(g->tabTitles[3], u"Title");
            EXPECT_EQ(g->rows[0]->tab, 3);
        }
        CGumpManager::DeleteGump(g);
        CGumpManager::FlushClosedGumps();
    }
    // The forged section: ten tabs; the row whose key no table has is left out.
    OptionsGump* g = Open();
    // One count for each tab, in tab order. These follow the forged section, so a row added there
    // needs its number changed here.
    const size_t perTab[kOptionsTabCount] = {5, 3, 4, 2, 6, 2, forge::kOptionsLongTabRows, 3, 3, 5};
    for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
        EXPECT_EQ(g->RowsOf(tab).size(), perTab[tab]) << tab;
        EXPECT_FALSE(g->tabTitles[size_t(tab)].empty());
    }
    EXPECT_FALSE(g->restartNotice.empty());
    // The Help tab's first row switches the popup help (a player turns it on there).
    ASSERT_FALSE(g->RowsOf(7).empty());
    EXPECT_EQ(g->RowsOf(7)[0]->key, u"PopupHelpEnabled");
    // Choices after the twelfth are left out.
    std::u16string kind = u"#RADIO[";
    // Builds #RADIO[ca|cb|...|cm]%Language, thirteen choices, one more than a row keeps.
    for (int i = 0; i < 13; ++i) kind += (i ? u"|c" : u"c") + std::u16string(1, char16_t(u'a' + i));
    kind += u"]%Language";
    OptionsGump* radio = Open(with({u"Language", kind}));
    ASSERT_EQ(radio->rows.size(), 1u);
    EXPECT_EQ(static_cast<RadioOptionItem*>(radio->rows[0].get())->choiceCount, kMaxRadioChoices);
}

TEST_F(OptionsScreen, RowsFollowClicksAndDragsByTheirKind) {
    Owner owner;
    // A row takes its value from the settings when it is built; Footsteps is on by default, hence
    // 1.
    CheckboxOptionItem check(0, u"Footsteps", u"Footsteps", &owner);
    ASSERT_EQ(check.value, 1);
    // The arguments of OnClick are x, y and the row's top. The box covers x from 70 up to, but not
    // including, 70 + width, so the first click is one pixel too far right.
    const Size box = GetGumpSize(OptionArt::kCheckOff);
    EXPECT_FALSE(check.OnClick(70 + box.width, 105, 100));  // beside the box: redrawn, not flipped
    EXPECT_EQ(check.value, 1);
    EXPECT_EQ(owner.redraws, 1);
    check.OnClick(71, 101, 100);
    EXPECT_EQ(check.value, 0);
    EXPECT_EQ(check.GetHeight(), kUnicodeLineHeight + 1);

    SliderOptionItem slider(1, u"Sound volume", u"SoundVol", &owner, u"#SLIDER[10-20]%SoundVol");
    EXPECT_EQ(slider.minimum, 10);
    EXPECT_EQ(slider.maximum, 20);
    owner.redraws = 0;
    // x 5 lies left of the bar, which starts at 70, so the value stops at the minimum. The slider
    // returns true where the checkbox returned false; the drag test further down shows the screen
    // holding on to such a row.
    EXPECT_TRUE(slider.OnClick(5, 0, 0));
    EXPECT_EQ(slider.value, 10);
    slider.OnClick(SliderOptionItem::BarEnd() + 40, 0, 0);
    EXPECT_EQ(slider.value, 20);
    slider.OnClick(SliderOptionItem::BarEnd() + 41, 0, 0);  // no change: no redraw
    // Three clicks, two redraws: the third leaves the value at 20.
    EXPECT_EQ(owner.redraws, 2);
    const int32_t half = (SliderOptionItem::BarEnd() - 70) / 2;
    slider.OnClick(70 + half, 0, 0);
    // The value runs linearly from 70 to BarEnd in whole numbers, rounding down. Halfway along a
    // bar of even length this gives 15; with an odd length it gives 14.
    EXPECT_EQ(slider.value, 10 + 10 * half / (SliderOptionItem::BarEnd() - 70));
    // Equal bounds: the knob at the bar's start, the value at the minimum; huge bounds saturate.
    SliderOptionItem flat(1, u"x", u"SoundVol", &owner, u"#SLIDER[5-5]%SoundVol");
    flat.OnClick(200, 0, 0);
    EXPECT_EQ(flat.value, 5);
    EXPECT_EQ(flat.KnobX(), 70);
    SliderOptionItem huge(1, u"x", u"SoundVol", &owner, u"#SLIDER[99999999999-1]%SoundVol");
    EXPECT_EQ(huge.minimum, INT32_MAX);

    g_settings.GamePlayWindowSize = "1024x768";  // not among the choices: the first one shows
    RadioOptionItem radio(5, u"Size", u"GamePlayWindowSize", &owner, u"#RADIO[640x480|800x600]%GamePlayWindowSize");
    EXPECT_EQ(radio.current, u"640x480");
    // One line for the label, 25 pixels for each of the two choices and 1 pixel of spacing.
    EXPECT_EQ(radio.GetHeight(), kUnicodeLineHeight + 2 * 25 + 1);
    // The choice is the distance below the label divided by 25: 28 / 25 is 1, the second choice.
    // The click at -500 would give a negative index and is held at the first choice.
    radio.OnClick(0, kUnicodeLineHeight + 25 + 3, 0);
    EXPECT_EQ(radio.current, u"800x600");
    radio.OnClick(0, -500, 0);
    EXPECT_EQ(radio.current, u"640x480");
    // Clicks change only the row's current choice; the setting is written by Apply.
    radio.Apply();
    EXPECT_EQ(g_settings.GamePlayWindowSize, "640x480");
    // The defaults: the default when it is a choice, else the first choice, like the setting.
    radio.OnClick(0, kUnicodeLineHeight + 25 + 3, 0);
    radio.ResetToDefault();
    EXPECT_EQ(radio.current, u"640x480");
    RadioOptionItem larger(5, u"Size", u"GamePlayWindowSize", &owner, u"#RADIO[1024x768|1280x1024]%GamePlayWindowSize");
    larger.OnClick(0, kUnicodeLineHeight + 25 + 3, 0);
    EXPECT_EQ(larger.current, u"1280x1024");
    larger.ResetToDefault();  // the default 640x480 is none of them
    EXPECT_EQ(larger.current, u"1024x768");

    UnifontOptionItem font(3, u"Chat font", u"ChatFontNumber", &owner);
    EXPECT_EQ(font.value, 2);
    // The value is the index of the 25-pixel line that was hit: 26 / 25 is 1. The click at 9999
    // stops at the last line, 2.
    font.OnClick(0, kUnicodeLineHeight + 25 + 1, 0);
    EXPECT_EQ(font.value, 1);
    font.OnClick(0, 9999, 0);
    EXPECT_EQ(font.value, 2);
}

int g_opened = 0;
GumpHandle g_fakePicker;
// Stands in for the real picker: it checks the arguments, counts the call and adds a small real
// window, so that the test can see through the handle whether that window gets closed. The
// expected hue is 3 at every opening, also for the last press of the test, when the row already
// holds 40. The picker therefore starts from a fixed hue, not from the row's value.
GumpHandle FakePicker(int x, int y, int previewArt, int textMode, const char*, int hue) {
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(previewArt, OptionArt::kHuePreviewArt);
    EXPECT_EQ(textMode, 0);
    EXPECT_EQ(hue, 3);
    ++g_opened;
    auto* g = new CGump(x, y, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(g);
    g_fakePicker = g->handle();
    return g_fakePicker;
}

TEST_F(OptionsScreen, ColourRowsTakeTheirHueFromOnePicker) {
    SetOptionHuePickerOpener(&FakePicker);
    g_opened = 0;
    OptionsGump* g = Open();
    g->SetTab(2);
    auto rows = g->RowsOf(2);
    // The casts rely on the order of tab 2 in the forged section: colour, hue, speech. Nothing
    // checks the types, so reordering those rows there means changing these lines too.
    auto* colour = static_cast<ColorOptionItem*>(rows[0]);
    auto* hue = static_cast<ColorOptionItem*>(rows[1]);
    auto* speech = static_cast<ColorOptionItem*>(rows[2]);
    const int32_t before = hue->value;
    // The tops are in window coordinates. The presses below add 2 to them, and use x 72, to land
    // inside a row's swatch.
    const auto placed = g->VisibleRows();
    ASSERT_GE(placed.size(), 3u);
    g->HandleLButtonDown(72, placed[1].top + 2);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(WaitingColorRow(), hue);
    g->HandleLButtonDown(72, placed[0].top + 2);  // a second swatch while the picker is open
    // The second press neither opens another picker nor takes over the wait: the answer still
    // belongs to the row that asked first.
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(WaitingColorRow(), hue);
    // A cancel also ends the wait, and without that the next press on a swatch could not open a
    // picker.
    HuePickerSink::OnOptionHuePicked(-1);  // cancelled: the row keeps its hue
    EXPECT_EQ(hue->value, before);
    EXPECT_EQ(WaitingColorRow(), nullptr);

    g->HandleLButtonDown(72, placed[0].top + 2);
    HuePickerSink::OnOptionHuePicked(40);  // a colour row takes colour 16 of the hue
    const HueManager::HueEntry* entry = HueManager::Hue(40);
    ASSERT_NE(entry, nullptr);
    // The mask drops the top bit and keeps the 15 colour bits, so an entry of 0x8001 is stored as
    // 1.
    EXPECT_EQ(colour->value, entry->colours[16] & 0x7FFF);
    g->HandleLButtonDown(72, placed[1].top + 2);
    HuePickerSink::OnOptionHuePicked(40);
    // Same answer, other kind of row: this one keeps the hue number itself and looks up no colour.
    EXPECT_EQ(hue->value, 40);

    {
        // The default of the speech row is drawn at random. Feeding 7 and then 8 makes two resets
        // in a row differ, which a fixed default could not do.
        mvtest::ScopedRandom random({7, 8});
        speech->ResetToDefault();
        const int32_t first = speech->value;
        speech->ResetToDefault();
        EXPECT_NE(speech->value, first);
    }

    // Closing the screen forgets the waiting row and closes the picker.
    g->HandleLButtonDown(72, placed[1].top + 2);
    // Without a waiting row the checks after the close would pass for nothing.
    ASSERT_NE(WaitingColorRow(), nullptr);
    CGumpManager::DeleteGump(g);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(WaitingColorRow(), nullptr);
    EXPECT_EQ(g_fakePicker.get(), nullptr);
    // There is no check after this call. The screen and its rows are gone, so it must return
    // without touching them.
    HuePickerSink::OnOptionHuePicked(5);  // a late answer reaches no row
}

TEST_F(OptionsScreen, TabsSwitchOnlyOnTheirPixels) {
    OptionsGump* g = Open();
    ASSERT_EQ(g->currentTab, 0);
    const Point tab1 = OptionsGump::TabPosition(1, g->width);
    EXPECT_EQ(g->TabAt(tab1.x + 1, tab1.y + 1), -1);  // the transparent corner
    g->HandleLButtonDown(tab1.x + 1, tab1.y + 1);
    EXPECT_EQ(g->currentTab, 0);
    // A press that hits nothing can start a drag of the window, so the button is released before
    // the next press.
    g->HandleLButtonUp(0, 0);
    // 30 pixels in from the tab's corner is on its opaque part, unlike the corner itself.
    g->HandleLButtonDown(tab1.x + 30, tab1.y + 30);
    EXPECT_EQ(g->currentTab, 1);
    const Point tab7 = OptionsGump::TabPosition(7, g->width);
    g->HandleLButtonDown(tab7.x + 30, tab7.y + 30);
    EXPECT_EQ(g->currentTab, 7);
}

// The frame is redrawn from its background at every tab and scroll: nothing of another tab's
// title, rows or scroll position stays behind.
TEST_F(OptionsScreen, ATabLooksTheSameHoweverItIsReached) {
    OptionsGump* g = Open();
    // A copy, not a reference: the later redraws change the frame that it is compared with.
    const std::vector<uint16_t> first = g->frames[0]->pixels;
    g->SetTab(forge::kOptionsLongTab);
    EXPECT_NE(g->frames[0]->pixels, first);
    // Leaves the long tab with a scroll position other than 0, so that the way back over tab 1 has
    // something to carry along by mistake.
    g->OnOptScrollStep(OptScroll::kDownCommand);
    EXPECT_EQ(g->firstVisibleRow, 1);
    g->SetTab(1);
    g->SetTab(0);
    EXPECT_EQ(g->frames[0]->pixels, first);
}

TEST_F(OptionsScreen, TheLongTabScrollsByButtonsAndThumbAndNeverDrawsPast400) {
    OptionsGump* g = Open();
    ASSERT_NE(g->scrollBar, nullptr);
    g->SetTab(forge::kOptionsLongTab);
    const auto rows = g->RowsOf(forge::kOptionsLongTab);
    // The first visible row can be any row, the last included. With 20 rows it runs from 0 to 19,
    // so the range is 19.
    EXPECT_EQ(g->scrollRange, int32_t(rows.size()) - 1);
    auto shown = g->VisibleRows();
    // If all rows fitted, the scrolling checks below would show nothing.
    ASSERT_LT(shown.size(), rows.size());
    for (const auto& p : shown) EXPECT_LE(p.top + p.row->GetHeight(), kOptionsRowsBottom);
    // No check box below 400 in the frame.
    const uint16_t boxColour = GetGumpPixel(OptionArt::kCheckOn, Point{4, 4});
    const uint16_t offColour = GetGumpPixel(OptionArt::kCheckOff, Point{4, 4});
    const Bitmap16& frame = *g->frames[0];
    for (int32_t y = kOptionsRowsBottom; y < 450; ++y)
        for (int32_t x = 70; x < 70 + GetGumpSize(OptionArt::kCheckOn).width; ++x) {
            EXPECT_NE(frame.row(y)[x], boxColour);
            EXPECT_NE(frame.row(y)[x], offColour);
        }
    // A click below the drawn rows reaches no row.
    const bool before = rows.back()->IsDummy();
    g->HandleLButtonDown(72, 398);
    EXPECT_EQ(rows.back()->IsDummy(), before);
    g->HandleLButtonUp(0, 0);

    // The down arrow steps the first row until the last row shows, never past the range.
    const int32_t thumbTop = g->scrollBar->thumb->y;
    // 40 presses have to be at least the range for the next check to hold, so a much longer forged
    // tab needs more of them. The command goes to the bar, which passes the step on to the screen.
    for (int i = 0; i < 40; ++i) g->scrollBar->OnCommand(OptScroll::kDownCommand);
    EXPECT_EQ(g->firstVisibleRow, g->scrollRange);
    EXPECT_GT(g->scrollBar->thumb->y, thumbTop);
    // At the end of the range the last row stands alone at the top.
    EXPECT_EQ(g->VisibleRows().front().row, rows.back());
    g->scrollBar->OnCommand(OptScroll::kUpCommand);
    EXPECT_EQ(g->firstVisibleRow, g->scrollRange - 1);
    // The thumb maps its offset onto the range.
    g->scrollBar->OnThumbMoved(0, 100, nullptr);
    EXPECT_EQ(g->firstVisibleRow, 0);
    g->scrollBar->OnThumbReleased(50, 100, nullptr);
    // Offset 50 of 100 is half the range, with a half rounded up: a range of 9 gives 5, and so
    // does 10.
    EXPECT_EQ(g->firstVisibleRow, (g->scrollRange + 1) / 2);
    // A new tab starts at its top.
    g->SetTab(0);
    EXPECT_EQ(g->firstVisibleRow, 0);
    // Tab 0 has only five rows, and stepping there must stay within its own shorter range.
    g->scrollBar->OnCommand(OptScroll::kDownCommand);
    g->scrollBar->OnCommand(OptScroll::kDownCommand);
    EXPECT_LE(g->firstVisibleRow, g->scrollRange);
}

TEST_F(OptionsScreen, TheScrollBarTrackIsCutAtTheBottomPiece) {
    OptionsGump* g = Open();
    OptScrollBar* bar = g->scrollBar;
    ASSERT_NE(bar, nullptr);
    const Size top = GetGumpSize(OptScroll::kTrackTopArt), bottom = GetGumpSize(OptScroll::kTrackBottomArt);
    EXPECT_EQ(bar->width, top.width);
    EXPECT_EQ(bar->height, 360);
    // The down button sits flush with the lower end of the bar.
    EXPECT_EQ(bar->downButton->y, 360 - bar->downButton->height);
    const Bitmap16& f = *bar->frames[0];
    // The bottom piece starts at 360 less its own height, and its first row must show there over
    // the rest of the track.
    EXPECT_EQ(f.row(360 - bottom.height)[1], GetGumpPixel(OptScroll::kTrackBottomArt, {1, 0}));
    EXPECT_EQ(f.row(360 - bottom.height - 1)[1], GetGumpPixel(OptScroll::kTrackMiddleArt, {1, 0}) ? f.row(360 - bottom.height - 1)[1] : 0);
    // Range 0 counts as 1; a position past the range stops at the track's end.
    bar->SetPosition(1, 0);
    const int32_t atOne = bar->thumb->y;
    bar->SetPosition(1, 1);
    EXPECT_EQ(bar->thumb->y, atOne);
    bar->SetPosition(50, 1);
    // At the end of the track the thumb rests directly on the down button.
    EXPECT_EQ(bar->thumb->y, 360 - bar->downButton->height - bar->thumb->height);
    bar->SetPosition(0, 9);
    // Position 0 puts the thumb directly under the up button, whatever the range.
    EXPECT_EQ(bar->thumb->y, bar->upButton->height);
}

TEST_F(OptionsScreen, ASliderHoldsTheDragAndALooseDragMovesTheWindow) {
    OptionsGump* g = Open();
    g->SetTab(1);
    const auto placed = g->VisibleRows();
    auto* slider = static_cast<SliderOptionItem*>(placed[0].row);
    // The bar lies in the lower part of the row, so the press is aimed 10 pixels above the row's
    // bottom edge.
    const int32_t barY = placed[0].top + slider->GetHeight() - 10;
    // x 60 is left of the bar's start at 70, so the press alone already sets the minimum, 0.
    g->HandleLButtonDown(60, barY);
    EXPECT_EQ(g->capturedRow, slider);
    EXPECT_EQ(slider->value, 0);
    g->HandleMouseDrag(SliderOptionItem::BarEnd() + 50, 5);  // the row keeps the drag off its band
    EXPECT_EQ(slider->value, 255);
    g->HandleLButtonUp(0, 0);
    EXPECT_EQ(g->capturedRow, nullptr);
    const int32_t x0 = g->x;
    g->HandleLButtonDown(300, 440);  // no row there: the window moves
    g->HandleMouseDrag(310, 440);
    // The window follows the pointer: 310 - 300 moves it by 10.
    EXPECT_EQ(g->x, x0 + 10);
    // The button release ended the slider's hold, so the second drag must leave its value alone.
    EXPECT_EQ(slider->value, 255);
}

TEST_F(OptionsScreen, CancelKeepsOKAppliesAndDefaultsRedrawOnlyOnChange) {
    OptionsGump* g = Open();
    auto* sound = static_cast<CheckboxOptionItem*>(g->RowsOf(0)[0]);
    // The value is written directly, as a click would leave it, so that Cancel has an unsaved
    // change to drop.
    sound->value = 0;
    g->HandleButtonPress(OptionsCommand::kCancel);
    // The closed screen is still there to be asked, because nothing has flushed it yet.
    EXPECT_TRUE(g->IsClosed());
    EXPECT_TRUE(g_settings.Sound);

    // Counts the redraws of a real screen by overriding RedrawFrame and then calling the base
    // version, so the drawing still happens.
    struct Counting : OptionsGump {
        using OptionsGump::OptionsGump;
        int redraws = 0;
        void RedrawFrame() override {
            ++redraws;
            OptionsGump::RedrawFrame();
        }
    };
    const auto texts = Section();
    auto* c = new Counting(&texts);
    CGumpManager::AddGump(c);
    c->SetTab(1);
    // Adding the screen and switching the tab may redraw, and those calls must not be counted.
    c->redraws = 0;
    c->ResetTabToDefaults();  // every row at its default
    EXPECT_EQ(c->redraws, 0);
    static_cast<SliderOptionItem*>(c->RowsOf(1)[0])->value = 3;
    c->ResetTabToDefaults();
    EXPECT_EQ(c->redraws, 1);
    EXPECT_EQ(static_cast<SliderOptionItem*>(c->RowsOf(1)[0])->value, 255);

    // This row is on tab 0 while tab 1 is showing: OK has to apply the rows of all tabs, not only
    // the visible ones.
    static_cast<CheckboxOptionItem*>(c->RowsOf(0)[1])->value = 0;  // Music off
    c->HandleButtonPress(OptionsCommand::kOK);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_FALSE(g_settings.Music);
    // The line breaks on both sides make this match a whole line, so a longer key that ends in
    // Music cannot satisfy it.
    EXPECT_NE(mvtest::ReadFile("mv.cfg").find("\r\nMusic=off\r\n"), std::string::npos);
}

TEST_F(OptionsScreen, TheRestartNoticeShowsOnceForOneChange) {
    OptionsGump* g = Open();
    // Found by position, the fifth row of tab 0. The key check on the next line stops the test if
    // the forged section changes.
    auto* reverse = static_cast<CheckboxOptionItem*>(g->RowsOf(0)[4]);
    ASSERT_EQ(reverse->key, u"ReverseSpeakers$");
    reverse->value = 1;
    const size_t before = TopLevelCount();
    g->HandleButtonPress(OptionsCommand::kApply);
    EXPECT_EQ(TopLevelCount(), before + 1);
    EXPECT_FALSE(g_settings.ReverseSpeakers);  // until the next start
    g->HandleButtonPress(OptionsCommand::kApply);
    // The change is already pending from the first Apply, so the second adds no window.
    EXPECT_EQ(TopLevelCount(), before + 1);
}

// The notice is the section's whole text 0: it shows in the large box, whose text area holds it.
TEST_F(OptionsScreen, TheRestartNoticeShowsWhole) {
    OptionsGump* g = Open();
    auto* reverse = static_cast<CheckboxOptionItem*>(g->RowsOf(0)[4]);
    reverse->value = 1;
    g->HandleButtonPress(OptionsCommand::kApply);
    // The notice is modal, so it is found as the modal window. The cast gives null if some other
    // kind of window holds that place.
    auto* box = dynamic_cast<CWaitingGump*>(CGumpManager::GetModal());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->wideText, g->restartNotice);
    const Rect area = box->large ? CWaitingGump::kLargeTextRect : CWaitingGump::kSmallTextRect;
    // UnicodeCalcInfoWrap takes no font argument, so the font has to be chosen before the text is
    // measured.
    UnicodeSetFont(0);
    UnicodeTextInfo info;
    ASSERT_TRUE(UnicodeCalcInfoWrap(g->restartNotice.c_str(), area.width(), &info));
    EXPECT_LE(info.height, area.height()) << "the notice is cut to its first lines";
}

// A macro without a key would be saved in a form the loader drops: Apply says so.
TEST_F(OptionsScreen, ApplyWarnsOfAMacroWithoutAKey) {
    OptionsGump* g = Open();
    // The new macro becomes the current one at index 0 and has no key yet.
    g->HandleButtonPress(OptionsCommand::kAddMacro);
    ASSERT_EQ(g->currentMacro, 0);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    g->HandleButtonPress(OptionsCommand::kApply);
    auto* box = dynamic_cast<CWaitingGump*>(CGumpManager::GetModal());
    ASSERT_NE(box, nullptr) << "no word of the macro that the next start drops";
    EXPECT_EQ(box->text, OptionsGump::kKeylessMacroNotice);
    // With a key it is saved and nothing is said.
    CGumpManager::DeleteGump(box);
    // The field gets the focus first, then the hook delivers the key as if it had been pressed:
    // 0x74 is the key, and 0x3F, its scan code, starts at bit 16 of the key data.
    CGumpManager::SetFocus(g->keyField);
    CGumpManager::Hooks().KeyCaptured(g->keyField, 0x74, 0x3Fu << 16);
    g->HandleButtonPress(OptionsCommand::kApply);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    // The file holds the key's name, three flags, then one line for each step, here none, and the
    // closing line of eight # signs.
    EXPECT_EQ(mvtest::ReadFile("macros.txt"), platform::KeyNameText(0x3Fu << 16) + " 0 0 0\n########\n");
}

TEST_F(OptionsScreen, TheFilterPageAsksItsPasswordAndKeepsANewOneForTheNextStart) {
    g_settings.FilterPWOn = true;
    g_settings.FilterPassword = "pw";
    OptionsGump* g = Open();
    EXPECT_EQ(g->filterLabels.size(), 4u);  // the fifth row of tab 9 gets no label
    g->SetTab(9);
    EXPECT_EQ(g->page, OptionsPage::kPrompt);
    // Differs from the stored password only in case, so this also shows that the comparison minds
    // the case.
    g->promptEntry->SetText("PW");
    const size_t before = TopLevelCount();
    g->HandleButtonPress(OptionsCommand::kPromptOK);
    EXPECT_EQ(g->page, OptionsPage::kPrompt);
    EXPECT_EQ(TopLevelCount(), before + 1);  // "Password incorrect!"
    g->promptEntry->SetText("pw");
    g->HandleButtonPress(OptionsCommand::kPromptOK);
    EXPECT_EQ(g->page, OptionsPage::kFilter);

    g->HandleButtonPress(OptionsCommand::kEditWords);
    // Editor and caption change places through their page fields: the editor moves to the page on
    // show and the caption to the hidden one.
    EXPECT_EQ(g->wordEditor->page, OptionsPage::kFilter);
    EXPECT_EQ(g->wordsCaption->page, OptionsPage::kHidden);

    g->HandleButtonPress(OptionsCommand::kChangePassword);
    EXPECT_EQ(g->page, OptionsPage::kNewPassword);
    g->newPasswordEntry->SetText("new");
    // The two entries differ in one letter's case. That is enough to stay on the page and leave
    // the old password in force.
    g->confirmEntry->SetText("neW");
    g->HandleButtonPress(OptionsCommand::kNewPasswordOK);
    EXPECT_EQ(g->page, OptionsPage::kNewPassword);
    EXPECT_EQ(g_settings.FilterPassword, "pw");
    g->confirmEntry->SetText("new");
    // Accepting the new password writes mv.cfg by itself: the checks below read the file without
    // pressing Apply.
    g->HandleButtonPress(OptionsCommand::kNewPasswordOK);
    EXPECT_EQ(g->page, OptionsPage::kFilter);
    EXPECT_EQ(g_settings.FilterPassword, "new");
    // Written for the next start, scrambled, owner-only.
    EXPECT_EQ(mvtest::ReadFile("mv.cfg").find("new"), std::string::npos);
    EXPECT_EQ(std::filesystem::status("mv.cfg").permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(0600));
    // Wiping the settings first means that the password can only come back from the file.
    g_settings = Settings{};
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_EQ(g_settings.FilterPassword, "new");
    // Leaving the tab sets page 0; coming back asks again.
    g->SetTab(0);
    EXPECT_EQ(g->page, OptionsPage::kRows);
}

// The words caption is 8-bit text, not a unicode label: font 1 in hue 902 wrapped within 152.
TEST_F(OptionsScreen, TheWordsCaptionIsEightBitFontOneInHue902) {
    OptionsGump* g = Open();
    const char* text = "Click to edit Profanity List";
    const auto info = FontManager::CalcInfoWrap(1, text, 152, 0);
    ASSERT_TRUE(info);
    const Bitmap16& picture = g->wordsCaption->picture();
    EXPECT_LE(picture.width, 152);
    // The picture's width is rounded up to an even number: a widest line of 101 gives 102, and 100
    // stays 100.
    EXPECT_EQ(picture.width, info->widestLine + (info->widestLine & 1));
    EXPECT_EQ(picture.height, info->totalHeight);
    // The expected picture is drawn into a cleared bitmap of the same size, then compared pixel by
    // pixel.
    Bitmap16 want(picture.width, picture.height);
    ClearPixels(want);
    FontManager::DrawstringBuf({0, 0}, 1, 902, text, 152, want.view(), 0, 0, false);
    EXPECT_EQ(picture.pixels, want.pixels);
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), kOptionTextColour), 0);
    // Two blank pictures would also be equal, so at least one pixel must be set.
    EXPECT_GT(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](uint16_t p) { return p != 0; }), 0);
}

TEST_F(OptionsScreen, FullFilterListsSurviveApply) {
    SpeechLists& lists = GetSpeechLists();
    for (uint32_t i = 0; i < kIgnoreCapacity; ++i) lists.ignore.push_back({"Pest" + std::to_string(i), 0xBE00 + i});
    // The digit and the letter together keep the words distinct: 0 gives w0a and 23 gives w3c.
    for (size_t i = 0; i < kObsceneCapacity; ++i) lists.obscene.push_back(u"w" + std::u16string(1, char16_t(u'0' + i % 10)) + char16_t(u'a' + i / 10));
    // lists refers to the live lists, which Apply writes again, so the comparison needs a copy
    // made before.
    const SpeechLists saved = lists;
    OptionsGump* g = Open();
    // One row for each entry and one more, although the list is already full.
    EXPECT_EQ(g->ignoreEditor->rowCount, int32_t(kIgnoreCapacity) + 1);
    EXPECT_EQ(g->wordEditor->rowCount, int32_t(kObsceneCapacity) + 1);
    g->HandleButtonPress(OptionsCommand::kApply);
    ASSERT_EQ(lists.ignore.size(), kIgnoreCapacity);
    ASSERT_EQ(lists.obscene.size(), kObsceneCapacity);
    EXPECT_EQ(lists.ignore.back().name, saved.ignore.back().name);
    EXPECT_EQ(lists.ignore.back().serial, saved.ignore.back().serial);
    EXPECT_EQ(lists.obscene, saved.obscene);
    const std::string words = mvtest::ReadFile(FileManager::NativeName(CApp::get_HDpath(kObsceneListFile)));
    // Reads the saved file back through the parser, so the full list is checked on disk as well as
    // in memory.
    EXPECT_EQ(ParseObsceneList(reinterpret_cast<const uint8_t*>(words.data()), words.size()), saved.obscene);
    // Defaults on the filter tab empty the word editor to one line and clear the word filter.
    g->SetTab(9);
    g->ResetTabToDefaults();
    EXPECT_EQ(g->wordEditor->rowCount, 1);
    EXPECT_EQ(g->obscenityBox->checked, 0);
    EXPECT_EQ(g->ignoreEditor->rowCount, int32_t(kIgnoreCapacity) + 1);
}

// ---- the macro page ----
Macro MacroWith(uint32_t key, int steps) {
    Macro m;
    m.key = key;
    m.keyData = 0x10u << 16;
    m.alt = 1;
    m.actionCount = steps;
    for (int i = 0; i < steps; ++i) m.actions[size_t(i)] = {MacroAction::Say, 0, "line " + std::to_string(i)};
    return m;
}

TEST_F(OptionsScreen, MacroPageWithoutMacrosShowsOneEmptyRow) {
    OptionsGump* g = Open();
    EXPECT_EQ(g->currentMacro, -1);
    EXPECT_STREQ(g->keyField->text(), "");
    EXPECT_EQ(g->altBox->checked, 0);
    ASSERT_EQ(g->stepList->Rows().size(), 1u);
    EXPECT_EQ(g->stepList->Rows()[0]->Action(), 0);
    // With no macros, next and previous must leave the index at -1, which stands for no current
    // macro.
    g->HandleButtonPress(OptionsCommand::kNextMacro);
    g->HandleButtonPress(OptionsCommand::kPreviousMacro);
    EXPECT_EQ(g->currentMacro, -1);
    EXPECT_EQ(g->macroLabels.size(), 6u);
}

TEST_F(OptionsScreen, MacroRowsAddRemoveAndRebuildTheSteps) {
    // Set before Open, because the screen edits its own copy, workingMacros, made from this list.
    Macros() = {MacroWith('Q', 10), MacroWith('W', 3)};
    OptionsGump* g = Open();
    g->SetTab(4);
    EXPECT_EQ(g->page, OptionsPage::kMacros);
    EXPECT_STREQ(g->keyField->text(), platform::KeyNameText(0x10u << 16).c_str());
    EXPECT_EQ(g->altBox->checked, 1);
    auto rows = g->stepList->Rows();
    ASSERT_EQ(rows.size(), 10u);  // full: no empty row
    // A choice is played in two steps: the new number is put into the field, then the row is told
    // that the field was clicked. The row passes the change on to the working macro, here to step
    // 9.
    rows.back()->actionField->number = MacroAction::Emote;
    rows.back()->OnChildClicked(rows.back()->actionField);
    EXPECT_EQ(g->stepList->Rows().size(), 10u);
    EXPECT_EQ(g->workingMacros[0].actions[9].type, MacroAction::Emote);

    g->HandleButtonPress(OptionsCommand::kNextMacro);
    ASSERT_EQ(g->currentMacro, 1);
    rows = g->stepList->Rows();
    ASSERT_EQ(rows.size(), 4u);  // three steps and the empty row
    const int32_t middleY = rows[1]->y;
    rows[1]->actionField->number = MacroPage::kNoneValue;
    rows[1]->OnChildClicked(rows[1]->actionField);
    CGumpManager::FlushClosedGumps();
    // The rows are fetched again after the flush, since a pointer to the removed row must not be
    // used any more.
    rows = g->stepList->Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The next step moves up into the gap: same height on the page, but with the text of the old
    // third row.
    EXPECT_EQ(rows[1]->y, middleY);
    EXPECT_EQ(rows[1]->Text(), "line 2");
    EXPECT_EQ(g->workingMacros[1].actionCount, 2);
    // A choice on the trailing empty row opens a new one.
    rows.back()->actionField->number = MacroAction::Walk;
    rows.back()->OnChildClicked(rows.back()->actionField);
    EXPECT_EQ(g->stepList->Rows().size(), 4u);
    // The empty row was at index 2, so its choice becomes step 2, and a new empty row follows as
    // the fourth.
    EXPECT_EQ(g->workingMacros[1].actions[2].type, MacroAction::Walk);
    EXPECT_NE(g->stepList->Rows()[2]->choiceField, nullptr);

    // Deleting the first macro makes its successor current and first; the only one leaves none.
    g->HandleButtonPress(OptionsCommand::kPreviousMacro);
    g->HandleButtonPress(OptionsCommand::kDeleteMacro);
    ASSERT_EQ(g->workingMacros.size(), 1u);
    EXPECT_EQ(g->currentMacro, 0);
    EXPECT_EQ(g->workingMacros[0].key, uint32_t('W'));
    g->HandleButtonPress(OptionsCommand::kDeleteMacro);
    EXPECT_EQ(g->currentMacro, -1);
    EXPECT_EQ(Macros().size(), 2u);  // the program's list waits for Apply
}

TEST_F(OptionsScreen, TheKeyFieldTakesTheNextKeyAndApplySavesTheList) {
    OptionsGump* g = Open();
    g->HandleButtonPress(OptionsCommand::kAddMacro);
    ASSERT_EQ(g->currentMacro, 0);
    CGumpManager::SetFocus(g->keyField);
    EXPECT_EQ(CGumpManager::FocusKindOfFocus(), FocusKind::KeyCaptureField);
    const uint32_t f5Data = (0x3Fu << 16) | (1u << 30);  // a repeat: bit 30 is not part of the name
    CGumpManager::Hooks().KeyCaptured(g->keyField, 0x74, f5Data);
    EXPECT_EQ(g->workingMacros[0].key, 0x74u);
    // The key data is kept as it came, 0x403F0000 with the repeat bit; only the name is worked out
    // without that bit.
    EXPECT_EQ(g->workingMacros[0].keyData, f5Data);
    EXPECT_STREQ(g->keyField->text(), platform::KeyNameText(0x3Fu << 16).c_str());
    // A key without a name leaves the field empty and keeps the key.
    CGumpManager::Hooks().KeyCaptured(g->keyField, 0xE9, 0x7Fu << 16);
    EXPECT_EQ(g->workingMacros[0].key, 0xE9u);
    // Whether this key has a name depends on the platform, so the empty field is checked only
    // where it has none.
    if (platform::KeyNameText(0x7Fu << 16).empty()) {
        EXPECT_STREQ(g->keyField->text(), "");
    }
    // Puts the first key back, because the saved text below starts with its name.
    CGumpManager::Hooks().KeyCaptured(g->keyField, 0x74, 0x3Fu << 16);

    auto rows = g->stepList->Rows();
    // The action is chosen before the text is set, and both changes are reported to the row so
    // that they reach the working macro.
    rows[0]->actionField->number = MacroAction::Say;
    rows[0]->OnChildClicked(rows[0]->actionField);
    rows[0]->textField->SetText("macro works");
    rows[0]->OnChildClicked(rows[0]->textField);
    // Setting the box alone changes only the picture of it; the click report is what carries alt
    // over to the macro.
    g->altBox->checked = 1;
    g->OnChildClicked(g->altBox);
    g->HandleButtonPress(OptionsCommand::kApply);
    ASSERT_EQ(Macros().size(), 1u);
    EXPECT_EQ(mvtest::ReadFile("macros.txt"), FormatMacroText(Macros()));
    // Spells the format out, which the comparison with FormatMacroText alone would not. The second
    // flag is alt: it is 1 here and 0 in the test without alt.
    EXPECT_EQ(mvtest::ReadFile("macros.txt"), platform::KeyNameText(0x3Fu << 16) + " 0 1 0\nSay macro works\n########\n");
    // A right click on a row closes the screen without applying.
    g->stepList->Rows()[0]->HandleRButtonUp(1, 1);
    EXPECT_TRUE(g->IsClosed());
}

}  // namespace
