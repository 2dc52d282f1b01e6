#include "audio/fluid_sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "forge/audio_files.h"
#include "forge/forge.h"
#include "platform/audio_device.h"
#include "platform/file_system.h"
#include "support/test_env.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct FluidTest : testing::Test {
    void SetUp() override {
        if (!platform::fs::IsReadableRegularFile(kSoundFont)) GTEST_SKIP() << "no soundfont at " << kSoundFont;
        platform::manual_audio::Reset();
        song = mvtest::WorkFolder() + "/song.mid";
        ASSERT_TRUE(forge::WriteFile(song, forge::SongBytes(8), nullptr));
    }
    void TearDown() override { platform::manual_audio::Reset(); }
    // The RMS of the mix over a second, in 20 ms pulls.
    static double PlaySecond() {
        platform::manual_audio::ClearCapture();
        for (int i = 0; i < 50; ++i) platform::manual_audio::Advance(960);
        const auto cap = platform::manual_audio::Capture();
        double sum = 0;
        for (int16_t s : cap) sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(cap.size()));
    }
    double RmsAt(int volume) {
        FluidSequencer seq(kSoundFont);
        seq.SetVolume(volume);
        std::string why;
        const uint32_t id = seq.Open(song, &why);
        EXPECT_NE(id, 0u) << why;
        EXPECT_TRUE(seq.HasPort(id));
        EXPECT_TRUE(seq.Play(id));
        const double rms = PlaySecond();
        seq.Close(id);
        return rms;
    }
    std::string song;
};

TEST_F(FluidTest, TheForgedSongIsHeardAndEndsOnce) {
    FluidSequencer seq(kSoundFont);
    std::string why;
    const uint32_t id = seq.Open(song, &why);
    ASSERT_NE(id, 0u) << why;
    ASSERT_TRUE(seq.Play(id));
    bool known = false;
    EXPECT_TRUE(seq.IsPlaying(id, &known));
    EXPECT_GT(PlaySecond(), 300.0);
    // The song is under a second; the player reports its end once the synthesizer's tail is out.
    for (int s = 0; s < 8 && seq.IsPlaying(id, &known); ++s) PlaySecond();
    EXPECT_FALSE(seq.IsPlaying(id, &known));
    uint32_t device = 0;
    bool success = false;
    ASSERT_TRUE(seq.TakeEnd(&device, &success));
    EXPECT_EQ(device, id);
    EXPECT_TRUE(success);
    EXPECT_FALSE(seq.TakeEnd(&device, &success));
    seq.Close(id);
    EXPECT_FALSE(seq.TakeEnd(&device, &success));  // an ended song's close aborts nothing
    EXPECT_FALSE(platform::CurrentAudioDevice());  // the song held the device alone
}

// With music on the stream stays registered between songs: once a song has ended the output
// rests as it does with nothing registered, and the next song (a new one on the open stream, or
// one opened again after a close, as the music manager does) is heard in the first pull.
TEST_F(FluidTest, TheOutputRestsBetweenSongsAndTheNextSongWakesItWithinAPull) {
    std::string why;
    int32_t code = 0;
    auto held = platform::OpenAudioDevice(&code, &why);  // the sound effects keep the device
    ASSERT_TRUE(held) << why;
    FluidSequencer seq(kSoundFont);
    auto songEnds = [&](uint32_t id) {
        bool known = false;
        for (int s = 0; s < 8 && seq.IsPlaying(id, &known); ++s) PlaySecond();
        ASSERT_FALSE(seq.IsPlaying(id, &known));
        EXPECT_FALSE(held->RestIfQuiet());  // the end was within the last second
        PlaySecond();
        EXPECT_TRUE(held->RestIfQuiet());
        EXPECT_FALSE(platform::manual_audio::Running());
    };
    auto firstPullHeard = [] {
        EXPECT_TRUE(platform::manual_audio::Running());
        platform::manual_audio::ClearCapture();
        platform::manual_audio::Advance(1024);
        double peak = 0;
        for (int16_t s : platform::manual_audio::Capture()) peak = std::max(peak, std::abs(static_cast<double>(s)));
        EXPECT_GT(peak, 300.0);
    };
    // Opened but not yet played, a song keeps nothing going either.
    uint32_t id = seq.Open(song, &why);
    ASSERT_NE(id, 0u) << why;
    PlaySecond();
    PlaySecond();
    EXPECT_TRUE(held->RestIfQuiet());
    ASSERT_TRUE(seq.Play(id));
    firstPullHeard();
    songEnds(id);

    id = seq.Open(song, &why);  // the stream was never removed
    ASSERT_TRUE(seq.Play(id));
    firstPullHeard();
    songEnds(id);

    seq.Close(id);
    id = seq.Open(song, &why);
    ASSERT_TRUE(seq.Play(id));
    firstPullHeard();
    seq.Close(id);
}

TEST_F(FluidTest, VolumeZeroIsSilentAndHalfIsAboutSixDecibelsDown) {
    const double full = RmsAt(255);
    const double half = RmsAt(128);
    EXPECT_EQ(RmsAt(0), 0.0);
    ASSERT_GT(full, 0.0);
    const double db = 20 * std::log10(half / full);
    EXPECT_NEAR(db, -6.0, 1.0);
}

TEST_F(FluidTest, ACloseWhilePlayingAbortsAndBadSongsAreRefused) {
    FluidSequencer seq(kSoundFont);
    std::string why;
    const uint32_t id = seq.Open(song, &why);
    ASSERT_TRUE(seq.Play(id));
    seq.Close(id);
    uint32_t device = 0;
    bool success = true;
    ASSERT_TRUE(seq.TakeEnd(&device, &success));
    EXPECT_EQ(device, id);
    EXPECT_FALSE(success);
    const std::string damaged = mvtest::WorkFolder() + "/damaged.mid";
    ASSERT_TRUE(forge::WriteFile(damaged, forge::DamagedSongBytes(), nullptr));
    EXPECT_EQ(seq.Open(damaged, &why), 0u);
    EXPECT_EQ(seq.Open(mvtest::WorkFolder() + "/absent.mid", &why), 0u);
}

TEST_F(FluidTest, WithoutTheSoundFontThereIsNoPort) {
    FluidSequencer seq(mvtest::WorkFolder() + "/none.sf2");
    std::string why;
    const std::string log = mvtest::LogDuring([&] {
        const uint32_t id = seq.Open(song, &why);
        ASSERT_NE(id, 0u);
        EXPECT_FALSE(seq.HasPort(id));
        seq.Close(id);
    });
    EXPECT_NE(log.find("no soundfont"), std::string::npos);
}

}  // namespace
