// The window manager's side of the world's windows: what world objects close when they leave the
// world, hide or go (through ObjectWindowGumps, installed as the object windows).
#include "gumps/object_window_gumps.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "forge/world_files.h"
#include "gumps/gump.h"
#include "scene/item_painter.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_pools.h"

namespace {

// Or-ed with a small number this gives the serials of the items here: kItem | 7 is 0x40000007,
// well apart from the mobiles' 1, 2 and 3.
constexpr uint32_t kItem = 0x40000000;

class ObjectWindowGumpsTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // Runs before the fixture's members are destroyed, so the mobiles are released while the
    // object windows are still installed. DeleteAllGumps closes what is left, and the flush comes
    // last because closed windows wait for it.
    void TearDown() override {
        mobiles.clear();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // The window goes straight to the manager, so a test keeps only a borrowed pointer. It can
    // still ask a closed window IsClosed(), since nothing is flushed before TearDown. G lets a
    // test pass a subclass that answers one of the kind questions.
    template <class G = CGump>
    CGump* Window(CObj* owner) {
        CGump* g = new G(0, 0, nullptr, owner, 1, 10, 10);
        CGumpManager::AddGump(g);
        return g;
    }
    // Mobiles are given up through Release() instead of delete, so the unique_ptr needs its own
    // deleter.
    struct Releaser {
        void operator()(CMobile* m) const { m->Release(); }
    };
    // The vector owns the mobile; the returned pointer is good until mobiles is cleared.
    CMobile* Make(uint32_t serial, uint16_t body) {
        mobiles.emplace_back(new CMobile(serial, body, 0));
        return mobiles.back().get();
    }
    CPlayerMobile* MakePlayer(uint32_t serial = 1, uint16_t body = 400) {
        auto* p = new CPlayerMobile(serial, body, 0);
        mobiles.emplace_back(p);
        return p;
    }

    // Declared before windows_, which refers to it, so it is built first and destroyed after it.
    ObjectWindowGumps gumps_;
    mvtest::ScopedObjectWindows windows_{gumps_};
    mvtest::ScopedSteppedClock clock;
    std::vector<std::unique_ptr<CMobile, Releaser>> mobiles;
};

TEST_F(ObjectWindowGumpsTest, LeavingTheWorldClosesTheItemsWindows) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    MapManager::SetCenter(1000, 1000, 0, 0);
    CItemObj* book = NewDynamicObj(kItem | 1, forge::kArticleAGraphic, 0);
    book->PlaceInWorld(1000, 1000, 0);
    CGump* status = Window(book);
    CGump* stack = Window(book);
    // The book holds handles, not pointers, which is why window1 can be tested as empty after the
    // close.
    book->window1 = status->handle();
    book->stackWindow = stack->handle();
    book->PlaceInWorld(1001, 1000, 0);  // a move in the world keeps them
    EXPECT_FALSE(status->IsClosed());
    book->RemoveFromWorld();
    EXPECT_TRUE(status->IsClosed());
    EXPECT_TRUE(stack->IsClosed());
    EXPECT_FALSE(book->window1);

    // A window that outlives its object finds no owner.
    CGump* other = Window(book);
    EXPECT_EQ(other->owner(), book);
    book->Release();
    EXPECT_EQ(other->owner(), nullptr);
}

class MissileGump : public CGump {
  public:
    using CGump::CGump;
    bool IsMissileGump() override { return true; }
};

TEST_F(ObjectWindowGumpsTest, HidingAMobileClosesItsWindowsOnce) {
    CMobile* m = Make(2, 400);
    CMobile* other = Make(3, 400);
    CGump* a = Window(m);
    CGump* b = Window(m);
    CGump* c = Window(other);
    SetServerFlags(m, 0x80);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_TRUE(b->IsClosed());
    EXPECT_FALSE(c->IsClosed());
    // Opened after the hide: sending the same flags again must leave it alone, so the closing
    // hangs on the change to hidden and not on the flag being set.
    CGump* later = Window(m);
    SetServerFlags(m, 0x80);  // hidden already: nothing new
    EXPECT_FALSE(later->IsClosed());
    // The player is the exception: the same flag leaves its own window open.
    CPlayerMobile* p = MakePlayer(1);
    CGump* own = Window(p);
    SetServerFlags(p, 0x80);
    EXPECT_FALSE(own->IsClosed());
}

