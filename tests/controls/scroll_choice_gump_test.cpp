/*
 * Tests the choice lists on forged art, a headless video backend and a stepped clock, calling the
 * mouse handlers by hand. A press only arms a list; the next idle call makes the choice. With a
 * linked field the choice is written into that field and the owner hears a click, while without
 * one it goes to the login hooks, which RecordingHooks collects. Scrolling moves firstEntry, from
 * which the shown lines and the picked ones are both counted.
 */
#include "controls/scroll_choice_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/byte_reader.h"
#include "core/files/login_servers.h"
#include "forge/control_files.h"
#include "forge/font_files.h"
#include "forge/gump_files.h"
#include "gumps/gump.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

using namespace ScrollChoice;

constexpr int32_t kArt = int32_t(forge::kFrameSetFirst);

// The window that asked for the list.
struct Owner : CGump {
    Owner() : CGump(0, 0, nullptr, nullptr, 1, 400, 400) {}
    void OnChildClicked(CGump* child) override { clicked.push_back(child); }
    void OnChoiceListClosed() override { ++closed; }
    std::vector<CGump*> clicked;
    int closed = 0;
};

// The login flow as the lists see it.
struct RecordingHooks : LoginHooks {
    // The text is copied, so the record outlives the list. With closeOnChoice set the list is
    // deleted from inside its own call, and has to finish handling the choice after being closed.
    void OnListChoice(CScrollChoiceGump* list, CGump* owner, int32_t id, const char* text) override {
        choices.push_back({id, text});
        lastOwner = owner;
        if (closeOnChoice) CGumpManager::DeleteGump(list);
    }
    void BackToMainMenu() override { ++menus; }
    void ShowConnecting() override { ++connecting; }
    void SortByPing(CScrollChoiceGump*) override { ++pings; }
    struct Choice {
        int32_t id;
        std::string text;
    };
    std::vector<Choice> choices;
    CGump* lastOwner = nullptr;
    bool closeOnChoice = false;
    int menus = 0, pings = 0, connecting = 0;
};

// A list that counts its redraws.
struct CountingList : CScrollChoiceGump {
    using CScrollChoiceGump::CScrollChoiceGump;
    void RedrawList() override {
        ++redraws;
        CScrollChoiceGump::RedrawList();
    }
    int redraws = 0;
};

class ChoiceLists : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        platform::SetVideoBackend(&video);
        owner = new Owner;
        CGumpManager::AddGump(owner);
        SetLoginHooks(&hooks);
        InputControl::SetDoubleClickTime(500);
    }
    // The gumps go while the hooks are still installed, since closing a login list can call them.
    // The hooks and the video backend are members of this fixture, so the global pointers to them
    // must be cleared before it is destroyed.
    void TearDown() override {
        shutdownSequenceStarted = 1;  // the login form makes nothing while everything goes
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        shutdownSequenceStarted = 0;
        SetLoginHooks(nullptr);
        ConnectingMessage().reset();
        platform::SetVideoBackend(nullptr);
    }

    // Entry i gets the id 100 + i, so 102 in a test means the third line. A null linked field
    // sends choices to the login hooks, and login 1 gives the login form. The list gets no parent,
    // so it survives the deletion of its owner.
    CountingList* List(int entries, CInputControlGump* linked = nullptr, int32_t login = 0) {
        auto* l = new CountingList(owner, kArt, 20, 20, 300, 240, linked, login, 0);
        for (int i = 0; i < entries; ++i) l->AddEntry(100 + i, ("Entry " + std::to_string(i)).c_str(), 0);
        l->RedrawList();  // as owners do once they have filled it
        CGumpManager::AddGump(l);
        return l;
    }
    CInputControlGump* Field() {
        auto* f = new CInputControlGump(10, 10, 0, 120, 20, InputControl::kChoice, 79, 1, 0, 0, 1, 0);
        CGumpManager::AddGump(f, owner);
        return f;
    }
    // The middle of entry e's line (shown from firstEntry).
    static Point LineOf(const ChoiceListBase* l, int32_t e) {
        // Counted from firstEntry: with firstEntry 8, entry 8 is half a line below the top. An
        // index past the last entry also works and gives a point where no entry stands.
        const int32_t h = l->LineHeight();
        return {l->listRect.left + 5, l->listRect.top + (e - l->firstEntry) * h + h / 2};
    }

    static std::unique_ptr<mvtest::ForgedArt> art_;
    mvtest::ScopedSteppedClock clock;
    platform::HeadlessVideo video;
    RecordingHooks hooks;
    Owner* owner = nullptr;
};
std::unique_ptr<mvtest::ForgedArt> ChoiceLists::art_;

