// The SDL audio backend: interleaved signed 16-bit stereo at 48000 Hz (or 44100 when the driver
// prefers it), pulled by SDL's audio thread, which runs the device's mixer.
#include <SDL.h>
#include <dlfcn.h>

#include "platform/audio_backend.h"
#include "platform/audio_device.h"

namespace platform {
namespace {

// The ALSA library (which SDL loads for its alsa driver) prints every failed lookup of a machine
// without a sound card on stderr; SDL's own error already says why the device did not open.
// Its error handler is set to one that prints nothing, in the copy SDL will load, if there is one.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietAlsaOnce() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // held to the end of the run
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
        return true;
    }();
    (void)done;
}

class SdlBackend final : public AudioBackend {
  public:
    ~SdlBackend() override { Close(); }
    uint32_t Open(AudioDevice* device, std::string* error) override {
        QuietAlsaOnce();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return 0;
        }
        subsystem_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlBackend::Callback;
        want.userdata = device;
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id_ != 0 && have.freq != 48000 && have.freq != 44100) {
            SDL_CloseAudioDevice(id_);
            id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the driver's rate
        }
        if (id_ == 0) {
            if (error) *error = SDL_GetError();
            Close();
            return 0;
        }
        chunk_ = have.samples ? have.samples : 1024;
        driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "sdl";
        device_ = device;
        rate_ = have.freq;
        SDL_PauseAudioDevice(id_, 0);
        return static_cast<uint32_t>(have.freq);
    }
    // A paused SDL device still runs its thread (it mixes silence): resting closes it. The disk
    // driver's output is a file that a reopen would start anew, so there resting pauses (silence
    // goes on being written at the device's pace, as a player would hear it).
    void Suspend() override {
        if (id_ != 0 && driver_ == "disk") {
            SDL_PauseAudioDevice(id_, 1);
            paused_ = true;
            return;
        }
        if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for the callback to return
        id_ = 0;
    }
    bool Resume() override {
        if (id_ != 0 && paused_) {
            SDL_PauseAudioDevice(id_, 0);
            paused_ = false;
            return true;
        }
        if (id_ != 0) return true;
        if (!subsystem_ || !device_) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = rate_;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(chunk_);
        want.callback = &SdlBackend::Callback;
        want.userdata = device_;
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // the first rate, converted if need be
        if (id_ == 0) return false;
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }
    void Close() override {
        if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for the callback to return
        id_ = 0;
        paused_ = false;
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    std::string Name() const override { return "sdl:" + driver_; }
    uint32_t ChunkFrames() const override { return chunk_; }

  private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        static_cast<AudioDevice*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
    }
    SDL_AudioDeviceID id_ = 0;
    bool paused_ = false;
    bool subsystem_ = false;
    AudioDevice* device_ = nullptr;
    int rate_ = 48000;
    uint32_t chunk_ = 1024;
    std::string driver_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudioBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
