// The audio device: one output shared by every holder (the sound effects, a song, a movie), open
// while any of them holds it, and the sound buffers that are mixed into it. A buffer is a ring of
// PCM bytes with a play cursor that the mixer moves and a write cursor a little ahead of it;
// writers lock a span, fill it and unlock it, and keep out of play..write. Volumes are in
// hundredths of a decibel (0 loudest, -10000 silent), pans -10000 (left) to 10000 (right).
//
// Threads: the mixer runs on the backend's thread (SDL's audio callback) or, with the manual
// backend, on whoever calls Advance. The buffers' state (cursors, flags, volume, pan, frequency)
// is under the device's one small lock; a locked span's bytes are written without it. Streams
// (the music) render under that lock on the mixer's thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Result codes of the device's calls: 0 success, else one of these.
enum AudioCode : int32_t {
    kAudioOk = 0,
    kAudioUnsupported,
    kAudioGeneric,
    kAudioNoAggregation,
    kAudioOutOfMemory,
    kAudioInvalidParam,
    kAudioAllocated,
    kAudioControlUnavail,
    kAudioInvalidCall,
    kAudioPrioLevelNeeded,
    kAudioBadFormat,
    kAudioNoDriver,
    kAudioAlreadyInitialized,
    kAudioBufferLost,
    kAudioOtherAppHasPrio,
    kAudioInvalidArg,  // a bad argument outside the device's own codes
};

struct PcmFormat {
    uint16_t channels = 1;
    uint32_t rate = 22048;
    uint16_t bits = 16;
    uint32_t blockAlign() const { return uint32_t{channels} * bits / 8; }
};

// Status bits of a buffer.
constexpr uint32_t kBufferPlaying = 1, kBufferLost = 2, kBufferLooping = 4;
constexpr int32_t kVolumeMin = -10000, kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000, kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100, kFrequencyMax = 100000;

// The calls whose failure the manual backend can inject.
enum class AudioCall { Open, CreateBuffer, Lock, Play, Stop, Restore, SetVolume, SetPan, SetFrequency, PlayPrimary, StopPrimary };

struct BufferState;
class AudioDevice;

class SoundBuffer {
  public:
    // One or two parts: a span that passes the end of the ring goes on at its start.
    struct Span {
        uint8_t* first = nullptr;
        uint32_t firstBytes = 0;
        uint8_t* second = nullptr;
        uint32_t secondBytes = 0;
    };
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t size() const;
    PcmFormat format() const;
    // bytes from offset (both inside the ring; bytes 0 means the whole ring). Lost: kAudioBufferLost.
    int32_t Lock(uint32_t offset, uint32_t bytes, Span* span);
    int32_t Unlock(const Span& span);
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t GetStatus(uint32_t* status);
    int32_t Play(bool looping);
    int32_t Stop();
    int32_t Restore();
    int32_t SetVolume(int32_t volume);  // kVolumeMin..kVolumeMax
    int32_t GetVolume(int32_t* volume);
    int32_t SetPan(int32_t pan);  // kPanLeft..kPanRight
    int32_t GetPan(int32_t* pan);
    int32_t SetFrequency(uint32_t frequency);  // kFrequencyMin..kFrequencyMax, 0: the format's rate
    int32_t GetFrequency(uint32_t* frequency);

  private:
    friend class AudioDevice;
    SoundBuffer(std::shared_ptr<AudioDevice> device, BufferState* state);
    std::shared_ptr<AudioDevice> device_;
    BufferState* state_;
};

// What is mixed beside the buffers (a song): adds frames of interleaved stereo at the device rate.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    virtual void Render(int16_t* stereo, uint32_t frames, uint32_t rate) = 0;
    // False while it has nothing to play (a song that ended, or one not yet started): the output
    // may rest with it registered. Under the device's lock, on the mixer's or the main thread.
    virtual bool Audible() { return true; }
};

class AudioBackend;

