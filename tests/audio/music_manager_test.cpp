#include "audio/music_manager.h"

#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/files/config.h"
#include "support/test_env.h"

namespace {

struct MusicTest : testing::Test {
    mvtest::ScopedSteppedClock sc;
    void SetUp() override {
        shutdownSequenceStarted = 0;
        g_settings.Music = true;
        MusicManager::CMusicManager();
    }
    void TearDown() override {
        shutdownSequenceStarted = 0;
        MusicManager::Shutdown();
    }
    // The audio busy flag is free again after every call.
    static bool AudioFlagFree() {
        if (!TryLockAudioBusy()) return false;
        UnlockAudioBusy();
        return true;
    }
};

TEST_F(MusicTest, ANewSongWaitsTenSecondsUnlessForced) {
    sc.clock.SetTick(0xFFFFF000u);  // the 10 s are measured across the tick counter's wrap
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    EXPECT_EQ(MusicManager::currentSong(), 8);
    EXPECT_TRUE(AudioFlagFree());

    sc.clock.Advance(9999);
    EXPECT_TRUE(MusicManager::PlaySong(12, 1, 0));  // true, but nothing changes
    EXPECT_EQ(MusicManager::currentSong(), 8);
    EXPECT_TRUE(MusicManager::PlaySong(12, 1, 1));  // forced: plays at once
    EXPECT_EQ(MusicManager::currentSong(), 12);

    sc.clock.Advance(9999);  // the forced song restarted the 10 s
    EXPECT_TRUE(MusicManager::PlaySong(20, 1, 0));
    EXPECT_EQ(MusicManager::currentSong(), 12);
    sc.clock.Advance(1);
    EXPECT_TRUE(MusicManager::PlaySong(20, 1, 0));
    EXPECT_EQ(MusicManager::currentSong(), 20);
    EXPECT_TRUE(AudioFlagFree());
}

TEST_F(MusicTest, SongRangeMusicOffAndTheSameSong) {
    struct Case {
        int song;
        bool musicOn;
        bool expect;
        int playing;  // current song afterwards
    };
    const Case cases[] = {
        {48, true, true, 48},  // the last song
        {49, true, false, -1},  // above 48
        {-1, true, false, -1}, {49, false, true, -1},  // music off: true without change, whatever the song
        {5, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        g_settings.Music = c.musicOn;
        MusicManager::CMusicManager();
        EXPECT_EQ(MusicManager::PlaySong(c.song, 1, 1), c.expect);
        EXPECT_EQ(MusicManager::currentSong(), c.playing);
        EXPECT_TRUE(AudioFlagFree());
    }
    g_settings.Music = true;
    MusicManager::CMusicManager();
    ASSERT_TRUE(MusicManager::PlaySong(3, 1, 1));
    sc.clock.Advance(20000);
    EXPECT_TRUE(MusicManager::PlaySong(3, 1, 0));  // already playing
    EXPECT_EQ(MusicManager::currentSong(), 3);
}

TEST_F(MusicTest, RefusedOnceTheShutdownSequenceStarted) {
    SetShutdownSequenceStarted();
    std::string log = mvtest::LogDuring([] { EXPECT_FALSE(MusicManager::PlaySong(8, 1, 1)); });
    EXPECT_EQ(MusicManager::currentSong(), -1);
    EXPECT_NE(log.find("MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did "
                       "not 'return FALSE'!"),
              std::string::npos);
    // Refused even with music off, before any other rule.
    g_settings.Music = false;
    MusicManager::CMusicManager();
    EXPECT_FALSE(MusicManager::PlaySong(8, 1, 1));
    EXPECT_TRUE(AudioFlagFree());
}

}  // namespace
