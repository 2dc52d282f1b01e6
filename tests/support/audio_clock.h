// A stepped clock that plays the manual audio device as it goes (48000 device frames a second), so
// that the movie's stream buffer moves with the time its loop sleeps.
#pragma once
#include "platform/audio_device.h"
#include "platform/clock.h"

namespace mvtest {

class AudioClock : public platform::SteppedClock {
  public:
    void SleepMs(uint32_t ms) override {
        Advance(ms);
        if (ms) platform::manual_audio::Advance(ms * 48);
    }
};

}  // namespace mvtest
