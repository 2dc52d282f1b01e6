/*
 * Drives the music manager with a fake sequencer and a stepped clock, then tests the MIDI file
 * check that comes before the synthesizer. The manager is static, so its state outlives a test:
 * the fixture plugs in the sequencer, runs CMusicManager() to start over from g_settings, and
 * shuts down before it unplugs the sequencer. Songs are asked for through PlaySong, time moves by
 * Update ticks and clock steps, and ends arrive through OnSongEnd or OnMciNotify. The SongFileTest
 * cases need no fixture and work on byte arrays alone.
 */
#include "audio/music_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "audio/song_file.h"
#include "audio/sound_manager.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "forge/audio_files.h"
#include "support/fake_sequencer.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

// PlayerCell's comma expression writes cell 1,1 even when it goes on to return false, and the
// distance is 0 throughout, so only present and war can steer a test.
struct Listener : SoundListener {
    bool present = true, war = false;
    bool PlayerCell(int32_t* x, int32_t* y) override { return *x = 1, *y = 1, present; }
    int32_t TileDistance(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    bool WarMode() override { return war; }
};

struct MusicTest : testing::Test {
    // A copy of the install with a file for every song of the table (the fake reads none).
    static void SetUpTestSuite() {
        // Writable, because the loop below adds song files and one test renames one.
        install_ = std::make_unique<mvtest::ForgedInstall>(mvtest::ForgedInstall::Access::Writable);
        g_settings = Settings{};
        FileManager::startup();
        for (int i = 0; i < MusicManager::kSongCount; ++i)
            forge::WriteFile(install_->dir() + "/music/" + MusicManager::SongName(i), forge::SongBytes(i), nullptr);
    }
    static void TearDownTestSuite() {
        FileManager::shutdown();
        install_.reset();
    }
    static std::unique_ptr<mvtest::ForgedInstall> install_;

    mvtest::ScopedSteppedClock sc;
    mvtest::ScopedRandom random{{0}};
    mvtest::FakeSequencer seq;
    Listener listener;

