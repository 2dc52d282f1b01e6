/*
 * Exercises single objects and the global lists they are linked into: container contents, placing
 * and removal, tile-derived heights, names, amount art, map pins, corpse layers and light. One
 * forged world serves the whole suite, while the recording windows are new for each test and keep
 * the notifications in order. Tests may leave dynamic objects behind, because TearDown releases
 * them through the dynamic list, then the remembered statics, and then checks that the lists are
 * empty.
 */
#include "world/obj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/object_pools.h"

namespace {

// Joined to a small number to form an item serial. The helpers mask with 0xffff to get the number
// back, so 0x40000007 is recorded as "vendor7".
constexpr uint32_t kItem = 0x40000000;

// What the windows hear, in order.
struct RecordingWindows : ObjectWindowHooks {
    std::vector<std::string> events;
    void ContainerItemEntered(CContainerObj*, CItemObj* item) override { Add("entered", item->serial); }
    void ContainerAreaChanged(CContainerObj*, const Rect&) override { events.push_back("area"); }
    void SpellbookChanged(CContainerObj*) override { events.push_back("spellbook"); }
    void BulletinBoardItem(CContainerObj*, CItemObj* item) override { Add("board", item->serial); }
    void VendorItemChanged(CContainerObj*, uint32_t serial) override { Add("vendor", serial); }
    void RefreshRadar() override { events.push_back("radar"); }
    void InvalidateView() override { events.push_back("view"); }
    void Add(const char* what, uint32_t serial) { events.push_back(what + std::to_string(serial & 0xffff)); }
};

class ObjTest : public ::testing::Test {
  protected:
    // The world is built once for the suite and shared, so a test must leave no object of its own
    // in the global lists.
    static void SetUpTestSuite() { world_ = std::make_unique<mvtest::ForgedWorld>(); }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(world_->ok());
        // Range and reach below are measured from this cell, which is why their coordinates lie
        // around 1000.
        MapManager::SetCenter(1000, 1000, 0, 0);
        SetObjectWindowHooks(&windows_);
    }
    void TearDown() override {
        // Whatever a test left behind goes back, so that the next one starts with empty lists.
        while (CItemObj* o = Lists().dynamicHead) {
            // Release is expected to unlink the object, which moves the head on. If the head stays
            // the same, the loop would never end, hence the failure and the break.
            o->Release();
            if (Lists().dynamicHead == o) {
                ADD_FAILURE() << "a released object stayed in the dynamic list";
                break;
            }
        }
        // Statics are not reached through the dynamic list, so they are released from the
        // fixture's own record.
        for (CObj* o : statics_) o->Release();
        // The hooks are taken off last, so that the releases above still find them, and before the
        // fixture destroys windows_.
        SetObjectWindowHooks(nullptr);
        EXPECT_EQ(Lists().worldHead, nullptr);
        EXPECT_EQ(Lists().lightHead, nullptr);
        EXPECT_EQ(Lists().foliageHead, nullptr);
        EXPECT_EQ(Lists().animatedHead, nullptr);
    }

    // The test need not release the item: as long as it is in the dynamic list, TearDown finds it
    // there.
    CItemObj* Item(uint16_t serial, uint16_t graphic, uint16_t amount = 1) {
        CItemObj* o = NewDynamicObj(kItem | serial, graphic, 0);
        o->amount = amount;
        return o;
    }
    // Remembers the object for TearDown. A test that releases a static itself has to take it out
    // of statics_ first, or it would be released twice.
    CObj* Static(uint16_t graphic) {
        statics_.push_back(NewStaticObj(graphic));
        return statics_.back();
    }
    // Contents are chained through nextWorld, the same link the world list uses. The cast requires
    // that everything in the container is an item.
    static std::vector<uint32_t> ContentSerials(const CContainerObj* c) {
        std::vector<uint32_t> out;
        for (CObj* o = c->contents; o; o = o->nextWorld) out.push_back(static_cast<CItemObj*>(o)->serial & 0xffff);
        return out;
    }
    static std::vector<CObj*> WorldList() {
        std::vector<CObj*> out;
        for (CObj* o = Lists().worldHead; o; o = o->nextWorld) out.push_back(o);
        return out;
    }

