// The gump base class and the manager's core: the top-level and child lists, closing (unlink
// now, free at the flush) with every reference going null, the walk pointers, focus and quiet.
#include "gumps/gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gfx/presentation.h"
#include "gumps/gump_mouse.h"
#include "support/gump_installers.h"

namespace {

// Records what the manager asks of closing and losing focus.
struct Journal {
    // The tests compare this list whole, so the order of calls counts as well as their number.
    // SetUp empties it, because TearDown's DeleteAllGumps can still append "close" entries after a
    // test body has ended.
    std::vector<std::string> events;
};
Journal g_journal;

class TestGump : public CGump {
  public:
    TestGump(const char* n, int32_t w = 10, int32_t h = 10) : CGump(0, 0, nullptr, nullptr, 1, w, h), name(n) {}
    void OnClose() override { g_journal.events.push_back(std::string("close ") + name); }
    // A callback that closes its own window and then goes on using the object.
    void HandleLButtonUp(int32_t, int32_t) override {
        // OnClose runs inside this call, so "close" is logged before "after close". The object is
        // unlinked here, but its memory stays until FlushClosedGumps, which lets the next two
        // lines still use it.
        CGumpManager::DeleteGump(this);
        buttonValue = 7;
        g_journal.events.push_back(std::string("after close ") + name);
    }
    std::string name;
};

class RecordingHooks : public GumpManagerHooks {
  public:
    // The cast is unchecked and holds only while the focus is given to TestGump objects; a
    // PixelGump with the focus would make it undefined behaviour.
    void FocusLost(CGump* gump) override { g_journal.events.push_back("lost " + static_cast<TestGump*>(gump)->name); }
};

class GumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_journal.events.clear();
        CGumpManager::SetHooks(&hooks);
    }
    void TearDown() override {
        // Closes the windows while the hooks are still installed, since closing the focus gump can
        // call FocusLost. The hooks are cleared afterwards because the manager would otherwise
        // keep a pointer to a member of a destroyed fixture.
        CGumpManager::DeleteAllGumps();
        CGumpManager::SetHooks(nullptr);
    }
    // The manager takes the raw pointer over: closing queues the gump and the flush frees it, so a
    // test must not delete it. A null parent puts it in the top-level list, otherwise it becomes
    // the parent's first child.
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
    mvtest::ScopedRecordingMouse mouse;
};

TEST_F(GumpTest, ConstructorDefaults) {
    CGump g(5, 6, nullptr, nullptr, 3, 30, 20);
    EXPECT_EQ(g.rowPitch, 32);
    EXPECT_EQ(g.frames.size(), 3u);
    EXPECT_EQ(g.gumpArt, -1);
    // The stored number and the answer differ: the field starts at -123 while the virtual getter
    // reports -1.
    EXPECT_EQ(g.tooltipNumber, -123);
    EXPECT_EQ(g.GetTooltipNumber(0, 0), -1);
    // Both remembered positions start at the constructor's point, so a window minimised for the
    // first time without arranging has a place to go.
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
    // With c gone, a was both head and tail, so this one removal has to clear both ends.
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
    EXPECT_EQ(CGumpManager::BottomGump(), nullptr);
    EXPECT_EQ(CGumpManager::ClosedPending(), 5u);  // children go with their parent
    (void)k2;
}

TEST_F(GumpTest, CloseUnlinksNowAndFreesAtTheFlush) {
    TestGump* a = Add("a");
    TestGump* child = Add("child", a);
    // The handles go null at the close, while the raw pointers a and child can still be read until
    // the flush.
    GumpHandle ha(a), hc(child);
    ASSERT_EQ(ha.get(), a);

    CGumpManager::DeleteGump(a);
    CGumpManager::DeleteGump(a);  // twice is harmless
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hc);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(a->valid, MemoryManager::VALID_OBJECT_BIT_PATTERN);  // still readable until the flush
    // One entry per gump despite the second DeleteGump, and the parent's comes before the child's.
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"close a", "close child"}));

    // A new gump never takes a closed one's id.
    TestGump* b = Add("b");
    // ha keeps its old id after the close; if b were given the same one, the stale handle would
    // start to resolve to b.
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
    // Focus and capture sit on the child while hover and modal sit on the parent, so closing the
    // parent has to clear references to both levels.
    mouse.SetCapture(input);
    ASSERT_EQ(mouse.GetCapture(), input);

    CGumpManager::DeleteGump(a);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    EXPECT_EQ(CGumpManager::MouseOnGump(), nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
    EXPECT_EQ(mouse.GetCapture(), nullptr);
    // The focused child closed with its parent: quietly, without its per-kind clean-up.
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"close a", "close input"}));
    // The quiet state used for the children must be undone before DeleteGump returns, or the
    // clean-up of b below would be swallowed.
    EXPECT_FALSE(CGumpManager::Quiet());
    CGumpManager::FlushClosedGumps();

    // The focus gump closed by itself does get its clean-up.
    TestGump* b = Add("b");
    CGumpManager::SetFocus(b);
    g_journal.events.clear();
    CGumpManager::DeleteGump(b);
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"lost b", "close b"}));
}

