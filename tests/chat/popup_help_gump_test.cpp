// The popup help window over the forged chat arts and unicode fonts: its layout, the popup-help font
// around every call into its text box (construction and both kinds of scrolling), dragging with the
// remembered position, and the sink's rules (a persistent window keeps its text, another one is
// replaced; the mouse centres a new window unless it is sticky; a sticky one opens where the last
// was dragged, also after the desktop file was read again).
#include "chat/popup_help_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_text_box.h"
#include "controls/thumb_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "support/chat_art_suite.h"
#include "support/test_env.h"
#include "world/mobile.h"

namespace {

// Longer than the box holds in either font: it needs the scroll bar.
const std::u16string kLongText =
    u"A resident of the course who watches the walkers go by, knows every stone of the path and "
    u"tells its story to anyone who asks twice, and then once more for the ones at the back.";

Rect RectOf(const CGump* g) { return {g->x, g->y, g->x + g->width, g->y + g->height}; }

class PopupHelpGumpTest : public mvtest::ChatArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        g_settings = Settings{};
        CGumpManager::ResetDesktop();
        Desktop().popupHelp = {};
        SetPopupHelpSink(&sink_);
        MouseManager::MoveTo(300, 200);
    }
    void TearDown() override {
        SetPopupHelpSink(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        Desktop().popupHelp = {};
        g_settings = Settings{};
    }
    static PopupHelpGump* Open() { return static_cast<PopupHelpGump*>(CGumpManager::Singles().helpText.get()); }
    void Popup(const std::u16string& text) { GetPopupHelpSink().OpenPopupHelp({0x55, text}); }
    static size_t LiveWindows() {
        size_t n = 0;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) n += !g->IsClosed();
        return n;
    }
    PopupHelpWindowSink sink_;
};

TEST_F(PopupHelpGumpTest, LayoutStartsTheTextAtTheTopInThePopupFont) {
    const int32_t H = GetGumpSize(ChatArt::kBorderH).height, V = GetGumpSize(ChatArt::kBorderV).width;
    const int32_t Aw = GetGumpSize(ChatArt::kScrollDown).width;
    ASSERT_GT(H, 0);
    ASSERT_GT(V, 0);
    g_settings.PopupHelpTextFont = 0;  // not the chat's font 2: the wrap tells them apart
    auto* w = new PopupHelpGump(40, 30, 160, 100, kLongText.c_str());
    EXPECT_FALSE(ChatTextBox::PopupHelpMode()) << "switched off after the construction";
    EXPECT_EQ(RectOf(w), (Rect{40, 30, 200, 130}));
    EXPECT_EQ(RectOf(w->top), (Rect{0, 0, 160, H}));
    EXPECT_EQ(RectOf(w->bottom), (Rect{0, 100 - H, 160, 100}));
    EXPECT_EQ(RectOf(w->left), (Rect{0, H, V, 100 - H}));
    EXPECT_EQ(RectOf(w->right), (Rect{160 - V, H, 160, 100 - H}));
    EXPECT_EQ(RectOf(w->scrollBar), (Rect{V, H, V + GetGumpSize(ChatArt::kScrollTrack).width, 100 - H}));
    EXPECT_EQ(RectOf(w->textBox), (Rect{V + Aw, H, 160 - V, 100 - H}));
    ASSERT_EQ(w->textBox->lineCount(), 1);
    EXPECT_EQ(w->textBox->lines().front().colour, g_settings.PopupHelpTextColor);
    EXPECT_EQ(w->Text(), kLongText);
    EXPECT_GT(w->textBox->scrollRange(), 0);
    EXPECT_EQ(w->textBox->scrollPosition(), 0) << "the text starts at the top";

    // The same box measured in the popup font, and in the chat's: only the first matches.
    auto measured = [&](bool popup) {
        auto* box = new ChatTextBox(nullptr, 1, 0, 1, 0, 0);
        if (popup) {
            ChatTextBox::PopupHelpScope scope;
            box->AddLine(kLongText.c_str(), 0x7FFF, 0, -1, -1);
            box->SetRect(0, 0, w->textBox->width, w->textBox->height);
        } else {
            box->AddLine(kLongText.c_str(), 0x7FFF, 0, -1, -1);
            box->SetRect(0, 0, w->textBox->width, w->textBox->height);
        }
        const int32_t range = box->scrollRange();
        CGumpManager::DeleteGump(box);
        return range;
    };
    EXPECT_EQ(w->textBox->scrollRange(), measured(true));
    EXPECT_NE(w->textBox->scrollRange(), measured(false));
}