    static std::unique_ptr<mvtest::ForgedWorld> world_;
    RecordingWindows windows_;
    std::vector<CObj*> statics_;
};
std::unique_ptr<mvtest::ForgedWorld> ObjTest::world_;

TEST_F(ObjTest, ContainerOrdersItsContentsByItsKind) {
    struct Added {
        uint16_t serial;
        int32_t x, y;
        uint16_t amount;
    };
    // Every container gets the same four items; equal keys put the newer item first.
    const Added added[] = {{1, 30, 10, 5}, {2, 10, 30, 1}, {3, 20, 20, 3}, {4, 10, 20, 3}};
    // The expected orders follow from the keys. The x values are 30, 10, 20, 10, so items 2 and 4
    // tie at 10 and the newer 4 leads: 4, 2, 3, 1. The y values are 10, 30, 20, 20, which
    // descending gives 2, then 4 before 3, then 1. The amounts are 5, 1, 3, 3, which ascending
    // gives the same order.
    struct Case {
        uint16_t graphic;
        std::vector<uint32_t> order;
    } cases[] = {
        {Graphics::kShopStock, {4, 2, 3, 1}},  // ascending x
        {Graphics::kOrderedByY, {2, 4, 3, 1}},  // descending y
        {Graphics::kSpellbookA, {2, 4, 3, 1}},  // ascending amount
        {forge::kContainerGraphic, {4, 3, 2, 1}},  // newest first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphic);
        CContainerObj* box = new CContainerObj(kItem | 100, c.graphic, 0);
        for (const Added& a : added)
            Item(a.serial, forge::kArticleAGraphic, a.amount)->AddToContainer(box, a.x, a.y, 0);
        EXPECT_EQ(ContentSerials(box), c.order);
        for (CObj* o = box->contents; o; o = o->nextWorld) {
            EXPECT_EQ(static_cast<CItemObj*>(o)->parent, box);
            // Being in a container counts as placed, even though the item is not in the world
            // list.
            EXPECT_FALSE(o->notPlaced);
        }
        // Taking out the first moves the head on; the item is nowhere afterwards.
        CItemObj* first = static_cast<CItemObj*>(box->contents);
        // RemoveFromWorld also works for an item in a container: it unlinks it from the contents
        // and clears its parent.
        first->RemoveFromWorld();
        EXPECT_EQ(ContentSerials(box), std::vector<uint32_t>(c.order.begin() + 1, c.order.end()));
        EXPECT_EQ(first->parent, nullptr);
        EXPECT_TRUE(first->notPlaced);
        EXPECT_EQ(first->nextWorld, nullptr);
        // The item no longer belongs to the box, so releasing the box would not release it.
        first->Release();
        box->Release();
    }
    EXPECT_EQ(Lists().dynamicHead, nullptr) << "the containers released their contents";
}

TEST_F(ObjTest, ContainerWindowsAndVendorHearOfChanges) {
    CContainerObj* stock = new CContainerObj(kItem | 100, Graphics::kShopStock, 0);
    CItemObj* offer = Item(7, forge::kArticleAGraphic);
    offer->AddToContainer(stock, 5, 5, 0);
    offer->RemoveFromWorld();
    // The list is compared whole, so an extra "entered" or "view" would fail the test as much as a
    // missing event.
    EXPECT_EQ(windows_.events, (std::vector<std::string>{"vendor7", "area", "vendor7"}));
    stock->Release();
}

