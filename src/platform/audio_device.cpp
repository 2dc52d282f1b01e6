/*
 * Mixes 16-bit PCM ring buffers and streams into one interleaved stereo output and keeps the
 * cursors, flags and gains this needs. SoundBuffer calls change a BufferState under the device's
 * lock; the backend calls Mix, which takes the same lock, adds the playing buffers and then the
 * streams as floats, and stores clamped samples. Each SoundBuffer holds the device by a shared
 * pointer, so the output closes when the last holder goes. After a quiet second RestIfQuiet
 * suspends the backend, and calls that may bring sound back wake it once they have let go of the
 * lock.
 */
#include "platform/audio_device.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio_backend.h"

namespace platform {

// The mixer's side of a SoundBuffer: made and listed by CreateBuffer, deleted by Remove. Format,
// frames and staleSilent keep the values set there and can be read without the lock; the cursor,
// flags, volume, pan and frequency need it.
struct BufferState {
    PcmFormat format;
    std::vector<int16_t> pcm;  // never resized: spans point into its bytes
    uint32_t frames = 0;
    bool staleSilent = false;
    bool fresh[2] = {false, false};  // the half was written since it last played
    bool playing = false, looping = false, lost = false;
    int32_t volume = 0, pan = 0;
    uint32_t frequency = 0;  // 0: the format's rate
    uint32_t frame = 0;  // the play cursor in frames
    uint32_t rem = 0;  // and the part of a frame past it, in 1 / device rate
    // Derived from volume and pan by UpdateGains, so that mixing needs no pow.
    float gainLeft = 1.0f, gainRight = 1.0f;
};

// The writers see the samples as bytes (the little-endian PCM of the sound files).
inline uint8_t* BytesOf(BufferState& b) { return reinterpret_cast<uint8_t*>(b.pcm.data()); }
inline size_t ByteSize(const BufferState& b) { return b.pcm.size() * 2; }

// The lock guards both lists, the buffers' states, primaryPlaying, quietFrames and the two scratch
// vectors, which keep their size between mixes. The streams are borrowed pointers; the buffer
// states are owned here until Remove.
struct AudioDevice::Impl {
    std::mutex lock;
    std::vector<BufferState*> buffers;
    std::vector<AudioStream*> streams;
    bool primaryPlaying = false;
    std::vector<float> acc;
    std::vector<int16_t> streamFrames;
    uint64_t quietFrames = 0;  // mixed in a row with nothing to hear
    // The output's rest and wake, one at a time; taken before the lock, never inside it.
    std::mutex outputLock;
    // Changed only under outputLock; atomic so that Wake and Resting can look at it without a
    // lock.
    std::atomic<bool> resting{false};
};

namespace {

AudioBackendKind g_kind = AudioBackendKind::Sdl;
// Weak, so this global does not itself keep the output open.
std::weak_ptr<AudioDevice> g_device;
// The SDL device failed to open: a machine without a sound card. It is not tried again in this
// run (every try makes the sound libraries print on the terminal anew).
bool g_sdlFailed = false;

// Volume is in hundredths of a decibel, so the amplitude is 10^(volume / 2000): -600 gives about
// 0.5. The lowest volume is made exactly 0. Pan only weakens the opposite side: 600 halves the
// left and leaves the right as it was.
void UpdateGains(BufferState& b) {
    float gain = b.volume <= kVolumeMin ? 0.0f : static_cast<float>(std::pow(10.0, b.volume / 2000.0));
    b.gainLeft = b.gainRight = gain;
    if (b.pan > 0) b.gainLeft *= static_cast<float>(std::pow(10.0, -b.pan / 2000.0));
    if (b.pan < 0) b.gainRight *= static_cast<float>(std::pow(10.0, b.pan / 2000.0));
}

// A sample as the writers left it: little-endian bytes.
inline float SampleAt(const int16_t* pcm, size_t index) {
    if constexpr (std::endian::native == std::endian::little) {
        return pcm[index];
    } else {
        const uint16_t v = static_cast<uint16_t>(pcm[index]);
        return static_cast<int16_t>(static_cast<uint16_t>((v >> 8) | (v << 8)));
    }
}

// With an odd count the middle frame belongs to the first half: of 5 frames, 0 to 2 are half 0 and
// 3 and 4 are half 1. MixBuffer's secondHalf must split the ring at the same place.
inline uint32_t HalfOf(const BufferState& b, uint32_t frame) { return frame * 2 >= b.frames ? 1 : 0; }

// Something would be heard: an audible stream, or a buffer that plays under the primary and is
// not all stale silence. Under the lock.
bool Audible(const std::vector<BufferState*>& buffers, const std::vector<AudioStream*>& streams, bool primary) {
    // Streams are asked first because the primary does not gate them.
    for (AudioStream* s : streams)
        if (s->Audible()) return true;
    if (!primary) return false;
    // Gains are not looked at: a playing buffer at the lowest volume still counts as heard and
    // keeps the output open.
    for (const BufferState* b : buffers)
        if (b->playing && !b->lost && (!b->staleSilent || b->fresh[0] || b->fresh[1])) return true;
    return false;
}

// One output frame interpolated between the frame at `at` (in samples) and the next.
template <uint32_t kChannels>
inline void MixFrame(const int16_t* p, size_t at, float frac, float* acc, float gl, float gr) {
    // Reads the frame after `at` too, so the caller must make sure that one exists.
    const float l0 = SampleAt(p, at), l1 = SampleAt(p, at + kChannels);
    const float l = l0 + (l1 - l0) * frac;
    float r = l;
    if constexpr (kChannels == 2) {
        const float r0 = SampleAt(p, at + 1), r1 = SampleAt(p, at + 3);
        r = r0 + (r1 - r0) * frac;
    }
    acc[0] += l * gl;
    acc[1] += r * gr;
}

// n output frames from source frame f at remainder rem (in 1 / deviceRate), each interpolated
// between a frame and the next, both inside the buffer. The rate-equal case keeps its fraction.
template <uint32_t kChannels>
void MixRun(const int16_t* pcm, float* acc, uint32_t n, uint32_t f, uint32_t rem, uint32_t whole, uint32_t part,
            uint32_t deviceRate, float gl, float gr) {
    const float scale = 1.0f / static_cast<float>(deviceRate);
    const int16_t* p = pcm + size_t{f} * kChannels;
    // At equal rates every output frame has the same fraction, and with no remainder the samples
    // are added as they are, without reading a next frame.
    if (whole == 1 && part == 0) {
        const float frac = static_cast<float>(rem) * scale;
        if (rem == 0) {
            for (uint32_t i = 0; i < n; ++i) {
                const float l = SampleAt(p, size_t{i} * kChannels);
                const float r = kChannels == 2 ? SampleAt(p, size_t{i} * kChannels + 1) : l;
                acc[2 * i] += l * gl;
                acc[2 * i + 1] += r * gr;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) MixFrame<kChannels>(p, size_t{i} * kChannels, frac, acc + 2 * i, gl, gr);
        }
        return;
    }
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        MixFrame<kChannels>(p, at, static_cast<float>(rem) * scale, acc + 2 * i, gl, gr);
        rem += part;
        // Both rem and part are below deviceRate, so one subtraction is enough. From 44100 to
        // 48000 whole is 0 and part 44100: rem goes 0, 44100, then 88200 - 48000 = 40200 with a
        // carry that steps one source frame.
        const uint32_t carry = rem >= deviceRate ? 1 : 0;
        rem -= carry * deviceRate;
        at += size_t{whole + carry} * kChannels;
    }
}

// One buffer added into acc (interleaved stereo floats) for n device frames. The position is
// exact: whole frames and a remainder in units of 1 / deviceRate. The frames go in runs that stay
// inside one half and have a next frame to interpolate to; the last frame of the buffer (which
// interpolates to the first, or holds) and each run's last step take the careful path.
void MixBuffer(BufferState& b, float* acc, uint32_t n, uint32_t deviceRate) {
    // An empty buffer has no frame to read and would make the modulo below divide by zero.
    if (b.frames == 0) return;
    const uint32_t rate = b.frequency ? b.frequency : b.format.rate;
    const uint32_t whole = rate / deviceRate, part = rate % deviceRate;
    const bool stereo = b.format.channels == 2;
    const uint32_t channels = stereo ? 2 : 1;
    const float gl = b.gainLeft, gr = b.gainRight;
    const uint32_t secondHalf = (b.frames + 1) / 2;  // its first frame
    const int16_t* pcm = b.pcm.data();
    uint32_t frame = b.frame, rem = b.rem;
    uint32_t i = 0;
    while (i < n) {
        const uint32_t before = frame;
        // One decision serves a whole run because a run starts in a single half. Silent runs add
        // nothing but still move the cursor.
        const bool silent = b.staleSilent && !b.fresh[HalfOf(b, frame)];
        // The last frame a run may start from: the end of this half, but never the buffer's final
        // frame, which has no next. With 8 frames that is 3 in the first half and 6 in the second;
        // frame 7 goes to the else branch.
        const uint32_t last = std::min(frame < secondHalf ? secondHalf - 1 : b.frames - 1, b.frames - 2);
        uint64_t total = 0;  // rem + the source advance of the frames mixed, in 1 / deviceRate
        if (b.frames >= 2 && frame <= last) {
            // Frames j = 0.. stand at frame + (rem + j * rate) / deviceRate while that is <= last.
            const uint64_t room = (uint64_t{last - frame} + 1) * deviceRate - rem - 1;
            // From frame 0 with last = 3, no remainder and 24000 played at 48000, room is 191999
            // and 191999 / 24000 + 1 gives 8 output frames, standing at 0, 0.5 up to 3.5.
            const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(room / rate + 1, n - i));
            if (!silent) {
                if (stereo) MixRun<2>(pcm, acc + 2 * size_t{i}, k, frame, rem, whole, part, deviceRate, gl, gr);
                else MixRun<1>(pcm, acc + 2 * size_t{i}, k, frame, rem, whole, part, deviceRate, gl, gr);
            }
            total = uint64_t{rem} + uint64_t{k} * rate;
            i += k;
        } else {
            // The buffer's last frame: its next is the first when looping, else itself.
            if (!silent) {
                const uint32_t next = b.looping ? 0 : frame;
                const float frac = static_cast<float>(rem) * (1.0f / static_cast<float>(deviceRate));
                const float l0 = SampleAt(pcm, size_t{frame} * channels), l1 = SampleAt(pcm, size_t{next} * channels);
                const float l = l0 + (l1 - l0) * frac;
                float r = l;
                if (stereo) {
                    const float r0 = SampleAt(pcm, size_t{frame} * 2 + 1), r1 = SampleAt(pcm, size_t{next} * 2 + 1);
                    r = r0 + (r1 - r0) * frac;
                }
                acc[2 * size_t{i}] += l * gl;
                acc[2 * size_t{i} + 1] += r * gr;
            }
            total = uint64_t{rem} + rate;
            ++i;
        }
        uint64_t advanced = uint64_t{frame} + total / deviceRate;
        rem = static_cast<uint32_t>(total % deviceRate);
        // A buffer that runs out stops and rewinds, so the next Play starts at its beginning, and
        // the rest of acc gets nothing from it. A loop needs the modulo, since a high rate can
        // step past a very short ring more than once.
        if (advanced >= b.frames) {
            if (!b.looping) {
                b.playing = false;
                frame = 0;
                rem = 0;
                break;
            }
            advanced %= b.frames;
        }
        frame = static_cast<uint32_t>(advanced);
        // Leaving a half uses it up: unless a writer unlocks bytes in it before the cursor comes
        // back, it is mixed as silence.
        if (b.staleSilent && HalfOf(b, frame) != HalfOf(b, before)) b.fresh[HalfOf(b, before)] = false;
    }
    b.frame = frame;
    b.rem = rem;
}