TEST_F(ChoiceLists, APressChoosesAtTheNextIdleCallBeforeTheRelease) {
    CInputControlGump* field = Field();
    CountingList* l = List(5, field);
    ASSERT_GT(l->LineHeight(), 0);
    // The list closes itself during the idle call, so from then on the test asks the handle, which
    // turns false, and leaves l alone.
    const GumpHandle list = l->handle();
    const Point p = LineOf(l, 2);
    l->HandleLButtonDown(p.x, p.y);
    EXPECT_EQ(field->number, 0);
    l->HandleMouseIdle();
    EXPECT_EQ(field->number, 102);
    EXPECT_STREQ(field->text(), "Entry 2");
    EXPECT_EQ(owner->clicked, (std::vector<CGump*>{field}));
    EXPECT_FALSE(list);  // the list closed itself
    EXPECT_EQ(owner->closed, 1);
}

TEST_F(ChoiceLists, AHeldPressChoosesAgainAtEverySecondIdleCall) {
    CountingList* l = List(5);
    const Point p = LineOf(l, 1);
    l->HandleLButtonDown(p.x, p.y);
    // Calls 1, 3 and 5 choose while 2 and 4 are skipped, hence three choices from five calls.
    for (int i = 0; i < 5; ++i) l->HandleMouseIdle();
    ASSERT_EQ(hooks.choices.size(), 3u);
    EXPECT_EQ(hooks.choices[0].id, 101);
    EXPECT_EQ(hooks.choices[0].text, "Entry 1");
    EXPECT_EQ(hooks.lastOwner, owner);
    EXPECT_EQ(g_login.serverName, "Entry 1");
    EXPECT_EQ(l->cancelled, 0);
    l->HandleLButtonUp(p.x, p.y);
    l->HandleMouseIdle();
    EXPECT_EQ(hooks.choices.size(), 3u);  // a release chooses nothing
    EXPECT_EQ(owner->closed, 0);  // no linked field: the owner is not told of the closing
}

TEST_F(ChoiceLists, PointsOutsideTheTextOrPastTheLastEntryChooseNothing) {
    CountingList* l = List(3);
    const Rect r = l->listRect;
    // The values of right and bottom already lie outside the text, so they are used without adding
    // one. LineOf(l, 3) is a fourth line in a list of three.
    const Point misses[] = {
        {r.left - 1, r.top + 2}, {r.left + 5, r.top - 1}, {r.right, r.top + 2}, LineOf(l, 3), {r.left + 5, r.bottom}};
    for (Point p : misses) {
        l->ChooseAt(p.x, p.y);
        EXPECT_EQ(l->EntryAt(p.x, p.y), -1) << p.x << "," << p.y;
    }
    EXPECT_TRUE(hooks.choices.empty());
}