TEST_F(ObjTest, ContainerRefusesItselfAndItsHolders) {
    CContainerObj* outer = new CContainerObj(kItem | 1, forge::kContainerGraphic, 0);
    CContainerObj* inner = new CContainerObj(kItem | 2, forge::kContainerGraphic, 0);
    outer->PlaceInWorld(1000, 1000, 0);
    // With inner inside outer, both calls below would make outer its own holder, the first by way
    // of inner and the second directly.
    inner->AddToContainer(outer, 0, 0, 0);
    const std::string log = mvtest::LogDuring([&] {
        outer->AddToContainer(inner, 0, 0, 0);
        outer->AddToContainer(outer, 0, 0, 0);
    });
    EXPECT_NE(log.find("CItemObj::AddToContainer"), std::string::npos);
    EXPECT_EQ(outer->parent, nullptr);
    // The refusal has to come before outer is unlinked, so it is still in the world list. Inner is
    // held by outer and does not appear there.
    EXPECT_EQ(WorldList(), std::vector<CObj*>{outer});
    EXPECT_EQ(inner->Outermost(), outer);
    EXPECT_TRUE(inner->IsInside(outer));
    EXPECT_FALSE(outer->IsInside(inner));
}

TEST_F(ObjTest, ParentCycleEndsTheWalks) {
    // A cycle that bad records could build around the refusals: each walk must end.
    CContainerObj* a = new CContainerObj(kItem | 1, forge::kContainerGraphic, 0);
    CContainerObj* b = new CContainerObj(kItem | 2, forge::kContainerGraphic, 0);
    CContainerObj* elsewhere = new CContainerObj(kItem | 3, forge::kContainerGraphic, 0);
    CItemObj* item = Item(4, forge::kArticleAGraphic);
    // The parents are set by hand because AddToContainer refuses to build this chain: item is in
    // a, a is in b, and b is in a again.
    item->parent = a;
    a->parent = b;
    b->parent = a;
    std::string log = mvtest::LogDuring([&] {
        EXPECT_FALSE(item->IsInside(elsewhere));
        // The walk from item passes a and then reaches b before the cycle closes, so the answer is
        // still true.
        EXPECT_TRUE(item->IsInside(b));
        // With no outermost holder to find, the walk falls back to the item it started from.
        EXPECT_EQ(item->Outermost(), item);
        EXPECT_FALSE(a->IsInside(elsewhere));
    });
    EXPECT_NE(log.find("cycle"), std::string::npos);
    // Undone before TearDown releases the objects, since none of them is really in its parent's
    // contents.
    item->parent = a->parent = b->parent = nullptr;
}

TEST_F(ObjTest, AmountArtFollowsTheAmount) {
    // The expected art is 0x4000 plus the graphic plus a step. For the two amount graphics the
    // step comes from the amount: 0 for amounts 0 and 1, 1 for amounts 3 and 5, and 2 for amount
    // 6. For other graphics the step is the offset given at creation, so offset 3 adds 3 and
    // amount 9 adds nothing. Graphic 0x3fff with offset 1 would run past the end and gives -1.
    struct Case {
        uint16_t graphic;
        int8_t offset;
        uint16_t amount;
        int32_t art;
    } cases[] = {
        {Graphics::kAmountArtA, 0, 1, 0x4000 + 654},
        {Graphics::kAmountArtA, 0, 3, 0x4001 + 654},
        {Graphics::kAmountArtB, 5, 5, 0x4001 + 3821},  // the increment does not apply
        {Graphics::kAmountArtB, 0, 6, 0x4002 + 3821},
        {Graphics::kAmountArtA, 0, 0, 0x4000 + 654},
        {forge::kArticleAGraphic, 3, 9, 0x4000 + forge::kArticleAGraphic + 3},
        {0x3fff, 1, 1, -1},  // past the last item art
    };
    for (const Case& c : cases) {
        CItemObj* o = NewDynamicObj(kItem | 1, c.graphic, c.offset);
        o->amount = c.amount;
        EXPECT_EQ(o->GetArt(), c.art) << c.graphic << " x " << c.amount;
        o->Release();
    }
    // Coins show their amount in the art, so they are never drawn as a pile; other stacks are.
    CItemObj* coins = Item(1, Graphics::kAmountArtA, 6);
    CItemObj* bread = Item(2, forge::kStackableGraphic, 2);
    CItemObj* mugs = Item(3, forge::kArticleAGraphic, 2);
    EXPECT_FALSE(coins->IsPile());
    EXPECT_TRUE(bread->IsPile());
    EXPECT_FALSE(mugs->IsPile());
    // The pile test reads the current amount, so the same loaf stops being a pile as soon as one
    // is left.
    bread->amount = 1;
    EXPECT_FALSE(bread->IsPile());
}