// acc (clamped, rounded to the nearest, ties to even) into 16-bit samples.
void Store(const float* acc, int16_t* out, uint32_t count) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // The clamp must come before the conversion: a float too large for 32 bits converts to the
    // lowest integer, which would turn a loud positive peak into a negative one.
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i), lo), hi));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i + 4), lo), hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
#endif
    // Takes the tail of fewer than eight samples, or all of them without SSE2. lrint and the SSE
    // conversion both round by the current mode, by default to the nearest even, so the two paths
    // agree.
    for (; i < count; ++i) out[i] = static_cast<int16_t>(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
}

}  // namespace

// ---- the buffers ----------------------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<AudioDevice> device, BufferState* state)
    : device_(std::move(device)), state_(state) {}

// Runs before device_ is released, so the device is still there to take the state off its list.
SoundBuffer::~SoundBuffer() { device_->Remove(state_); }

uint32_t SoundBuffer::size() const { return static_cast<uint32_t>(ByteSize(*state_)); }
PcmFormat SoundBuffer::format() const { return state_->format; }

// Only hands out pointers: the device's lock is dropped before the return, so mixing goes on while
// the caller writes.
int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, Span* span) {
    *span = {};
    if (int32_t c = device_->Injected(AudioCall::Lock)) return c;
    const uint32_t size = this->size();
    if (bytes == 0) bytes = size;
    // The offset must lie inside the ring, but offset + bytes may pass its end, which the split
    // below handles.
    if (offset >= size || bytes > size) return kAudioInvalidParam;
    {
        std::lock_guard<std::mutex> g(device_->impl_->lock);
        if (state_->lost) return kAudioBufferLost;
    }
    span->first = BytesOf(*state_) + offset;
    // In a ring of 1000 bytes, 300 bytes from 900 become 100 at the end and 200 at the start. As
    // bytes is at most size, the parts never overlap.
    span->firstBytes = std::min(bytes, size - offset);
    if (span->firstBytes < bytes) {
        span->second = BytesOf(*state_);
        span->secondBytes = bytes - span->firstBytes;
    }
    return kAudioOk;
}

