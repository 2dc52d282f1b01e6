#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace platform;

struct AudioDeviceTest : testing::Test {
    void SetUp() override {
        SetAudioBackend(AudioBackendKind::Manual);
        manual_audio::Reset();
    }
    void TearDown() override { manual_audio::Reset(); }

    std::shared_ptr<AudioDevice> Open() {
        int32_t code = -1;
        std::string why;
        auto d = OpenAudioDevice(&code, &why);
        EXPECT_TRUE(d) << why;
        EXPECT_EQ(code, kAudioOk);
        return d;
    }
    static void Fill(SoundBuffer& b, const std::function<int16_t(uint32_t)>& sample) {
        SoundBuffer::Span s;
        ASSERT_EQ(b.Lock(0, 0, &s), kAudioOk);
        for (uint32_t i = 0; i < s.firstBytes / 2; ++i) {
            const uint16_t v = static_cast<uint16_t>(sample(i));
            s.first[2 * i] = uint8_t(v);
            s.first[2 * i + 1] = uint8_t(v >> 8);
        }
        b.Unlock(s);
    }
    static std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, int side) {
        std::vector<int16_t> out;
        for (size_t i = side; i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }
};

TEST_F(AudioDeviceTest, GainAndPanInHundredthsOfADecibel) {
    manual_audio::SetRate(22048);
    auto device = Open();
    device->PlayPrimary();
    int32_t code = 0;
    auto buffer = device->CreateBuffer({1, 22048, 16}, 4096, false, &code);
    ASSERT_TRUE(buffer);
    Fill(*buffer, [](uint32_t) { return int16_t{10000}; });
    struct Case {
        int32_t volume, pan;
        double left, right;
    };
    const Case cases[] = {
        {0, 0, 10000, 10000},
        {-600, 0, 10000 * std::pow(10.0, -0.3), 10000 * std::pow(10.0, -0.3)},
        {0, 1000, 10000 * std::pow(10.0, -0.5), 10000},  // positive pan lowers the left by pan / 100 dB
        {0, -2500, 10000, 10000 * std::pow(10.0, -1.25)},
        {-2000, 2000, 10000 * std::pow(10.0, -2.0), 1000},
        {kVolumeMin, 0, 0, 0},
    };
    buffer->Play(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        ASSERT_EQ(buffer->SetVolume(c.volume), kAudioOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kAudioOk);
        manual_audio::ClearCapture();
        manual_audio::Advance(4);
        const auto cap = manual_audio::Capture();
        EXPECT_NEAR(cap[2], c.left, 1.0);
        EXPECT_NEAR(cap[3], c.right, 1.0);
    }
    EXPECT_EQ(buffer->SetVolume(1), kAudioInvalidParam);
    EXPECT_EQ(buffer->SetPan(10001), kAudioInvalidParam);
    EXPECT_EQ(buffer->SetFrequency(99), kAudioInvalidParam);
}

TEST_F(AudioDeviceTest, ResamplesWithinOneStepOfADoubleReference) {
    auto device = Open();  // 48000
    device->PlayPrimary();
    int32_t code = 0;
    auto buffer = device->CreateBuffer({1, 22048, 16}, 65536, false, &code);
    ASSERT_TRUE(buffer);
    auto sample = [](uint32_t i) { return static_cast<int16_t>(std::lrint(12000 * std::sin(i * 0.05) + 3000 * std::sin(i * 1.3))); };
    Fill(*buffer, sample);
    buffer->Play(true);
    manual_audio::Advance(48000);  // past the ring's end: the loop wraps
    const auto left = Channel(manual_audio::Capture(), 0);
    const uint32_t frames = 65536 / 2;
    for (size_t k = 0; k < left.size(); ++k) {
        const double pos = static_cast<double>(k) * 22048.0 / 48000.0;
        const uint32_t i = static_cast<uint32_t>(pos) % frames;
        const double frac = pos - std::floor(pos);
        const double ref = sample(i) + (sample((i + 1) % frames) - sample(i)) * frac;
        ASSERT_NEAR(left[k], ref, 1.0) << k;
    }
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, (22048u * 2) % 65536u);  // the cursor moved by the source bytes used
}

