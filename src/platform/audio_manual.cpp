// The manual audio backend of the tests: no thread and no output; Advance mixes a number of frames
// into a capture, a write lead is set by hand, and failures and lost buffers are injected.
#include <map>
#include <mutex>

#include "platform/audio_backend.h"
#include "platform/audio_device.h"

namespace platform {
namespace {

// One instance serves the whole process, so the manual_audio functions can set it up before a
// backend exists. Each access to its fields happens with lock held, and the mutex is not
// recursive.
struct ManualState {
    std::mutex lock;
    uint32_t rate = 48000;
    bool openFails = false;
    uint32_t lead = 0;
    // At most one pending code per call; a second FailNext before it is taken replaces the first.
    std::map<AudioCall, int32_t> failures;
    std::vector<int16_t> capture;
    AudioDevice* device = nullptr;  // null while closed or resting
    int suspends = 0;
};
ManualState& S() {
    static ManualState s;
    return s;
}

class ManualBackend final : public AudioBackend {
  public:
    uint32_t Open(AudioDevice* device, std::string* error) override {
        std::lock_guard<std::mutex> g(S().lock);
        // TakeFailure is called directly because Injected would lock the same mutex again and
        // deadlock.
        if (int32_t c = TakeFailure(AudioCall::Open)) {
            if (error) *error = "manual: open failed with " + std::to_string(c);
            return 0;
        }
        S().device = device;
        device_ = device;
        // Copied once here, so a later SetWriteLead counts only from the next Open.
        lead_ = S().lead;
        return S().rate;
    }
    void Close() override {
        std::lock_guard<std::mutex> g(S().lock);
        S().device = nullptr;
        device_ = nullptr;
    }
    void Suspend() override {
        std::lock_guard<std::mutex> g(S().lock);
        // Only the shared pointer is cleared; device_ stays, so Resume can put it back. After
        // Close both are null and Resume returns false.
        S().device = nullptr;
        ++S().suspends;
    }
    bool Resume() override {
        std::lock_guard<std::mutex> g(S().lock);
        S().device = device_;
        return device_ != nullptr;
    }
    std::string Name() const override { return "manual"; }
    int32_t Injected(AudioCall call) override {
        std::lock_guard<std::mutex> g(S().lock);
        return TakeFailure(call);
    }
    int64_t FixedWriteLead() const override { return lead_; }

  private:
    // The caller holds the lock. Each code works once: it is erased as it is returned. A result of
    // 0 means nothing was pending, so an injected 0 has no effect.
    static int32_t TakeFailure(AudioCall call) {
        auto it = S().failures.find(call);
        if (it == S().failures.end()) return 0;
        const int32_t code = it->second;
        S().failures.erase(it);
        return code;
    }
    uint32_t lead_ = 0;
    AudioDevice* device_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeManualAudioBackend() { return std::make_unique<ManualBackend>(); }

bool ManualOpenFails() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().openFails;
}

namespace manual_audio {
// The device pointer is left alone, so a backend that is open stays attached and keeps the lead it
// copied at Open.
void Reset() {
    std::lock_guard<std::mutex> g(S().lock);
    S().rate = 48000;
    S().openFails = false;
    S().lead = 0;
    S().failures.clear();
    S().capture.clear();
    S().suspends = 0;
}
void SetRate(uint32_t rate) {
    std::lock_guard<std::mutex> g(S().lock);
    S().rate = rate;
}
void SetOpenFails(bool fails) {
    std::lock_guard<std::mutex> g(S().lock);
    S().openFails = fails;
}
void SetWriteLead(uint32_t bytes) {
    std::lock_guard<std::mutex> g(S().lock);
    S().lead = bytes;
}
void FailNext(AudioCall call, int32_t code) {
    std::lock_guard<std::mutex> g(S().lock);
    S().failures[call] = code;
}
void LoseBuffers() {
    AudioDevice* device;
    {
        std::lock_guard<std::mutex> g(S().lock);
        device = S().device;
    }
    LoseAllBuffers(device);
}
void Advance(uint32_t frames) {
    AudioDevice* device;
    {
        // The lock covers only the copy of the pointer: device code that calls back into Injected
        // during Mix would otherwise deadlock.
        std::lock_guard<std::mutex> g(S().lock);
        device = S().device;
    }
    // Two samples a frame, zeroed first, so time with no device is captured as silence:
    // Advance(480) appends 960 samples either way.
    std::vector<int16_t> out(size_t{frames} * 2, 0);
    if (device) device->Mix(out.data(), frames);
    std::lock_guard<std::mutex> g(S().lock);
    S().capture.insert(S().capture.end(), out.begin(), out.end());
}
void Skip(uint32_t frames) {
    AudioDevice* device;
    {
        std::lock_guard<std::mutex> g(S().lock);
        device = S().device;
    }
    // Nothing is added to the capture here, unlike in Advance.
    if (device) device->Skip(frames);
}
bool Running() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().device != nullptr;
}
int Suspends() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().suspends;
}
std::vector<int16_t> Capture() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().capture;
}
void ClearCapture() {
    std::lock_guard<std::mutex> g(S().lock);
    S().capture.clear();
}
}  // namespace manual_audio

}  // namespace platform
