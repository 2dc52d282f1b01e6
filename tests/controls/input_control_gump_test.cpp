/*
 * Checks the 8-bit and the Unicode input field against forged fonts and art, from key handling to
 * the drawn picture. The fields hang on a parent window that counts its callbacks, so a test can
 * prove both what a field holds and how often it reported. One table of key cases runs over both
 * field classes through a template, which keeps their behaviour the same. Focus, targeting, fonts
 * and the video backend are shared beyond a single field, so the fixture or the test that sets
 * them puts them back. Time comes from a stepped clock, which the click tests advance by hand.
 */
#include "controls/input_control_gump.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "forge/control_files.h"
#include "forge/font_files.h"
#include "forge/unifont_files.h"
#include "gumps/gump.h"
#include "input/window_routing.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/screen_messages.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/targeting.h"

namespace {

using namespace InputControl;

constexpr int32_t kFont = 1;  // forged 8-bit font 1: 'A' 4, 'M' 6, '*' 4 pixels wide
constexpr int32_t kUniFont = 1;
// The value lies above 0xFFFF, so no 8-bit or 16-bit character in a case can be mistaken for it.
// RunKeyCases swaps it for the real code of the field under test.
constexpr uint32_t kMissing = 0x1FFFF;  // stands for the form's missing glyph in the tables

struct Window : CGump {
    Window() : CGump(50, 40, nullptr, nullptr, 1, 300, 200) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(300), uint16_t(200));
        std::fill(frames[0]->pixels.begin(), frames[0]->pixels.end(), uint16_t(1));
    }
    void OnChildClicked(CGump*) override { ++changed; }
    void OnTab() override { ++tabs; }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    void OnControlClicked(CGump*) override { ++presses; }
    void OnControlDoubleClicked(CGump*) override { ++doubleClicks; }
    void OnChoiceFieldClicked(CGump*) override { ++choiceClicks; }
    int changed = 0, tabs = 0, oks = 0, cancels = 0, presses = 0, doubleClicks = 0, choiceClicks = 0;
};

class InputControls : public ::testing::Test {
  protected:
    mvtest::ScopedScreenMessages screenLines_;
    static void SetUpTestSuite() {
        art_ = std::make_unique<mvtest::ForgedArt>();
        // The font bytes live in a static vector, so they outlast the attached slots, which
        // TearDownTestSuite resets. Slots 0 to 2 get the same bytes, and kUniFont is one of them.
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
        // The click tests are built around this limit: 200 and 100 fall inside it, 501 and 600
        // outside.
        SetDoubleClickTime(500);
        LeaveTargetMode();
    }
    void TearDown() override {
        // The focus goes first, while the field that may hold it still exists. Target mode and its
        // reply are not owned by any gump, so deleting the gumps would leave them set for the next
        // test.
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        SetTargetReply(nullptr);
        LeaveTargetMode();
    }