// Marks the halves that the span touches as fresh, which lets a staleSilent buffer be heard again.
// The caller should pass the bytes it really wrote.
int32_t SoundBuffer::Unlock(const Span& span) {
    BufferState& b = *state_;
    const uint64_t half = ByteSize(b) / 2;
    auto mark = [&](const uint8_t* p, uint32_t n) {
        if (!p || n == 0) return;
        const uint64_t from = static_cast<uint64_t>(p - BytesOf(b)), to = from + n;  // [from, to)
        // One byte is enough to mark a half. With 1000 bytes, 400 to 600 marks both halves, while
        // 500 to 600 marks only the second because the first test is strict.
        if (from < half) b.fresh[0] = true;
        if (to > half) b.fresh[1] = true;
    };
    {
        std::lock_guard<std::mutex> g(device_->impl_->lock);
        mark(span.first, span.firstBytes);
        mark(span.second, span.secondBytes);
    }
    // Wake takes the output lock and then the device's lock, so it has to be called after the
    // block above has released the latter.
    device_->Wake();
    return kAudioOk;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    const uint32_t align = state_->format.blockAlign();
    const uint32_t p = state_->frame * align;
    if (play) *play = p;
    // The lead is at most size - 1, so the write cursor wraps but never laps the play cursor.
    if (write) *write = static_cast<uint32_t>((uint64_t{p} + device_->WriteLead(*state_)) % size());
    return kAudioOk;
}