// Without a cursor of its own a window shows the pointer while the mouse is over it and hands
// back the automatic cursor when the mouse leaves.
TEST_F(GumpTest, TheBaseHoverAsksForThePointerAndLeavingForTheAutomaticCursor) {
    TestGump* a = Add("a");
    a->HandleMouseMove(3, 4);
    a->HandleMouseMoveAway();
    // The list of kinds starts empty, since GoogleTest builds a new fixture, and with it a new
    // mouse recorder, for each test.
    EXPECT_EQ(mouse.kinds, (std::vector<int>{CursorKind::kPointer, CursorKind::kArrow}));
}

TEST_F(GumpTest, FocusMovesWithCleanUpUnlessQuiet) {
    TestGump* a = Add("a");
    TestGump* b = Add("b");
    CGumpManager::SetFocus(a);
    CGumpManager::SetFocus(a);  // already: nothing
    CGumpManager::SetFocus(b);
    EXPECT_EQ(CGumpManager::GetFocus(), b);
    CGumpManager::SetQuiet(true);
    // b loses the focus here without a "lost b" entry, because quiet is on. The flag is global, so
    // it is switched off again at once.
    CGumpManager::KillFocus();
    CGumpManager::SetQuiet(false);
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    EXPECT_EQ(g_journal.events, (std::vector<std::string>{"lost a"}));
}

TEST_F(GumpTest, ClosingTheNextGumpOfAWalkAdvancesThePointer) {
    TestGump* a = Add("a");
    TestGump* b = Add("b");
    TestGump* c = Add("c");  // list: c b a
    // Plays the part of two running walks that have both saved b as the gump to visit next.
    CGumpManager::UpdateWalkNext() = b;
    CGumpManager::DeleteWalkNext() = b;
    CGumpManager::DeleteGump(b);
    // Both pointers move on to b's next sibling; left on b, a walk would continue through an
    // unlinked gump.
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
    // a is closed but not yet flushed; linking it again would leave a window in the list that the
    // flush then frees.
    CGumpManager::AddGump(a);
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
}

// A plain frame of one colour with its top-left pixel see-through.
class PixelGump : public CGump {
  public:
    PixelGump(int32_t x_, int32_t y_, int32_t w, int32_t h) : CGump(x_, y_, nullptr, nullptr, 1, w, h) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
        for (auto& p : frames[0]->pixels) p = 0x7fff;
        // 0 is the see-through colour, so a hit on this corner falls through to what lies beneath.
        frames[0]->pixels[0] = 0;
    }
};

// A button child: live only while its parent's minimised flag equals its value.
class ValueButton : public PixelGump {
  public:
    ValueButton(int32_t x_, int32_t y_, int32_t v) : PixelGump(x_, y_, 5, 5), value(v) {}
    bool IsButtonGump() override { return true; }
    // 0 makes the button live in the parent's normal form and 1 in the minimised one: at (42, 2)
    // whenMin is hit with the flag at 1 and the window itself with the flag at 0.
    int32_t GetButtonValue() override { return value; }
    int32_t value;
};

class OffsetGump : public PixelGump {
  public:
    using PixelGump::PixelGump;
    bool UsesGameAreaOffset() override { return true; }
};