  public:
    template <typename Field>
    Field* Add(Field* f) {
        CGumpManager::AddGump(f, window);
        return f;
    }
    CInputControlGump* Field8(int32_t kind, int32_t maxLength, int32_t width = 200) {
        return Add(new CInputControlGump(10, 10, 0, width, 20, kind, maxLength, kFont, 0, 1, 0, 0));
    }
    CUnicodeInputControlGump* Field16(int32_t kind, int32_t maxLength, int32_t width = 200) {
        return Add(new CUnicodeInputControlGump(10, 10, 0, width, 24, kind, maxLength, kUniFont, 0, 1, 0, 0));
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    static std::vector<uint8_t> unifont_;
    mvtest::ScopedSteppedClock clock;
    Window* window = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> InputControls::art_;
std::vector<uint8_t> InputControls::unifont_;

// ---- keys -------------------------------------------------------------------------------------

enum Flag { kNone = 0, kMasked = 1, kAlnum = 2, kNameChars = 4, kDisabled = 8 };

struct KeyCase {
    const char* name;
    int32_t kind;
    int flags;
    // For text this is the most characters that can be typed, but for kNumber it is the largest
    // value. With 100, the keys 1, 0, 0 are taken and a fourth digit is refused because 1000 is
    // over the limit.
    int32_t maxLength;
    const char* text;  // the starting text (number kinds: ignored)
    int64_t number;
    // A number's caret stands after its last shown character, so 0 has caret 1, and INT64_MIN / 2,
    // with 19 digits and a sign, has caret 20.
    int32_t caret;
    std::vector<uint32_t> keys;
    const char* wantText;
    int64_t wantNumber;
    int32_t wantCaret;
    int wantChanged;  // the parent's OnChildClicked calls
};

const std::vector<KeyCase>& KeyCases() {
    // Both key table tests walk this one list, so a new row must hold for both field classes.
    // wantChanged counts edits, not keys: refused characters and caret moves add nothing. The
    // exception is backspace, which reports even when it removes nothing, as long as the text is
    // not empty or the field is a number.
    static const std::vector<KeyCase> cases = {
        {"backspace removes before the caret", kText, kNone, 30, "ABC", 0, 2, {kBackspace}, "AC", 0, 1, 1},
        {"backspace at the end removes the last", kText, kNone, 30, "ABC", 0, 3, {kBackspace}, "AB", 0, 2, 1},
        {"backspace at 0 still notifies", kText, kNone, 30, "AB", 0, 0, {kBackspace}, "AB", 0, 0, 1},
        {"backspace on nothing does nothing", kText, kNone, 30, "", 0, 0, {kBackspace}, "", 0, 0, 0},
        {"delete takes the character after", kText, kNone, 30, "ABC", 0, 1, {kKeyDelete}, "AC", 0, 1, 1},
        {"delete at the end does nothing", kText, kNone, 30, "ABC", 0, 3, {kKeyDelete}, "ABC", 0, 3, 0},
        {"a character goes in at the caret", kText, kNone, 30, "AC", 0, 1, {'B'}, "ABC", 0, 2, 1},
        {"a character without a glyph is refused", kText, kNone, 30, "A", 0, 1, {kMissing}, "A", 0, 1, 0},
        {"a full text refuses more", kText, kNone, 3, "ABC", 0, 3, {'D'}, "ABC", 0, 3, 0},
        {"alphanumeric refuses punctuation", kText, kAlnum, 30, "", 0, 0, {'-', 'Z', '7'}, "Z7", 0, 2, 2},
        {"name characters take - and .", kText, kNameChars, 30, "", 0, 0, {'A', '-', '.', '!'}, "A-.", 0, 3, 3},
        {"name characters refuse digits", kText, kNameChars, 30, "", 0, 0, {'B', '7', '\'', 'o'}, "B'o", 0, 3, 3},
        {"masked keeps the real text", kText, kMasked, 30, "", 0, 0, {'A', 'B'}, "AB", 0, 2, 2},
        {"home and end move the caret",
         kText,
         kNone,
         30,
         "ABCD",
         0,
         2,
         {kKeyHome, 'X', kKeyEnd, 'Y'},
         "XABCDY",
         0,
         6,
         2},
        {"left and right stop at the ends",
         kText,
         kNone,
         30,
         "AB",
         0,
         1,
         {kKeyLeft, kKeyLeft, kKeyRight, kKeyRight, kKeyRight},
         "AB",
         0,
         2,
         0},
        {"up and down do nothing", kText, kNone, 30, "AB", 0, 1, {kKeyUp, kKeyDown}, "AB", 0, 1, 0},
        {"a choice field has no home or arrows", kChoice, kNone, 30, "AB", 0, 1, {kKeyHome, kKeyLeft}, "AB", 0, 1, 0},
        {"disabled hears nothing", kText, kDisabled, 30, "AB", 0, 2, {'C', kBackspace, kKeyHome}, "AB", 0, 2, 0},
        {"digits up to the largest value", kNumber, kNone, 100, "", 0, 1, {'1', '0', '0', '0'}, "", 100, 3, 3},
        {"a number takes no letters", kNumber, kNone, 100, "", 0, 1, {'A', kKeyHome}, "", 0, 1, 0},
        {"backspace divides a number by ten", kNumber, kNone, 1000, "", 123, 3, {kBackspace}, "", 12, 2, 1},
        {"backspace on 0 keeps 0 and notifies", kNumber, kNone, 1000, "", 0, 1, {kBackspace}, "", 0, 1, 1},
        // Worked in 32 bits, 2147483647 x 10 + 1 wraps below the limit and would be taken.
        {"a number never wraps", kNumber, kNone, INT32_MAX, "", 214748364, 9, {'7', '1'}, "", INT32_MAX, 10, 1},
        // An owner may write any 64-bit value; times ten it would overflow before the limit is asked.
        {"an owner's huge number takes no digit",
         kNumber,
         kNone,
         INT32_MAX,
         "",
         INT64_MAX / 2,
         19,
         {'5'},
         "",
         INT64_MAX / 2,
         19,
         0},
        {"nor does a huge negative one",
         kNumber,
         kNone,
         INT32_MAX,
         "",
         INT64_MIN / 2,
         20,
         {'5'},
         "",
         INT64_MIN / 2,
         20,
         0},
    };
    return cases;
}

// The member pointer selects Field8 or Field16, and CharT is taken from what text() returns, so
// the same body compares char or char16_t strings. missing is the code that this class's font has
// no glyph for.
template <typename Field>
void RunKeyCases(Field* (InputControls::*make)(int32_t, int32_t, int32_t), InputControls* self, Window* window,
                 uint32_t missing) {
    using CharT = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<Field>().text())>>;
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        Field* f = (self->*make)(c.kind, c.maxLength, 200);
        std::basic_string<CharT> start(c.text, c.text + std::char_traits<char>::length(c.text));
        // The text goes in before the caret, because the caret is held inside the current text;
        // set first, it would be pulled back to the old length.
        f->SetText(start.c_str());
        f->number = c.number;
        f->masked = (c.flags & kMasked) != 0;
        f->alphanumericOnly = (c.flags & kAlnum) != 0;
        f->nameCharsOnly = (c.flags & kNameChars) != 0;
        f->disabled = (c.flags & kDisabled) != 0;
        f->SetCaret(c.caret);
        // Clearing the count after the setup means that only the keys below are measured.
        window->changed = 0;
        for (uint32_t k : c.keys) f->OnKey(k == kMissing ? missing : k);
        const std::string want = c.kind == kNumber ? std::to_string(c.wantNumber) : std::string(c.wantText);
        // ShownValue gives a number's decimal digits, and for a masked field it gives the real
        // text rather than the asterisks.
        EXPECT_EQ(f->ShownValue(), std::basic_string<CharT>(want.begin(), want.end()));
        if (c.kind == kNumber) {
            EXPECT_EQ(f->number, c.wantNumber);
        }
        EXPECT_EQ(f->caret(), c.wantCaret);
        EXPECT_EQ(window->changed, c.wantChanged);
        CGumpManager::DeleteGump(f);
    }
}

