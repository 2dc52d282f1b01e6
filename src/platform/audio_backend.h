// The device's backends (inside the platform layer only): SDL's output or the manual one of the
// tests. A backend opens its output at a rate, calls AudioDevice::Mix on its own schedule and
// closes again; the manual one also injects failures and fixes the write lead.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class AudioDevice;
enum class AudioCall;  // audio_device.h

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Opens the output; the rate chosen, or 0 with *error.
    virtual uint32_t Open(AudioDevice* device, std::string* error) = 0;
    virtual void Close() = 0;
    // The output stops (its thread ends, nothing is mixed) and starts again at the rate Open chose.
    // Resume is false when the output cannot be opened again (it then stays stopped).
    virtual void Suspend() = 0;
    virtual bool Resume() = 0;
    virtual std::string Name() const = 0;
    // A failure injected for this call (0: none).
    virtual int32_t Injected(AudioCall call) { return (void)call, 0; }
    // The write cursor's lead in bytes of a buffer; -1: from the backend's chunk of frames.
    virtual int64_t FixedWriteLead() const { return -1; }
    // Device frames that one pull of the output takes at most.
    virtual uint32_t ChunkFrames() const { return 1024; }
};

std::unique_ptr<AudioBackend> MakeSdlAudioBackend();
std::unique_ptr<AudioBackend> MakeManualAudioBackend();
// The manual backend's open-time failure and the lost buffers.
bool ManualOpenFails();
void LoseAllBuffers(AudioDevice* device);

}  // namespace platform