TEST_F(GumpTest, CoordinateChainAddsTheGameAreaOffsetOnce) {
    g_gameAreaOffset = {100, 50};
    auto* top = new OffsetGump(10, 20, 50, 50);
    CGumpManager::AddGump(top);
    auto* mid = new OffsetGump(3, 4, 20, 20);
    CGumpManager::AddGump(mid, top);
    auto* leaf = new PixelGump(1, 1, 5, 5);
    CGumpManager::AddGump(leaf, mid);
    int32_t x = 0, y = 0;
    CGump::GumpToScreenCoords(leaf, x, y);
    // x is 1 + 3 + 10 + 100 = 114 and y is 1 + 4 + 20 + 50 = 75. top and mid both ask for the
    // offset; adding it twice would give 214 and 125.
    EXPECT_EQ((Point{x, y}), (Point{114, 75}));
    CGump::ScreenToGumpCoords(leaf, x, y);
    EXPECT_EQ((Point{x, y}), (Point{0, 0}));
    CGump::GumpToScreenCoords(nullptr, x, y);
    EXPECT_EQ((Point{x, y}), (Point{0, 0}));
    g_gameAreaOffset = {};
}

TEST_F(GumpTest, HitsGoToTheTopMostLiveChild) {
    auto* win = new PixelGump(100, 100, 50, 50);
    CGumpManager::AddGump(win);
    auto* under = new PixelGump(0, 0, 20, 20);
    CGumpManager::AddGump(under, win);
    auto* over = new PixelGump(10, 10, 20, 20);
    CGumpManager::AddGump(over, win);  // added last: on top
    auto* paged = new PixelGump(30, 30, 10, 10);
    paged->page = 2;
    CGumpManager::AddGump(paged, win);
    auto* whenMin = new ValueButton(40, 0, 1);
    CGumpManager::AddGump(whenMin, win);
    auto* whenNormal = new ValueButton(40, 10, 0);
    CGumpManager::AddGump(whenNormal, win);
    auto* hiddenParent = new PixelGump(0, 40, 10, 10);
    CGumpManager::AddGump(hiddenParent, win);
    auto* hiddenChild = new PixelGump(0, 0, 10, 10);
    CGumpManager::AddGump(hiddenChild, hiddenParent);
    // Hiding the parent takes its child out of reach too, so the case at (5, 45) expects the
    // window itself.
    hiddenParent->visible = 0;

    struct Case {
        Point at;  // in the window's coordinates
        int32_t page, minimised;
        CGump* want;
    };
    // At (15, 15) both squares match and over wins. At (10, 10) over has its see-through corner,
    // so under gets the hit. Page 2 and the minimised flag bring in paged and whenMin.
    const Case cases[] = {
        {{15, 15}, 0, 0, over},   {{5, 5}, 0, 0, under},        {{10, 10}, 0, 0, under},  // see-through
        {{35, 35}, 0, 0, win},    {{35, 35}, 2, 0, paged},      {{42, 2}, 0, 0, win},
        {{42, 2}, 0, 1, whenMin}, {{42, 12}, 0, 0, whenNormal}, {{42, 12}, 0, 1, win},
        {{5, 45}, 0, 0, win},     {{0, 0}, 0, 0, nullptr},  // the window's own see-through pixel
    };
    for (const Case& c : cases) {
        win->page = uint8_t(c.page);
        win->minimised = c.minimised;
        EXPECT_EQ(win->GetGumpAt(c.at.x, c.at.y, nullptr), c.want) << c.at.x << "," << c.at.y;
    }
    win->page = 0;
    win->minimised = 0;
    EXPECT_EQ(win->GetGumpAt(15, 15, over), under) << "the excluded child is passed over";
    // A frame without pixels is never hit.
    CGump bare(0, 0, nullptr, nullptr, 1, 10, 10);
    EXPECT_FALSE(bare.HitTest(5, 5));
}

class StatusGump : public PixelGump {
  public:
    using PixelGump::PixelGump;
    bool GetStatusGroupEdges(StatusGroupEdges& e) override {
        if (!inGroup) return false;
        e = edges;
        return true;
    }
    bool inGroup = false;
    StatusGroupEdges edges;
};

