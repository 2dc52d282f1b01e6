// The item menus (a strip of pictures, a list of texts) and the text query: the strip's steps,
// choosing, the radio boxes, the refusal of an empty choice, the stacked modal windows and what
// the server hears; and the bound of each kind of window the server opens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "controls/toggle_control_gump.h"
#include "dialogs/server/dialog_windows.h"
#include "dialogs/server/generic_gump.h"
#include "dialogs/server/obj_picker_gump.h"
#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/tips_gump.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/dialog_art_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "platform/double_click.h"
#include "platform/tcp_socket.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "testshard/test_shard.h"

namespace {

using namespace testshard;
using forge::kMenuModel44;
using forge::kMenuModel8;
using forge::kMenuModel9;
using forge::kMenuModelMissing;

class ItemMenusTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override { ASSERT_TRUE(ArtOk()); }
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::ClearModal();
        g_clientSock.reset();
    }
    static CObjPickerGump* Strip(const std::vector<uint16_t>& models) {
        std::vector<uint16_t> hues(models.size(), 0);
        hues[0] = 5;
        std::vector<std::string> names;
        for (size_t i = 0; i < models.size(); ++i) names.push_back("item " + std::to_string(i + 1));
        auto* g = new CObjPickerGump(0, 0, "Pick one", 0x99, 7, models, hues, names);
        CGumpManager::AddGump(g, nullptr);
        return g;
    }
    // Steps the strip until it stops; the number of steps, or -1 when it never does.
    static int RunScroll(CObjPickerGump* g) {
        for (int step = 1; step <= 100; ++step) {
            g->Update();
            if (!g->scrolling) return step;
        }
        return -1;
    }
    void DoubleClick(CGump* g, int32_t px, int32_t py) {
        g->HandleLButtonDown(px, py);
        g->HandleLButtonUp(px, py);
        clock_.clock.Advance(50);
        g->HandleLButtonDown(px, py);
        g->HandleLButtonUp(px, py);
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows windows_;
};

TEST_F(ItemMenusTest, TheStripLaysOutArtWidthsAndLeavesOutWhatHasNoArt) {
    CObjPickerGump* g = Strip({kMenuModel8, kMenuModelMissing, 0x4100, kMenuModel9, kMenuModel44});
    EXPECT_EQ(g->width, forge::kObjPickerWidth);
    EXPECT_EQ(g->height, forge::kObjPickerHeight);
    EXPECT_TRUE(g->HitTest(5, 5));
    const auto slots = g->Layout();
    // The model without art shows item art 0; the model above 0x4000 is left out.
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].index, 0);
    EXPECT_EQ(slots[0].width, 8);
    EXPECT_EQ(slots[1].index, 1);
    EXPECT_EQ(slots[1].art, 0x4000);
    EXPECT_EQ(slots[2].index, 3);
    EXPECT_EQ(slots[2].width, 9);
    EXPECT_EQ(slots[3].width, 44);
    // The hover and the choice see the same strip.
    EXPECT_EQ(g->EntryAt(slots[2].left), 3);
    g->HandleMouseMove(slots[2].left, 60);
    EXPECT_EQ(g->hovered, 3);
    EXPECT_STREQ(g->nameField->text(), "item 4");
}

TEST_F(ItemMenusTest, EveryArtWidthScrollsOneWholeEntryPerPress) {
    for (const uint16_t model : {kMenuModel8, kMenuModel9, kMenuModel44}) {
        SCOPED_TRACE(model);
        CObjPickerGump* g = Strip({model, model, model});
        g->ScrollNext();
        ASSERT_TRUE(g->scrolling);
        g->ScrollNext();  // ignored while a step runs
        EXPECT_GT(RunScroll(g), 0);
        EXPECT_EQ(g->firstShown, 1);
        EXPECT_EQ(g->scrollOffset, 0);
        g->ScrollPrev();
        EXPECT_EQ(g->firstShown, 0);
        EXPECT_GT(RunScroll(g), 0);
        EXPECT_EQ(g->scrollOffset, 0);
        g->ScrollPrev();  // already at the first
        EXPECT_FALSE(g->scrolling);
        CGumpManager::DeleteGump(g);
    }
}