class AudioDevice : public std::enable_shared_from_this<AudioDevice> {
  public:
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend);
    ~AudioDevice();
    uint32_t rate() const { return rate_; }
    const std::string& name() const { return name_; }
    // A buffer of bytes (rounded down to whole blocks); null with *code on failure. With
    // staleHalvesSilent a half of the ring that was not written since it last played is mixed as
    // silence (an effects channel whose writer stopped refilling falls silent instead of
    // repeating its last bytes).
    std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes, bool staleHalvesSilent,
                                              int32_t* code);
    // The primary's play and stop gate every buffer (streams play regardless).
    int32_t PlayPrimary();
    int32_t StopPrimary();
    bool PrimaryPlaying();
    void AddStream(AudioStream* stream);
    void RemoveStream(AudioStream* stream);

    // The mixer: frames of interleaved stereo, buffers and streams summed and clamped. Called by
    // the backend on its thread.
    void Mix(int16_t* out, uint32_t frames);

    // Main thread, once a pass: after a second of mixing with nothing to hear (no audible stream,
    // and no buffer playing under a playing primary but those whose halves are stale silence)
    // the output rests: its thread stops and nothing is mixed. The next buffer play, write,
    // restore, primary play or stream opens it again (within one pull of the output). True while
    // resting.
    bool RestIfQuiet();
    bool Resting() const;
    // The output opens again if it rests: a registered stream that becomes audible (a song that
    // starts) calls it. Any thread but the mixer's; never under the device's lock or a lock
    // that Render takes.
    void Wake();
    // The cursors move as a mix of frames would move them, with nothing mixed (the bench).
    void Skip(uint32_t frames);

  private:
    friend class SoundBuffer;
    friend std::shared_ptr<AudioDevice> OpenAudioDevice(int32_t* code, std::string* error);
    friend void LoseAllBuffers(AudioDevice* device);
    bool Start(std::string* error);
    int32_t Injected(AudioCall call);
    uint32_t WriteLead(const BufferState& b) const;
    void Remove(BufferState* state);
    std::unique_ptr<AudioBackend> backend_;
    uint32_t rate_ = 48000;
    std::string name_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one device, shared while any holder keeps it; null with *code (and a line in *error) when
// there is no device. Once the SDL device has failed to open it is not tried again (until
// SetAudioBackend): later calls give kAudioNoDriver with *error empty, the reason having been
// told once. Main thread.
std::shared_ptr<AudioDevice> OpenAudioDevice(int32_t* code, std::string* error);
// The device held now, or null (nothing opens it).
std::shared_ptr<AudioDevice> CurrentAudioDevice();

// The backend that OpenAudioDevice opens: SDL (the program) or the manual one (tests).
enum class AudioBackendKind { Sdl, Manual };
void SetAudioBackend(AudioBackendKind kind);
AudioBackendKind GetAudioBackend();

// The manual backend: no thread; Advance mixes frames into a capture. Settings take effect at the
// next open; failures and losses at once.
namespace manual_audio {
void Reset();  // rate 48000, lead 0, no failures, empty capture
void SetRate(uint32_t rate);
void SetOpenFails(bool fails);
// The write cursor lies this many bytes past the play cursor (0 by default).
void SetWriteLead(uint32_t bytes);
// The next call of that kind fails with code (once).
void FailNext(AudioCall call, int32_t code);
// Every buffer of the open device is lost (stopped; locks fail until Restore).
void LoseBuffers();
// Mix frames (from any one thread at a time) and append them to the capture.
void Advance(uint32_t frames);
// The cursors move by frames, nothing is mixed or captured.
void Skip(uint32_t frames);
// The device's output is open and not resting (Advance mixes).
bool Running();
// How many times the output was stopped to rest since the last Reset.
int Suspends();
std::vector<int16_t> Capture();  // interleaved stereo
void ClearCapture();
}  // namespace manual_audio

}  // namespace platform
