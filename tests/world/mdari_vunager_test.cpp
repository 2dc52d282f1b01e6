/*
 * Checks how a multi's records become component objects and how these follow their host.
 * LoadComponents turns the records into a list owned by the host and creates one object per
 * component through the sink; MoveMulti loads that list when the id changes, then places the host
 * and its components at the new position. Destroying a list releases its objects through the same
 * sink unless it is marked keep, so the sink has to outlive the list.
 */
#include "world/mdari_vunager.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "forge/data_files.h"
#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

using Position = std::tuple<int32_t, int32_t, int32_t>;

// The component objects as the world objects' code would hold them.
struct Components : MultiComponentSink {
    struct Object {
        uint16_t graphic = 0;
        bool placed = false;
        Position at{};
        int placements = 0;
    };
    // Keyed by the number handed out at creation. Numbers are never used twice, and at() throws
    // for a released one, so placing a dead component fails the test.
    std::map<int32_t, Object> live;
    int next = 0, released = 0;
    int32_t CreateComponent(uint16_t graphic) override {
        live[next] = {graphic};
        return next++;
    }
    void PlaceComponent(int32_t object, int32_t x, int32_t y, int32_t z) override {
        Object& o = live.at(object);
        o.placed = true;
        o.at = {x, y, z};
        ++o.placements;
    }
    void ReleaseComponent(int32_t object) override {
        live.erase(object);
        ++released;
    }
};

struct House : MultiHost {
    std::unique_ptr<CMultiCompList> list;
    uint16_t graphic = 1;
    bool placed = false;
    Position at{};
    int placements = 0, removals = 0;
    std::unique_ptr<CMultiCompList>& MultiComponents() override { return list; }
    void SetGraphic(uint16_t g) override { graphic = g; }
    bool IsPlaced() const override { return placed; }
    // True only for the exact position while placed, so a removed house no longer counts as being
    // at its old spot.
    bool InDrawListAt(int32_t x, int32_t y, int32_t z) const override { return placed && at == Position{x, y, z}; }
    void RemoveFromWorld() override {
        placed = false;
        ++removals;
    }
    void PlaceInWorld(int32_t x, int32_t y, int32_t z) override {
        placed = true;
        at = {x, y, z};
        ++placements;
    }
};

class MultiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        MdariVunager::SetComponentSink(&components_);
    }
    void TearDown() override {
        // The list goes first, while the sink is still set, because its destruction releases the
        // components through that sink.
        house_.list.reset();
        MdariVunager::SetComponentSink(nullptr);
    }
    mvtest::ForgedWorld world_;
    Components components_;
    House house_;
};

TEST_F(MultiTest, ComponentsAreTheLaterRecordsOfFlagsOne) {
    ASSERT_EQ(MdariVunager::LoadComponents(0, house_), 1);
    ASSERT_TRUE(house_.list);
    const CMultiCompList& list = *house_.list;
    EXPECT_EQ(list.multiId, 0);
    EXPECT_FALSE(list.placed);
    EXPECT_EQ(house_.graphic, forge::kFloorGraphic) << "the first record is the multi's own graphic";
    std::vector<forge::ForgedMultiRecord> visible;
    // Starts at 1 because record 0 supplies the multi's own graphic and is not a component.
    for (size_t i = 1; i < forge::HouseRecords().size(); ++i)
        if (forge::HouseRecords()[i].flags == 1) visible.push_back(forge::HouseRecords()[i]);
    ASSERT_EQ(list.components.size(), visible.size()) << "flags 2 and 3 are no components";
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_EQ(list.components[i].graphic, visible[i].graphic);
        EXPECT_EQ(list.components[i].x, visible[i].x);
        EXPECT_EQ(list.components[i].z, visible[i].z);
    }
    EXPECT_EQ(list.extent, 3);
    EXPECT_EQ(components_.live.size(), visible.size());

    EXPECT_EQ(MdariVunager::LoadComponents(static_cast<int32_t>(forge::kMissingMultiId), house_), 0);
    EXPECT_TRUE(house_.list) << "a missing multi leaves the old list";
    EXPECT_EQ(MdariVunager::LoadComponents(-1, house_), 0);
}

TEST_F(MultiTest, MovingPlacesTheMultiAndItsComponents) {
    MdariVunager::MoveMulti(house_, 1000, 1000, 5, 0);
    ASSERT_TRUE(house_.list);
    EXPECT_TRUE(house_.list->placed);
    EXPECT_EQ(house_.at, Position(1000, 1000, 5));
    for (const MultiComponentNode& n : house_.list->components)
        EXPECT_EQ(components_.live.at(n.object).at, Position(1000 + n.x, 1000 + n.y, 5 + n.z));

    // The same position again changes nothing; a new one moves everything.
    MdariVunager::MoveMulti(house_, 1000, 1000, 5, 0);
    // House and components still count one placement, so the repeated call did not take them out
    // and put them back.
    EXPECT_EQ(house_.placements, 1);
    for (auto& [id, o] : components_.live) EXPECT_EQ(o.placements, 1);
    MdariVunager::MoveMulti(house_, 1004, 1001, 5, 0);
    EXPECT_EQ(house_.placements, 2);
    EXPECT_EQ(house_.removals, 1);
    for (const MultiComponentNode& n : house_.list->components) {
        EXPECT_EQ(components_.live.at(n.object).at, Position(1004 + n.x, 1001 + n.y, 5 + n.z));
        EXPECT_EQ(components_.live.at(n.object).placements, 2);
    }

    // Another multi id replaces the list and releases the old components.
    const size_t before = components_.live.size();
    MdariVunager::MoveMulti(house_, 1004, 1001, 5, 5);
    EXPECT_EQ(house_.list->multiId, 5);
    // Multi 5 has as many components as multi 0, so the live count alone could not show the
    // exchange; the released count does.
    EXPECT_EQ(components_.released, static_cast<int>(before));
    EXPECT_EQ(components_.live.size(), before);

    // A missing id: the multi stands alone with the graphic it was announced with.
    House alone;
    MdariVunager::MoveMulti(alone, 990, 990, 0, static_cast<int32_t>(forge::kMissingMultiId));
    EXPECT_FALSE(alone.list);
    EXPECT_TRUE(alone.placed);
    EXPECT_EQ(alone.graphic, 1);
    EXPECT_EQ(alone.at, Position(990, 990, 0));
}

TEST_F(MultiTest, KeptListDoesNotReleaseItsComponents) {
    MdariVunager::MoveMulti(house_, 1000, 1000, 0, 0);
    // The mark is read when the list is destroyed, so it must be set before the reset; the objects
    // then stay live in the sink.
    house_.list->keep = true;
    house_.list.reset();
    EXPECT_EQ(components_.released, 0) << "the world reset releases them itself";
}

TEST(MultiRecordsTest, PartialRecordIsDropped) {
    std::vector<uint8_t> bytes = forge::HouseBytes();
    // A record takes 12 bytes, so cutting 5 leaves 7 of the last one. The parser returns the count
    // of whole records, one fewer than the forge wrote, and logs the remainder.
    bytes.resize(bytes.size() - 5);
    std::vector<MultiRecord> records;
    std::string log = mvtest::LogDuring([&] {
        EXPECT_EQ(MdariVunager::ParseMulti(bytes.data(), bytes.size(), &records), forge::HouseRecords().size() - 1);
    });
    EXPECT_NE(log.find("partial record (7 bytes)"), std::string::npos) << log;
    EXPECT_EQ(records[4].x, forge::HouseRecords()[4].x);
    EXPECT_EQ(records[5].y, -1) << "offsets are signed";
}

}  // namespace