// The mixer beside a frame-by-frame model in doubles: several buffers at once (mono and stereo;
// rates equal to the device's, above and below it; one that ends; one whose halves go stale; one
// whose rate becomes the device's mid-frame), pulled in uneven pieces. Every sample lies within
// 1 LSB of the model's and every cursor where the model's is.
TEST_F(AudioDeviceTest, SeveralBuffersMixLikeAFrameByFrameModel) {
    constexpr uint32_t kDevice = 48000;
    auto device = Open();
    device->PlayPrimary();
    struct Model {
        uint16_t channels;
        uint32_t rate, frequency, bytes;
        bool looping, stale;
        int32_t volume, pan;
        std::unique_ptr<SoundBuffer> buffer{};
        std::vector<int16_t> pcm{};
        uint32_t frames = 0, frame = 0, rem = 0;
        bool playing = true, fresh[2] = {true, true};
        double gl = 1, gr = 1;
    };
    Model models[] = {
        {1, 22048, 0, 20000, true, false, -300, 700},
        {2, 48000, 0, 9604, true, false, 0, -1500},
        {2, 48000, 0, 4000, true, true, -100, 0},
        {1, 48000, 44100, 8002, true, false, -50, 0},
        {2, 11025, 0, 6000, false, false, 0, 300},
        {1, 22048, 96000, 3000, true, false, -800, -200},
    };
    for (size_t k = 0; k < std::size(models); ++k) {
        Model& m = models[k];
        int32_t code = 0;
        m.buffer = device->CreateBuffer({m.channels, m.rate, 16}, m.bytes, m.stale, &code);
        ASSERT_TRUE(m.buffer) << k;
        m.frames = m.bytes / (2u * m.channels);
        for (uint32_t i = 0; i < m.bytes / 2; ++i)
            m.pcm.push_back(static_cast<int16_t>(std::lrint(7000 * std::sin(i * 0.013 * double(k + 1)) + 2500 * std::sin(i * 0.9))));
        const std::vector<int16_t>& pcm = m.pcm;
        Fill(*m.buffer, [&pcm](uint32_t i) { return pcm[i]; });
        ASSERT_EQ(m.buffer->SetVolume(m.volume), kAudioOk);
        ASSERT_EQ(m.buffer->SetPan(m.pan), kAudioOk);
        if (m.frequency) {
            ASSERT_EQ(m.buffer->SetFrequency(m.frequency), kAudioOk);
        }
        m.gl = m.gr = std::pow(10.0, m.volume / 2000.0);
        if (m.pan > 0) m.gl *= std::pow(10.0, -m.pan / 2000.0);
        if (m.pan < 0) m.gr *= std::pow(10.0, m.pan / 2000.0);
        m.buffer->Play(m.looping);
    }
    auto modelFrame = [&](double* out) {
        out[0] = out[1] = 0;
        for (Model& m : models) {
            if (!m.playing) continue;
            const uint32_t rate = m.frequency ? m.frequency : m.rate;
            const auto half = [&m](uint32_t f) { return f * 2 >= m.frames ? 1 : 0; };
            const uint32_t next = m.frame + 1 < m.frames ? m.frame + 1 : (m.looping ? 0 : m.frame);
            const double frac = double(m.rem) / kDevice;
            if (!(m.stale && !m.fresh[half(m.frame)])) {
                for (int side = 0; side < 2; ++side) {
                    const int c = m.channels == 2 ? side : 0;
                    const double a = m.pcm[m.frame * m.channels + c], b = m.pcm[next * m.channels + c];
                    out[side] += (a + (b - a) * frac) * (side ? m.gr : m.gl);
                }
            }
            const uint32_t before = m.frame;
            const uint64_t total = uint64_t{m.rem} + rate;
            uint64_t at = m.frame + total / kDevice;
            m.rem = uint32_t(total % kDevice);
            if (at >= m.frames) {
                if (!m.looping) {
                    m.playing = false;
                    m.frame = m.rem = 0;
                    continue;
                }
                at %= m.frames;
            }
            m.frame = uint32_t(at);
            if (m.stale && half(m.frame) != half(before)) m.fresh[half(before)] = false;
        }
    };
    const uint32_t pulls[] = {1, 7, 333, 512, 1000, 4097, 2, 513};
    uint32_t done = 0;
    for (int round = 0; round < 12; ++round) {
        {  // a half of the stale-halves buffer written again, as a refill does
            Model& m = models[2];
            SoundBuffer::Span span;
            ASSERT_EQ(m.buffer->Lock(round % 2 ? 0 : m.bytes / 2, m.bytes / 2, &span), kAudioOk);
            m.buffer->Unlock(span);
            m.fresh[round % 2 ? 0 : 1] = true;
        }
        if (round == 6) {  // the fourth buffer's rate becomes the device's, mid-frame
            ASSERT_EQ(models[3].buffer->SetFrequency(0), kAudioOk);
            models[3].frequency = 0;
        }
        for (uint32_t n : pulls) {
            manual_audio::ClearCapture();
            manual_audio::Advance(n);
            const auto cap = manual_audio::Capture();
            ASSERT_EQ(cap.size(), 2u * n);
            for (uint32_t i = 0; i < n; ++i) {
                double want[2];
                modelFrame(want);
                for (int side = 0; side < 2; ++side)
                    ASSERT_NEAR(cap[2 * i + side], std::clamp(want[side], -32768.0, 32767.0), 1.0)
                        << "frame " << done + i << " side " << side;
            }
            done += n;
        }
    }
    EXPECT_NE(models[3].rem, 0u);  // the rate-equal run kept a fraction
    for (size_t k = 0; k < std::size(models); ++k) {
        const Model& m = models[k];
        uint32_t play = 0, status = 0;
        m.buffer->GetCurrentPosition(&play, nullptr);
        m.buffer->GetStatus(&status);
        EXPECT_EQ(play, m.frame * 2u * m.channels) << k;
        EXPECT_EQ((status & kBufferPlaying) != 0, m.playing) << k;
    }
    EXPECT_FALSE(models[4].playing);  // the one that does not loop ended
}