TEST_F(ObjTest, ItemNamesResolvePluralAndSingularParts) {
    struct Case {
        uint16_t graphic;
        bool plural;
        const char* name;
    } cases[] = {
        {forge::kStackableGraphic, false, "a loaf of bread"},
        {forge::kStackableGraphic, true, "loaves of bread"},
        {Graphics::kAmountArtB, false, "coin"},  // a part without "/" is plural only
        {Graphics::kAmountArtB, true, "coins"},
        {forge::kArticleAnGraphic, false, "an apple"},
        {forge::kArticleTheGraphic, false, "the crown"},
        {forge::kArticleTheGraphic, true, "crown"},
        {forge::kWallGraphic, false, "wall"},
        {20000, false, ""},  // outside the table
    };
    // An unknown graphic has to yield an empty string and not a null pointer, because EXPECT_STREQ
    // tells the two apart.
    for (const Case& c : cases) EXPECT_STREQ(GetItemName(c.graphic, c.plural), c.name) << c.graphic;

    // GetName asks for the plural only for stacks of a stackable kind.
    CItemObj* bread = Item(1, forge::kStackableGraphic, 1);
    CItemObj* mugs = Item(2, forge::kArticleAGraphic, 5);
    EXPECT_STREQ(bread->GetName(), "a loaf of bread");
    bread->amount = 2;
    EXPECT_STREQ(bread->GetName(), "loaves of bread");
    EXPECT_STREQ(mugs->GetName(), "a mug");
}

TEST_F(ObjTest, CoursePinCommands) {
    CMapObj* map = new CMapObj(kItem | 1, forge::kMapGraphic, 0);
    // Commands 1 and 2 add a pin and answer with the new count. Command 3 moves an existing pin,
    // counted from 0, or answers -1. Command 4 removes a pin and answers with the count left,
    // which stays 3 when index 3 does not exist. Command 5 empties the list and answers 0.
    struct Step {
        int32_t command, index, x, y, result;
        std::vector<std::pair<int16_t, int16_t>> pins;
    } steps[] = {
        {1, 0, 1, 1, 1, {{1, 1}}},
        {1, 0, 2, 2, 2, {{1, 1}, {2, 2}}},
        {2, 0, 9, 9, 3, {{9, 9}, {1, 1}, {2, 2}}},  // index 0: at the head
        {2, 2, 5, 5, 4, {{9, 9}, {1, 1}, {5, 5}, {2, 2}}},  // after pin 1
        {3, 1, 7, 7, 1, {{9, 9}, {7, 7}, {5, 5}, {2, 2}}},
        {3, 4, 8, 8, -1, {{9, 9}, {7, 7}, {5, 5}, {2, 2}}},  // no such pin
        {4, 0, 0, 0, 3, {{7, 7}, {5, 5}, {2, 2}}},
        {4, 3, 0, 0, 3, {{7, 7}, {5, 5}, {2, 2}}},
        {9, 0, 0, 0, 8, {{7, 7}, {5, 5}, {2, 2}}},  // unknown: command - 1
        {5, 0, 0, 0, 0, {}},
    };
    // The steps share one map, so each one starts from the pins the step before it left. The whole
    // list is compared each time to catch a command that touches other pins.
    for (const Step& s : steps) {
        EXPECT_EQ(map->EditPin(s.command, s.index, s.x, s.y), s.result) << "command " << s.command;
        std::vector<std::pair<int16_t, int16_t>> pins;
        for (const CoursePin& p : map->pins) pins.push_back({p.x, p.y});
        EXPECT_EQ(pins, s.pins) << "command " << s.command;
    }
    map->Release();
}

