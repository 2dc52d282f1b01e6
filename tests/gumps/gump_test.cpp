// The gump base class and the manager's core: the top-level and child lists, closing (unlink
// now, free at the flush) with every reference going null, the walk pointers, focus and quiet.
#include "gumps/gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/mouse_manager.h"

namespace {

// Records what the manager asks of closing and losing focus.
struct Journal {
    std::vector<std::string> events;
};
Journal g_journal;

class TestGump : public CGump {
  public:
    TestGump(const char* n, int32_t w = 10, int32_t h = 10) : CGump(0, 0, nullptr, nullptr, 1, w, h), name(n) {}
    void OnClose() override { g_journal.events.push_back(std::string("close ") + name); }
    // A callback that closes its own window and then goes on using the object.
    void HandleLButtonUp(int32_t, int32_t) override {
        CGumpManager::DeleteGump(this);
        buttonValue = 7;
        g_journal.events.push_back(std::string("after close ") + name);
    }
    std::string name;
};

class RecordingHooks : public GumpManagerHooks {
  public:
    void FocusLost(CGump* gump) override { g_journal.events.push_back("lost " + static_cast<TestGump*>(gump)->name); }
};

class GumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_journal.events.clear();
        CGumpManager::SetHooks(&hooks);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::SetHooks(nullptr);
        MouseManager::ReleaseCapture();
    }
    static TestGump* Add(const char* name, CGump* parent = nullptr) {
        auto* g = new TestGump(name);
        CGumpManager::AddGump(g, parent);
        return g;
    }
    static std::vector<std::string> TopLevelNames() {
        std::vector<std::string> names;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            names.push_back(static_cast<TestGump*>(g)->name);
        return names;
    }
    RecordingHooks hooks;
};

TEST_F(GumpTest, ConstructorDefaults) {
    CGump g(5, 6, nullptr, nullptr, 3, 30, 20);
    EXPECT_EQ(g.rowPitch, 32);
    EXPECT_EQ(g.frames.size(), 3u);
    EXPECT_EQ(g.gumpArt, -1);
    EXPECT_EQ(g.tooltipNumber, -123);
    EXPECT_EQ(g.GetTooltipNumber(0, 0), -1);
    EXPECT_EQ(g.normalX, 5);
    EXPECT_EQ(g.minimisedY, 6);
    EXPECT_EQ(g.visible, 1);
    EXPECT_STREQ(g.debugName, "normal gump");
    EXPECT_EQ(g.valid, MemoryManager::VALID_OBJECT_BIT_PATTERN);
}

TEST_F(GumpTest, LastAddedIsOnTopAndListsStayLinked) {
    TestGump* a = Add("a");
    TestGump* b = Add("b");
    TestGump* c = Add("c");
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(CGumpManager::BottomGump(), a);

    TestGump* k1 = Add("k1", b);
    TestGump* k2 = Add("k2", b);
    EXPECT_EQ(b->firstChild, k2);
    EXPECT_EQ(b->lastChild, k1);
    EXPECT_EQ(k1->parent, b);

    // Closing from the middle, the head and the tail keeps both ends right.
    CGumpManager::DeleteGump(b);
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"c", "a"}));
    CGumpManager::DeleteGump(c);
    CGumpManager::DeleteGump(a);
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
    EXPECT_EQ(CGumpManager::BottomGump(), nullptr);
    EXPECT_EQ(CGumpManager::ClosedPending(), 5u);  // children go with their parent
    (void)k2;
}

TEST_F(GumpTest, CloseUnlinksNowAndFreesAtTheFlush) {
    TestGump* a = Add("a");
    TestGump* child = Add("child", a);
    GumpHandle ha(a), hc(child);
    ASSERT_EQ(ha.get(), a);

    CGumpManager::DeleteGump(a);
    CGumpManager::DeleteGump(a);  // twice is harmless
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hc);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(a->valid, MemoryManager::VALID_OBJECT_BIT_PATTERN);  // still readable until the flush
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"close a", "close child"}));

    // A new gump never takes a closed one's id.
    TestGump* b = Add("b");
    EXPECT_NE(GumpHandle(b).id(), ha.id());
    EXPECT_FALSE(ha);

    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CGumpManager::ClosedPending(), 0u);
}

TEST_F(GumpTest, ClosingLeavesNoReferenceBehind) {
    TestGump* a = Add("a");
    TestGump* input = Add("input", a);
    CGumpManager::SetFocus(input);
    CGumpManager::SetMouseOnGump(a);
    CGumpManager::SetModal(a);
    MouseManager::SetCapture(input);
    ASSERT_EQ(MouseManager::GetCapture(), input);

    CGumpManager::DeleteGump(a);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    EXPECT_EQ(CGumpManager::MouseOnGump(), nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // The focused child closed with its parent: quietly, without its per-kind clean-up.
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"close a", "close input"}));
    EXPECT_FALSE(CGumpManager::Quiet());
    CGumpManager::FlushClosedGumps();

    // The focus gump closed by itself does get its clean-up.
    TestGump* b = Add("b");
    CGumpManager::SetFocus(b);
    g_journal.events.clear();
    CGumpManager::DeleteGump(b);
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"lost b", "close b"}));
}

TEST_F(GumpTest, FocusMovesWithCleanUpUnlessQuiet) {
    TestGump* a = Add("a");
    TestGump* b = Add("b");
    CGumpManager::SetFocus(a);
    CGumpManager::SetFocus(a);  // already: nothing
    CGumpManager::SetFocus(b);
    EXPECT_EQ(CGumpManager::GetFocus(), b);
    CGumpManager::SetQuiet(true);
    CGumpManager::KillFocus();
    CGumpManager::SetQuiet(false);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"lost a"}));
}

TEST_F(GumpTest, ClosingTheNextGumpOfAWalkAdvancesThePointer) {
    TestGump* a = Add("a");
    TestGump* b = Add("b");
    TestGump* c = Add("c");  // list: c b a
    CGumpManager::UpdateWalkNext() = b;
    CGumpManager::DeleteWalkNext() = b;
    CGumpManager::DeleteGump(b);
    EXPECT_EQ(CGumpManager::UpdateWalkNext(), a);
    EXPECT_EQ(CGumpManager::DeleteWalkNext(), a);
    CGumpManager::DeleteGump(a);
    EXPECT_EQ(CGumpManager::UpdateWalkNext(), nullptr);
    CGumpManager::DeleteWalkNext() = nullptr;
    (void)c;
}

// Under the sanitizer build this shows that the window's memory outlives its own callback.
TEST_F(GumpTest, CallbackClosingItsOwnWindowRunsClean) {
    TestGump* a = Add("a");
    a->HandleLButtonUp(1, 1);
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"close a", "after close a"}));
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
    CGumpManager::FlushClosedGumps();
}

TEST_F(GumpTest, AddGumpRefusesAClosedOrLinkedGump) {
    TestGump* a = Add("a");
    CGumpManager::AddGump(a);  // already linked: the lists stay as they are
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"a"}));
    CGumpManager::DeleteGump(a);
    CGumpManager::AddGump(a);
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
}

}  // namespace
