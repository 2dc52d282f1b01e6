// The held item through whole lift sequences: the record, its two flags, the picture and the
// next lift after each way a lift can end (or fail to).
#include "world/held_item.h"

#include <gtest/gtest.h>

#include "charwin/item_world.h"

namespace {

using namespace itemtest;

// Item serials in these tests carry the 0x40000000 bit. The chest will hold kThing, while kOther
// lies directly in the pack, so deleting the chest takes away kThing's way back and leaves kOther
// liftable.
constexpr uint32_t kChest = 0x40000200;
constexpr uint32_t kThing = 0x40000400;
constexpr uint32_t kOther = 0x40000500;

class HeldItemTest : public ItemWorld {
  protected:
    // The base set-up has to run first because it provides the pack, and the chest has to exist
    // before kThing can be put inside it. The positions 12,34 and 56,78 differ so that one item's
    // origin cannot pass for the other's.
    void SetUp() override {
        ItemWorld::SetUp();
        Put(kChest, kPack, forge::kContainerGraphic);
        Put(kThing, kChest, forge::kFloorGraphic, 1, 12, 34);
        Put(kOther, kPack, forge::kFloorGraphic, 1, 56, 78);
    }
    // Null once the window is gone, so a test can ask again after each step without holding a
    // stale pointer.
    CGump* Picture() const { return HeldItem.dragWindow.get(); }
};

// Each step of a sequence and what holds after it.
enum class Step { Lift, Drop, Reject, Accept, Clear, DeleteHeld, DeleteChest, PlaceInPack, Lost, Reset, LiftOther };

// The two flags are kept apart because a drop takes the picture away while the item stays held
// until the server answers. The picture value is checked against both liftInProgress and the
// window itself.
struct Expect {
    bool held, picture;
    uint32_t serial;  // the record's serial (0: empty)
};

// Runs each sequence step by step and checks the same state after every step, so a flag that goes
// wrong midway is caught even if the end state looks right.
TEST_F(HeldItemTest, Sequences) {
    struct Case {
        const char* what;
        std::vector<std::pair<Step, Expect>> steps;
        bool thingInWorld;  // the held item exists again at the end
        size_t lifts;  // lift requests sent in all
    } cases[] = {
        {"accept",
         {{Step::Lift, {true, true, kThing}},
          {Step::Drop, {true, false, kThing}},
          {Step::Accept, {false, false, 0}},
          {Step::LiftOther, {true, true, kOther}}},
         false,
         2},
        {"bounce: rejected after the drop",
         {{Step::Lift, {true, true, kThing}},
          {Step::Drop, {true, false, kThing}},
          {Step::Reject, {false, false, 0}},
          {Step::LiftOther, {true, true, kOther}}},
         true,
         2},
        {"the held serial deleted",
         {{Step::Lift, {true, true, kThing}},
          {Step::DeleteHeld, {false, false, 0}},
          {Step::LiftOther, {true, true, kOther}}},
         false,
         2},
        {"its container deleted, then rejected",
         {{Step::Lift, {true, true, kThing}},
          {Step::DeleteChest, {true, true, kThing}},
          {Step::Reject, {false, false, 0}}},
         false,
         1},
        {"a second lift before the answer is refused and the first record kept",
         {{Step::Lift, {true, true, kThing}},
          {Step::Drop, {true, false, kThing}},
          {Step::LiftOther, {true, false, kThing}},
          {Step::Reject, {false, false, 0}}},
         true,
         1},
        {"no drop accept: the server placing the serial ends it",
         {{Step::Lift, {true, true, kThing}},
          {Step::Drop, {true, false, kThing}},
          {Step::PlaceInPack, {false, false, 0}},
          {Step::LiftOther, {true, true, kOther}}},
         true,
         2},
        {"placed before the drop: still held",
         {{Step::Lift, {true, true, kThing}},
          {Step::PlaceInPack, {true, true, kThing}},
          {Step::Clear, {false, false, 0}}},
         true,
         1},
        {"connection lost: the picture goes, the record waits",
         {{Step::Lift, {true, true, kThing}},
          {Step::Lost, {true, false, kThing}},
          {Step::LiftOther, {true, false, kThing}},
          {Step::Reset, {false, false, 0}}},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first sequence uses the world the test framework has already set up, and the
        // framework tears down the last one. Only the changes between sequences are made by hand.
        if (&c != &cases[0]) {  // a fresh world for each sequence
            TearDown();
            SetUp();
        }
        // The fixture object outlives the manual tear-down, so the recorded requests are emptied
        // here to make the final count belong to this sequence alone.
        actions_.lifts.clear();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& [step, expect] = c.steps[i];
            switch (step) {
                case Step::Lift:
                    Lift(kThing);
                    break;
                case Step::LiftOther:
                    // While a record exists this must change nothing: the expected serial stays
                    // kThing and no request is added.
                    Lift(kOther);
                    break;
                case Step::Drop:
                    // The client's half of a drop: the picture goes, but the record stays so that
                    // a reject can still rebuild the item.
                    HeldItemDropped();
                    break;
                case Step::Reject:
                    Dispatch(LiftReject(5));
                    break;
                case Step::Accept:
                    Dispatch(DropAccept());
                    break;
                case Step::Clear:
                    Dispatch(ClearSquare());
                    break;
                case Step::DeleteHeld:
                    Dispatch(DeleteObject(kThing));
                    break;
                case Step::DeleteChest:
                    Dispatch(DeleteObject(kChest));
                    break;
                case Step::PlaceInPack:
                    // The same step has two outcomes. After a drop it ends the held state; before
                    // one, the item is still on the cursor and the record stays.
                    Put(kThing, kPack, forge::kFloorGraphic, 1, 90, 91);
                    break;
                case Step::Lost:
                    DeleteHeldPicture();
                    break;
                case Step::Reset:
                    // Wiping the world also empties the record, which a lost connection alone
                    // leaves waiting.
                    CObjectManager::DeleteAllObjects();
                    break;
            }
            // Closed windows are flushed before looking, so that one merely waiting for removal is
            // not counted as a picture.
            CGumpManager::FlushClosedGumps();
            EXPECT_EQ(HeldItem.held != 0, expect.held);
            EXPECT_EQ(HeldItem.liftInProgress != 0, expect.picture);
            EXPECT_EQ(Picture() != nullptr, expect.picture);
            EXPECT_EQ(HeldItem.serial, expect.serial);
            // Either flag alone makes the state busy, so a new lift stays blocked after the
            // picture has gone.
            EXPECT_EQ(HeldItemBusy(), expect.held || expect.picture);
            // At most one picture, and only the record's.
            EXPECT_LE(CountWindows([](CGump* g) { return g->width == 10 && g->height == 10; }), 1);
        }
        EXPECT_EQ(Find(kThing) != nullptr, c.thingInWorld);
        // Refused lifts send nothing: the sequence with a second lift before the answer tries
        // twice and expects one request.
        EXPECT_EQ(actions_.lifts.size(), c.lifts);
    }
}

TEST_F(HeldItemTest, TheRecordSaysWhereTheItemCameFromAndTheLiftCarriesItsAmount) {
    Put(kOther, kPack, forge::kStackableGraphic, 25, 56, 78);
    ItemOf(kOther)->hue = 3001;  // past the hue table: normalised
    // Seven of the 25 are lifted, so both the request and the record must say 7 and not the size
    // of the stack.
    Lift(kOther, 7);
    ASSERT_EQ(actions_.lifts.size(), 1u);
    EXPECT_EQ(actions_.lifts[0], (std::pair<uint32_t, uint16_t>{kOther, 7}));
    EXPECT_EQ(HeldItem.amount, 7);
    EXPECT_EQ(HeldItem.containerSerial, kPack);
    EXPECT_EQ(HeldItem.wearerSerial, 0u);
    EXPECT_EQ(HeldItem.x, 56);
    EXPECT_EQ(HeldItem.y, 78);
    EXPECT_EQ(HeldItem.hue, 1);
    // Ends the first lift; with its record still present the lift from the wearer below would be
    // refused.
    Dispatch(LiftReject(0));

    // From a wearer: the wearer and the layer, no container.
    Dispatch(EquipItem(kThing, forge::kWornGraphic, forge::kWornLayer, kPlayer));
    Lift(kThing);
    EXPECT_EQ(HeldItem.wearerSerial, kPlayer);
    EXPECT_EQ(HeldItem.layer, forge::kWornLayer);
    EXPECT_EQ(HeldItem.containerSerial, 0u);
    // The layer is emptied at the lift itself, before any answer from the server.
    EXPECT_EQ(pPlayerObject->Layer(forge::kWornLayer), nullptr);
    Dispatch(LiftReject(0));
    EXPECT_EQ(pPlayerObject->Layer(forge::kWornLayer), ItemOf(kThing));
}

TEST_F(HeldItemTest, OnlyItemsAreLifted) {
    // The player's serial names a mobile. The refusal must come before any side effect: no record,
    // no request, and the player still registered and placed.
    Lift(kPlayer);
    EXPECT_FALSE(HeldItemBusy());
    EXPECT_TRUE(actions_.lifts.empty());
    EXPECT_EQ(Find(kPlayer), pPlayerObject);
    EXPECT_FALSE(pPlayerObject->notPlaced);
}

TEST_F(HeldItemTest, APictureClosedElsewhereClearsOnlyTheLiftFlag) {
    Lift(kThing);
    ASSERT_TRUE(Picture());
    // Closes the window directly instead of through HeldItemDropped, so the flag has to follow the
    // window's own closing.
    CGumpManager::DeleteGump(Picture());
    EXPECT_TRUE(HeldItemBusy());  // still held: the server has not answered
    EXPECT_FALSE(HeldItem.liftInProgress);
    Dispatch(DropAccept());
    EXPECT_FALSE(HeldItemBusy());
}

}  // namespace
