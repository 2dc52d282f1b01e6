#include "login/server_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scroll_choice_gump.h"
#include "core/app/app.h"
#include "forge/gump_files.h"
#include "gumps/gump.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/test_env.h"

namespace {

using Login::ServerKey;
using Login::ServerRow;

ServerRow Row(uint16_t id, const char* name, int8_t zone, uint8_t distance, uint8_t load = 0, uint16_t trip = 0) {
    ServerRow r;
    r.id = id;
    r.name = name;
    r.zone = zone;
    r.distance = distance;
    r.load = load;
    r.roundTrip = trip;
    return r;
}

TEST(TimeZoneDistance, TheShorterWayWithinADayAndAroundTheClockBeyond) {
    struct Case {
        int32_t local;
        int8_t zone;
        uint8_t distance;
    };
    const Case cases[] = {
        {0, 0, 0},    {5, 8, 3},     {8, 5, 3},    {0, 20, 4},
        {0, -20, 4},  {10, -10, 4},  {-12, 12, 0}, {-20, -5, 15},  // the wrapped rule itself, within 24 hours
        {20, -20, 8}, {-5, 20, 1},   {-12, 13, 1},  // further apart: the clock distance, never 255
        {0, 50, 2},   {12, -128, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Login::TimeZoneDistance(c.local, c.zone), c.distance) << c.local << " " << int(c.zone);
}

TEST(TimeZoneDistance, LocalZoneIsTheBiasInWholeHours) {
    mvtest::ScopedSystemInfo system;
    system.info.timeZoneKnown = true;
    system.info.timeZoneBiasMinutes = 300;
    EXPECT_EQ(Login::LocalTimeZone(), 5);
    system.info.timeZoneBiasMinutes = -90;
    EXPECT_EQ(Login::LocalTimeZone(), -1);
    system.info.timeZoneKnown = false;
    EXPECT_EQ(Login::LocalTimeZone(), 0);
}

// Each key sorts ascending; ties keep message order (also when a smaller key is found behind
// them); rows of zone 50 stay behind, in message order, whatever their key.
TEST(SortedServerOrder, AscendingTiesInMessageOrderZone50Behind) {
    const std::vector<ServerRow> rows = {
        Row(1, "A", 0, 1, 30, 400), Row(2, "B", 0, 1, 10, 20),   Row(3, "Fifty", 50, 0, 0, 0),
        Row(4, "C", 0, 0, 10, 20),  Row(5, "Late", 50, 0, 0, 0), Row(6, "D", 0, 7, 20, 4000),
    };
    struct Case {
        ServerKey key;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {ServerKey::Distance, {3, 0, 1, 5, 2, 4}},
        {ServerKey::Load, {1, 3, 5, 0, 2, 4}},
        {ServerKey::RoundTrip, {1, 3, 0, 5, 2, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(Login::SortedServerOrder(rows, c.key), c.order) << int(c.key);
    EXPECT_TRUE(Login::SortedServerOrder({}, ServerKey::Distance).empty());
    EXPECT_EQ(Login::SortedServerOrder({Row(9, "X", 50, 0)}, ServerKey::Load), (std::vector<int32_t>{0}));
}

class ServerListFill : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        platform::SetVideoBackend(&video);
    }
    void TearDown() override {
        shutdownSequenceStarted = 1;  // the login form makes nothing while everything goes
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        shutdownSequenceStarted = 0;
        Login::ResetStateForTest();
        platform::SetVideoBackend(nullptr);
    }
    static std::unique_ptr<mvtest::ForgedArt> art_;
    platform::HeadlessVideo video;
};
std::unique_ptr<mvtest::ForgedArt> ServerListFill::art_;

// Every filling lists the real id (the choice, the name lookup and the preset all use it), hue
// 995 for a low byte of 128 or more, and "Unknown Server" for a row without a name.
TEST_F(ServerListFill, RealIdsHue995ForAHighLowByteUnknownServerForNoName) {
    Login::state().servers = {Row(0x00FE, "Remapped", 0, 2), Row(0x0100, "TwoFiftySix", 0, 1), Row(7, "", 0, 0),
                              Row(0x0080, "Edge", 0, 3), Row(0x007F, "Below", 0, 4)};
    auto* list = new CScrollChoiceGump(nullptr, int32_t(forge::kFrameSetFirst), 150, 90, 400, 316, nullptr, 1, 0);
    CGumpManager::AddGump(list);
    list->firstEntry = 3;
    for (ServerKey key : {ServerKey::Distance, ServerKey::Load}) {
        Login::FillServerList(list, Login::SortedServerOrder(Login::state().servers, key));
        ASSERT_EQ(list->count, 5);
        EXPECT_EQ(list->firstEntry, 0);
        for (int32_t e = 0; e < list->count; ++e) {
            const int32_t id = list->ids[size_t(e)];
            const std::string text = list->texts[size_t(e)].data();
            const uint16_t hue = list->hues[size_t(e)];
            if (id == 0x00FE || id == 0x0080)
                EXPECT_EQ(hue, 995) << id;
            else
                EXPECT_EQ(hue, 0) << id;
            if (id == 7) {
                EXPECT_EQ(text, "Unknown Server");
            }
            if (id == 0x00FE) {
                EXPECT_EQ(text, "Remapped");
            }
        }
    }
    // The first showing's order: by distance.
    Login::FillServerList(list, Login::SortedServerOrder(Login::state().servers, ServerKey::Distance));
    EXPECT_EQ(list->ids[0], 7);
    EXPECT_EQ(list->ids[1], 0x0100);
    EXPECT_EQ(list->ids[2], 0x00FE);
    // A stale index in the order is skipped.
    Login::FillServerList(list, {4, 99, -1});
    EXPECT_EQ(list->count, 1);
}

}  // namespace