TEST_F(ItemMenusTest, ChoosingAnswersOnceAndEveryCloseAnswers) {
    ShardScript script{Accept(), DrainUntilClosed()};
    TestShard shard(script);
    ASSERT_TRUE(shard.start());
    g_clientSock = std::make_unique<CClientSock>();
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x01020304u), 1);
    // The first shown entry is the second: the third picture is entry 4.
    CObjPickerGump* chosen = Strip({kMenuModel44, kMenuModel44, kMenuModel9, kMenuModel8, kMenuModel44});
    chosen->hues[3] = 0x21;
    chosen->firstShown = 1;
    DoubleClick(chosen, CObjPickerGump::kPictureArea.left + 44 + 9 + 2, 60);
    EXPECT_TRUE(chosen->IsClosed());
    Strip({kMenuModel44})->HandleRButtonUp(1, 1);  // cancelled
    Strip({kMenuModel44});  // closed with the disposable windows
    std::vector<uint16_t> models = {0, 0};
    auto* texts = new CStringPickerGump("Which?", 0x55, 8, models, {"one", "two"});
    CGumpManager::AddGump(texts, nullptr);
    auto* query = new CStringQueryGump(0x66, 9, "Name?", 1, 1, 20, "");
    CGumpManager::AddGump(query, nullptr);
    CGumpManager::CloseDisposableGumps();
    EXPECT_TRUE(texts->IsClosed());
    EXPECT_FALSE(query->IsClosed());  // the query survives
    g_clientSock->flush();
    g_clientSock.reset();
    const ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    std::vector<std::vector<uint8_t>> choices;
    for (const ShardMessage& m : shard.received())
        if (m.id() == 0x7D) choices.push_back(m.bytes);
    using Bytes = std::vector<std::vector<uint8_t>>;
    const Bytes want = {
        {0x7D, 0, 0, 0, 0x99, 0, 7, 0, 4, 0x3E, 0x00, 0, 0x21},
        {0x7D, 0, 0, 0, 0x99, 0, 7, 0, 0, 0, 0, 0, 0},
        {0x7D, 0, 0, 0, 0x55, 0, 8, 0, 0, 0, 0, 0, 0},  // the newest window closes first
        {0x7D, 0, 0, 0, 0x99, 0, 7, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(choices, want);
}

TEST_F(ItemMenusTest, TextMenuBoxesAreRadiosAndAnEmptyChoiceIsRefused) {
    auto* g = new CStringPickerGump("Which one?", 0x55, 8, {0, 0x10, 0x20}, {"one", "two", "three"});
    CGumpManager::AddGump(g, nullptr);
    ASSERT_EQ(g->boxes.size(), 3u);
    EXPECT_GT(g->height, 106);
    BtnStringPickerOK(g);
    CGump* box = CGumpManager::GetModal();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<CWaitingGump*>(box)->text, CStringPickerGump::kMustChoose);
    EXPECT_FALSE(g->IsClosed());
    CGumpManager::DeleteGump(box);
    auto click = [&](size_t i) {
        g->boxes[i]->HandleLButtonDown(1, 1);
        g->boxes[i]->HandleLButtonUp(1, 1);
    };
    click(1);
    click(2);
    EXPECT_EQ(g->Ticked(), 3);
    EXPECT_FALSE(g->boxes[1]->checked);
    click(2);  // a ticked box stays ticked
    EXPECT_EQ(g->Ticked(), 3);
    BtnStringPickerOK(g);
    EXPECT_TRUE(g->IsClosed());
}

