/*
 * Sends raw message bytes to the packet handlers and checks what they leave in the light level,
 * the weather, the music, the clock and the gump list. The fixture installs the handlers and gives
 * them a counting radar and a fake sequencer, so redraws and opened songs can be read back. One
 * test sends complete messages, one follows a drag effect into the gump it creates, and the last
 * cuts messages short and expects a log line and unchanged state.
 */
#include "gumps/surroundings_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/music_manager.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "gumps/missile_gump.h"
#include "net/client_sock.h"
#include "scene/light_manager.h"
#include "scene/view_buffer.h"
#include "support/fake_sequencer.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"
#include "world/weather_manager.h"

namespace {

struct Radar : RadarRedraw {
    int redraws = 0;
    void Redraw() override { ++redraws; }
};

// The radar and the sequencer are members handed over by address, so TearDown detaches both before
// they are destroyed, and the music shuts down while it still has its sequencer.
struct SurroundingsTest : testing::Test {
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedGumpArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    static std::unique_ptr<mvtest::ForgedGumpArt> art_;
    mvtest::ScopedSteppedClock clock;
    mvtest::FakeSequencer seq;
    Radar radar;
    std::unique_ptr<CClientSock> sock = std::make_unique<CClientSock>();

    void SetUp() override {
        InstallSurroundingsMessages();
        SetRadarRedraw(&radar);
        g_settings.FilterWeather = false;
        g_settings.Music = true;
        MusicManager::SetSequencer(&seq);
        MusicManager::CMusicManager();
        WeatherManager::startup();
    }
    void TearDown() override {
        SetRadarRedraw(nullptr);
        MusicManager::Shutdown();
        MusicManager::SetSequencer(nullptr);
        WeatherManager::Stop();
        CGumpManager::DeleteAllGumps();
    }
    void Send(std::vector<uint8_t> bytes) { PacketManager::DispatchMessage({bytes.data(), bytes.size()}, *sock); }
    // Walks the top-level gumps from the top one through nextSibling; IsMissileGump guards the
    // static cast.
    static std::vector<CMissileGump*> Effects() {
        std::vector<CMissileGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsMissileGump()) out.push_back(static_cast<CMissileGump*>(g));
        return out;
    }
};
std::unique_ptr<mvtest::ForgedGumpArt> SurroundingsTest::art_;

TEST_F(SurroundingsTest, TheBytesBecomeTheirCalls) {
    // Level 5 is set first, so the message with 5 changes nothing and 17 is the first real change.
    thelightthingie::SetGlobalLightLevel(5);
    Send({0x4F, 5});  // the same level: nothing
    EXPECT_EQ(radar.redraws, 0);
    Send({0x4F, 17});
    EXPECT_EQ(thelightthingie::GlobalLightLevel(), 17);
    EXPECT_EQ(radar.redraws, 1);
    EXPECT_TRUE(SceneView::ViewInvalidated());

    // After 254 the next byte is the season, not a count. The last byte is signed: 0xF6 is 246,
    // and 246 - 256 = -10.
    Send({0x65, 254, 2, 0xF6});  // season 2, temperature -10
    EXPECT_EQ(WeatherManager::Season(), 2);
    EXPECT_EQ(WeatherManager::Temperature(), -10);
    Send({0x65, 1, 200, 20});  // 200 is a count, not -56
    EXPECT_EQ(WeatherManager::Type(), 1);
    EXPECT_EQ(WeatherManager::Target(), 200);

    // The song number comes high byte first: 0x00, 0x08 is 8.
    Send({0x6D, 0x00, 0x08});
    EXPECT_EQ(MusicManager::currentSong(), 8);
    EXPECT_EQ(seq.LastOpen(), "opening.mid");

    Send({0x5B, 25, 61, 30});  // stored as they come
    EXPECT_EQ(CApp::state().clock.hour, 25u);
    EXPECT_EQ(CApp::state().clock.minute, 61u);
    EXPECT_EQ(CApp::state().clock.second, 30u);
}

TEST_F(SurroundingsTest, ADragBetweenTwoLocationsBelowTheGround) {
    // graphic 0x0EED + offset 2, from (1000, 1000, -5) to (1003, 1001, -20); serials name nothing.
    Send({0x23, 0x0E, 0xED, 2, 0, 5, 0, 0, 0x40, 0, 0, 1, 0x03, 0xE8, 0x03, 0xE8, 0xFB, 0x40, 0, 0, 2, 0x03, 0xEB,
          0x03, 0xE9, 0xEC});
    // 0x0EED + 2 = 0x0EEF, 0x03EB is 1003, and the height 0xEC is 236 - 256 = -20.
    const auto effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->graphic, 0x0EEF);
    EXPECT_EQ(effects[0]->targetX, 1003);
    EXPECT_EQ(effects[0]->targetY, 1001);
    EXPECT_EQ(effects[0]->targetZ, -20);
    EXPECT_EQ(effects[0]->targetSerial, 0u);
}

TEST_F(SurroundingsTest, ShortMessagesAreLoggedAndSkipped) {
    // A known level, so a short 0x4F that was applied anyway would show below.
    thelightthingie::SetGlobalLightLevel(3);
    // Each lacks at least its last byte: 0x65 has 3 of its 4 bytes, 0x23 has 4 of 26.
    const std::vector<std::vector<uint8_t>> shorts = {{0x4F}, {0x65, 1, 10}, {0x6D, 0}, {0x5B, 1, 2}, {0x23, 1, 2, 3}};
    for (const auto& m : shorts) {
        SCOPED_TRACE(int{m[0]});
        // HandlerFor goes around DispatchMessage, so the log line has to come from the handler
        // itself.
        const std::string log = mvtest::LogDuring([&] {
            PacketManager::HandlerFor(m[0])({m.data(), m.size()}, *sock);
        });
        EXPECT_NE(log.find("short message"), std::string::npos);
    }
    EXPECT_EQ(thelightthingie::GlobalLightLevel(), 3);
    EXPECT_EQ(WeatherManager::Type(), 0);
    EXPECT_EQ(MusicManager::currentSong(), -1);
    EXPECT_TRUE(Effects().empty());
}

}  // namespace