// Both ways the scroll bar moves the text (a step of an arrow, the thumb dragged) draw it in the
// popup font: the box's picture equals one drawn under the popup mode at the same position.
TEST_F(PopupHelpGumpTest, ScrollingKeepsThePopupFont) {
    g_settings.PopupHelpTextFont = 0;
    auto* w = new PopupHelpGump(40, 30, 160, 100, kLongText.c_str());
    auto* reference = new ChatTextBox(nullptr, 1, 0, 1, 0, 0);
    {
        ChatTextBox::PopupHelpScope scope;
        reference->AddLine(kLongText.c_str(), g_settings.PopupHelpTextColor, 0, -1, -1);
        reference->SetRect(0, 0, w->textBox->width, w->textBox->height);
    }
    auto sameAsReference = [&](int32_t position) {
        ChatTextBox::PopupHelpScope scope;
        reference->ScrollTo(position);
        return w->textBox->currentBitmap()->pixels == reference->currentBitmap()->pixels;
    };
    ASSERT_TRUE(sameAsReference(0));
    w->OnScrollStep(1, w->scrollBar);
    EXPECT_EQ(w->textBox->scrollPosition(), ChatTextBox::kScrollStepPixels);
    EXPECT_FALSE(ChatTextBox::PopupHelpMode());
    EXPECT_TRUE(sameAsReference(ChatTextBox::kScrollStepPixels));
    const int32_t range = w->textBox->scrollRange();
    w->OnScrollTo(1, 1, w->scrollBar);  // the thumb at the end of its track
    EXPECT_EQ(w->textBox->scrollPosition(), range);
    EXPECT_FALSE(ChatTextBox::PopupHelpMode());
    EXPECT_TRUE(sameAsReference(range));
    // The box's own range changes reach the thumb: it leaves the top of the track.
    const int32_t thumbTop = w->scrollBar->thumb->y;
    w->OnContentRangeChanged(range, range, 0);
    EXPECT_GT(w->scrollBar->thumb->y, thumbTop);
}

// A press anywhere drags the window (a press on the text reaches it through the box); every drag
// stores the position, and the release ends the drag.
TEST_F(PopupHelpGumpTest, DraggingMovesTheWindowAndRemembersWhere) {
    auto* w = new PopupHelpGump(40, 30, 160, 100, u"short");
    w->textBox->HandleLButtonDown(5, 5);
    EXPECT_TRUE(w->dragging);
    w->textBox->HandleMouseDrag(25, 20);
    EXPECT_EQ((Point{w->x, w->y}), (Point{60, 45}));
    EXPECT_EQ(Desktop().popupHelp, (Point{60, 45}));
    w->HandleLButtonUp(0, 0);
    w->HandleMouseDrag(90, 90);
    EXPECT_EQ((Point{w->x, w->y}), (Point{60, 45})) << "no drag after the release";
}

// The sink's rules by the settings and whether a window is open; the mouse stands at (300, 200).
TEST_F(PopupHelpGumpTest, NewTextsOpenReplaceOrAreDropped) {
    struct Case {
        bool persistent, sticky, openBefore;
        const char16_t* shown;  // the text of the one window afterwards
        Point at;
    };
    const Point remembered{17, 23};
    const Case cases[] = {
        {false, false, false, u"new", {220, 150}},  // centred on the mouse
        {true, false, false, u"new", {220, 150}},
        {false, false, true, u"new", {220, 150}},  // replaced
        {true, false, true, u"old", {220, 150}},  // kept, the new text dropped
        {false, true, false, u"new", remembered},  // where the last one was left
        {false, true, true, u"new", remembered},
        {true, true, true, u"old", remembered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "persistent " << c.persistent << " sticky " << c.sticky << " open "
                                        << c.openBefore);
        g_settings.PopupHelpPersistant = c.persistent;
        g_settings.PopupHelpSticky = c.sticky;
        Desktop().popupHelp = remembered;
        if (c.openBefore) Popup(u"old");
        Popup(u"new");
        CGumpManager::FlushClosedGumps();
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(LiveWindows(), 1u);
        EXPECT_EQ(Open()->Text(), c.shown);
        EXPECT_EQ((Point{Open()->x, Open()->y}), c.at);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        EXPECT_EQ(Open(), nullptr) << "the handle goes with the window";
    }
}

// A sticky window opens where the last one was dragged, also when the position came back from the
// desktop file (record 9) in a later run.
TEST_F(PopupHelpGumpTest, StickyPositionSurvivesADesktopReload) {
    g_settings.PopupHelpSticky = true;
    Popup(u"first");
    ASSERT_NE(Open(), nullptr);
    Open()->HandleLButtonDown(0, 0);
    Open()->HandleMouseDrag(120, 80);
    Open()->HandleLButtonUp(120, 80);
    const Point dragged = Desktop().popupHelp;
    EXPECT_EQ((Point{Open()->x, Open()->y}), dragged);

    pPlayerObject = new CPlayerMobile(0x100, 400, 0);
    DesktopFile file;
    file.serial = 0x100;
    DesktopRecord record;
    record.tag = DSK_POPUPHELP;
    record.field[0] = dragged.x;
    record.field[1] = dragged.y;
    file.records.push_back(record);
    const std::vector<uint8_t> bytes = FormatDesktopFile(file);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    Desktop().popupHelp = {};  // a new run
    CGumpManager::RestoreDesktop(bytes.data(), bytes.size());
    delete pPlayerObject;
    pPlayerObject = nullptr;
    Popup(u"second");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ((Point{Open()->x, Open()->y}), dragged);
}

}  // namespace