// Looping is reported only together with playing: a loop that was stopped does not show the bit.
int32_t SoundBuffer::GetStatus(uint32_t* status) {
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    *status = (state_->playing ? kBufferPlaying : 0) | (state_->lost ? kBufferLost : 0) |
              (state_->playing && state_->looping ? kBufferLooping : 0);
    return kAudioOk;
}

// The cursor is left alone: a stopped buffer goes on where it was, and one already playing only
// takes the new looping flag.
int32_t SoundBuffer::Play(bool looping) {
    if (int32_t c = device_->Injected(AudioCall::Play)) return c;
    {
        std::lock_guard<std::mutex> g(device_->impl_->lock);
        if (state_->lost) return kAudioBufferLost;
        state_->playing = true;
        state_->looping = looping;
    }
    device_->Wake();
    return kAudioOk;
}

// Keeps the frame and remainder for the next Play. Nothing becomes audible, so no wake is needed.
int32_t SoundBuffer::Stop() {
    if (int32_t c = device_->Injected(AudioCall::Stop)) return c;
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    state_->playing = false;
    return kAudioOk;
}

// Clears only the lost flag. The loss also stopped the buffer, so the caller has to call Play
// again.
int32_t SoundBuffer::Restore() {
    if (int32_t c = device_->Injected(AudioCall::Restore)) return c;
    {
        std::lock_guard<std::mutex> g(device_->impl_->lock);
        state_->lost = false;
    }
    device_->Wake();
    return kAudioOk;
}