TEST_F(InputControls, KeyTableOfTheEightBitField) {
    // The cast keeps the code between 0 and 255 when it is widened to uint32_t; a negative char
    // would otherwise turn into a huge key value.
    RunKeyCases<CInputControlGump>(&InputControls::Field8, this, window, uint8_t(forge::kForgedMissingGlyph));
}

TEST_F(InputControls, KeyTableOfTheUnicodeField) {
    RunKeyCases<CUnicodeInputControlGump>(&InputControls::Field16, this, window, forge::kForgedUnifontMissingUnit);
}

TEST_F(InputControls, TabEnterAndEscapeGoToTheParentOnly) {
    auto* f = Field8(kText, 30);
    f->SetText("AB");
    // These three keys each reach their own parent callback once, and none of them counts as a
    // change of the text.
    for (uint32_t k : {kTab, kEnter, kEscape}) f->OnKey(k);
    EXPECT_EQ((std::vector<int>{window->tabs, window->oks, window->cancels, window->changed}),
              (std::vector<int>{1, 1, 1, 0}));
    EXPECT_STREQ(f->text(), "AB");
}

// ---- owner-written values -----------------------------------------------------------------------

TEST_F(InputControls, SettersCutTheTextAndKeepCaretAndViewInside) {
    const std::string longText(400, 'A');
    auto* f8 = Field8(kText, 30);
    f8->SetText(longText.c_str());
    // SetText is not bound by the maxLength of 30, which limits typing. It cuts at a cap of the
    // class itself, 183 here and 181 in the Unicode field.
    EXPECT_EQ(f8->textLength(), 183);
    auto* f16 = Field16(kText, 30);
    const std::u16string wide(400, u'A');
    f16->SetText(wide.c_str());
    EXPECT_EQ(f16->textLength(), 181);

    f8->SetCaret(10'000);
    EXPECT_EQ(f8->caret(), 183);
    f8->SetScrollStart(-7);
    EXPECT_EQ(f8->scrollStart(), 0);
    f8->SetScrollStart(170);
    f8->SetText("AB");  // a shorter text pulls both back
    EXPECT_EQ(f8->caret(), 2);
    EXPECT_LE(f8->scrollStart(), 1);
    // An edit right after the cut proves that the caret really stands at 2: backspace removes the
    // B.
    f8->OnKey(kBackspace);
    EXPECT_STREQ(f8->text(), "A");
}

// ---- scrolling ------------------------------------------------------------------------------------

TEST_F(InputControls, TypingScrollsToTheCaretAndLeftStepsBackEight) {
    auto* f = Field8(kText, 100, 60);  // room for about 9 capitals
    CGumpManager::SetFocus(f);
    for (int i = 0; i < 30; ++i) f->OnKey('A' + i % 26);
    EXPECT_EQ(f->caret(), 30);
    EXPECT_GT(f->scrollStart(), 15);
    EXPECT_LT(f->scrollStart(), 30);
    // The checks above put start between 16 and 29, so going back eight cannot reach 0 here and
    // the step shows in full. With start 20, for example, the caret walks left to 20 without
    // scrolling, and the next Left puts it at 19 and the view at 12.
    const int32_t start = f->scrollStart();
    // Left inside the view moves only the caret; the first step past the view goes back eight.
    while (f->caret() > start) f->OnKey(kKeyLeft);
    EXPECT_EQ(f->scrollStart(), start);
    f->OnKey(kKeyLeft);
    EXPECT_EQ(f->scrollStart(), start - 8);
    f->OnKey(kKeyHome);
    EXPECT_EQ(f->scrollStart(), 0);
    EXPECT_EQ(f->caret(), 0);
    // Back near the start, Left never goes below 0.
    f->SetScrollStart(3);
    f->SetCaret(3);
    // Eight back from 3 would be -5, which has to be held at 0.
    f->OnKey(kKeyLeft);
    EXPECT_EQ(f->scrollStart(), 0);
}

TEST_F(InputControls, NoScrollFieldRefusesTheCharacterThatLeavesNoRoomForTheCaret) {
    // Width 40: room for text plus "_" below 34 pixels; 'A' and '_' are 4 wide: seven letters fit.
    auto* f = Field8(kText, 100, 40);
    f->noScroll = 1;
    for (int i = 0; i < 12; ++i) f->OnKey('A');
    // Seven letters and the caret take 7 * 4 + 4 = 32 pixels, while an eighth would make 36. The
    // other five keys are refused, so the view never has to move.
    EXPECT_EQ(f->textLength(), 7);
    EXPECT_EQ(f->scrollStart(), 0);
}

// ---- clicks -------------------------------------------------------------------------------------

TEST_F(InputControls, ClickTimingMakesADoubleClickOnlyWithinTheTime) {
    auto* f = Field8(kText, 30);
    // The idle call between press and release is where a held press runs out of time. Here the
    // clock stands still between them, so it must leave the click alone.
    auto click = [&] {
        f->HandleLButtonDown(5, 5);
        f->HandleMouseIdle();
        f->HandleLButtonUp(5, 5);
    };
    click();
    clock.clock.Advance(200);
    click();
    EXPECT_EQ(window->doubleClicks, 1);
    // The second press of a double click still counts as a press of its own.
    EXPECT_EQ(window->presses, 2);

    // A press held past the time counts for nothing, and the next single click starts afresh.
    f->HandleLButtonDown(5, 5);
    // 501 is just past the limit of 500, so the idle call drops the press. If the release still
    // counted, the click that follows would complete a double click.
    clock.clock.Advance(501);
    f->HandleMouseIdle();
    f->HandleLButtonUp(5, 5);
    click();
    EXPECT_EQ(window->doubleClicks, 1);
    // Two presses further apart than the time are two single clicks.
    clock.clock.Advance(600);
    f->HandleMouseIdle();
    click();
    EXPECT_EQ(window->doubleClicks, 1);
    // The click just before this was a single one, so it can still be the first half of a pair 100
    // later.
    clock.clock.Advance(100);
    click();
    EXPECT_EQ(window->doubleClicks, 2);
}

TEST_F(InputControls, APressFocusesAndPlacesTheCaretByTheShownCharacters) {
    struct Case {
        bool masked;
        int32_t x;
        int32_t wantCaret;
    } cases[] = {
        // "MMMM": each M 6 pixels, each '*' 4; the caret goes after what fits in x - 1.
        {false, 14, 2},
        {true, 14, 3},
        {false, 200, 4},
    };
    // At x 14 there are 13 pixels for text. Two M take 12 and three take 18, so the caret is 2;
    // three asterisks take 12 and four take 16, so the masked caret is 3. Measuring the real text
    // of a masked field would put the caret in the wrong place.
    for (const Case& c : cases) {
        auto* f = Field8(kText, 30);
        f->SetText("MMMM");
        f->masked = c.masked;
        f->HandleLButtonDown(c.x, 5);
        f->HandleLButtonUp(c.x, 5);
        EXPECT_EQ(CGumpManager::GetFocus(), f);
        EXPECT_EQ(f->caret(), c.wantCaret) << "masked " << c.masked << " x " << c.x;
        CGumpManager::DeleteGump(f);
    }
}

TEST_F(InputControls, AChoiceFieldThatIsNotEditableAsksItsParentAndTakesNoFocus) {
    auto* f = Add(new CInputControlGump(10, 10, 0, 100, 20, kChoice, 30, kFont, 0, 0, 1, 0));
    f->HandleLButtonDown(5, 5);
    f->HandleLButtonUp(5, 5);
    EXPECT_EQ(window->choiceClicks, 1);
    // Without this rule, keys would go to a field whose text is meant to be chosen from a list.
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
}

// ---- paste ----------------------------------------------------------------------------------------

TEST_F(InputControls, PastedTextArrivesThroughOnKeyUnderTheFieldsRules) {
    platform::HeadlessVideo video;
    // The backend is a pointer to a local object, so it is taken out again before the checks. No
    // fatal assertion may be put in between, since it would return with the pointer still set.
    platform::SetVideoBackend(&video);
    auto* f = Field8(kText, 6);
    f->alphanumericOnly = 1;
    // PasteClipboardText is given no field; the focus decides where the text goes.
    CGumpManager::SetFocus(f);
    video.hasClipboard = true;
    video.clipboard = "ab-cdefgh\r\nnext line";
    PasteClipboardText();
    platform::SetVideoBackend(nullptr);
    // The hyphen is refused as not alphanumeric, a to f fill the six places, and g and h find the
    // text full. That makes six changes, one for each character taken.
    EXPECT_STREQ(f->text(), "abcdef");
    EXPECT_EQ(f->caret(), 6);
    EXPECT_EQ(window->changed, 6);
    EXPECT_EQ(window->oks, 0);  // the line end does not reach a field
}

// ---- mobile target --------------------------------------------------------------------------------

TEST_F(InputControls, ADoubleClickedMobileFieldTakesThePickedMobile) {
    auto* f = Field8(kText, 30);
    f->mobileTarget = 1;
    f->editable = 0;
    f->SetText("(new)");
    // The clock does not move between the two clicks, so they count as a double click.
    for (int i = 0; i < 2; ++i) {
        f->HandleLButtonDown(5, 5);
        f->HandleLButtonUp(5, 5);
    }
    ASSERT_TRUE(IsTargeting());
    EXPECT_EQ(CInputControlGump::PendingTarget(), f);
    EXPECT_EQ(screenLines_.Newest(), "Select a player.");
    ASSERT_NE(GetTargetReply(), nullptr);

    // A pick that is no mobile is refused and ends targeting.
    GetTargetReply()(nullptr);
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(screenLines_.Newest(), "Not a mobile.");
    EXPECT_STREQ(f->text(), "(new)");

    for (int i = 0; i < 2; ++i) {
        f->HandleLButtonDown(5, 5);
        f->HandleLButtonUp(5, 5);
    }
    ASSERT_TRUE(IsTargeting());
    struct Releaser {
        // A mobile is given up through Release, so the unique_ptr needs this deleter in place of a
        // plain delete.
        void operator()(CMobile* m) const { m->Release(); }
    };
    std::unique_ptr<CMobile, Releaser> mobile(new CMobile(0x00001234, 400, 0));
    window->changed = 0;
    // The pick writes the mobile's id into number and a fixed label into the text, although the
    // field is not editable by keys.
    GetTargetReply()(mobile.get());
    EXPECT_EQ(f->number, 0x1234);
    EXPECT_STREQ(f->text(), "(mobile)");
    EXPECT_EQ(window->changed, 1);
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(CInputControlGump::PendingTarget(), nullptr);
}

TEST_F(InputControls, AClosedPendingFieldIsForgottenBeforeThePick) {
    auto* f = Field8(kText, 30);
    f->mobileTarget = 1;
    for (int i = 0; i < 2; ++i) {
        f->HandleLButtonDown(5, 5);
        f->HandleLButtonUp(5, 5);
    }
    ASSERT_TRUE(IsTargeting());
    CGumpManager::DeleteGump(f);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CInputControlGump::PendingTarget(), nullptr);
    struct Releaser {
        void operator()(CMobile* m) const { m->Release(); }
    };
    std::unique_ptr<CMobile, Releaser> mobile(new CMobile(0x00001234, 400, 0));
    // Targeting outlives the field, so the reply can still be called. With no pending field left,
    // even a real mobile must take the refusal path and end targeting; a kept pointer would lead
    // to a gump that has been flushed.
    GetTargetReply()(mobile.get());
    EXPECT_EQ(screenLines_.Newest(), "Not a mobile.");
    EXPECT_FALSE(IsTargeting());
}