    void SetUp() override {
        shutdownSequenceStarted = 0;
        g_settings.Music = true;
        g_settings.MusicVol = 255;
        SetSoundListener(nullptr);
        // Set before CMusicManager(), which is called as a plain static function to take Music and
        // MusicVol from the settings; tests that change a setting call it again.
        MusicManager::SetSequencer(&seq);
        MusicManager::CMusicManager();
    }
    void TearDown() override {
        shutdownSequenceStarted = 0;
        // Shutdown still uses the sequencer (it closes the device and puts the volume back), so
        // the pointer is cleared after it.
        MusicManager::Shutdown();
        MusicManager::SetSequencer(nullptr);
        SetSoundListener(nullptr);
    }
    static bool AudioFlagFree() {
        // Taking the flag shows that nobody holds it; a return path of PlaySong that kept it would
        // give false here.
        if (!TryLockAudioBusy()) return false;
        UnlockAudioBusy();
        return true;
    }
    // Ticks until the queued song starts; the count.
    int FadeTicks() {
        int ticks = 0;
        // The limit keeps a fade that never ends from hanging the run; the caller's comparison
        // then fails.
        while (MusicManager::FadeActive() && ticks < 1000) {
            MusicManager::Update();
            ++ticks;
        }
        return ticks;
    }
};
std::unique_ptr<mvtest::ForgedInstall> MusicTest::install_;

TEST_F(MusicTest, ANewSongWaitsTenSecondsUnlessForcedThenFadesIn26Ticks) {
    // This is 4096 ms before the wrap: the first step of 5000 lands on 904 and the second on 5904,
    // so only an unsigned difference gives 10000.
    sc.clock.SetTick(0xFFFFF000u);  // the 10 s are measured across the tick counter's wrap
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    EXPECT_EQ(MusicManager::currentSong(), 8);
    EXPECT_EQ(seq.LastOpen(), "opening.mid");
    EXPECT_TRUE(AudioFlagFree());

    sc.clock.Advance(5000);
    EXPECT_TRUE(MusicManager::PlaySong(12, 1, 0));  // true, but nothing changes
    EXPECT_EQ(MusicManager::currentSong(), 8);
    EXPECT_FALSE(MusicManager::FadeActive());

    sc.clock.Advance(5000);  // 10 s: queued behind a fade
    EXPECT_TRUE(MusicManager::PlaySong(12, 1, 0));
    EXPECT_EQ(MusicManager::currentSong(), 12);
    EXPECT_TRUE(MusicManager::FadeActive());
    EXPECT_EQ(MusicManager::QueuedSong(), "town04.mid");
    EXPECT_TRUE(MusicManager::PlaySong(20, 1, 1));  // forced while the fade runs: only the queue changes
    EXPECT_EQ(MusicManager::QueuedSong(), "town12.mid");
    seq.volumes.clear();
    // The first tick sets 245. At 10 a tick, 25 ticks leave 5, and the 26th reaches the bottom and
    // starts the queued song.
    EXPECT_EQ(FadeTicks(), 26);
    EXPECT_EQ(seq.volumes.front(), 245);
    EXPECT_EQ(seq.volumes.back(), 255);  // the new song at the full volume
    EXPECT_EQ(seq.LastOpen(), "town12.mid");
    EXPECT_TRUE(seq.playing);
}

TEST_F(MusicTest, AFadeWithVolumeZeroEndsOnItsFirstTick) {
    g_settings.MusicVol = 0;
    MusicManager::CMusicManager();
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    // Forced, since the clock stands still here and the ten-second wait would swallow the request.
    ASSERT_TRUE(MusicManager::PlaySong(0, 1, 1));
    EXPECT_EQ(FadeTicks(), 1);
    EXPECT_EQ(seq.volume, 0);
}

TEST_F(MusicTest, SongRangeMusicOffAndTheSameSong) {
    struct Case {
        int song;
        bool musicOn;
        bool expect;
        int playing;
    };
    const Case cases[] = {
        {48, true, true, 48}, {49, true, false, -1}, {-1, true, false, -1},
        {49, false, false, -1}, {5, false, true, -1},  // the range comes first; music off: true, no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        g_settings.Music = c.musicOn;
        MusicManager::CMusicManager();
        EXPECT_EQ(MusicManager::PlaySong(c.song, 1, 1), c.expect);
        EXPECT_EQ(MusicManager::currentSong(), c.playing);
        EXPECT_TRUE(AudioFlagFree());
        MusicManager::SetMusicOn(false);  // closes what played
        EXPECT_EQ(MusicManager::OpenDevice(), 0u);
    }
    g_settings.Music = true;
    MusicManager::CMusicManager();
    // The first song asked for, 0, plays: the index starts as none.
    ASSERT_TRUE(MusicManager::PlaySong(0, 1, 1));
    EXPECT_EQ(seq.LastOpen(), "general1.mid");
    seq.calls.clear();
    // Well past the ten seconds, so the wait cannot be why nothing happens.
    sc.clock.Advance(20000);
    EXPECT_TRUE(MusicManager::PlaySong(0, 1, 0));  // already the song
    EXPECT_TRUE(seq.calls.empty());
    // Music switched on starts nothing by itself.
    MusicManager::SetMusicOn(false);
    MusicManager::SetMusicOn(true);
    EXPECT_EQ(MusicManager::OpenDevice(), 0u);
}

TEST_F(MusicTest, WarModeBringsACombatSongWithin36TicksAndPeaceTakesItAway) {
    SetSoundListener(&listener);
    random.values = {1};
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    listener.war = true;
    int ticks = 0;
    // War mode is noticed by polling in Update, so the song comes some ticks after the change. The
    // limit of 100 makes a missing song a failure and not a hang.
    while (MusicManager::currentSong() != 39 && ticks < 100) {
        MusicManager::Update();
        ++ticks;
    }
    EXPECT_LE(ticks, 36);
    EXPECT_EQ(MusicManager::currentSong(), 39);  // 38 + 1 % 3, forced
    // Lets the combat song really start; otherwise its fade could still be running when peace
    // comes.
    FadeTicks();
    listener.war = false;
    random.values = {5};
    for (int i = 0; i < 36; ++i) MusicManager::Update();
    EXPECT_EQ(MusicManager::currentSong(), 5);
    // Without a player the choice waits.
    SetSoundListener(nullptr);
    seq.End();
    seq.calls.clear();
    // More than two rounds of 36 ticks, so a choice made without a player would have shown.
    for (int i = 0; i < 80; ++i) MusicManager::Update();
    EXPECT_TRUE(seq.calls.empty());
}

TEST_F(MusicTest, RotationsWrapByMode) {
    struct Case {
        bool player, war;
        int start, afterLast;
        int last;
    };
    // In peace past 8 comes 0; in war past 40 comes 38; without a player past 48 comes 0.
    const Case cases[] = {{true, false, 0, 0, 8}, {true, true, 0, 38, 40}, {false, false, 0, 0, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << c.war);
        MusicManager::CMusicManager();
        listener.war = c.war;
        SetSoundListener(c.player ? &listener : nullptr);
        int seen = -1;
        for (int i = 0; i <= c.last; ++i) {
            // The index is read before the song's end moves it on, so round i sees i: in war it
            // climbs from 0 to 40 in 41 rounds, and the next value read is 38.
            seen = MusicManager::NextRotation();
            seq.End();
            MusicManager::OnSongEnd();
        }
        EXPECT_EQ(seen, c.last);
        EXPECT_EQ(MusicManager::NextRotation(), c.afterLast);
    }
}

TEST_F(MusicTest, OnlyTheSuccessfulEndOfTheOpenDeviceCounts) {
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    const uint32_t device = MusicManager::OpenDevice();
    MusicManager::OnMciNotify(device, false);  // aborted
    MusicManager::OnMciNotify(device + 7, true);  // another device
    EXPECT_EQ(MusicManager::NextRotation(), 0);
    EXPECT_EQ(MusicManager::currentSong(), 8);
    seq.End();
    // Now the end counts: rotation index 0 is played and the index moves on to 1.
    MusicManager::OnMciNotify(device, true);
    EXPECT_EQ(MusicManager::NextRotation(), 1);
    EXPECT_EQ(MusicManager::currentSong(), 0);
}

TEST_F(MusicTest, FailuresKeepTheIndexAndCloseTheDevice) {
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    // An ended song lifts the ten-second wait, so the unforced calls below reach the sequencer
    // though the clock has not moved.
    seq.End();
    struct Case {
        const char* what;
        bool opens, port, plays;
    };
    const Case cases[] = {{"no open", false, true, true}, {"no port", true, false, true}, {"no play", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seq.opens = c.opens, seq.port = c.port, seq.plays = c.plays;
        EXPECT_FALSE(MusicManager::PlaySong(3, 1, 0));
        EXPECT_EQ(MusicManager::currentSong(), 8);
        EXPECT_EQ(MusicManager::OpenDevice(), 0u);
        EXPECT_TRUE(AudioFlagFree());
    }
    seq.opens = seq.port = seq.plays = true;
    // The fake opens a song without reading it, so this refusal has to come from the manager's own
    // search for the file.
    std::filesystem::rename(install_->dir() + "/music/general3.mid", install_->dir() + "/music/gone.mid");
    EXPECT_FALSE(MusicManager::PlaySong(3, 1, 0));  // found neither here nor on the CD
    // Put back before the next check, as the whole suite shares the install.
    std::filesystem::rename(install_->dir() + "/music/gone.mid", install_->dir() + "/music/general3.mid");
    EXPECT_EQ(MusicManager::currentSong(), 8);
    // An ended song without restart stays open and refuses.
    ASSERT_TRUE(MusicManager::PlaySong(3, 1, 0));
    seq.End();
    EXPECT_FALSE(MusicManager::PlaySong(4, 0, 0));
}

TEST_F(MusicTest, VolumesAtTheFirstStartOnTheLiveCallAndAtShutdown) {
    seq.volume = 77;  // what the output had before the program
    g_settings.MusicVol = 100;
    MusicManager::CMusicManager();
    MusicManager::SetVolume(0x1C8);  // the low byte is kept
    EXPECT_EQ(MusicManager::volume(), 0xC8);
    ASSERT_TRUE(MusicManager::PlaySong(8, 1, 0));
    EXPECT_EQ(seq.volume, 100);  // the first start takes MusicVol again
    MusicManager::SetVolume(50);
    EXPECT_EQ(seq.volume, 50);
    seq.calls.clear();
    MusicManager::Shutdown();
    EXPECT_EQ(seq.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(seq.volume, 77);
}

TEST_F(MusicTest, RefusedOnceTheShutdownSequenceStarted) {
    // Forcing is no way round this: the call below passes 1 and is still refused.
    SetShutdownSequenceStarted();
    std::string log = mvtest::LogDuring([] { EXPECT_FALSE(MusicManager::PlaySong(8, 1, 1)); });
    EXPECT_EQ(MusicManager::currentSong(), -1);
    EXPECT_NE(log.find("MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did "
                       "not 'return FALSE'!"),
              std::string::npos);
    EXPECT_TRUE(AudioFlagFree());
}

// A MIDI file of one or two tracks at a division (the tracks' event bytes, each given its end).
std::vector<uint8_t> Midi(uint16_t division, const std::vector<std::vector<uint8_t>>& tracks) {
    // Fourteen header bytes, numbers high byte first: length 6, format 1 only for more than one
    // track, the track count (its low byte only, so at most 255), then the division.
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(tracks.size() > 1 ? 1 : 0), 0,
                              uint8_t(tracks.size()), uint8_t(division >> 8), uint8_t(division)};
    for (std::vector<uint8_t> t : tracks) {
        // Delta 0 and the end-of-track event, added before the length is written because the
        // length counts it.
        t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
        f.insert(f.end(), {'M', 'T', 'r', 'k', uint8_t(t.size() >> 24), uint8_t(t.size() >> 16), uint8_t(t.size() >> 8),
                           uint8_t(t.size())});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

// The rotation waits for each song's end: a song that never (or only after hours) ends is refused;
// the length follows the tempo changes of every track and a division in frames a second.
TEST(SongFileTest, ASongThatPlaysLongerThanTwentyMinutesIsRefused) {
    const std::vector<uint8_t> note = {0x00, 0x90, 60, 100};
    // A note-off for key 60 after the given delta, a MIDI variable-length number: seven bits a
    // byte, the high bit set on all but the last.
    auto off = [](std::vector<uint8_t> delta) {
        delta.insert(delta.end(), {0x80, 60, 0});
        return delta;
    };
    const std::vector<uint8_t> slowest = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};  // 16.8 s a quarter
    struct Case {
        const char* what;
        std::vector<uint8_t> song;
        double seconds;
        bool ok;
    };
    // Seconds are ticks / division * tempo, at 0.5 s a quarter until a tempo event. The longest
    // delta is 268,435,455 ticks: / 96 * 0.5 = 1,398,101.3 s. 0x64 is 100 quarters of 16.777 s,
    // over the limit of 1200 s; 0x40 is 64 of them, under it. The change halfway gives 0.5 s and
    // then 1 s (0x0F4240 microseconds). In 0xE728, 0xE7 is -25 for 25 frames and 0x28 is 40 ticks,
    // so 1000 ticks a second; 0xFA 0x89 0x00 is 122 * 16384 + 9 * 128 = 2,000,000.
    const Case cases[] = {
        {"a quarter at 120", Midi(96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}}), 0.5, true},
        {"the longest delta at 96 a quarter", Midi(96, {note, off({0xFF, 0xFF, 0xFF, 0x7F})}), 1398101.3, false},
        {"running status, 100 quarters of the slowest tempo",
         Midi(1, {{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 60, 100, 0x64, 60, 0}}), 1677.7, false},
        {"the slow tempo in the first track, the notes in the second", Midi(1, {slowest, off({0x40})}), 1073.7, true},
        {"a tempo change halfway", Midi(96, {{0x00, 0x90, 60, 100, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60,
                                              0x80, 60, 0}}), 1.5, true},
        {"25 frames of 40 ticks, 2,000,000 ticks", Midi(0xE728, {note, off({0x80 | 0x7A, 0x89, 0x00})}), 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(MusicManager::SongSeconds(c.song.data(), c.song.size()), c.seconds, 0.1);
        std::string why;
        EXPECT_EQ(MusicManager::CheckSongFile(c.song.data(), c.song.size(), &why), c.ok) << why;
        if (!c.ok) {
            EXPECT_EQ(why, "plays longer than 20 minutes");
        }
    }
}

TEST(SongFileTest, TheCheckBeforeTheSynthesizer) {
    const std::vector<uint8_t> good = forge::SongBytes(0);
    std::string why;
    EXPECT_TRUE(MusicManager::CheckSongFile(good.data(), good.size(), &why)) << why;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each row changes one byte of a good file. Bytes 0 to 13 are the header, whose two-byte
    // fields are changed in the low byte; 18 is the top byte of the first track's length, so 0x7F
    // claims about 2 GB.
    const Case cases[] = {{"not MThd", 0, 'X'}, {"format 2", 9, 2}, {"two tracks in format 0", 11, 2},
                          {"65 tracks", 11, 65}, {"division 0", 13, 0}, {"track past the end", 18, 0x7F},
                          {"header length 5", 7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        // The division has two bytes, and both must be 0.
        if (std::string(c.what) == "division 0") bad[12] = 0;
        // Format 1, or the file would be refused for several tracks in format 0 and not for their
        // number.
        if (std::string(c.what) == "65 tracks") bad[9] = 1;
        EXPECT_FALSE(MusicManager::CheckSongFile(bad.data(), bad.size(), &why));
    }
    EXPECT_FALSE(MusicManager::CheckSongFile(good.data(), 10, &why));
    std::vector<uint8_t> big = good;
    // One byte over the limit with a valid song at the front, so the header gives no reason for
    // the refusal.
    big.resize(MusicManager::kMaxSongBytes + 1);
    EXPECT_FALSE(MusicManager::CheckSongFile(big.data(), big.size(), &why));
    const std::vector<uint8_t> damaged = forge::DamagedSongBytes();
    EXPECT_FALSE(MusicManager::CheckSongFile(damaged.data(), damaged.size(), &why));
}

}  // namespace