int32_t SoundBuffer::SetVolume(int32_t volume) {
    if (int32_t c = device_->Injected(AudioCall::SetVolume)) return c;
    // Values out of range are refused, not clamped, and the old volume stays.
    if (volume < kVolumeMin || volume > kVolumeMax) return kAudioInvalidParam;
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    state_->volume = volume;
    UpdateGains(*state_);
    return kAudioOk;
}

int32_t SoundBuffer::GetVolume(int32_t* volume) {
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    *volume = state_->volume;
    return kAudioOk;
}

int32_t SoundBuffer::SetPan(int32_t pan) {
    if (int32_t c = device_->Injected(AudioCall::SetPan)) return c;
    if (pan < kPanLeft || pan > kPanRight) return kAudioInvalidParam;
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    state_->pan = pan;
    UpdateGains(*state_);
    return kAudioOk;
}

int32_t SoundBuffer::GetPan(int32_t* pan) {
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    *pan = state_->pan;
    return kAudioOk;
}

int32_t SoundBuffer::SetFrequency(uint32_t frequency) {
    if (int32_t c = device_->Injected(AudioCall::SetFrequency)) return c;
    // 0 passes the range check because it selects the format's own rate.
    if (frequency != 0 && (frequency < kFrequencyMin || frequency > kFrequencyMax)) return kAudioInvalidParam;
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    // May change in the middle of playing: rem counts in units of the device's rate, not the
    // buffer's, so it stays valid.
    state_->frequency = frequency;
    return kAudioOk;
}

// Gives the rate in effect, so a stored 0 comes back as the format's rate.
int32_t SoundBuffer::GetFrequency(uint32_t* frequency) {
    std::lock_guard<std::mutex> g(device_->impl_->lock);
    *frequency = state_->frequency ? state_->frequency : state_->format.rate;
    return kAudioOk;
}

// ---- the device -----------------------------------------------------------------------------------

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), impl_(std::make_unique<Impl>()) {}

// The backend is null here when OpenAudioDevice dropped it after a failed Start.
AudioDevice::~AudioDevice() {
    if (backend_) backend_->Close();  // the mixer's thread ends before the state goes
}

// Success means a rate other than 0; mixing, Skip and WriteLead divide by it.
bool AudioDevice::Start(std::string* error) {
    rate_ = backend_->Open(this, error);
    name_ = backend_->Name();
    return rate_ != 0;
}

int32_t AudioDevice::Injected(AudioCall call) { return backend_->Injected(call); }

// The lead in bytes, called under the device's lock as it reads the frequency. Both results are
// capped one byte below the ring's size.
uint32_t AudioDevice::WriteLead(const BufferState& b) const {
    const int64_t fixed = backend_->FixedWriteLead();
    if (fixed >= 0) return static_cast<uint32_t>(std::min<int64_t>(fixed, static_cast<int64_t>(ByteSize(b)) - 1));
    const uint32_t rate = b.frequency ? b.frequency : b.format.rate;
    // One pull in source frames, rounded up, and two more for the remainder and the interpolated
    // next frame. A chunk of 1024 at 48000 from a 22050 mono buffer is 470.4, so 471 + 2 = 473
    // frames or 946 bytes.
    const uint64_t frames = (uint64_t{backend_->ChunkFrames()} * rate + rate_ - 1) / rate_ + 2;
    return static_cast<uint32_t>(std::min<uint64_t>(frames * b.format.blockAlign(), ByteSize(b) - 1));
}

std::unique_ptr<SoundBuffer> AudioDevice::CreateBuffer(const PcmFormat& format, uint32_t bytes,
                                                       bool staleHalvesSilent, int32_t* code) {
    *code = Injected(AudioCall::CreateBuffer);
    if (*code) return nullptr;
    // Must come before the division below: zero channels would make blockAlign zero. Only 16 bits
    // fit, as the samples are stored as int16_t.
    if (format.bits != 16 || (format.channels != 1 && format.channels != 2) || format.rate < kFrequencyMin ||
        format.rate > kFrequencyMax) {
        *code = kAudioBadFormat;
        return nullptr;
    }
    const uint32_t frames = bytes / format.blockAlign();
    // Two frames are the least that can be interpolated, and the cap of 64 MiB keeps frame and
    // byte positions well inside 32 bits.
    if (frames < 2 || bytes > (64u << 20)) {
        *code = kAudioInvalidParam;
        return nullptr;
    }
    auto* state = new BufferState;
    state->format = format;
    state->frames = frames;
    // Zeros are silence, so a buffer played before its first write is not noise.
    state->pcm.assign(size_t{frames} * format.channels, 0);
    state->staleSilent = staleHalvesSilent;
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        impl_->buffers.push_back(state);
    }
    // shared_from_this needs the device to be owned by a shared_ptr already. The constructor is
    // private, hence plain new instead of make_unique.
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(shared_from_this(), state));
}