// ---- the picture ----------------------------------------------------------------------------------

int InkIn(const Bitmap16& b, const Rect& r, uint16_t background) {
    // Right and bottom are exclusive, and the rectangle is not clipped, so it has to lie inside
    // the bitmap.
    int n = 0;
    for (int32_t yy = r.top; yy < r.bottom; ++yy)
        for (int32_t xx = r.left; xx < r.right; ++xx) n += b.row(yy)[xx] != background;
    return n;
}

TEST_F(InputControls, RedrawPicksTheBackgroundAndShowsTheCaretOnlyWithTheFocus) {
    auto* f = CInputControlGump::FromArt(10, 10, 0, int32_t(forge::kPlainFieldArt), int32_t(forge::kDisabledFieldArt),
                                         kText, 30, kFont, 0, 1, 0, 0);
    Add(f);
    EXPECT_EQ(f->width, forge::kFieldWidth);
    EXPECT_EQ(f->height, forge::kFieldHeight + 1);
    f->emptyArt = uint16_t(forge::kEmptyFieldArt);
    f->selectedArt = uint16_t(forge::kSelectedFieldArt);
    struct Case {
        const char* name;
        bool selected, disabled, hasText;
        uint32_t wantArt;
    } cases[] = {
        {"empty", false, false, false, forge::kEmptyFieldArt},
        {"normal", false, false, true, forge::kPlainFieldArt},
        {"disabled", false, true, true, forge::kDisabledFieldArt},
        {"selected wins", true, true, false, forge::kSelectedFieldArt},
    };
    // The last row is selected, disabled and empty at once, which proves that the selected art is
    // chosen ahead of the other two.
    for (const Case& c : cases) {
        f->selected = c.selected;
        f->disabled = c.disabled;
        f->SetText(c.hasText ? "AB" : "");
        f->Redraw();
        // The probe sits near the bottom right corner, away from the short text at the left, so it
        // shows the colour of the art alone.
        EXPECT_EQ(f->currentBitmap()->row(forge::kFieldHeight - 2)[f->width - 2], forge::ControlArtColour(c.wantArt))
            << c.name;
    }
    f->selected = f->disabled = 0;
    f->SetText("AB");
    f->SetCaret(2);
    // The caret stands after "AB" (8 pixels from the margin): nothing there without the focus.
    const Rect caretArea{3 + 8, 2, 3 + 8 + 4, forge::kFieldHeight - 1};  // inside the art's border
    const uint16_t bg = forge::ControlArtColour(forge::kPlainFieldArt);
    f->Redraw();
    EXPECT_EQ(InkIn(*f->currentBitmap(), caretArea, bg), 0);
    CGumpManager::SetFocus(f);
    f->Redraw();
    EXPECT_GT(InkIn(*f->currentBitmap(), caretArea, bg), 0);
    // Losing the focus takes the caret away again.
    CGumpManager::KillFocus();
    // No Redraw is called here, so losing the focus has to bring the picture up to date by itself.
    EXPECT_EQ(InkIn(*f->currentBitmap(), caretArea, bg), 0);
}

