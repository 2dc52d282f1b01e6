#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
