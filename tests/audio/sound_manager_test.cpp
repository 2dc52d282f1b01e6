/*
 * Plays forged sounds through the sound manager into a hand-driven audio device and compares the
 * captured mix, volumes, pans and frequencies with exact values. Advance moves the device and
 * SoundManager::Update refills the buffers, so a test decides when each happens; GameTickUpdate
 * steps the ambient fades. The manager is static and works with numbered channels: Play and PlayAt
 * return one, or -1, while the ambient holds one and the sound it fades out another. Settings,
 * rate and listener are set before Start, and Shutdown comes before the device is reset.
 */
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/app/app.h"
#include "core/files/config.h"
#include "forge/audio_files.h"
#include "platform/audio_device.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"

namespace {

using platform::manual_audio::Advance;

// A listener standing at a cell; distance is the larger of the two differences.
struct Listener : SoundListener {
    bool present = true;
    int32_t x = 100, y = 100;
    bool war = false;
    bool PlayerCell(int32_t* px, int32_t* py) override {
        *px = x, *py = y;
        return present;
    }
    int32_t TileDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
    }
    bool WarMode() override { return war; }
};

struct SoundTest : testing::Test {
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedGumpArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    static std::unique_ptr<mvtest::ForgedGumpArt> art_;

    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedRandom random{{0}};
    mvtest::ScopedMessageBoxRecorder boxes;
    Listener listener;

    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        platform::manual_audio::Reset();
        platform::manual_audio::SetRate(SoundManager::kRate);  // one device frame per sample
        g_settings.Sound = true;
        g_settings.SoundVol = 255;
        g_settings.ReverseSpeakers = false;
        SetSoundListener(&listener);
        Start();
    }
    void TearDown() override {
        SoundManager::Shutdown();
        SetSoundListener(nullptr);
        platform::manual_audio::Reset();
    }
    // CSoundManager() sets the state back and Init() takes the device. The test that keeps its
    // ambient across a Shutdown calls Init() alone.
    static void Start() {
        SoundManager::CSoundManager();
        SoundManager::Init();
    }
    // Play for frames, refilling every chunk as the main loop does.
    static void Run(uint32_t frames, uint32_t chunk = 2048) {
        // The last chunk is cut to what is left: Run(5000) advances 2048, 2048 and 904. Chunks
        // have to stay short enough that the device does not overrun what the last refill wrote.
        for (uint32_t done = 0; done < frames; done += chunk) {
            Advance(std::min(chunk, frames - done));
            SoundManager::Update();
        }
    }
    static std::vector<int16_t> Left() {
        const auto all = platform::manual_audio::Capture();
        std::vector<int16_t> out;
        // The capture is interleaved left and right, so the even entries are the left side.
        for (size_t i = 0; i < all.size(); i += 2) out.push_back(all[i]);
        return out;
    }
    static int32_t Volume(int channel) {
        // 1 lies outside the range of device volumes (0 is full), so a GetVolume that writes
        // nothing cannot pass for a good answer.
        int32_t v = 1;
        SoundManager::ChannelBuffer(channel)->GetVolume(&v);
        return v;
    }
    static int32_t Pan(int channel) {
        int32_t p = 1;
        SoundManager::ChannelBuffer(channel)->GetPan(&p);
        return p;
    }
};
std::unique_ptr<mvtest::ForgedGumpArt> SoundTest::art_;

