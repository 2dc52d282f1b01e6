// The MIDI sequencer the music plays through: a song file opened by path to a device id, its
// mode and port, a play that notifies its end, a close, and the output volume (0 to 255). The
// program's one is FluidSynth (audio/fluid_sequencer.h); the tests install a fake.
//
// Main thread only (an implementation may render on the audio device's thread).
#pragma once
#include <cstdint>
#include <string>

class Sequencer {
  public:
    virtual ~Sequencer() = default;
    // Opens the song file; a device id (never 0), or 0 with *error.
    virtual uint32_t Open(const std::string& path, std::string* error) = 0;
    // The device plays; *known false when its status cannot be read.
    virtual bool IsPlaying(uint32_t device, bool* known) = 0;
    // The device has an output port.
    virtual bool HasPort(uint32_t device) = 0;
    // Starts the song; its end (or abort, by a close) is notified through TakeEnd.
    virtual bool Play(uint32_t device) = 0;
    virtual void Close(uint32_t device) = 0;
    // A pending notification: the device and whether the song ended (false: aborted).
    virtual bool TakeEnd(uint32_t* device, bool* success) = 0;
    virtual bool HasVolume() = 0;
    virtual int GetVolume() = 0;
    virtual void SetVolume(int volume) = 0;
};

// The one that opens nothing (no sequencer installed).
class NoSequencer final : public Sequencer {
  public:
    uint32_t Open(const std::string& path, std::string* error) override {
        if (error) *error = "no sequencer for " + path;
        return 0;
    }
    bool IsPlaying(uint32_t, bool* known) override { return *known = true, false; }
    bool HasPort(uint32_t) override { return false; }
    bool Play(uint32_t) override { return false; }
    void Close(uint32_t) override {}
    bool TakeEnd(uint32_t*, bool*) override { return false; }
    bool HasVolume() override { return false; }
    int GetVolume() override { return -1; }
    void SetVolume(int) override {}
};