TEST_F(ItemMenusTest, QueriesStackAsModalWindowsAndAnswerTheirField) {
    auto* first = new CStringQueryGump(0x11, 1, "How many?", 1, CStringQueryGump::kNumberField, 1000, "a number");
    CGumpManager::AddGump(first, nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), first);
    ASSERT_NE(first->field, nullptr);
    EXPECT_EQ(CGumpManager::GetFocus(), first->field);
    first->field->OnKey('4');
    first->field->OnKey('2');
    EXPECT_EQ(first->FieldText(), "42");
    auto* second = new CStringQueryGump(0x22, 2, "Sure?", 0, CStringQueryGump::kTextField, 10, "");
    CGumpManager::AddGump(second, nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), second);
    second->OnCancel();  // no cancel button: nothing
    EXPECT_FALSE(second->IsClosed());
    second->OnOK();
    EXPECT_TRUE(second->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), first);  // handed back
    first->OnCancel();
    EXPECT_TRUE(first->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

// A number query's maximum is the largest value it takes, whatever its digits; a text query's is
// its length, within the field's room.
TEST_F(ItemMenusTest, NumberQueriesTakeValuesUpToTheirMaximum) {
    struct Case {
        uint8_t style;
        uint32_t maximum;
        std::string typed, shown;
    };
    const Case cases[] = {
        {CStringQueryGump::kNumberField, 500, "200", "200"},
        {CStringQueryGump::kNumberField, 500, "600", "60"},
        {CStringQueryGump::kNumberField, 100000, "99999", "99999"},
        {CStringQueryGump::kNumberField, 4294967295u, "21474836479", "2147483647"},
        {CStringQueryGump::kTextField, 500, std::string(200, 'a'), std::string(183, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " up to " + std::to_string(c.maximum));
        auto* q = new CStringQueryGump(0x11, 1, "How many?", 1, c.style, c.maximum, "");
        CGumpManager::AddGump(q, nullptr);
        ASSERT_NE(q->field, nullptr);
        for (char ch : c.typed) q->field->OnKey(uint8_t(ch));
        EXPECT_EQ(q->FieldText(), c.shown);
        q->OnCancel();
    }
}

// The text menu is the modal window while it is open (the world under it takes no click), and
// hands the slot back when it closes.
TEST_F(ItemMenusTest, TheTextMenuIsModalUntilItCloses) {
    InstallDialogWindows();
    ItemMenuRecord m;
    m.serial = 1;
    m.entries = {{0, 0, "one"}, {0, 0, "two"}};
    GetServerWindowSink().openItemMenu(m);
    UninstallDialogWindows();
    CGump* menu = CGumpManager::TopGump();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(std::string(menu->debugName), "stringpicker gump");
    EXPECT_EQ(CGumpManager::GetModal(), menu);
    BtnStringPickerCancel(menu);
    EXPECT_TRUE(menu->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

// A second press held past the double-click time only ends the click: nothing is chosen.
TEST_F(ItemMenusTest, ALongSecondPressChoosesNothing) {
    CObjPickerGump* g = Strip({kMenuModel44, kMenuModel44});
    const int32_t px = CObjPickerGump::kPictureArea.left + 10, py = 60;
    g->HandleLButtonDown(px, py);
    g->HandleLButtonUp(px, py);
    clock_.clock.Advance(50);
    g->HandleLButtonDown(px, py);
    clock_.clock.Advance(platform::GetDoubleClickTime() + 1);
    g->HandleLButtonUp(px, py);
    EXPECT_FALSE(g->IsClosed());
    EXPECT_EQ(g->chosen, 0);
    DoubleClick(g, px, py);  // a quick one still chooses
    EXPECT_TRUE(g->IsClosed());
}

TEST_F(ItemMenusTest, TheSinkOpensByTheFirstModel) {
    InstallDialogWindows();
    ItemMenuRecord m;
    m.serial = 1;
    m.entries = {{0, 0, "text first"}, {kMenuModel44, 0, ""}};
    GetServerWindowSink().openItemMenu(m);
    m.entries = {{kMenuModel44, 0, ""}, {0, 0, "a text"}};
    GetServerWindowSink().openItemMenu(m);
    UninstallDialogWindows();
    size_t strings = 0, pictures = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        strings += std::string(g->debugName) == "stringpicker gump";
        pictures += std::string(g->debugName) == "objpicker gump";
    }
    EXPECT_EQ(strings, 1u);
    EXPECT_EQ(pictures, 1u);
}

}  // namespace

// Each kind of window the server opens stands at most its bound of times at once: past it the
// oldest closes (one line in the log), the newest ones stay. A layout window of a serial and id
// already open replaces that one.
TEST_F(ItemMenusTest, EachKindOfServerWindowHasABoundTheOldestGivingWay) {
    InstallDialogWindows();
    struct Case {
        const char* kind;
        std::function<void(uint32_t)> open;  // the n-th window (serial n)
        const char* debugName;
        size_t most;
        bool sameEveryTime;  // the same serial and id each time
    };
    ServerWindowSink& sink = GetServerWindowSink();
    auto layout = [&](uint32_t serial, uint32_t id) {
        GenericGumpRecord g;
        g.serial = serial;
        g.gumpId = id;
        g.layout = "{text 0 0 0 0}";
        g.lines = {u"line"};
        sink.openGenericGump(g);
    };
    const Case cases[] = {
        {"layouts", [&](uint32_t n) { layout(n, 7); }, "generic gump", kMaxGenericGumps, false},
        {"one layout again", [&](uint32_t n) { (void)n, layout(0x55, 7); }, "generic gump", 1, true},
        {"picture menus",
         [&](uint32_t n) {
             ItemMenuRecord m;
             m.serial = n;
             m.entries = {{kMenuModel44, 0, "a"}};
             sink.openItemMenu(m);
         },
         "objpicker gump", kMaxItemMenus, false},
        {"text menus",
         [&](uint32_t n) {
             ItemMenuRecord m;
             m.serial = n;
             m.entries = {{0, 0, "one"}, {0, 0, "two"}};
             sink.openItemMenu(m);
         },
         "stringpicker gump", kMaxItemMenus, false},
        {"text queries",
         [&](uint32_t n) {
             TextEntryRecord e;
             e.serial = n;
             e.prompt = "What?";
             e.style = 1;
             e.maximum = 10;
             sink.openTextEntry(e);
         },
         "Stringquery gump", kMaxTextEntries, false},
        {"tips",
         [&](uint32_t n) {
             TipRecord t;
             t.number = n;
             t.lines = {"a tip"};
             sink.openTips(t);
         },
         "tips gump", kMaxTipWindows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto open = [&] {
            std::vector<CGump*> found;
            for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
                if (!g->IsClosed() && std::string(g->debugName) == c.debugName) found.push_back(g);
            return found;
        };
        constexpr uint32_t kSent = 24;
        std::string log;
        for (uint32_t n = 1; n <= kSent; ++n) {
            log += mvtest::LogDuring([&] { c.open(n); });
            ASSERT_LE(open().size(), c.most) << "after " << n;
        }
        const std::vector<CGump*> left = open();
        ASSERT_EQ(left.size(), c.most);
        if (!c.sameEveryTime) {
            // The newest stay, the newest on top, and each that closed said so once.
            for (size_t i = 0; i < left.size(); ++i) {
                uint32_t serial = 0;
                if (auto* g = dynamic_cast<GenericGump*>(left[i])) serial = g->serial;
                if (auto* g = dynamic_cast<CObjPickerGump*>(left[i])) serial = g->serial;
                if (auto* g = dynamic_cast<CStringPickerGump*>(left[i])) serial = g->serial;
                if (auto* g = dynamic_cast<CStringQueryGump*>(left[i])) serial = g->serial;
                if (serial) {
                    EXPECT_EQ(serial, kSent - i);
                }
            }
            size_t lines = 0;
            for (size_t at = log.find("the oldest closes"); at != std::string::npos;
                 at = log.find("the oldest closes", at + 1))
                ++lines;
            EXPECT_EQ(lines, kSent - c.most) << log;
        }
        CGumpManager::DeleteAllGumps();
        CGumpManager::ClearModal();
    }
    UninstallDialogWindows();
}

// A layout window, a picture menu, a text query and a tip compose their pictures at their first
// draw: one the server replaces or closes before it shows (each of a flood but the last) costs no
// composition.
TEST_F(ItemMenusTest, ServerWindowsAreComposedAtTheirFirstDraw) {
    InstallDialogWindows();
    ServerWindowSink& sink = GetServerWindowSink();
    const struct {
        const char* kind;
        std::function<void()> open;
    } cases[] = {
        {"layout",
         [&] {
             GenericGumpRecord g;
             g.serial = 1;
             g.layout = "{resizepic 0 0 " + std::to_string(forge::kLayoutFrameSet) + " 300 200}{text 20 20 0 0}";
             g.lines = {u"line"};
             sink.openGenericGump(g);
         }},
        {"picture menu",
         [&] {
             ItemMenuRecord m;
             m.serial = 3;
             m.question = "Which one?";
             m.entries = {{kMenuModel44, 0, "a plate"}, {kMenuModel8, 0, "a rod"}};
             sink.openItemMenu(m);
         }},
        {"text query",
         [&] {
             TextEntryRecord e;
             e.serial = 2;
             e.prompt = "What?";
             e.style = 1;
             e.maximum = 10;
             sink.openTextEntry(e);
         }},
        {"tip",
         [&] {
             TipRecord t;
             t.lines = {"a tip"};
             sink.openTips(t);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.open();
        CGump* g = CGumpManager::TopGump();
        ASSERT_NE(g, nullptr);
        auto drawn = [&] {
            size_t n = 0;
            if (const Bitmap16* b = g->currentBitmap())
                for (uint16_t p : b->pixels) n += p != 0;
            return n;
        };
        EXPECT_EQ(drawn(), 0u);
        g->Draw({0, 0, 800, 600});
        EXPECT_GT(drawn(), size_t(g->width) * size_t(g->height) / 4);
        CGumpManager::DeleteAllGumps();
        CGumpManager::ClearModal();
    }
    UninstallDialogWindows();
}
