/*
 * Drives the weather through its messages and ticks, and checks the particles, text lines, wind
 * and fading that follow. A fake sink takes the place of the screen and keeps the particles in a
 * map, while a scripted random source makes positions, lifetimes and gusts repeatable.
 * WeatherManager is global, so the fixture connects the sink before startup, and stops the weather
 * before disconnecting it. Time passes only through Ticks, which calls Update once per tick.
 */
#include "world/weather_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "support/test_env.h"

namespace {

// Particles by a counter of ids; "alive" until the test closes them.
struct Sink : WeatherSink {
    struct P {
        int kind;
        int32_t x, y;
        bool alive = true;
        int redraws = 0;
    };
    std::map<uint32_t, P> made;
    uint32_t next = 1;
    bool snowArt = true;
    std::vector<std::string> lines;
    GumpHandle MakeParticle(int kind, int32_t x, int32_t y) override {
        // A handle that names nothing live: the sink keys its own table by a counter instead.
        made[next] = {kind, x, y};
        handles_[next] = next;
        return Fake(next++);
    }
    void MoveParticle(const GumpHandle& h, int32_t x, int32_t y) override {
        // at() throws on an id that is not in the map, so moving a particle after its deletion
        // fails the test and does not quietly add an entry.
        auto& p = made.at(Id(h));
        p.x = x, p.y = y;
    }
    void DeleteParticle(const GumpHandle& h) override { made.erase(Id(h)); }
    bool Alive(const GumpHandle& h) override {
        auto it = made.find(Id(h));
        // A deleted particle and a closed one both count as not alive, but only the closed one
        // still has an entry.
        return it != made.end() && it->second.alive;
    }
    void RedrawFromArt(const GumpHandle& h, int art) override {
        EXPECT_EQ(art, 6000);
        ++made.at(Id(h)).redraws;
    }
    bool ArtExists(int art) override { return art != 6001 || snowArt; }
    void ShowLine(const char* text) override { lines.push_back(text); }
    size_t Live() const {
        size_t n = 0;
        for (const auto& [id, p] : made) n += p.alive;
        return n;
    }
    // GumpHandle carries an id; the registry does not know these, so only the id is read back.
    static GumpHandle Fake(uint32_t id) { return GumpHandle::FromId(id); }
    static uint32_t Id(const GumpHandle& h) { return h.id(); }
    std::map<uint32_t, uint32_t> handles_;
};

struct WeatherTest : testing::Test {
    mvtest::ScopedRandom random{{7, 3, 11, 5, 2, 9, 4}};
    Sink sink;
    void SetUp() override {
        g_settings.FilterWeather = false;
        SetWeatherSink(&sink);
        WeatherManager::startup();
    }
    void TearDown() override {
        // Stop deletes the particles through the sink, so the sink must still be connected.
        WeatherManager::Stop();
        SetWeatherSink(nullptr);
    }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) WeatherManager::Update();
    }
};

TEST_F(WeatherTest, RainBeginsGrowsShrinksAndTypeZeroEndsIt) {
    WeatherManager::SetWeather(1, 10, 20);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"It begins to rain."});
    EXPECT_EQ(WeatherManager::Count(), 10);
    WeatherManager::SetWeather(1, 15, 20);
    EXPECT_EQ(WeatherManager::Count(), 15);
    WeatherManager::SetWeather(2, 12, 20);  // while on, a snow message changes the count, not the type
    EXPECT_EQ(WeatherManager::Count(), 12);
    EXPECT_EQ(WeatherManager::Type(), 1);
    WeatherManager::SetWeather(4, 50, 20);  // 4 changes nothing
    EXPECT_EQ(WeatherManager::Target(), 12);
    // Type 0 with a count: off, and no frozen particles are added after it.
    WeatherManager::SetWeather(0, 30, 20);
    EXPECT_EQ(WeatherManager::Type(), 0);
    EXPECT_EQ(WeatherManager::Count(), 0);
    EXPECT_EQ(sink.made.size(), 0u);
    // Ticks refill missing particles up to the target, so a count of 30 left over from the type 0
    // message would show up here.
    Ticks(5);
    EXPECT_EQ(sink.made.size(), 0u);
}

TEST_F(WeatherTest, CountsAboveSeventyAddNothingAndTheCountIsUnsigned) {
    struct Case {
        int count;
        int particles;
    };
    // The target keeps the count as sent even when no particle is made for it. Read as a signed
    // byte, 200 would be -56, so finding 200 in Target shows it is unsigned.
    const Case cases[] = {{80, 0}, {200, 0}, {70, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // While weather is on, a message only changes its count, so each row has to start from
        // none.
        WeatherManager::Stop();
        WeatherManager::SetWeather(1, c.count, 0);
        Ticks(3);
        EXPECT_EQ(WeatherManager::Count(), c.particles);
        EXPECT_EQ(static_cast<int>(sink.made.size()), c.particles);
        EXPECT_EQ(WeatherManager::Target(), c.count);
    }
}

TEST_F(WeatherTest, SnowNeedsArt6001AndPlaysWithItsLine) {
    // Without the art the type and the line still take effect and only the particles are missing.
    // They arrive once the art exists, without a new message.
    sink.snowArt = false;
    WeatherManager::SetWeather(2, 5, 0);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"It begins to snow."});
    EXPECT_EQ(WeatherManager::Type(), 2);
    EXPECT_EQ(WeatherManager::Count(), 0);
    sink.snowArt = true;
    Ticks(5);
    EXPECT_EQ(WeatherManager::Count(), 5);  // replenished one a tick
}