TEST_F(ObjTest, CorpseKeepsLayersOneToTwentySix) {
    CCorpse* corpse = new CCorpse(kItem | 1, Graphics::kCorpse);
    EXPECT_TRUE(corpse->IsCorpse());
    EXPECT_EQ(corpse->GetHeight(), 6);
    // Layers 1 and 26 are the two ends of the accepted range. The refused calls after them try the
    // neighbours 27 and 0, and a negative layer.
    EXPECT_TRUE(corpse->SetLayerSerial(1, 11));
    EXPECT_TRUE(corpse->SetLayerSerial(26, 26));
    std::string log = mvtest::LogDuring([&] {
        EXPECT_FALSE(corpse->SetLayerSerial(27, 27));
        EXPECT_FALSE(corpse->SetLayerSerial(0, 1));
        EXPECT_FALSE(corpse->SetLayerSerial(-1, 1));
    });
    EXPECT_NE(log.find("CCorpse::SetLayerSerial"), std::string::npos);
    EXPECT_EQ(corpse->LayerSerial(1), 11u);
    EXPECT_EQ(corpse->LayerSerial(26), 26u);
    // Reading a layer outside the range answers 0, so callers get "no serial" instead of an access
    // past the array.
    EXPECT_EQ(corpse->LayerSerial(27), 0u);
    EXPECT_EQ(corpse->LayerSerial(0), 0u);
    corpse->Release();
}

TEST_F(ObjTest, PlacingJoinsTheListsOfItsTileKind) {
    CObj* lamp = Static(forge::kLightGraphic);
    CObj* tree = Static(forge::kFoliageGraphic);
    CObj* fountain = Static(forge::kAnimatedGraphic);
    CObj* brazier = Static(14612);  // gives light by its graphic alone
    for (CObj* o : {lamp, tree, fountain, brazier}) o->PlaceInWorld(1001, 1002, 5);
    // In the world list the four stand in the order of placing, although they share one cell. The
    // light list runs the other way, with the brazier placed last at its head.
    EXPECT_EQ(WorldList(), (std::vector<CObj*>{lamp, tree, fountain, brazier}));
    EXPECT_EQ(Lists().lightHead, brazier);
    EXPECT_EQ(brazier->nextLight, lamp);
    EXPECT_EQ(Lists().lightTail, lamp);
    EXPECT_EQ(Lists().foliageHead, tree);
    EXPECT_EQ(Lists().animatedHead, fountain);
    EXPECT_EQ(tree->locX, 1001);
    EXPECT_EQ(tree->locY, 1002);
    EXPECT_EQ(tree->z, 5);
    EXPECT_FALSE(tree->notPlaced);

    // Placing again moves the object without linking it twice.
    lamp->PlaceInWorld(1003, 1003, 0);
    // The lamp moves to the end of the world list but keeps its place behind the brazier in the
    // light list, so moving it leaves the light links as they were.
    EXPECT_EQ(WorldList(), (std::vector<CObj*>{tree, fountain, brazier, lamp}));
    EXPECT_EQ(Lists().lightHead, brazier);
    EXPECT_EQ(brazier->nextLight, lamp);
    EXPECT_EQ(lamp->nextLight, nullptr);
    EXPECT_EQ(lamp->locX, 1003);

    for (CObj* o : {lamp, tree, fountain, brazier}) o->RemoveFromWorld();
    EXPECT_EQ(Lists().worldHead, nullptr);
    // Tails are checked along with the heads, since a tail left pointing at a removed object would
    // spoil the next append.
    EXPECT_EQ(Lists().worldTail, nullptr);
    EXPECT_EQ(Lists().lightTail, nullptr);
    EXPECT_EQ(Lists().foliageTail, nullptr);
    EXPECT_TRUE(tree->notPlaced);
}