TEST_F(AudioDeviceTest, CursorsLeadStopAndThePrimaryGate) {
    manual_audio::SetRate(22048);
    manual_audio::SetWriteLead(300);
    auto device = Open();
    int32_t code = 0;
    auto buffer = device->CreateBuffer({1, 22048, 16}, 1000, false, &code);
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    manual_audio::Advance(100);  // the primary is stopped: nothing moves
    uint32_t play = 1, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 300u);
    device->PlayPrimary();
    manual_audio::Advance(400);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 800u);
    EXPECT_EQ(write, 100u);  // the lead wraps around the ring
    manual_audio::Advance(200);  // past the end of a buffer that does not loop
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status & kBufferPlaying, 0u);
}

TEST_F(AudioDeviceTest, LostBuffersFailedCallsAndStaleHalves) {
    manual_audio::SetRate(22048);
    auto device = Open();
    device->PlayPrimary();
    int32_t code = 0;
    auto buffer = device->CreateBuffer({1, 22048, 16}, 400, true, &code);
    ASSERT_TRUE(buffer);
    Fill(*buffer, [](uint32_t) { return int16_t{500}; });
    buffer->Play(true);
    manual_audio::Advance(200);  // both halves written: both play
    manual_audio::Advance(200);  // neither was written again: silence
    const auto left = Channel(manual_audio::Capture(), 0);
    EXPECT_EQ(left[10], 500);
    EXPECT_EQ(left[150], 500);
    EXPECT_EQ(left[210], 0);
    EXPECT_EQ(left[399], 0);

    manual_audio::FailNext(AudioCall::SetVolume, kAudioGeneric);
    EXPECT_EQ(buffer->SetVolume(-100), kAudioGeneric);
    EXPECT_EQ(buffer->SetVolume(-100), kAudioOk);  // once

    manual_audio::LoseBuffers();
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, kBufferLost);
    SoundBuffer::Span span;
    EXPECT_EQ(buffer->Lock(0, 10, &span), kAudioBufferLost);
    EXPECT_EQ(buffer->Play(true), kAudioBufferLost);
    EXPECT_EQ(buffer->Restore(), kAudioOk);
    EXPECT_EQ(buffer->Lock(390, 20, &span), kAudioOk);
    EXPECT_EQ(span.firstBytes, 10u);
    EXPECT_EQ(span.secondBytes, 10u);
    EXPECT_EQ(span.second, span.first - 390);
}

TEST_F(AudioDeviceTest, OneDeviceWhileAnyHolderKeepsIt) {
    auto a = Open();
    auto b = Open();
    EXPECT_EQ(a.get(), b.get());
    a.reset();
    EXPECT_TRUE(CurrentAudioDevice());
    b.reset();
    EXPECT_FALSE(CurrentAudioDevice());
    manual_audio::SetOpenFails(true);
    int32_t code = 0;
    std::string why;
    EXPECT_FALSE(OpenAudioDevice(&code, &why));
    EXPECT_EQ(code, kAudioNoDriver);
    EXPECT_FALSE(why.empty());
}

}  // namespace

namespace {

using namespace platform;

struct Tone : AudioStream {
    void Render(int16_t* stereo, uint32_t frames, uint32_t) override {
        for (uint32_t i = 0; i < 2 * frames; ++i) stereo[i] = 1000;
    }
};

bool AllZero(const std::vector<int16_t>& v) {
    return std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 0; });
}