TEST_F(SoundTest, TheRampStreamsSampleForSampleFromAnyCursor) {
    // The first fill ends where the play cursor's half begins, wherever the cursor is.
    for (uint32_t startFrame : {0u, 5000u, 20000u, 16383u}) {
        SCOPED_TRACE(startFrame);
        // Each round takes a fresh device, so that Advance alone decides where the cursor stands.
        SoundManager::Shutdown();
        platform::manual_audio::Reset();
        platform::manual_audio::SetRate(SoundManager::kRate);
        Start();
        Advance(startFrame);
        // Drops the frames before the sound, so left[0] is the ramp's first sample.
        platform::manual_audio::ClearCapture();
        const int c = SoundManager::Play(forge::kRampSound, 0, 0, 0, 0, 0);
        ASSERT_GE(c, 0);
        Run(forge::kRampSamples + 3 * 16384);
        const auto left = Left();
        for (uint32_t i = 0; i < forge::kRampSamples; ++i)
            ASSERT_EQ(left[i], forge::ToneSample(forge::kRampSound, i)) << i;
        for (size_t i = forge::kRampSamples; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
        EXPECT_EQ(SoundManager::ChannelSound(c), -1);  // two halves of silence free the channel
    }
}

TEST_F(SoundTest, AShortLoopRepeatsWithinTheFirstFillAndOnAcrossTheRefills) {
    const int c = SoundManager::Play(forge::kLoopSound, 0, 0, 1, 0, 0);
    ASSERT_GE(c, 0);
    // Long enough for several refills; one that resumed at the wrong sample would break the i %
    // kLoopSamples pattern.
    Run(3 * 32768);
    const auto left = Left();
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], forge::ToneSample(forge::kLoopSound, i % forge::kLoopSamples)) << i;
    EXPECT_EQ(SoundManager::ChannelSound(c), static_cast<int>(forge::kLoopSound));
}