TEST_F(ObjTest, HeightsAndDrawKeysFromTileData) {
    // All objects have z 10. The wall's height raises the key by 1, to 11. For the chair,
    // background and height cancel out: 10 - 1 + 1 = 10. The chair's top of 13 counts its full
    // height of 3, while the bridge's 15 counts half of a height of 10.
    struct Case {
        uint16_t graphic;
        int32_t key, top;
    } cases[] = {
        {forge::kFloorGraphic, 10, 10},  // no height
        {forge::kWallGraphic, 11, 10 + forge::kWallHeight},
        {forge::kChairGraphic, 10, 13},  // background -1, height +1
        {forge::kBridgeGraphic, 11, 15},  // top at half its height
    };
    for (const Case& c : cases) {
        CObj* o = Static(c.graphic);
        // The z is set directly without placing the object, so the key and the top depend on
        // nothing but z and the tile data.
        o->z = 10;
        EXPECT_EQ(o->ComputeDrawKey(), c.key) << c.graphic;
        EXPECT_EQ(o->GetTopZ(), c.top) << c.graphic;
    }
    EXPECT_EQ(Static(forge::kChairGraphic)->GetTileFlags(), TileFlags::Background | TileFlags::Surface);
}

TEST_F(ObjTest, RangeAndReachAreMeasuredFromTheOutermostContainer) {
    CContainerObj* pack = new CContainerObj(kItem | 1, forge::kContainerGraphic, 0);
    CItemObj* coin = Item(2, Graphics::kAmountArtA);
    pack->PlaceInWorld(1018, 990, 0);
    coin->AddToContainer(pack, 50, 50, 0);
    // The pack is 18 tiles away in x and 10 in y, and the larger of the two counts. The coin's own
    // 50, 50 is a position inside the pack and would be far out of range if it were taken for a
    // world cell.
    EXPECT_TRUE(coin->IsInRange(18));
    EXPECT_FALSE(coin->IsInRange(17));
    pack->PlaceInWorld(1003, 997, 0);
    // Here the pack is 3 tiles off on both axes, which is still in reach. At 4 tiles on one axis
    // it no longer is.
    EXPECT_TRUE(coin->IsInReach());
    pack->PlaceInWorld(1004, 1000, 0);
    EXPECT_FALSE(coin->IsInReach());

    // A multi's extent widens the range.
    CItemObj* house = Item(3, 1);
    house->multiComponents = std::make_unique<CMultiCompList>();
    house->multiComponents->extent = 5;
    house->PlaceInWorld(1023, 1000, 0);
    // The house stands 23 tiles away. An extent of 5 leaves 18, just in range, and an extent of 4
    // leaves 19.
    EXPECT_TRUE(house->IsInRange(18));
    house->multiComponents->extent = 4;
    EXPECT_FALSE(house->IsInRange(18));
}

TEST_F(ObjTest, LiftingNeedsTheMovableFlagOrALightWeight) {
    struct Case {
        uint16_t graphic;
        uint8_t flags;
        bool canLift;
    } cases[] = {
        {forge::kWallGraphic, 0, false},  // weight 255
        {forge::kWallGraphic, 0x20, true},
        {forge::kLightGraphic, 0, true},  // weight 20
    };
    for (const Case& c : cases) {
        CItemObj* o = Item(1, c.graphic);
        o->serverFlags = c.flags;
        EXPECT_EQ(o->CanLift(), c.canLift) << c.graphic;
        o->Release();
    }
    // The same graphic could be lifted as an item above, so here it is the static kind that
    // prevents it.
    EXPECT_FALSE(Static(forge::kLightGraphic)->CanLift());
}

TEST_F(ObjTest, BodyPartAndBloodGraphics) {
    // Several cases are neighbours on both sides of a boundary: 7388 is blood and 7389 flesh, 7408
    // flesh and 7409 blood, 7582 blood and 7583 flesh. Between them 7443 is neither, so the blood
    // graphics do not form one solid range.
    struct Case {
        int32_t graphic;
        bool flesh, blood;
    } cases[] = {
        {6941, true, false}, {7389, true, false},  {7408, true, false},  {7602, true, false},
        {3616, false, true}, {3617, false, false}, {7388, false, true},  {7409, false, true},
        {7582, false, true}, {7583, true, false},  {7443, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFleshGraphic(c.graphic), c.flesh) << c.graphic;
        EXPECT_EQ(IsBloodGraphic(c.graphic), c.blood) << c.graphic;
    }
}