TEST_F(GumpTest, MoveKeepsPartOfTheWindowOnTheScreen) {
    g_frame.size = {640, 480};
    struct Case {
        Size size;
        bool minimised;
        Point move;
        Point want;
    };
    // Of 640 x 480, min(50, size) pixels stay visible. 300 wide: 640 - 50 = 590 on the right, 50 -
    // 300 = -250 on the left; 30 wide: 640 - 30 = 610 and 0. The minimised case counts 20 x 10,
    // giving 620 and 470.
    const Case cases[] = {
        {{30, 20}, false, {5000, 0}, {610, 100}},   {{300, 200}, false, {5000, 0}, {590, 100}},
        {{30, 20}, false, {-5000, 0}, {0, 100}},    {{300, 200}, false, {-5000, 0}, {-250, 100}},
        {{300, 200}, false, {0, 5000}, {100, 430}}, {{300, 200}, false, {0, -5000}, {100, -150}},
        {{300, 200}, false, {10, -20}, {110, 80}},  {{300, 200}, true, {5000, 5000}, {620, 470}},
    };
    for (const Case& c : cases) {
        auto* g = new StatusGump(100, 100, c.size.width, c.size.height);
        CGumpManager::AddGump(g);
        g->minimised = c.minimised;
        g->minimisedWidth = 20;
        g->minimisedHeight = 10;
        g->Move(c.move.x, c.move.y);
        EXPECT_EQ((Point{g->x, g->y}), c.want)
            << c.size.width << "x" << c.size.height << " by " << c.move.x << "," << c.move.y;
        CGumpManager::DeleteGump(g);
    }

    // A snapped group: the outer members stay on the screen, this gump's size counts.
    auto* left = new StatusGump(10, 300, 100, 40);
    auto* right = new StatusGump(200, 340, 100, 40);
    CGumpManager::AddGump(left);
    CGumpManager::AddGump(right);
    right->inGroup = true;
    right->edges = {left, right, left, right};
    Point moved;
    right->Move(5000, 5000, 1, &moved);
    EXPECT_EQ((Point{right->x, right->y}), (Point{589, 429}));
    // The applied shift is reported, not the requested one: 589 - 200 = 389 and 429 - 340 = 89.
    EXPECT_EQ(moved, (Point{389, 89}));
    right->x = 200;
    right->y = 340;
    right->Move(-5000, -5000);
    // The limit comes from left at (10, 300): a shift of (-60, -290) puts its right and bottom
    // edges at 50, and right ends at 200 - 60 and 340 - 290.
    EXPECT_EQ((Point{right->x, right->y}), (Point{140, 50}));  // left member at x -50, top member at y 10
}

class FakeBark : public PixelGump {
  public:
    FakeBark(CGump* a) : PixelGump(0, 0, 5, 5), anchor(a) {}
    bool IsBarkGump() override { return true; }
    CGump* BarkAnchor() override { return anchor.get(); }
    GumpHandle anchor;
};

class LockedGump : public PixelGump {
  public:
    using PixelGump::PixelGump;
    bool IsCharCreationGump() override { return true; }
};

TEST_F(GumpTest, BringToFrontRaisesAnchoredTextsAndKeepsAChildsFocus) {
    auto* win = new TestGump("win");
    CGumpManager::AddGump(win);
    auto* field = new TestGump("field");
    CGumpManager::AddGump(field, win);
    auto* bark1 = new FakeBark(win);
    CGumpManager::AddGump(bark1);
    auto* bark2 = new FakeBark(win);
    CGumpManager::AddGump(bark2);
    auto* other = new TestGump("other");
    CGumpManager::AddGump(other);  // other bark2 bark1 win
    CGumpManager::SetFocus(field);

    CGump::BringToFront(win, 0);
    std::vector<CGump*> order;
    // Collects pointers because TopLevelNames would cast the FakeBark objects to TestGump.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) order.push_back(g);
    EXPECT_EQ(order, (std::vector<CGump*>{bark2, bark1, win, other}));
    EXPECT_EQ(CGumpManager::BottomGump(), other);
    EXPECT_EQ(CGumpManager::GetFocus(), field) << "the focus was inside the raised window";

    // The texts move with their window.
    g_frame.size = {640, 480};
    win->Move(7, 3);
    EXPECT_EQ((Point{bark1->x, bark1->y}), (Point{7, 3}));

    CGump::BringToFront(other, 0);
    // field is inside win, not other, so raising other drops the focus.
    EXPECT_EQ(CGumpManager::GetFocus(), nullptr);
    auto* locked = new LockedGump(0, 0, 5, 5);
    CGumpManager::AddGump(locked);
    CGump::BringToFront(other, 1);
    // Called once other is on top, since a newly added locked would be there already and the
    // refusal would not show.
    CGump::BringToFront(locked, 1);
    EXPECT_EQ(CGumpManager::TopGump(), other) << "the character creation window stays where it is";
}

}  // namespace