class RecordingMobileHooks : public MobileHooks {
  public:
    void CancelTrade(CMobile* mobile, CGump* tradeWindow) override { trades.push_back({mobile, tradeWindow}); }
    std::vector<std::pair<CMobile*, CGump*>> trades;
};

// Installs the recorder for one scope and takes it out again before the recorder itself is
// destroyed.
struct ScopedMobileHooks {
    ScopedMobileHooks() { SetMobileHooks(&hooks); }
    ~ScopedMobileHooks() { SetMobileHooks(nullptr); }
    RecordingMobileHooks hooks;
};

TEST_F(ObjectWindowGumpsTest, DestructionClosesEffectsMissilesAndTheTradeWithACancel) {
    ScopedMobileHooks scoped;
    CMobile* m = Make(2, 400);
    // Neither this window nor the trade window has an owner, so the mobile's destruction can reach
    // them only through its effects and tradeWindow fields.
    CGump* effect = Window(nullptr);
    CGump* missile = Window<MissileGump>(m);
    // A missile window without this owner, to show that the kind alone is not enough to be closed.
    CGump* otherMissile = Window<MissileGump>(nullptr);
    CGump* status = Window(m);
    CGump* trade = Window(nullptr);
    m->effects = effect;
    m->tradeWindow = trade;
    // Releases the mobile inside the test, while the recording hooks are still installed. From
    // here on m dangles and is only compared as an address.
    mobiles.clear();
    EXPECT_TRUE(effect->IsClosed());
    EXPECT_TRUE(missile->IsClosed());
    EXPECT_TRUE(trade->IsClosed());
    EXPECT_FALSE(otherMissile->IsClosed());
    EXPECT_FALSE(status->IsClosed());  // it finds its owner gone by its handle
    EXPECT_EQ(status->owner(), nullptr);
    ASSERT_EQ(scoped.hooks.trades.size(), 1u);
    EXPECT_EQ(scoped.hooks.trades[0].first, m);
    EXPECT_EQ(scoped.hooks.trades[0].second, trade);
}

class CourseGump : public CGump {
  public:
    using CGump::CGump;
    bool IsCourseGump() override { return true; }
};

// Using a map raises its open course window instead of asking the server again; with none open,
// or once it is closed, the use goes out.
TEST_F(ObjectWindowGumpsTest, UsingAMapRaisesItsWindowOrAsksTheServer) {
    struct Uses : ObjectActionSink {
        std::vector<uint32_t> sent;
        void SendUse(uint32_t serial) override { sent.push_back(serial); }
    } uses;
    SetObjectActionSink(&uses);
    CMapObj map(kItem | 7, 5355, 0);
    CObjectManager::UseObject(&map);
    EXPECT_EQ(uses.sent, std::vector<uint32_t>{kItem | 7});
    CGump* course = Window<CourseGump>(&map);
    // Added last and so on top, which makes the raising of the course window visible.
    CGump* above = Window(nullptr);
    ASSERT_EQ(CGumpManager::TopGump(), above);
    CObjectManager::UseObject(&map);
    EXPECT_EQ(CGumpManager::TopGump(), course);
    EXPECT_EQ(uses.sent.size(), 1u);
    // With the course window closed, the next use is sent again: the count goes 1, still 1 after
    // the raise, then 2.
    CGumpManager::DeleteGump(course);
    CObjectManager::UseObject(&map);
    EXPECT_EQ(uses.sent.size(), 2u);
    SetObjectActionSink(nullptr);
}

}  // namespace