TEST_F(ChoiceLists, TheThumbAndTheButtonsScrollWithinTheEntries) {
    CountingList* l = List(10);
    ASSERT_NE(l->thumb, nullptr);
    // The range is the thumb's travel, not a number of entries. Positions are scaled to the ten
    // entries: the whole range gives entry 9, half of it entry 5.
    const int32_t range = l->thumb->Range();
    ASSERT_GT(range, 0);
    l->OnThumbMoved(range, range, l->thumb);  // the bottom of the track: the last entry on top
    EXPECT_EQ(l->firstEntry, 9);
    l->OnThumbMoved(range / 2, range, l->thumb);
    EXPECT_EQ(l->firstEntry, 5);
    l->OnThumbMoved(5, 0, l->thumb);  // an empty track keeps the lower limit
    EXPECT_EQ(l->firstEntry, 0);

    const int before = l->redraws;
    BtnScrollChoiceUp(l);  // at the first entry: not even a redraw
    EXPECT_EQ(l->redraws, before);
    for (int i = 0; i < 20; ++i) BtnScrollChoiceDown(l);
    EXPECT_EQ(l->firstEntry, 9);
    // The ten entries share range + 1 places. With a range of 90 the thumb would stand at 9 x 91 /
    // 10 = 81, short of the track's end although the last entry is on top.
    EXPECT_EQ(l->thumb->Position(), std::min(9 * (range + 1) / 10, range));
    BtnScrollChoiceUp(l);
    EXPECT_EQ(l->firstEntry, 8);
    // The shown entries follow: the first line is entry 8.
    const Point p = LineOf(l, 8);
    EXPECT_EQ(l->EntryAt(p.x, p.y), 8);
}

// With no entries the last index is 0 - 1 = -1, so an upper limit alone would set firstEntry to
// -1. The lower limit of 0 has to win, for the thumb and for both buttons.
TEST_F(ChoiceLists, AnEmptyListNeverShowsEntryMinusOne) {
    CountingList* l = List(0);
    l->OnThumbMoved(l->thumb->Range(), l->thumb->Range(), l->thumb);
    EXPECT_EQ(l->firstEntry, 0);
    BtnScrollChoiceDown(l);
    BtnScrollChoiceUp(l);
    EXPECT_EQ(l->firstEntry, 0);
    const Point p = LineOf(l, 0);
    l->HandleLButtonDown(p.x, p.y);
    l->HandleMouseIdle();
    EXPECT_TRUE(hooks.choices.empty());
}

// Texts, wide texts and the title keep 79 characters before the terminator, so inputs of 200, 120
// and 90 are all cut to 79. One entry exists when the loop starts, so its 104 calls would make
// 105.
TEST_F(ChoiceLists, EntriesAreCutAndTheHundredFirstIsIgnored) {
    CountingList* l = List(0);
    l->AddEntry(1, std::string(200, 'x').c_str(), 0);
    EXPECT_EQ(std::string(l->texts[0].data()), std::string(79, 'x'));
    l->SetWideText(0, std::u16string(120, u'y').c_str());
    EXPECT_EQ(std::u16string(l->wideTexts[0].data()).size(), 79u);
    l->SetWideText(100, u"out of range");
    l->SetTitle(std::string(90, 't').c_str());
    EXPECT_EQ(std::string(l->title.data()).size(), 79u);
    for (int i = 1; i < 105; ++i) l->AddEntry(i, "e", 0);
    EXPECT_EQ(l->count, 100);
    l->AddEntry(7, nullptr, 0);
    EXPECT_EQ(l->count, 100);
}

TEST_F(ChoiceLists, HoverLightsTheEntryUnderThePointer) {
    CountingList* l = List(3);
    l->hues[1] = 995;
    l->RedrawList();
    // The reference is kept over several redraws, so the test counts on RedrawList drawing into
    // the same bitmap and not replacing it.
    const Bitmap16& f = *l->frames[0];
    const int32_t h = l->LineHeight();
    // Copies the pixels of line e across the text area. It leaves firstEntry out, so it fits only
    // an unscrolled list.
    auto band = [&](int32_t e) {
        std::vector<uint16_t> px;
        for (int32_t yy = l->listRect.top + e * h; yy < l->listRect.top + (e + 1) * h; ++yy)
            px.insert(px.end(), f.row(yy) + l->listRect.left, f.row(yy) + l->listRect.right);
        return px;
    };
    const std::vector<uint16_t> plain = band(1);
    const Point p = LineOf(l, 1);
    l->HandleMouseMove(p.x, p.y);
    EXPECT_EQ(l->hoverEntry, 1);
    EXPECT_NE(band(1), plain);
    const int redraws = l->redraws;
    l->HandleMouseMove(p.x + 1, p.y);  // the same entry: no redraw
    EXPECT_EQ(l->redraws, redraws);
    l->HandleMouseMove(p.x, LineOf(l, 5).y);  // past the last entry
    EXPECT_EQ(l->hoverEntry, -1);
    EXPECT_EQ(band(1), plain);
    l->HandleMouseMove(p.x, p.y);
    l->HandleMouseMoveAway();
    EXPECT_EQ(l->hoverEntry, -1);
    EXPECT_EQ(band(1), plain);
}

