// The item and container messages over a forged world: what each branch of the open message
// opens, how the contents messages fill containers and redraw their windows, what the equip
// message dresses and refuses, and where a lift reject puts the held item back.
#include "charwin/item_messages.h"

#include <gtest/gtest.h>

#include "charwin/item_world.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "gumps/object_window_gumps.h"

namespace {

using namespace itemtest;

// Adds no objects of its own to the shared item world, so each test has to create the containers,
// items and mobiles it names.
class ItemMessagesTest : public ItemWorld {};

constexpr uint32_t kChest = 0x40000200;
constexpr uint32_t kBag = 0x40000300;
constexpr uint32_t kThing = 0x40000400;
constexpr uint32_t kBook = 0x40000500;
constexpr uint16_t kNoSizeArt = 4242;  // no gump art of that number is forged

// ---- 0x24 -------------------------------------------------------------------------------------

TEST_F(ItemMessagesTest, OpenContainerBranches) {
    // Both lie on the ground, but only the chest's graphic makes a container. kThing is there to
    // be a known item that has no contents to show.
    Dispatch(WorldItem(kChest, forge::kContainerGraphic, kCentre + 1, kCentre));
    Dispatch(WorldItem(kThing, forge::kFloorGraphic, kCentre, kCentre + 1));
    // Makes the mobile known to the world, so that the paperdoll cases can tell a known serial
    // from an unknown one.
    Dispatch(Msg(0x78, true)
                 .u32(kMobile)
                 .u16(kBody)
                 .u16(kCentre + 1)
                 .u16(kCentre + 1)
                 .u8(0)
                 .u8(0)
                 .u16(0)
                 .u8(0)
                 .u8(1)
                 .u32(0)
                 .Var());
    ASSERT_TRUE(ContainerOf(kChest));
    ASSERT_TRUE(MobileOf(kMobile));

    // Counts windows that belong to no object and are none of the three special kinds, which is
    // how the window asked for with serial 0xFFFFFFFF shows up.
    auto plainWindows = [] {
        return CountWindows([](CGump* g) {
            return !g->IsContainerGump() && !g->IsPaperdollGump() && !g->IsRadarGump() && !g->owner();
        });
    };
    auto paperdolls = [] { return CountWindows([](CGump* g) { return g->IsPaperdollGump(); }); };
    auto radars = [] { return CountWindows([](CGump* g) { return g->IsRadarGump(); }); };

    // The world is not reset between cases, so the counts are running totals and the order of the
    // rows matters. The pack's window opened in the third row is why packWindows stays 1 in every
    // later row, and the radar goes to 1 and back to 0 over two rows.
    struct Case {
        const char* what;
        uint32_t serial;
        uint16_t type;
        int chestWindows, packWindows, plain, dolls, radar;
        // Null means the log is not looked at, not that it must be empty.
        const char* logged;
    } cases[] = {
        {"a container opens its window", kChest, kPackArt, 1, 0, 0, 0, 0, nullptr},
        {"asked again, the same window", kChest, kPackArt, 1, 0, 0, 0, 0, nullptr},
        {"the player's backpack", kPack, 61, 1, 1, 0, 0, 0, nullptr},
        {"a window of no object", 0xFFFFFFFF, kPackArt, 1, 1, 1, 0, 0, nullptr},
        {"an item that holds nothing", kThing, kPackArt, 1, 1, 1, 0, 0, "no container"},
        {"an unknown serial", 0x40009999, kPackArt, 1, 1, 1, 0, 0, "unknown"},
        {"an art nobody could see", kBag, kNoSizeArt, 1, 1, 1, 0, 0, nullptr},
        {"the paperdoll of a mobile", kMobile, CPaperdollGump::kArt, 1, 1, 1, 1, 0, nullptr},
        {"a paperdoll asked again", kMobile, CPaperdollGump::kArt, 1, 1, 1, 1, 0, nullptr},
        {"the paperdoll of nobody", 0x00009999, CPaperdollGump::kArt, 1, 1, 1, 1, 0, "unknown"},
        {"the radar opens with serial 1", 1, CRadarGump::kLargeArt, 1, 1, 1, 1, 1, nullptr},
        {"and closes with serial 0", 0, CRadarGump::kSmallArt, 1, 1, 1, 1, 0, nullptr},
        {"the lift's window is the world's", kThing, 49, 1, 1, 1, 1, 0, "49"},
        {"a spellbook type for an item", kThing, 0xFFFF, 1, 1, 1, 1, 0, "no book"},
        {"a message cut short", kChest, 0, 1, 1, 1, 1, 0, "cut"},
    };
    // The bag is a real container, so when its case opens nothing the reason is the art without a
    // size and not a missing object.
    Put(kBag, kPack, forge::kContainerGraphic);
    ASSERT_TRUE(ContainerOf(kBag));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes m = OpenContainer(c.serial, c.type);
        // Five bytes leave the message number and the four-byte serial but no window type. The
        // text is compared as a string because what is a bare pointer.
        if (std::string(c.what) == "a message cut short") m.resize(5);
        const std::string log = Dispatch(m);
        EXPECT_EQ(ContainerWindowsOf(Find(kChest)), c.chestWindows);
        EXPECT_EQ(ContainerWindowsOf(Pack()), c.packWindows);
        // The bag is named only with the art that has no size, so it must be without a window in
        // every row.
        EXPECT_EQ(ContainerWindowsOf(Find(kBag)), 0);
        EXPECT_EQ(plainWindows(), c.plain);
        EXPECT_EQ(paperdolls(), c.dolls);
        EXPECT_EQ(radars(), c.radar);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    // The container's window link points at its window, which is placed at its default place.
    CGump* w = ContainerOf(kChest)->containerGump.get();
    // The link must lead to the window and the window's owner must lead back to the chest; both
    // directions are checked because each is stored on its own side.
    ASSERT_TRUE(w && w->IsContainerGump());
    EXPECT_EQ(w->owner(), Find(kChest));
    EXPECT_FALSE(w->minimised);
}

// The status window, the journal, the options screen and the radar are never an item's: naming
// one for a container is refused and opens nothing that the container would own.
TEST_F(ItemMessagesTest, OpenContainerRefusesTheWindowsNoItemOwns) {
    Put(kBag, kPack, forge::kContainerGraphic);
    ASSERT_TRUE(ContainerOf(kBag));
    CObj* bag = Find(kBag);
    // The bag could open a container window, so each refusal here is due to the type alone.
    for (uint16_t type : {uint16_t(8), uint16_t(7), uint16_t(5000), uint16_t(CRadarGump::kLargeArt)}) {
        SCOPED_TRACE(type);
        // Counts every window, so one opened without an owner would be noticed too, which the
        // check on the bag's own windows would miss.
        const int before = CountWindows([](CGump*) { return true; });
        const std::string log = Dispatch(OpenContainer(kBag, type));
        EXPECT_EQ(CountWindows([bag](CGump* g) { return g->owner() == bag; }), 0);
        EXPECT_EQ(CountWindows([](CGump*) { return true; }), before);
        // The radar type must also open nothing, but the log line naming the type is expected just
        // for the other three.
        if (type != CRadarGump::kLargeArt) {
            EXPECT_NE(log.find("gump type " + std::to_string(type)), std::string::npos) << log;
        }
    }
    // A mobile's status window is still its own.
    Dispatch(OpenContainer(kPlayer, 8));
    // Type 8 was refused for the bag above and is accepted for the player, so the refusal depends
    // on the kind of object and not on the number alone.
    EXPECT_EQ(CountWindows([](CGump* g) { return g->owner() == pPlayerObject; }), 1);
}

TEST_F(ItemMessagesTest, SpellbookTypeRedrawsAnOpenBookAndOpensNoSecondWindow) {
    // The book has to be a container: the same type sent for an item that holds nothing is logged
    // as "no book" in the branches test.
    Put(kBook, kPack, forge::kContainerGraphic);
    auto books = [] { return CountWindows([](CGump* g) { return g->IsSpellbookGump(); }); };
    Dispatch(OpenContainer(kBook, 0xFFFF));
    EXPECT_EQ(hooks_.booksMade, 1);
    EXPECT_EQ(books(), 1);
    // The second request must find the open book and redraw it, so the count of books made stays
    // at 1 while the redraws go to 1.
    Dispatch(OpenContainer(kBook, 0xFFFF));
    EXPECT_EQ(hooks_.booksMade, 1);
    EXPECT_EQ(hooks_.bookRedraws, 1);
    EXPECT_EQ(books(), 1);
    Dispatch(OpenContainer(0x40009999, 0xFFFF));  // unknown: nothing
    EXPECT_EQ(hooks_.booksMade, 1);
}

// ---- 0x25 and 0x3C ----------------------------------------------------------------------------

TEST_F(ItemMessagesTest, ContainerItemFillsKnownContainersOnly) {
    Put(kThing, kPack, forge::kStackableGraphic, 25, -4, 300);  // positions are only clipped
    CItemObj* thing = ItemOf(kThing);
    ASSERT_TRUE(thing);
    // The amount and both coordinates come straight from the message. A negative x must stay
    // negative, so -4 may not come back as a large unsigned number.
    EXPECT_EQ(thing->parent, Pack());
    EXPECT_EQ(thing->amount, 25);
    EXPECT_EQ(thing->locX, -4);
    EXPECT_EQ(thing->locY, 300);

    // The first two and the last would create kThing + 1, and the third would create an object
    // under a mobile's serial. Neither exists beforehand, so finding one afterwards means that a
    // refused message still left something behind.
    struct Case {
        const char* what;
        Bytes message;
        const char* logged;
    } cases[] = {
        {"unknown container", ContainerItem({kThing + 1, 1, 1, 0, 0, 0x40009999}), "no known container"},
        {"into an item that holds nothing", ContainerItem({kThing + 1, 1, 1, 0, 0, kThing}), "no known container"},
        {"a mobile serial as the item", ContainerItem({kMobile, 1, 1, 0, 0, kPack}), "not an item"},
        {"cut short", Head(ContainerItem({kThing + 1, 1, 1, 0, 0, kPack}), 19), "cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_FALSE(Find(kThing + 1));
        EXPECT_FALSE(Find(kMobile));
    }
}

TEST_F(ItemMessagesTest, ContainerContentsReplacesTheFirstContainerAndRedrawsEachWindowOnce) {
    // The chest sits inside the pack, which gives the starting counts: two objects in the pack
    // (the chest and kThing) and one in the chest. It also means that emptying the pack destroys
    // the chest.
    Put(kChest, kPack, forge::kContainerGraphic);
    Put(kThing, kPack);  // old contents of the pack
    Put(kItem | 9, kChest);  // old contents of the chest
    Dispatch(OpenContainer(kPack, kPackArt));
    Dispatch(OpenContainer(kChest, 61));
    // These pointers serve as keys for the redraw counts, so the chest window's count can still be
    // looked up after the chest itself is gone.
    CGump* packWindow = Pack()->containerGump.get();
    CGump* chestWindow = ContainerOf(kChest)->containerGump.get();
    ASSERT_TRUE(packWindow && chestWindow);

    // Records entering a container while the list is added see the bulk flag (the windows the
    // world closes still close).
    struct BulkWatch : ObjectWindowGumps {
        // Entries are counted twice, once in total and once when the bulk flag is on. Equal
        // numbers mean that every entry happened inside the bulk section.
        int entered = 0, inBulk = 0;
        void ContainerItemEntered(CContainerObj* c, CItemObj* i) override {
            ++entered;
            inBulk += ContainerBatchAdding() ? 1 : 0;
            // Passes the call on to the real implementation, so watching does not switch off the
            // window handling under test.
            ObjectWindowsImpl().ContainerItemEntered(c, i);
        }
    } watch;
    SetObjectWindowHooks(&watch);

    // Gives -1 for an object that is missing or is no container, which keeps a destroyed chest
    // apart from an empty one. The contents form a list linked through nextWorld.
    auto count = [](CObj* o) {
        if (!o || !o->IsContainer()) return -1;
        int n = 0;
        for (CObj* c = static_cast<CContainerObj*>(o)->contents; c; c = c->nextWorld) ++n;
        return n;
    };
    const Bytes three = ContainerContents(
        {{kItem | 4, 1, 1, 0, 0, kPack}, {kItem | 5, 1, 1, 0, 0, kPack}, {kItem | 6, 1, 1, 0, 0, kPack}});
    // The count still announces three records, but the last one lacks its final five bytes.
    const Bytes partial = Head(three, three.size() - 5);
    // The cases build on each other. In the third, the first record names the chest, so the chest
    // loses item 9 and ends with 2 and 3, while the pack keeps its chest and kThing and gains item
    // 1, making three. In the last, the first record names the pack, so the chest goes with the
    // old contents and items 4 and 5 remain.
    struct Case {
        const char* what;
        Bytes message;
        int packCount, chestCount;  // contents afterwards; -1: the chest is gone
        int packRedraws, chestRedraws;
        bool thing, nine;
    } cases[] = {
        {"count 0 does nothing", ContainerContents({}), 2, 1, 0, 0, true, true},
        {"count 0 with records does nothing", ContainerContents({{kItem | 1, 1, 1, 0, 0, kPack}}, 0), 2, 1, 0, 0, true,
         true},
        {"two containers: the first emptied, each window redrawn once",
         ContainerContents(
             {{kItem | 2, 1, 1, 30, 30, kChest}, {kItem | 1, 1, 1, 20, 20, kPack}, {kItem | 3, 1, 1, 40, 40, kChest}}),
         3, 2, 1, 1, true, false},
        {"announced 3, two whole records and a partial one", partial, 2, -1, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Redraws and entries are counted per message, while the objects themselves carry over
        // from the case before.
        hooks_.redraws.clear();
        watch.entered = watch.inBulk = 0;
        Dispatch(c.message);
        EXPECT_EQ(count(Pack()), c.packCount);
        EXPECT_EQ(count(Find(kChest)), c.chestCount);
        EXPECT_EQ(hooks_.redraws[packWindow], c.packRedraws);
        // The chest receives two records in the third case and must still be redrawn once, since
        // drawing waits until the whole list has been added.
        EXPECT_EQ(hooks_.redraws[chestWindow], c.chestRedraws);
        EXPECT_EQ(watch.inBulk, watch.entered);
        EXPECT_EQ(Find(kThing) != nullptr, c.thing);
        EXPECT_EQ(Find(kItem | 9) != nullptr, c.nine);
        // Both flags must be off again even after the message that ends early; left on, they would
        // affect later single additions.
        EXPECT_FALSE(ContainerBatchAdding());
        EXPECT_FALSE(ContainerRedrawSuppressed());
    }
    EXPECT_TRUE(Find(kItem | 4) && Find(kItem | 5));
    // The cut record is dropped whole, and the two complete records before it still count.
    EXPECT_FALSE(Find(kItem | 6));
}

TEST_F(ItemMessagesTest, ContainerContentsOfAVendorsStockClosesItsShopFirst) {
    constexpr uint32_t kStock = 0x40000600;
    Dispatch(Msg(0x78, true)
                 .u32(kMobile)
                 .u16(kBody)
                 .u16(kCentre + 1)
                 .u16(kCentre)
                 .u8(0)
                 .u8(0)
                 .u16(0)
                 .u8(0)
                 .u8(1)
                 .u32(0)
                 .Var());
    // The stock is a container worn by the mobile on layer 26, so the contents message names the
    // stock and not the vendor.
    Dispatch(EquipItem(kStock, forge::kContainerGraphic, 26, kMobile));
    ASSERT_TRUE(ContainerOf(kStock));
    Put(kThing, kStock);
    // The shop window belongs to the mobile, not to the stock container. Closing it therefore
    // takes a step from the container named in the message to its wearer.
    CGump* shop = CGumpManager::OpenGump(Find(kMobile), CShopGump::kArt, nullptr, false);
    ASSERT_TRUE(shop);
    // A handle is kept because the raw pointer may no longer be used once the window has closed.
    const GumpHandle shopHandle = shop->handle();

    // Both records name the stock, so its old item kThing is removed once at the start and item 7
    // must survive the arrival of item 8.
    Dispatch(ContainerContents({{kItem | 7, 1, 1, 0, 0, kStock}, {kItem | 8, 1, 1, 0, 0, kStock}}));
    EXPECT_FALSE(shopHandle.get());
    EXPECT_FALSE(Find(kThing));
    EXPECT_TRUE(Find(kItem | 7) && Find(kItem | 8));
}

// ---- 0x2E -------------------------------------------------------------------------------------

TEST_F(ItemMessagesTest, EquipItemMovesAnItemOntoItsWearer) {
    // A second wearer is needed to compare how the item's graphic is treated on the player and on
    // another mobile.
    Dispatch(Msg(0x78, true)
                 .u32(kMobile)
                 .u16(kBody)
                 .u16(kCentre + 1)
                 .u16(kCentre)
                 .u8(0)
                 .u8(0)
                 .u16(0)
                 .u8(0)
                 .u8(1)
                 .u32(0)
                 .Var());
    Put(kThing, kPack, forge::kWornGraphic);
    // The 0x4000 bit lies outside the mask 0x3FFF, so the graphic must come out as plain
    // kWornGraphic. The hue 0x8005 must arrive with its high bit intact.
    Dispatch(EquipItem(kThing, forge::kWornGraphic | 0x4000, forge::kWornLayer, kPlayer, 0x8005, 2));
    CItemObj* thing = ItemOf(kThing);
    ASSERT_TRUE(thing);
    EXPECT_EQ(pPlayerObject->Layer(forge::kWornLayer), thing);
    // The item is moved and not copied, so the pack, which held nothing else, must now be empty.
    EXPECT_EQ(Pack()->contents, nullptr);
    EXPECT_EQ(thing->graphic, forge::kWornGraphic);  // the player's item takes graphic & 0x3FFF
    EXPECT_EQ(thing->graphicOffset, 2);
    EXPECT_EQ(thing->hue, 0x8005);

    // Another wearer keeps the item's graphic; an occupied layer's old item is released.
    Dispatch(EquipItem(kBag, forge::kWornGraphic, forge::kWornLayer, kMobile));
    // The message names kFloorGraphic, yet the item keeps kWornGraphic because this wearer is not
    // the player. kBag already fills the layer and has to make way, otherwise two items would
    // claim the same slot.
    const std::string log = Dispatch(EquipItem(kThing, forge::kFloorGraphic, forge::kWornLayer, kMobile));
    EXPECT_NE(log.find("released"), std::string::npos) << log;
    EXPECT_FALSE(Find(kBag));
    ASSERT_TRUE(ItemOf(kThing));
    EXPECT_EQ(MobileOf(kMobile)->Layer(forge::kWornLayer), ItemOf(kThing));
    EXPECT_EQ(ItemOf(kThing)->graphic, forge::kWornGraphic);
    // Changing wearers must also clear the old wearer's layer, or the player would still point at
    // an item worn by someone else.
    EXPECT_EQ(pPlayerObject->Layer(forge::kWornLayer), nullptr);

    // A new container item is a container.
    Dispatch(EquipItem(kChest, forge::kContainerGraphic, 25, kMobile));
    EXPECT_TRUE(ContainerOf(kChest));
}

TEST_F(ItemMessagesTest, EquipItemRefusals) {
    // The chest serves as a known object that is no mobile. The bag inside it shows whether the
    // refused message disturbed the contents of its would-be wearer.
    Dispatch(WorldItem(kChest, forge::kContainerGraphic, kCentre + 1, kCentre));
    Put(kBag, kChest, forge::kContainerGraphic);
    struct Case {
        const char* what;
        Bytes message;
        const char* logged;
    } cases[] = {
        {"unknown wearer", EquipItem(kThing, 1, 5, 0x00009999), "unknown wearer"},
        {"a wearer that is no mobile", EquipItem(kThing, 1, 5, kChest), "no mobile"},
        {"layer 30", EquipItem(kThing, 1, 30, kPlayer), "layer"},
        {"no item bit", EquipItem(0x00000777, 1, 5, kPlayer), "no item serial"},
        {"the player as the item", EquipItem(kPlayer, 1, 5, kPlayer), "no item serial"},
        {"cut short", Head(EquipItem(kThing, 1, 5, kPlayer), 12), "cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_FALSE(Find(kThing));
        EXPECT_FALSE(Find(0x00000777));
        EXPECT_EQ(pPlayerObject->Layer(5), nullptr);
        // The case that names the player as both item and wearer would make the player its own
        // parent if it were carried out.
        EXPECT_EQ(pPlayerObject->parent, nullptr);
    }
    EXPECT_EQ(ItemOf(kBag)->parent, Find(kChest));
}

// ---- 0x27, 0x28, 0x29 -------------------------------------------------------------------------

TEST_F(ItemMessagesTest, LiftRejectPutsTheItemBackAndShowsTheReason) {
    // The chest stays in place through all cases, so an item lifted from it has somewhere to
    // return to.
    Put(kChest, kPack, forge::kContainerGraphic);
    struct Case {
        const char* what;
        uint8_t reason;
        const char* text;  // null: none
        // Says where the item starts, and so where the reject must return it: the origin comes
        // from the record made at the lift, since the reject message here is given nothing but a
        // reason.
        int where;  // 0 world, 1 the chest in the pack, 2 worn
    } cases[] = {
        {"reason 0 from the world", 0, "You can not pick that up.", 0},
        {"reason 1 from a container", 1, "That is too far away.", 1},
        {"reason 2 from a wearer", 2, "That is out of sight.", 2},
        {"reason 3", 3, "That item does not belong to you.  You'll have to steal it.", 1},
        {"reason 4", 4, "You are already holding an item.", 0},
        {"reason 7 silently", 7, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.where == 0) Dispatch(WorldItem(kThing, forge::kStackableGraphic, kCentre + 1, kCentre + 1));
        if (c.where == 1) Put(kThing, kChest, forge::kStackableGraphic, 1, 33, 44);
        if (c.where == 2) Dispatch(EquipItem(kThing, forge::kWornGraphic, forge::kWornLayer, kPlayer, 53));
        // Amount and hue are set on the object itself, so all three origins start with the same
        // values. Lifting 5 of 7 then shows that the record keeps the lifted amount, because the
        // item comes back with 5.
        ItemOf(kThing)->amount = 7;
        ItemOf(kThing)->hue = 53;
        Lift(kThing, 5);
        // The lift removes the object at once. What returns later is a new object built from the
        // record, not the old one made visible again.
        ASSERT_FALSE(Find(kThing));
        ASSERT_TRUE(HeldItem.held);
        // Emptied after the lift, so that whatever is found below was shown by the reject.
        hooks_.texts.clear();
        Dispatch(LiftReject(c.reason));
        CItemObj* back = ItemOf(kThing);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->amount, 5);  // the amount lifted
        EXPECT_EQ(back->hue, 53);
        if (c.where == 0) {
            EXPECT_EQ(back->parent, nullptr);
            EXPECT_EQ(back->locX, kCentre + 1);
            // A rebuilt item must count as placed in the world again, not just carry the right
            // coordinates.
            EXPECT_FALSE(back->notPlaced);
        } else if (c.where == 1) {
            EXPECT_EQ(back->parent, Find(kChest));
            EXPECT_EQ(back->locX, 33);
            EXPECT_EQ(back->locY, 44);
        } else {
            EXPECT_EQ(pPlayerObject->Layer(forge::kWornLayer), back);
        }
        EXPECT_FALSE(HeldItemBusy());
        // Reason 7 expects an empty list: the item goes back but no text is shown.
        EXPECT_EQ(hooks_.texts, c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        // Removes the returned item so that the next case can create kThing afresh at another
        // origin.
        CObjectManager::DeferRelease(back);
    }
}

TEST_F(ItemMessagesTest, LiftRejectWithoutARecordOrAPlaceToGoBack) {
    // No record: nothing made, the text still shows.
    Dispatch(LiftReject(1));
    EXPECT_EQ(hooks_.texts, std::vector<std::string>{"That is too far away."});
    // An empty record has serial 0, so rebuilding from it would leave an object under that serial.
    EXPECT_FALSE(Find(0));

    // The container it came from is gone: the item is not made (not even in the world at its
    // window pixels), the state ends.
    Put(kChest, kPack, forge::kContainerGraphic);
    Put(kThing, kChest);
    Lift(kThing);
    Dispatch(DeleteObject(kChest));
    // Deleting the container does not end the lift. The record waits for the server's answer even
    // though its way back is gone.
    ASSERT_TRUE(HeldItem.held);
    const std::string log = Dispatch(LiftReject(0));
    EXPECT_NE(log.find("not put back"), std::string::npos) << log;
    EXPECT_FALSE(Find(kThing));
    EXPECT_FALSE(HeldItemBusy());

    // An object that already bears the serial goes first: one object of that serial remains,
    // and it is the rebuilt one.
    Put(kThing, kPack, forge::kFloorGraphic, 1, 50, 60);
    Lift(kThing);
    // The server creates the serial again while it is still held. No drop has happened, so this
    // does not end the lift and the reject that follows has a record to rebuild from.
    Dispatch(WorldItem(kThing, forge::kStackableGraphic, kCentre + 2, kCentre));
    ASSERT_TRUE(Find(kThing));
    Dispatch(LiftReject(7));
    int same = 0;
    // Walks the list of items and counts, because a lookup by serial returns one object and would
    // hide a duplicate.
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic) same += o->serial == kThing;
    EXPECT_EQ(same, 1);
    EXPECT_EQ(ItemOf(kThing)->parent, Pack());
    // The x of 50 is the one recorded at the lift, so the surviving object is the rebuilt one and
    // not the one placed at kCentre + 2.
    EXPECT_EQ(ItemOf(kThing)->locX, 50);
}

TEST_F(ItemMessagesTest, ClearSquareAndDropAcceptEndTheHeldState) {
    // Both messages must have the same effect, so one body checks them; each pass puts a new
    // kThing in the pack because the one before is gone.
    for (const Bytes& answer : {ClearSquare(), DropAccept()}) {
        Put(kThing, kPack);
        Lift(kThing);
        ASSERT_TRUE(HeldItemBusy());
        // The drop alone must not end the state, or a reject arriving later would have no record
        // to work from.
        HeldItemDropped();
        EXPECT_TRUE(HeldItemBusy());
        Dispatch(answer);
        EXPECT_FALSE(HeldItemBusy());
        EXPECT_FALSE(Find(kThing));  // where it went is the server's to say
    }
    // A cut clear square changes nothing.
    Put(kThing, kPack);
    Lift(kThing);
    // Three bytes are too few for this message. It must be refused before the record is touched,
    // so the item is still held afterwards.
    const std::string log = Dispatch(Bytes{0x28, 0, 1});
    EXPECT_NE(log.find("cut"), std::string::npos) << log;
    EXPECT_TRUE(HeldItemBusy());
}

}  // namespace