TEST_F(InputControls, ACentredFieldTooNarrowForItsTextEndsWithDots) {
    auto* f = Add(new CInputControlGump(0, 0, 0, 40, 20, kChoice, 60, kFont, 0, 0, 1, 0));
    f->disabled = 1;  // no drop arrow over the end
    // Sixteen letters of 4 pixels need 64, more than the whole width of 40.
    f->SetText("AAAAAAAAAAAAAAAA");
    f->Redraw();
    // Three dots (1 pixel wide each, one column of spacing) stand at the right margin.
    const Bitmap16& b = *f->currentBitmap();
    EXPECT_GT(InkIn(b, {3, 0, 37, 20}, 0), 0);
    // This field is never handed to the gump manager, so the unique_ptr frees it. Two letters take
    // about 8 of 100 pixels and start near 46, inside the strip from 40 to 60 that is checked for
    // ink.
    auto fits = std::make_unique<CInputControlGump>(0, 0, 0, 100, 20, kChoice, 60, kFont, 0, 0, 1, 0);
    fits->disabled = 1;
    fits->SetText("AA");
    fits->Redraw();
    // A text that fits stands in the middle: nothing at the left margin.
    EXPECT_EQ(InkIn(*fits->currentBitmap(), {0, 0, 40, 20}, 0), 0);
    EXPECT_GT(InkIn(*fits->currentBitmap(), {40, 0, 60, 20}, 0), 0);
}

}  // namespace
