// The music's sequencer over FluidSynth: one synthesizer with the soundfont of the MusicSoundFont
// setting and a player per song read from memory, rendered by the audio device's mixer at the
// device's rate (no FluidSynth driver, no timer thread). The port is the soundfont loaded; the
// volume is the synthesizer's gain times v / 255, kept in the process.
//
// Threads: the calls come from the main thread; Render runs on the device's mixer thread. The
// player and the pending notifications are under this object's own lock, taken inside the
// device's lock, never around a call into the device.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/sequencer.h"
#include "platform/audio_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

class FluidSequencer final : public Sequencer, public platform::AudioStream {
  public:
    static constexpr float kGain = 0.6f;  // the synthesizer's gain at volume 255
    explicit FluidSequencer(std::string soundFont);
    ~FluidSequencer() override;

    uint32_t Open(const std::string& path, std::string* error) override;
    bool IsPlaying(uint32_t device, bool* known) override;
    bool HasPort(uint32_t device) override;
    bool Play(uint32_t device) override;
    void Close(uint32_t device) override;
    bool TakeEnd(uint32_t* device, bool* success) override;
    bool HasVolume() override { return true; }
    int GetVolume() override;
    void SetVolume(int volume) override;

    // Opens a song from bytes (the file's check first): the fuzz target and Open.
    uint32_t OpenBytes(const uint8_t* data, size_t size, std::string* error);
    void Render(int16_t* stereo, uint32_t frames, uint32_t rate) override;
    // While a song plays (the synthesizer's tail after its end is heard within the second the
    // device waits before it rests).
    bool Audible() override;
    // Renders frames without a device (the bench and the fuzz target): interleaved stereo.
    void RenderDetached(int16_t* stereo, uint32_t frames);
    uint32_t rate() const { return rate_; }

  private:
    bool EnsureSynth(std::string* error);
    void DeletePlayer();
    std::string soundFont_;
    std::shared_ptr<platform::AudioDevice> device_;  // held while a song is open
    bool streamAdded_ = false;
    std::mutex lock_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    bool soundFontLoaded_ = false;
    bool synthTried_ = false;
    _fluid_player_t* player_ = nullptr;
    uint32_t openId_ = 0, nextId_ = 1;
    bool playing_ = false;
    int volume_ = 255;
    uint32_t rate_ = 48000;
    std::deque<std::pair<uint32_t, bool>> ends_;
    std::vector<float> scratch_;
};