TEST_F(WeatherTest, AfterThreeHundredSixtyTicksTheWeatherFadesOut) {
    WeatherManager::SetWeather(1, 10, 0);
    Ticks(360);
    EXPECT_EQ(WeatherManager::Target(), 10);
    // The 361st tick is the first to lower the target, by 2.
    Ticks(1);
    EXPECT_EQ(WeatherManager::Target(), 8);
    Ticks(10);
    EXPECT_EQ(WeatherManager::Target(), 0);
    EXPECT_EQ(WeatherManager::Count(), 0);
    WeatherManager::SetWeather(1, 10, 0);  // a message renews it
    EXPECT_EQ(WeatherManager::Age(), 0);
}

TEST_F(WeatherTest, ClosedParticlesEmptyTheirSlotsAndComeBackOneATick) {
    WeatherManager::SetWeather(1, 6, 0);
    // The entries stay in the map with alive false, as if the gumps had been closed without the
    // weather knowing.
    for (auto& [id, p] : sink.made) p.alive = false;  // every gump closed
    Ticks(1);
    EXPECT_EQ(WeatherManager::Count(), 0);  // the walk empties the six slots
    Ticks(5);
    EXPECT_EQ(WeatherManager::Count(), 5);
    Ticks(1);
    EXPECT_EQ(WeatherManager::Count(), 6);
    // Live is compared and not the map's size, which may still include closed entries.
    EXPECT_EQ(sink.Live(), 6u);
}

TEST_F(WeatherTest, ParticlesFallRestartAndScroll) {
    random.values = {100, 200, 5};  // x 100, y 200, lifetime 15
    WeatherManager::SetWeather(1, 1, 0);
    // The pointer is kept across ticks and scrolling, so the checks below rely on the slot being
    // updated in place.
    const WeatherManager::Particle* p = WeatherManager::Slot(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 100);
    EXPECT_EQ(p->lifetime, 15);
    Ticks(1);
    // One tick moves the particle 16 left and 16 down: 100 - 16 = 84 and 200 + 16 = 216.
    EXPECT_EQ(p->x, 84);
    EXPECT_EQ(p->y, 216);
    WeatherManager::Scroll(-4, 10);
    EXPECT_EQ(p->x, 80);
    EXPECT_EQ(p->y, 226);
    EXPECT_EQ(sink.made.begin()->second.x, 80);
    // Thirty ticks are twice the lifetime of 15, to carry the loop past a restart, whose new x
    // must also lie inside the window.
    for (int i = 0; i < 30; ++i) {
        Ticks(1);
        ASSERT_GE(p->x, 0);
        ASSERT_LT(p->x, GraphicManager::getGameplayWindowPixelWidth());
    }
}

TEST_F(WeatherTest, ASeededGustBlowsTheSnow) {
    // 10 starts the gust; largest wind 9, length 15000 + 0.
    WeatherManager::SetWeather(2, 1, 0);
    std::vector<uint32_t> values(2000, 1);  // never 10 again
    values[0] = 10, values[1] = 9, values[2] = 0;
    // Set after SetWeather, so that making the first particle does not use up the values meant for
    // the gust.
    random.values = values;
    random.Reset();
    Ticks(1);
    EXPECT_TRUE(WeatherManager::GustOn());
    Ticks(99);
    EXPECT_EQ(WeatherManager::Wind(), 2);  // the 100th count moved it by the step
}

TEST_F(WeatherTest, FilteredSeasonAndStop) {
    // Type 254 sets the season from the count field and starts no weather.
    WeatherManager::SetWeather(254, 3, -5);
    EXPECT_EQ(WeatherManager::Temperature(), -5);
    EXPECT_EQ(WeatherManager::Season(), 3);
    EXPECT_EQ(WeatherManager::Type(), 0);
    g_settings.FilterWeather = true;
    WeatherManager::SetWeather(1, 10, 0);
    EXPECT_EQ(WeatherManager::Type(), 0);
    g_settings.FilterWeather = false;
    WeatherManager::SetWeather(1, 10, 0);
    WeatherManager::Stop();  // the player update
    EXPECT_EQ(WeatherManager::Type(), 0);
    EXPECT_TRUE(sink.made.empty());
}

}  // namespace