TEST_F(SoundTest, IdsItemsAndOverlap) {
    struct Case {
        int id;
        bool plays;
    };
    // 653 is the last id and 654 the first beyond it; a sound with only a header, or with no item
    // at all, gets no channel either.
    const Case cases[] = {{653, true}, {654, false}, {-1, false}, {static_cast<int>(forge::kHeaderOnlySound), false},
                          {static_cast<int>(forge::kAbsentSound), false}, {22, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int ch = SoundManager::Play(c.id, 0, 0, 0, 0, 1);
        EXPECT_EQ(ch >= 0, c.plays);
    }
    // The last argument allows overlap. With 0, an id already playing keeps its channel and
    // volume: the second call's -500 is not taken and the volume stays 0. With 1 the same id gets
    // a further channel.
    const int a = SoundManager::Play(297, 0, 0, 0, 0, 0);
    Advance(100);
    EXPECT_EQ(SoundManager::Play(297, 0, -500, 0, 0, 0), a);  // the same channel, not restarted
    EXPECT_EQ(Volume(a), 0);
    const int b = SoundManager::Play(297, 0, 0, 0, 0, 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(SoundManager::ChannelSound(b), 297);
    // An odd item length drops the last byte: the sound plays its whole samples only.
    EXPECT_GE(SoundManager::Play(forge::kOddSound, 0, 0, 0, 0, 0), 0);
}

TEST_F(SoundTest, EightBusyChannelsGiveUpTheQuietestButNeverTheAmbient) {
    SoundManager::SetAmbient(forge::kAmbientA);  // channel 0, at -2500: the quietest of all
    // These loops fill channels 1 to 7, so with the ambient in 0 all eight are taken.
    const int volumes[] = {0, -1200, -300, -1200, -100, -50, -10};
    for (int v : volumes) ASSERT_GE(SoundManager::Play(331, 0, v, 1, 0, 1), 1);
    ASSERT_EQ(SoundManager::CurrentAmbient().channel, 0);
    // Channels 2 and 4 are equally quiet: the higher slot is taken.
    EXPECT_EQ(SoundManager::Play(340, 0, 0, 0, 0, 1), 4);
    // Channel 4 now plays at 0, which leaves channel 2 as the quietest at -1200.
    EXPECT_EQ(SoundManager::Play(341, 0, 0, 0, 0, 1), 2);
    EXPECT_EQ(SoundManager::ChannelSound(0), static_cast<int>(forge::kAmbientA));
}

TEST_F(SoundTest, TheVolumeMappingFollowsTheEffectsVolume) {
    struct Case {
        int volume;
        int32_t requested, device;
    };
    // The span from -2500 up to the requested volume is scaled by the effects volume: 128 / 255 =
    // 0.502, and -2500 + 0.502 * 1500 = -1747 for a request of -1000. At 0 the result is -2500,
    // and at 255 the request comes through unchanged.
    const Case cases[] = {{0, 0, -2500}, {0, -1000, -2500},  {128, 0, -1245},
                          {128, -1000, -1747}, {255, -1000, -1000}, {255, -2500, -2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.requested);
        EXPECT_EQ(SoundManager::DeviceVolume(c.requested, c.volume / 255.0f), c.device);
    }
    // A new effects volume reaches a playing sound from the volume it asked for.
    const int ch = SoundManager::Play(331, 0, -1000, 1, 0, 0);
    // Worked out from the level before instead of from the requested -1000, the step back to 255
    // could not give -1000 again.
    SoundManager::SetVolume(128);
    EXPECT_EQ(Volume(ch), -1747);
    SoundManager::SetVolume(255);
    EXPECT_EQ(Volume(ch), -1000);
    SoundManager::SetVolume(0);
    EXPECT_EQ(Volume(ch), -2500);
}

TEST_F(SoundTest, PlacedSoundsTakeLoudnessAndPanFromTheListener) {
    struct Case {
        int dx, dy;
        bool reverse;
        int32_t volume, pan;
    };
    // Loudness falls in a straight line to -2500 at 18 tiles: 17 * -2500 / 18 = -2361. Pan follows
    // dx - dy and reaches 2500 at 36: 17 * 2500 / 36 = 1180, while 36 + 36 = 72 and 0 - 40 = -40
    // are held at the ends. ReverseSpeakers turns the sign.
    const Case cases[] = {
        {0, 0, false, 0, 0},        {17, 0, false, -2361, 1180}, {18, 0, false, -2500, 1250},
        {40, 0, false, -2500, 2500}, {36, -36, false, -2500, 2500}, {36, -36, true, -2500, -2500},
        {0, 40, false, -2500, -2500}, {9999, 0, false, -2500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << c.reverse);
        g_settings.ReverseSpeakers = c.reverse;
        // Overlap is on, or the id still playing would be handed back with the first row's volume.
        const int ch = SoundManager::PlayAt(332, listener.x + c.dx, listener.y + c.dy, 0, 1.0f, 0, 0, 1);
        ASSERT_GE(ch, 0);
        EXPECT_EQ(Volume(ch), c.volume);
        EXPECT_EQ(Pan(ch), c.pan);
    }
    // The factor scales the loss: 0.5 * -2500 = -1250 at 18 tiles.
    EXPECT_EQ(Volume(SoundManager::PlayAt(333, listener.x + 18, listener.y, 0, 0.5f, 0, 0, 1)), -1250);
    listener.present = false;
    EXPECT_EQ(SoundManager::PlayAt(334, 0, 0, 0, 1.0f, 0, 0, 1), -1);
}

TEST_F(SoundTest, ASpreadOfFourteenPercentStaysWithin2866) {
    struct Case {
        std::vector<uint32_t> random;
        uint32_t frequency;
    };
    // The first number gives the size modulo 14, so 13 percent is the most: 22048 * 13 / 100 =
    // 2866, and 27 % 14 is 13 again. The second gives the direction, odd up and even down.
    const Case cases[] = {{{13, 1}, 22048 + 2866}, {{13, 2}, 22048 - 2866}, {{0, 1}, 22048}, {{27, 3}, 22048 + 2866}};
    for (const Case& c : cases) {
        random.values = c.random;
        random.Reset();
        const int ch = SoundManager::Play(335, 0, 0, 0, 14, 1);
        ASSERT_GE(ch, 0);
        uint32_t f = 0;
        SoundManager::ChannelBuffer(ch)->GetFrequency(&f);
        EXPECT_EQ(f, c.frequency);
    }
}

TEST_F(SoundTest, TheAmbientCrossFades) {
    using SoundManager::CurrentAmbient;
    using SoundManager::FadingAmbient;
    SoundManager::SetAmbient(forge::kAmbientA);
    const int a = CurrentAmbient().channel;
    ASSERT_GE(a, 0);
    for (int i = 0; i < 100; ++i) SoundManager::Update();  // the message pump's calls step no fade
    EXPECT_EQ(CurrentAmbient().volume, -2500);
    // A tick adds 20, so ten take -2500 to -2300. Ten more would give -2100, but the ambient stops
    // at -2200.
    for (int i = 0; i < 10; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(CurrentAmbient().volume, -2300);
    for (int i = 0; i < 10; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(CurrentAmbient().volume, -2200);  // the top
    SoundManager::SetAmbient(forge::kAmbientA);  // the same: nothing
    EXPECT_EQ(FadingAmbient().channel, -1);

    // A, B, A: A comes back from where its fade had got to, B fades out.
    SoundManager::SetAmbient(forge::kAmbientB);
    for (int i = 0; i < 5; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(FadingAmbient().volume, -2300);
    SoundManager::SetAmbient(forge::kAmbientA);
    // A keeps its channel and level instead of starting again at -2500, so the sound turns round
    // without a jump.
    EXPECT_EQ(CurrentAmbient().channel, a);
    EXPECT_EQ(CurrentAmbient().volume, -2300);
    EXPECT_EQ(FadingAmbient().id, static_cast<int>(forge::kAmbientB));

    // A, B, C at once: the fading B stops at once (its channel freed, not restarted by a refill).
    auto playsB = [] {
        // Looks at the channels themselves, because once B is pushed out neither ambient triple
        // names it any more.
        for (int ch = 0; ch < SoundManager::kChannels; ++ch)
            if (SoundManager::ChannelSound(ch) == static_cast<int>(forge::kAmbientB)) return true;
        return false;
    };
    ASSERT_TRUE(playsB());
    // Only one fade is kept: A moves into it, so B, which held it, has to stop now.
    SoundManager::SetAmbient(forge::kAmbientC);
    EXPECT_FALSE(playsB());
    EXPECT_EQ(FadingAmbient().id, static_cast<int>(forge::kAmbientA));
    Run(40000);
    EXPECT_FALSE(playsB());

    // 0 fades the ambient out and its channel ends free, where it would otherwise loop at -2500.
    SoundManager::SetAmbient(0);
    EXPECT_EQ(SoundManager::AmbientSound(), 0);
    const int c = FadingAmbient().channel;
    // C has had no game tick and is still at -2500, so its fade has nowhere to go; the channel
    // must be freed and, in the second round of ticks, stay free.
    for (int i = 0; i < 40; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(FadingAmbient().channel, -1);
    EXPECT_EQ(SoundManager::ChannelSound(c), -1);
    for (int i = 0; i < 40; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(SoundManager::ChannelSound(c), -1);
}

TEST_F(SoundTest, AnAmbientWithoutAChannelLeavesNoFadeWhenSwappedOut) {
    SoundManager::SetAmbient(forge::kAmbientB);
    SoundManager::SetAmbient(forge::kAbsentSound);  // no item: no channel
    ASSERT_EQ(SoundManager::CurrentAmbient().channel, -1);
    // The sound without a channel would now become the fading one. With nothing to turn down, it
    // must leave the fade empty: id 0, channel -1.
    SoundManager::SetAmbient(forge::kAmbientB);  // back from its fade
    EXPECT_GE(SoundManager::CurrentAmbient().channel, 0);
    EXPECT_EQ(SoundManager::FadingAmbient().id, 0);
    EXPECT_EQ(SoundManager::FadingAmbient().channel, -1);
}

TEST_F(SoundTest, TakingTheFadingChannelDropsTheFade) {
    SoundManager::SetAmbient(forge::kAmbientA);
    SoundManager::SetAmbient(forge::kAmbientB);
    const int fading = SoundManager::FadingAmbient().channel;
    // Six loops and the two ambients fill all eight channels.
    for (int i = 0; i < 6; ++i) ASSERT_GE(SoundManager::Play(331, 0, 0, 1, 0, 1), 0);
    // The fading channel is now the quietest: the new sound takes it, and no fade touches it.
    EXPECT_EQ(SoundManager::Play(340, 0, -100, 1, 0, 1), fading);
    EXPECT_EQ(SoundManager::FadingAmbient().channel, -1);
    // Ticks enough for a leftover fade to show, as a volume other than -100 or a freed channel.
    for (int i = 0; i < 200; ++i) SoundManager::GameTickUpdate();
    EXPECT_EQ(SoundManager::ChannelSound(fading), 340);
    EXPECT_EQ(Volume(fading), -100);
}

TEST_F(SoundTest, TheAmbientTakesItsOwnChannelBesideAOneShotOfItsId) {
    const int shot = SoundManager::Play(forge::kAmbientA, 0, 0, 0, 0, 0);
    // On a shared channel the ambient's fades would also change the one-shot's volume.
    SoundManager::SetAmbient(forge::kAmbientA);
    EXPECT_NE(SoundManager::CurrentAmbient().channel, shot);
}

TEST_F(SoundTest, SoundOffStopsAndOnResumesFadingIn) {
    SoundManager::SetAmbient(forge::kAmbientA);
    for (int i = 0; i < 20; ++i) SoundManager::GameTickUpdate();
    SoundManager::SetSoundOn(false);
    EXPECT_EQ(SoundManager::Play(331, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(SoundManager::CurrentAmbient().volume, -2500);
    platform::manual_audio::ClearCapture();
    // No Update here: the silence must come from the stopped buffers, not from a refill.
    Advance(1000);
    for (int16_t s : Left()) ASSERT_EQ(s, 0);
    SoundManager::SetSoundOn(true);
    SoundManager::GameTickUpdate();
    EXPECT_EQ(SoundManager::CurrentAmbient().volume, -2480);
    platform::manual_audio::ClearCapture();
    Run(4096);
    int loud = 0;
    for (int16_t s : Left()) loud = std::max<int>(loud, std::abs(s));
    EXPECT_GT(loud, 100);  // the stopped buffer plays again where it was
}

// The device given up and taken again (the intro's fall-back movie does so): the ambient comes
// back on a channel of its own, fading in, and plays; a fade under way is dropped with its channel.
TEST_F(SoundTest, TheAmbientComesBackWhenTheDeviceIsTakenAgain) {
    SoundManager::SetAmbient(forge::kAmbientA);
    SoundManager::SetAmbient(forge::kAmbientB);  // A fades under B
    for (int i = 0; i < 20; ++i) SoundManager::GameTickUpdate();
    // Without CSoundManager() in between, the manager still knows B as its ambient but has to find
    // it a new channel; its level starts again from the bottom, though it had climbed to -2200.
    SoundManager::Shutdown();
    SoundManager::Init();
    const SoundManager::AmbientTriple now = SoundManager::CurrentAmbient();
    EXPECT_EQ(now.id, forge::kAmbientB);
    ASSERT_NE(now.channel, -1);
    EXPECT_EQ(SoundManager::ChannelSound(now.channel), forge::kAmbientB);
    EXPECT_EQ(now.volume, -2500);
    EXPECT_EQ(SoundManager::FadingAmbient().channel, -1);
    SoundManager::GameTickUpdate();
    EXPECT_EQ(SoundManager::CurrentAmbient().volume, -2480);
    platform::manual_audio::ClearCapture();
    Run(4096);
    int loud = 0;
    for (int16_t v : Left()) loud = std::max<int>(loud, std::abs(v));
    EXPECT_GT(loud, 100);
}

TEST_F(SoundTest, ErrorsAreBoxesWithTheCodesName) {
    const char* names[] = {"UNSUPPORTED",     "GENERIC",      "NOAGGREGATION", "OUTOFMEMORY",   "INVALIDPARAM",
                           "ALLOCATED",       "CONTROLUNAVAIL", "INVALIDCALL", "PRIOLEVELNEEDED", "BADFORMAT",
                           "NODRIVER",        "ALREADYINITIALIZED", "BUFFERLOST", "OTHERAPPHASPRIO"};
    // The names stand in code order from 1, hence names[code - 1]. A code outside the table leaves
    // out the brackets, and two spaces remain.
    for (int code = 1; code <= 14; ++code)
        EXPECT_EQ(SoundManager::ErrorText("T", code, "X"), std::string("T (DSERR_") + names[code - 1] + ") X");
    EXPECT_EQ(SoundManager::ErrorText("T", 99, "X"), "T  X");

    // Makes the next SetPan fail; Play reports it in a box but still returns its channel.
    platform::manual_audio::FailNext(platform::AudioCall::SetPan, platform::kAudioInvalidParam);
    const int ch = SoundManager::Play(331, 0, 0, 0, 0, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "DirectSound Error: DirectSound SetPan failed. (DSERR_INVALIDPARAM) ");
    EXPECT_EQ(SoundManager::ChannelSound(ch), 331);  // recorded; the refills free it
    // The error path has to give the audio flag back, or this would fail.
    EXPECT_TRUE(TryLockAudioBusy());
    UnlockAudioBusy();

    SoundManager::Shutdown();
    // Armed before Start(), which makes the buffers: the first creation fails and leaves channel 0
    // without one.
    platform::manual_audio::FailNext(platform::AudioCall::CreateBuffer, platform::kAudioOutOfMemory);
    Start();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1], "DirectSound Error: Failed to create sound buffer (DSERR_OUTOFMEMORY) ");
    EXPECT_EQ(SoundManager::ChannelBuffer(0), nullptr);
    EXPECT_EQ(SoundManager::Play(331, 0, 0, 0, 0, 0), 1);  // the channel without a buffer is skipped
    SoundManager::Update();
}

TEST_F(SoundTest, ALostBufferFreesItsChannel) {
    const int ch = SoundManager::Play(forge::kLoopSound, 0, 0, 1, 0, 0);
    platform::manual_audio::LoseBuffers();
    // The refill is where the loss is noticed. It frees the channel even of a loop, and the buffer
    // is usable again, as the cleared status bit and the new Play show.
    SoundManager::Update();
    EXPECT_EQ(SoundManager::ChannelSound(ch), -1);
    uint32_t status = 0;
    SoundManager::ChannelBuffer(ch)->GetStatus(&status);
    EXPECT_EQ(status & platform::kBufferLost, 0u);
    EXPECT_GE(SoundManager::Play(forge::kLoopSound, 0, 0, 1, 0, 0), 0);
}

TEST_F(SoundTest, SilenceOnceTheRefillsStop) {
    SoundManager::Play(forge::kLoopSound, 0, 0, 1, 0, 0);
    Run(40000);
    platform::manual_audio::ClearCapture();
    Advance(3 * 32768);  // the main thread blocks: no refill
    const auto left = Left();
    // What was already filled may still be heard, so the check begins after 65,536 frames. A
    // buffer left looping its old content would fail it.
    for (size_t i = 2 * 32768; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
}

TEST_F(SoundTest, WithoutADeviceTheGameRunsSilent) {
    SoundManager::Shutdown();
    platform::manual_audio::SetOpenFails(true);
    const std::string log = mvtest::LogDuring([] { Start(); });
    EXPECT_FALSE(SoundManager::IsAvailable());
    EXPECT_NE(log.find("the game runs without sound effects"), std::string::npos);
    EXPECT_EQ(SoundManager::Play(331, 0, 0, 0, 0, 0), -1);
    // With no device, these calls only have to return without raising a box.
    SoundManager::Update();
    SoundManager::SetAmbient(forge::kAmbientA);
    SoundManager::SetSoundOn(false);
    SoundManager::SetSoundOn(true);
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