TEST_F(ChoiceLists, ARightClickClosesOnlyWhenAllowed) {
    CountingList* l = List(3);
    const GumpHandle list = l->handle();
    l->HandleRButtonUp(30, 30);
    EXPECT_TRUE(list);
    l->closesOnRightClick = 1;
    l->HandleRButtonUp(30, 30);
    EXPECT_FALSE(list);
}

TEST_F(ChoiceLists, TheLoginFormReturnsToTheMenuOrShowsConnecting) {
    CountingList* cancelled = List(3, nullptr, 1);
    // For a list of 300 by 240 the login form's text spans x 74 to 270 and y 10 to 173, and the
    // scroll track ends at 172.
    EXPECT_EQ(cancelled->scrollBottom, 240 - 68);
    EXPECT_EQ(cancelled->listRect, (Rect{74, 10, 300 - 30, 240 - 67}));
    cancelled->closesOnRightClick = 1;
    cancelled->HandleRButtonUp(5, 5);
    EXPECT_EQ(hooks.menus, 1);
    EXPECT_EQ(hooks.connecting, 0);

    // The hook now closes the list during the choice. A list closed that way must lead to the
    // connecting box, so the menu count stays at the one from the cancelled list.
    hooks.closeOnChoice = true;
    CountingList* chosen = List(3, nullptr, 1);
    const Point p = LineOf(chosen, 0);
    chosen->HandleLButtonDown(p.x, p.y);
    chosen->HandleMouseIdle();
    ASSERT_EQ(hooks.choices.size(), 1u);
    EXPECT_EQ(hooks.menus, 1);
    EXPECT_EQ(hooks.connecting, 1);  // the login flow's box (tests/login/shard_gump_test.cpp)
}

TEST_F(ChoiceLists, TheLoginFormMakesNothingWhileTheProgramShutsDown) {
    List(3, nullptr, 1);
    hooks.closeOnChoice = true;
    CountingList* chosen = List(3, nullptr, 1);
    // Makes this list count as closed after a choice, while the first one counts as cancelled.
    // Together they cover both ways out, and the shutdown flag must silence the two.
    chosen->cancelled = 0;
    shutdownSequenceStarted = 1;
    CGumpManager::DeleteAllGumps();
    shutdownSequenceStarted = 0;
    EXPECT_EQ(hooks.menus, 0);
    EXPECT_EQ(hooks.connecting, 0);
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
}

// A held sort button sorts (and measures) once per press, however long it is held.
TEST_F(ChoiceLists, TheSortBarsButtonsReachTheLoginFlowOncePerPress) {
    CountingList* l = List(3, nullptr, 1);
    int buttons = 0;
    // The button is found by its tooltip number. The count checked afterwards shows that exactly
    // one matched, so the single sort cannot come from two buttons.
    for (CGump* c = l->firstChild; c; c = c->nextSibling)
        if (c->IsButtonGump() && c->tooltipNumber == kSortTooltip[2]) {
            c->HandleLButtonDown(1, 1);
            for (int i = 0; i < 30; ++i) c->HandleMouseIdle();
            c->HandleLButtonUp(1, 1);
            ++buttons;
        }
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(hooks.pings, 1);
}

TEST_F(ChoiceLists, AGoneOwnerOrFieldIsNeverTold) {
    CInputControlGump* field = Field();
    CountingList* l = List(3, field);
    CGumpManager::DeleteGump(field);
    const Point p = LineOf(l, 0);
    l->HandleLButtonDown(p.x, p.y);
    l->HandleMouseIdle();
    // The field went: nothing to write into, and the choice is not taken for a server's.
    EXPECT_TRUE(hooks.choices.empty());
    EXPECT_TRUE(owner->clicked.empty());

    // This list never had a field, so its choice does go to the hooks, with a null owner. The
    // point p still fits, as both lists have the same place and size.
    CountingList* other = List(3);
    CGumpManager::DeleteGump(owner);
    other->HandleLButtonDown(p.x, p.y);
    other->HandleMouseIdle();
    ASSERT_EQ(hooks.choices.size(), 1u);
    EXPECT_EQ(hooks.lastOwner, nullptr);
}