void AudioDevice::Remove(BufferState* state) {
    {
        // Mix holds this lock for its whole run, so once the state is off the list no mix can
        // still be using it and it can be deleted.
        std::lock_guard<std::mutex> g(impl_->lock);
        auto& v = impl_->buffers;
        v.erase(std::remove(v.begin(), v.end(), state), v.end());
    }
    delete state;
}

int32_t AudioDevice::PlayPrimary() {
    if (int32_t c = Injected(AudioCall::PlayPrimary)) return c;
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        impl_->primaryPlaying = true;
    }
    Wake();
    return kAudioOk;
}

int32_t AudioDevice::StopPrimary() {
    if (int32_t c = Injected(AudioCall::StopPrimary)) return c;
    std::lock_guard<std::mutex> g(impl_->lock);
    // Buffers keep their playing flag and cursor, but neither Mix nor Skip moves them until the
    // primary plays again.
    impl_->primaryPlaying = false;
    return kAudioOk;
}

bool AudioDevice::PrimaryPlaying() {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->primaryPlaying;
}

// The pointer is borrowed: the stream must be removed before it is destroyed.
void AudioDevice::AddStream(AudioStream* stream) {
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        impl_->streams.push_back(stream);
    }
    Wake();
}

// Waits for a mix in progress, so after the return Render is not called any more. Calling it from
// Render would deadlock, since the lock is not recursive.
void AudioDevice::RemoveStream(AudioStream* stream) {
    std::lock_guard<std::mutex> g(impl_->lock);
    auto& v = impl_->streams;
    v.erase(std::remove(v.begin(), v.end(), stream), v.end());
}

void AudioDevice::Mix(int16_t* out, uint32_t frames) {
    constexpr uint32_t kChunk = 512;
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->acc.resize(2 * kChunk);
    impl_->streamFrames.resize(2 * kChunk);
    float* acc = impl_->acc.data();
    int16_t* sf = impl_->streamFrames.data();
    // Judged once per call, before the cursors move; any sound starts the count anew.
    if (Audible(impl_->buffers, impl_->streams, impl_->primaryPlaying))
        impl_->quietFrames = 0;
    else
        impl_->quietFrames += frames;
    while (frames > 0) {
        const uint32_t n = std::min(frames, kChunk);
        std::fill(acc, acc + 2 * n, 0.0f);
        if (impl_->primaryPlaying)
            for (BufferState* b : impl_->buffers)
                if (b->playing && !b->lost) MixBuffer(*b, acc, n, rate_);
        for (AudioStream* s : impl_->streams) {
            // Cleared for each stream, so one that writes too little adds silence and not the
            // samples of the stream before.
            std::fill(sf, sf + 2 * n, int16_t{0});
            s->Render(sf, n, rate_);
            for (uint32_t i = 0; i < 2 * n; ++i) acc[i] += sf[i];
        }
        // Clamped only after everything is summed: 30000 + 10000 is cut to 32767, but a further
        // -15000 would have brought it back to 25000 unharmed.
        Store(acc, out, 2 * n);
        out += 2 * n;
        frames -= n;
    }
}