TEST_F(ObjTest, DestroyingAContainerReleasesWhatItHolds) {
    CContainerObj* pack = new CContainerObj(kItem | 1, forge::kContainerGraphic, 0);
    CContainerObj* pouch = new CContainerObj(kItem | 2, forge::kContainerGraphic, 0);
    CItemObj* coin = Item(3, Graphics::kAmountArtA);
    pack->PlaceInWorld(1000, 1000, 0);
    pouch->AddToContainer(pack, 1, 1, 0);
    coin->AddToContainer(pouch, 1, 1, 0);
    // Handles are taken before the release because the plain pointers may not be used afterwards.
    // A handle answers null once its object is gone.
    const ObjHandle coinHandle = coin->handle(), pouchHandle = pouch->handle();
    // Only the outer container is released. The pouch goes with it, and the coin goes with the
    // pouch.
    pack->Release();
    EXPECT_EQ(coinHandle.get(), nullptr);
    EXPECT_EQ(pouchHandle.get(), nullptr);
    for (uint32_t s : {1u, 2u, 3u}) EXPECT_EQ(WorldObjects::FindDynamic(kItem | s), nullptr) << s;
    EXPECT_EQ(Lists().worldHead, nullptr);
}

TEST_F(ObjTest, MultiComponentListLinksAtTheHeadAndUnlinksOnRelease) {
    CObj* wall = Static(forge::kWallGraphic);
    CObj* floor = Static(forge::kFloorGraphic);
    AddMultiComp(wall);
    AddMultiComp(floor);
    AddMultiComp(floor);  // once only
    EXPECT_EQ(Lists().multiHead, floor);
    EXPECT_EQ(floor->nextMulti, wall);
    EXPECT_EQ(Lists().multiTail, wall);
    // The test releases both statics itself, so the fixture has to forget them first.
    statics_.clear();
    floor->Release();
    EXPECT_EQ(Lists().multiHead, wall);
    // The wall becomes the head, and its back link must not point at the released floor any more.
    EXPECT_EQ(wall->prevMulti, nullptr);
    wall->Release();
    EXPECT_EQ(Lists().multiHead, nullptr);
    EXPECT_EQ(Lists().multiTail, nullptr);
    // A null component is logged and ignored, so the call returns normally.
    EXPECT_NE(mvtest::LogDuring([] { AddMultiComp(nullptr); }).find("AddMultiComp"), std::string::npos);
}

TEST_F(ObjTest, PersonalLightOnlyCountsForThePlayer) {
    CItemObj* torch = Item(1, forge::kLightGraphic);
    torch->PlaceInWorld(1000, 1000, 0);
    torch->SetPersonalLight(5);
    // An item ignores the call, so the value stays 0 even while the torch is in the world.
    EXPECT_EQ(torch->personalLight, 0);

    // The test owns the player, which is destroyed before TearDown walks the dynamic list.
    std::unique_ptr<CPlayerMobile> player = std::make_unique<CPlayerMobile>(7, 400, 0);
    player->SetPersonalLight(4);  // not placed: stored without a redraw
    EXPECT_EQ(player->personalLight, 4);
    EXPECT_TRUE(windows_.events.empty());
    player->PlaceInWorld(1030, 1000, 0);
    // The player stands 30 tiles from the centre, so a measured distance could not pass a range of
    // 0.
    EXPECT_TRUE(player->IsInRange(0)) << "the player is always in range";
    player->SetPersonalLight(4);
    player->SetPersonalLight(2);
    player->RemoveFromWorld();
    // Four calls leave three pairs, each with the radar before the view. The light was already 4
    // when it was set to 4 again.
    EXPECT_EQ(windows_.events, (std::vector<std::string>{"radar", "view", "radar", "view", "radar", "view"}));
    player.reset();
}

}  // namespace