// The forged fonts 5 and 9 are of one height; the panel's test puts a taller font into slot 9 so
// that picking by the other font's lines would land on another entry.
class TallFontNine {
  public:
    TallFontNine() { Load(2); }
    ~TallFontNine() { Load(9); }

  private:
    // Writes a whole font file: a used slot is a 1 byte and its records, the empty slot a lone 0
    // byte. Slot 9 takes the records asked for, the others go by slot number modulo the kinds. The
    // destructor loads again because the loaded fonts outlast the test.
    static void Load(int32_t nine) {
        ByteWriter w;
        for (int32_t slot = 0; slot < forge::kForgedFontSlots; ++slot) {
            const bool empty = slot == forge::kEmptyFontSlot;
            w.u8(empty ? 0 : 1);
            if (empty) continue;
            const std::vector<uint8_t> r = forge::FontRecords(slot == 9 ? nine : slot % forge::kForgedFontKinds);
            w.bytes(r.data(), r.size());
        }
        const std::vector<uint8_t> bytes = w.take();
        FontManager::LoadFontsFromBytes(bytes.data(), bytes.size());
    }
};

TEST_F(ChoiceLists, ThePanelPicksTheLineItDraws) {
    TallFontNine tall;
    CInputControlGump* field = Field();
    auto* panel = new CPanelChoiceGump(40, 40, 130, 60, owner, field, 3500, 0);
    panel->AddEntry(7, "Short", 0);
    panel->AddEntry(8, "Long", 0);
    panel->AddEntry(9, "Braided", 0);
    panel->RedrawList();
    CGumpManager::AddGump(panel, owner);
    const int32_t h9 = panel->LineHeight();
    ASSERT_GT(h9, 0);
    const auto h5 = FontManager::CalcInfo(kListFont, "Aq");
    ASSERT_TRUE(h5);
    ASSERT_GT(h9, h5->size.height + 2);
    // The second entry's line in font 9.
    const int32_t y = h9 + h9 / 2;
    panel->HandleLButtonDown(5, y);
    EXPECT_EQ(owner->clicked, (std::vector<CGump*>{panel}));
    // The press has already reported the panel. The choice adds the field it wrote and then the
    // panel again, in that order.
    panel->HandleMouseIdle();
    EXPECT_EQ(field->number, 8);
    EXPECT_STREQ(field->text(), "Long");
    EXPECT_EQ(owner->clicked, (std::vector<CGump*>{panel, field, panel}));
    EXPECT_FALSE(panel->IsClosed());  // the panel stays
    panel->HandleLButtonUp(5, y);
    panel->HandleRButtonUp(5, y);
    EXPECT_FALSE(panel->IsClosed());
}

TEST_F(ChoiceLists, ThePanelLightsEveryEntryWhileHovered) {
    auto* panel = new CPanelChoiceGump(40, 40, 130, 60, owner, nullptr, 3500, 0);
    panel->AddEntry(7, "Short", 995);
    panel->RedrawList();
    CGumpManager::AddGump(panel, owner);
    // A copy, since hovering redraws the frame. Unlike in the list, the pointer need not be on an
    // entry's line for the entry to light up.
    const std::vector<uint16_t> plain = panel->frames[0]->pixels;
    panel->HandleMouseMove(100, 50);  // over the panel, below its only entry
    EXPECT_EQ(panel->hovered, 1);
    EXPECT_NE(panel->frames[0]->pixels, plain);
    panel->HandleMouseMoveAway();
    EXPECT_EQ(panel->hovered, 0);
    EXPECT_EQ(panel->frames[0]->pixels, plain);
}

}  // namespace