void AudioDevice::Skip(uint32_t frames) {
    std::lock_guard<std::mutex> g(impl_->lock);
    if (!impl_->primaryPlaying) return;
    for (BufferState* b : impl_->buffers) {
        if (!b->playing || b->lost || b->frames == 0) continue;
        const uint32_t rate = b->frequency ? b->frequency : b->format.rate;
        // Needs 64 bits: 100000 frames at 48000 already pass the 32-bit range. With rem 0, 3
        // frames of a 24000 buffer at 48000 give 72000, which is one frame and a remainder of
        // 24000.
        const uint64_t total = uint64_t{b->rem} + uint64_t{frames} * rate;
        const uint64_t moved = total / rate_;
        b->rem = static_cast<uint32_t>(total % rate_);
        const uint32_t before = b->frame;
        uint64_t at = uint64_t{before} + moved;
        // The same ending as in MixBuffer: stopped and rewound.
        if (at >= b->frames && !b->looping) {
            b->playing = false;
            b->frame = b->rem = 0;
            continue;
        }
        b->frame = static_cast<uint32_t>(at % b->frames);
        if (b->staleSilent && (moved >= b->frames / 2 || HalfOf(*b, b->frame) != HalfOf(*b, before)))
            b->fresh[HalfOf(*b, before)] = false;
    }
}

bool AudioDevice::RestIfQuiet() {
    std::lock_guard<std::mutex> o(impl_->outputLock);
    if (impl_->resting.load()) return true;
    {
        // The lock is released before Suspend, which ends the mixer's thread: that thread may be
        // waiting for this lock in Mix.
        std::lock_guard<std::mutex> g(impl_->lock);
        // rate_ frames are one second. Audible is asked again because something may have started
        // since the last mix.
        if (impl_->quietFrames < rate_ || Audible(impl_->buffers, impl_->streams, impl_->primaryPlaying)) return false;
    }
    // A wake from another thread (the movie's feeder) waits on the output lock until this ends.
    backend_->Suspend();
    impl_->resting.store(true);
    return true;
}

bool AudioDevice::Resting() const { return impl_->resting.load(); }

void AudioDevice::Wake() {
    // The usual case, left without taking a lock.
    if (!impl_->resting.load()) return;
    std::lock_guard<std::mutex> o(impl_->outputLock);
    // Checked again because another thread may have woken the output during the wait. If Resume
    // fails, resting stays true and the next call tries again.
    if (!impl_->resting.load() || !backend_->Resume()) return;
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        // Without this the old count, already past a second, could send the output back to rest
        // before it has mixed anything.
        impl_->quietFrames = 0;
    }
    impl_->resting.store(false);
}

void LoseAllBuffers(AudioDevice* device) {
    if (!device) return;
    std::lock_guard<std::mutex> g(device->impl_->lock);
    // Bytes and cursors stay as they are; Lock and Play fail until Restore.
    for (BufferState* b : device->impl_->buffers) {
        b->lost = true;
        b->playing = false;
    }
}

std::shared_ptr<AudioDevice> OpenAudioDevice(int32_t* code, std::string* error) {
    *code = kAudioOk;
    // A device still held wins over everything below, even if another backend has been chosen
    // since.
    if (auto held = g_device.lock()) return held;
    if (g_kind == AudioBackendKind::Manual && ManualOpenFails()) {
        *code = kAudioNoDriver;
        if (error) *error = "no audio device (manual: open fails)";
        return nullptr;
    }
    const bool sdl = g_kind == AudioBackendKind::Sdl;
    if (sdl && g_sdlFailed) {
        *code = kAudioNoDriver;
        if (error) error->clear();  // told at the first failure
        return nullptr;
    }
    // Must be a shared_ptr, as CreateBuffer calls shared_from_this.
    auto device = std::make_shared<AudioDevice>(sdl ? MakeSdlAudioBackend() : MakeManualAudioBackend());
    std::string why;
    if (!device->Start(&why)) {
        // Dropped here so that the destructor does not call Close on an output that failed to
        // open.
        device->backend_.reset();
        *code = kAudioNoDriver;
        if (error) *error = "no audio device (" + why + ")";
        // Only an SDL failure is remembered; the manual backend may try again at the next call.
        g_sdlFailed = sdl;
        return nullptr;
    }
    g_device = device;
    return device;
}

std::shared_ptr<AudioDevice> CurrentAudioDevice() { return g_device.lock(); }

// Takes effect at the next open that finds no device held, and gives SDL another try after a
// failure.
void SetAudioBackend(AudioBackendKind kind) {
    g_kind = kind;
    g_sdlFailed = false;
}
AudioBackendKind GetAudioBackend() { return g_kind; }

}  // namespace platform