// Nothing to hear for a second: the output rests (the mixer stops); the first sound, song or
// primary play wakes it, and what it plays is in the first pull after that.
TEST_F(AudioDeviceTest, TheOutputRestsWhileNothingIsHeardAndWakesForTheFirstSound) {
    manual_audio::SetRate(22048);
    auto device = Open();
    int32_t code = 0;
    // An effects channel: a looping buffer whose halves fall silent when nobody refills them.
    auto channel = device->CreateBuffer({1, 22048, 16}, 8192, true, &code);
    ASSERT_TRUE(channel);
    channel->Play(true);

    // Sound off: the channel plays under a stopped primary. Less than a second is not enough.
    manual_audio::Advance(22048 - 512);
    EXPECT_FALSE(device->RestIfQuiet());
    manual_audio::Advance(512);
    EXPECT_TRUE(device->RestIfQuiet());
    EXPECT_TRUE(device->Resting());
    EXPECT_FALSE(manual_audio::Running());
    EXPECT_EQ(manual_audio::Suspends(), 1);

    // Sound on: the primary plays, the channel's halves are stale silence at first.
    device->PlayPrimary();
    EXPECT_TRUE(manual_audio::Running());
    EXPECT_FALSE(device->Resting());
    manual_audio::Advance(22048);
    EXPECT_TRUE(device->RestIfQuiet());

    // A sound written into the channel wakes it and is heard in the first pull.
    manual_audio::ClearCapture();
    Fill(*channel, [](uint32_t) { return int16_t{5000}; });
    EXPECT_TRUE(manual_audio::Running());
    manual_audio::Advance(1024);
    EXPECT_EQ(Channel(manual_audio::Capture(), 0).front(), 5000);
    // While it is heard (and while its halves still hold it) the output keeps going.
    manual_audio::Advance(22048 / 2);
    EXPECT_FALSE(device->RestIfQuiet());
    // Both halves played once without a refill: stale, silent; a second later it rests again.
    manual_audio::Advance(2 * 22048);
    EXPECT_TRUE(device->RestIfQuiet());
    EXPECT_EQ(manual_audio::Suspends(), 3);

    // A song's stream wakes it and keeps it going while it is there.
    Tone song;
    manual_audio::ClearCapture();
    device->AddStream(&song);
    EXPECT_TRUE(manual_audio::Running());
    manual_audio::Advance(2 * 22048);
    EXPECT_FALSE(device->RestIfQuiet());
    EXPECT_EQ(manual_audio::Capture().front(), 1000);
    device->RemoveStream(&song);
    manual_audio::Advance(22048);
    EXPECT_TRUE(device->RestIfQuiet());

    // Resting, nothing is mixed: the cursors stand.
    uint32_t play = 0, again = 0;
    channel->GetCurrentPosition(&play, nullptr);
    manual_audio::ClearCapture();
    manual_audio::Advance(4096);
    channel->GetCurrentPosition(&again, nullptr);
    EXPECT_EQ(play, again);
    EXPECT_TRUE(AllZero(manual_audio::Capture()));
}

}  // namespace

namespace {

// A machine without a sound card: the SDL device is tried once, its reason given once; later
// holders (the music after the sound, a movie) get no device and no line to log again.
// Sets an environment variable for a test, and puts back what it was.
struct ScopedEnv {
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* was = std::getenv(name)) saved = was;
        had = std::getenv(name) != nullptr;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
        platform::SetAudioBackend(platform::AudioBackendKind::Manual);
    }
    const char* name;
    std::string saved;
    bool had = false;
};

TEST(AudioDeviceSdl, AFailedOpenIsToldOnceAndNotTriedAgain) {
    ScopedEnv driver("SDL_AUDIODRIVER", "none-such");
    platform::SetAudioBackend(platform::AudioBackendKind::Sdl);
    int32_t code = 0;
    std::string why;
    EXPECT_FALSE(platform::OpenAudioDevice(&code, &why));
    EXPECT_EQ(code, platform::kAudioNoDriver);
    EXPECT_NE(why.find("no audio device"), std::string::npos) << why;
    // The driver would now open: not tried again, and nothing more to tell.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int i = 0; i < 2; ++i) {
        code = 0;
        why = "unchanged";
        EXPECT_FALSE(platform::OpenAudioDevice(&code, &why)) << "try " << i;
        EXPECT_EQ(code, platform::kAudioNoDriver);
        EXPECT_EQ(why, "");
    }
    // Choosing the backend again starts afresh: tried, and told.
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    platform::SetAudioBackend(platform::AudioBackendKind::Sdl);
    EXPECT_FALSE(platform::OpenAudioDevice(&code, &why));
    EXPECT_NE(why.find("no audio device"), std::string::npos) << why;
}

// The ALSA driver on a machine whose sound configuration names no usable device (here a device
// type with no module): the open fails with SDL's reason and nothing on the terminal.
TEST(AudioDeviceSdl, AFailedAlsaOpenPrintsNothing) {
    const std::string conf = testing::TempDir() + "audio_device_test_asound.conf";
    {
        std::ofstream out(conf);
        out << "pcm.!default { type nosuchtype }\n";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa"), config("ALSA_CONFIG_PATH", conf.c_str());
    platform::SetAudioBackend(platform::AudioBackendKind::Sdl);
    int32_t code = 0;
    std::string why;
    testing::internal::CaptureStderr();
    const bool opened = platform::OpenAudioDevice(&code, &why) != nullptr;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_NE(why.find("no audio device"), std::string::npos) << why;
    EXPECT_EQ(printed, "");
    std::remove(conf.c_str());
}

}  // namespace
