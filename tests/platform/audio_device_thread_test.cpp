// The mixer on a thread of its own while the main thread locks, writes and sets its buffers (the
// thread sanitizer's run).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/audio_device.h"

namespace {

using namespace platform;

TEST(AudioDeviceThreadTest, TheMixerRunsBesideTheWriters) {
    SetAudioBackend(AudioBackendKind::Manual);
    manual_audio::Reset();
    manual_audio::SetRate(22048);
    manual_audio::SetWriteLead(2048);
    int32_t code = 0;
    std::string why;
    auto device = OpenAudioDevice(&code, &why);
    ASSERT_TRUE(device);
    device->PlayPrimary();
    auto buffer = device->CreateBuffer({1, 22048, 16}, 65536, true, &code);
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    // A writer owns the half the play cursor is not in only while the cursor stays out of it. A
    // writer that is preempted between its look at the cursors and its write can find the mixer
    // inside its half, so the look and the write hold back the mixer's next step: the device's
    // own state (cursors, volume, pan, the lock) is still shared with the mixer at every step.
    std::mutex step;
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        while (!stop) {
            {
                std::lock_guard<std::mutex> hold(step);
                manual_audio::Advance(64);  // 128 bytes a pull, well inside the lead
            }
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> hold(step);
            uint32_t play = 0, write = 0;
            buffer->GetCurrentPosition(&play, &write);
            // Write outside play..write: the half the cursor is not in.
            const uint32_t half = play >= 32768 ? 0 : 32768;
            if ((write >= 32768) == (half == 32768)) continue;  // the lead reaches into it: wait
            SoundBuffer::Span s;
            if (buffer->Lock(half, 32768, &s) == kAudioOk) {
                std::memset(s.first, i & 0x7F, s.firstBytes);
                buffer->Unlock(s);
            }
        }
        buffer->SetVolume(-(i % 100));
        buffer->SetPan(i % 200 - 100);
        manual_audio::ClearCapture();
    }
    stop = true;
    mixer.join();
    buffer.reset();
    device.reset();
    manual_audio::Reset();
}

}  // namespace
