/*
 * Plays the sound effects and the ambient sound over a fixed set of streaming channels, all held
 * in the one state g. CSoundManager loads the settings, Init then opens the device and makes the
 * channels, and Shutdown undoes Init while keeping the ambient's id. Play picks a channel and
 * CStreamBuf::Start writes the first stretch of samples; after that Update must keep coming, as
 * each Refill writes the half of the ring that the play cursor has left and frees the channel once
 * the sound has run out. SetAmbient only arranges the current and the fading sound, and
 * GameTickUpdate moves their volumes.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using platform::SoundBuffer;

// One channel: a looping buffer that always plays, streamed half a buffer at a time.
class CStreamBuf {
  public:
    explicit CStreamBuf(platform::AudioDevice& device);
    void Start(int id, int pan, int volume, int loop, uint32_t frequency);
    // Has to run while the cursor is still in the other half, or old samples are heard again:
    // 32768 bytes at 22048 two-byte samples a second last about 0.74 s.
    void Refill();
    // The channel's sound ends at once: the buffer cleared, both halves silent, the channel free.
    void Free();

    // Null when the device could not create it; the channel then stays in the table and is passed
    // over.
    std::unique_ptr<SoundBuffer> buffer;
    int nextHalf = 1;  // 1: the first half is written next, 0: the second
    // Byte offset in the item's samples of the next byte to copy into the ring.
    uint32_t readPos = 0;
    uint32_t sampleLength = 0;
    int loop = 0;
    uint32_t loopStart = 0, loopEnd = 0;
    // kFreeChannel marks the channel as free for Play.
    int soundId = SoundManager::kFreeChannel;
    // Set when a half was last filled with nothing but silence; both set means that the sound has
    // been played to its end.
    int firstSilent = 1, secondSilent = 1;
    // The effects volume as 0 to 1, applied to requested on the way to the device.
    float factor = 1.0f;
    int32_t requested = 0;  // the requested volume of the sound, for a new effects volume

  private:
    // Writes exactly n bytes: samples from readPos on, from the loop start again when looping,
    // otherwise silence after the end.
    void Copy(uint8_t* dst, uint32_t n, const uint8_t* samples, uint32_t available);
};

// While primary is set, the device is open and all channel objects exist; functions that use them
// directly test it first. on is the user's switch and is independent of it.
struct State {
    std::shared_ptr<platform::AudioDevice> device;
    bool primary = false;
    std::unique_ptr<CStreamBuf> channels[SoundManager::kChannels];
    bool on = true;
    uint8_t volume = 255;
    SoundManager::AmbientTriple current;
    // Channel -1 means that nothing fades out.
    SoundManager::AmbientTriple fading{0, -1, SoundManager::kNoFade};
};
State g;
// Not owned: whoever installs the listener keeps it alive or sets null again.
SoundListener* g_listener = nullptr;

// Indexed by code - 1, so the order is that of the codes 1 to 14.
const char* const kCodeNames[] = {
    "(DSERR_UNSUPPORTED)",    "(DSERR_GENERIC)",          "(DSERR_NOAGGREGATION)",  "(DSERR_OUTOFMEMORY)",
    "(DSERR_INVALIDPARAM)",   "(DSERR_ALLOCATED)",        "(DSERR_CONTROLUNAVAIL)", "(DSERR_INVALIDCALL)",
    "(DSERR_PRIOLEVELNEEDED)", "(DSERR_BADFORMAT)",       "(DSERR_NODRIVER)",       "(DSERR_ALREADYINITIALIZED)",
    "(DSERR_BUFFERLOST)",     "(DSERR_OTHERAPPHASPRIO)",
};

float Factor() { return g.volume / 255.0f; }

// The item's samples (after the header) and their length (even, bounded by the item), or null.
const uint8_t* ItemSamples(int id, uint32_t* length) {
    uint32_t len = 0, extra = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(DataFile::SoundIdx, DataFile::Sound, static_cast<uint32_t>(id), &len, &extra);
    // Samples are 16 bits wide, hence the even length: an item of 1043 bytes has 1003 after the
    // header and gives 1002.
    if (!p || len <= SoundManager::kItemHeader) return nullptr;
    *length = (len - SoundManager::kItemHeader) & ~1u;  // an odd length drops its last byte
    return p + SoundManager::kItemHeader;
}

// The index record says the item exists and holds more than its header.
bool ItemUsable(int id) {
    // Reads only the index, not the samples, so Play can turn a sound down before it disturbs a
    // channel. The record starts with offset and length, low byte first.
    const uint8_t* r = CDHDCache::ReadIndexEntry(DataFile::SoundIdx, static_cast<uint32_t>(id));
    if (!r) return false;
    const uint32_t offset = uint32_t{r[0]} | uint32_t{r[1]} << 8 | uint32_t{r[2]} << 16 | uint32_t{r[3]} << 24;
    const uint32_t length = uint32_t{r[4]} | uint32_t{r[5]} << 8 | uint32_t{r[6]} << 16 | uint32_t{r[7]} << 24;
    return offset != 0xFFFFFFFFu && length > SoundManager::kItemHeader;
}

// Null for -1 as well, so the helpers below accept the channel of an ambient that has none.
CStreamBuf* Channel(int c) { return c >= 0 && c < SoundManager::kChannels ? g.channels[c].get() : nullptr; }

void SetChannelVolume(int c, int32_t requested) {
    CStreamBuf* ch = Channel(c);
    if (!ch || !ch->buffer) return;
    // Kept before scaling, so that a later change of the effects volume can be worked out from it
    // again.
    ch->requested = requested;
    ch->buffer->SetVolume(SoundManager::DeviceVolume(requested, ch->factor));
}

void FreeChannel(int c) {
    if (CStreamBuf* ch = Channel(c)) ch->Free();
}

// Only forgets the fade. A caller that wants the channel silent frees it first.
void DropFade() { g.fading = {0, -1, SoundManager::kNoFade}; }

CStreamBuf::CStreamBuf(platform::AudioDevice& device) {
    MVReport::message("CStreamBuf::CStreamBuf(): begin.\n");
    int32_t code = 0;
    // One channel of 16-bit samples. The buffer loops from now on, and sounds are written into it
    // while it runs.
    buffer = device.CreateBuffer({1, SoundManager::kRate, 16}, SoundManager::kBufferBytes, true, &code);
    if (!buffer) {
        SoundManager::ReportError("Failed to create sound buffer", code, "");
        return;
    }
    buffer->Play(true);
}

void CStreamBuf::Copy(uint8_t* dst, uint32_t n, const uint8_t* samples, uint32_t available) {
    // Without a loop, 10000 bytes of sound in a request for 32768 give 10000 bytes of samples and
    // 22768 of silence. With one, the sound goes in three times, then its first 2768 bytes, where
    // readPos stays for the next refill.
    const uint32_t end = std::min(sampleLength, available);
    while (n > 0) {
        if (readPos >= end) {
            // The second test keeps an empty sound from looping here for ever.
            if (loop && end > loopStart) {
                readPos = loopStart;
                continue;
            }
            std::memset(dst, 0, n);
            return;
        }
        const uint32_t k = std::min(n, end - readPos);
        std::memcpy(dst, samples + readPos, k);
        readPos += k;
        dst += k;
        n -= k;
    }
}

void CStreamBuf::Start(int id, int pan, int volume, int loopOn, uint32_t frequency) {
    if (id == SoundManager::kFreeChannel || id < 0 || !buffer) return;
    uint32_t available = 0;
    // Looked up before anything changes: without samples the channel keeps the state it had.
    const uint8_t* samples = ItemSamples(id, &available);
    if (!samples) return;
    soundId = id;
    LockAudioBusy();
    uint32_t status = 0;
    buffer->GetStatus(&status);
    // A lost buffer is restored before it is locked below.
    if (status & platform::kBufferLost) buffer->Restore();
    sampleLength = available;
    loopStart = 0;
    loopEnd = sampleLength;
    loop = loopOn;
    readPos = 0;
    requested = volume;
    // On a failure the busy flag is released before ReportError, which puts up a message box.
    if (int32_t c = buffer->SetPan(pan)) {
        UnlockAudioBusy();
        SoundManager::ReportError("DirectSound SetPan failed.", c, "");
        return;
    }
    if (int32_t c = buffer->SetVolume(SoundManager::DeviceVolume(volume, factor))) {
        UnlockAudioBusy();
        SoundManager::ReportError("DirectSound SetVolume failed.", c, "");
        return;
    }
    if (int32_t c = buffer->SetFrequency(frequency)) {
        UnlockAudioBusy();
        SoundManager::ReportError("DirectSound SetFrequency failed.", c, "");
        return;
    }
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    // The first fill ends where the play cursor's half begins: when the cursor enters the other
    // half, everything still to be played lies in it and the refill goes on from readPos.
    const uint32_t halfStart = play >= SoundManager::kHalfBytes ? SoundManager::kHalfBytes : 0;
    // With play 40000 and write 42000 the half starts at 32768, and 98304 - 42000 = 56304 bytes
    // are written: 23536 to the end of the ring and 32768 from its start.
    uint32_t bytes = (halfStart + SoundManager::kBufferBytes - write) % SoundManager::kBufferBytes;
    // The write cursor exactly on the start of the half, as with both cursors at 0, means the
    // whole ring, not nothing.
    if (bytes == 0) bytes = SoundManager::kBufferBytes;
    SoundBuffer::Span span;
    if (buffer->Lock(write, bytes, &span) == platform::kAudioOk) {
        Copy(span.first, span.firstBytes, samples, available);
        // The second span is the part that wraps to the start of the ring.
        if (span.second) Copy(span.second, span.secondBytes, samples, available);
        // The half that the cursor enters next is marked as sounding, and the half it is in now
        // becomes the next to refill.
        if (play >= SoundManager::kHalfBytes) {
            nextHalf = 0;
            firstSilent = 0;
        } else {
            nextHalf = 1;
            secondSilent = 0;
        }
        buffer->Unlock(span);
    }
    buffer->GetStatus(&status);
    // SetSoundOn(false) stops the buffers, and a free channel gets no refill to restart it, so a
    // stopped one is started here.
    if (!(status & platform::kBufferPlaying)) buffer->Play(true);
    UnlockAudioBusy();
}

void CStreamBuf::Refill() {
    if (soundId == SoundManager::kFreeChannel || !buffer) return;
    uint32_t available = 0;
    // Fetched anew at each refill; no pointer into the item is held between calls.
    const uint8_t* samples = ItemSamples(soundId, &available);
    if (!samples) return;
    LockAudioBusy();
    uint32_t status = 0;
    buffer->GetStatus(&status);
    // A lost buffer ends its sound: the ring is cleared and the channel set free instead of
    // resuming at readPos.
    if (status & platform::kBufferLost) {
        buffer->Restore();
        SoundBuffer::Span all;
        if (buffer->Lock(0, SoundManager::kBufferBytes, &all) == platform::kAudioOk) {
            std::memset(all.first, 0, all.firstBytes);
            buffer->Unlock(all);
        }
        firstSilent = secondSilent = 1;
        soundId = SoundManager::kFreeChannel;
        sampleLength = readPos = 0;
        loop = 0;
        nextHalf = 1;
        buffer->Play(true);
    } else if (!(status & platform::kBufferPlaying)) {
        // Also brings back a sound that was stopped by switching sound off; it goes on from where
        // it stood.
        buffer->Play(true);
    }
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    uint32_t offset = 0;
    int* silent = nullptr;
    // Work is due only when the cursor has left the half named by nextHalf; other calls write
    // nothing.
    if (play >= SoundManager::kHalfBytes && nextHalf == 1) {
        offset = 0;
        silent = &firstSilent;
    } else if (play < SoundManager::kHalfBytes && nextHalf == 0) {
        offset = SoundManager::kHalfBytes;
        silent = &secondSilent;
    }
    if (silent) {
        SoundBuffer::Span span;
        if (buffer->Lock(offset, SoundManager::kHalfBytes, &span) == platform::kAudioOk) {
            *silent = 0;
            const bool looping = loop && sampleLength > 0;
            // A half that still gets the tail of a sound counts as sounding, even if most of it is
            // silence. Only a half begun after the end is marked silent.
            if (!looping && readPos >= sampleLength) {
                std::memset(span.first, 0, span.firstBytes);
                *silent = 1;
            } else {
                Copy(span.first, span.firstBytes, samples, available);
            }
            buffer->Unlock(span);
            // Flipped only after a successful lock, so a failed one is tried again at the next
            // call.
            nextHalf ^= 1;
        }
    }
    // One silent half is not enough, as the cursor may still be playing the tail in the other. A
    // 10000-byte sound started with the cursor at 0 frees its channel after the cursor has passed
    // through the second half and come back to the first.
    if (firstSilent && secondSilent) {
        loop = 0;
        soundId = SoundManager::kFreeChannel;
        // Takes back the pitch that Play may have given the last sound.
        buffer->SetFrequency(0);
    }
    UnlockAudioBusy();
}

void CStreamBuf::Free() {
    if (!buffer) return;
    LockAudioBusy();
    SoundBuffer::Span all;
    if (buffer->Lock(0, SoundManager::kBufferBytes, &all) == platform::kAudioOk) {
        // A lock of the whole ring from offset 0 does not wrap, so the first span covers it.
        std::memset(all.first, 0, all.firstBytes);
        buffer->Unlock(all);
    }
    firstSilent = secondSilent = 1;
    soundId = SoundManager::kFreeChannel;
    sampleLength = readPos = 0;
    loop = 0;
    buffer->SetFrequency(0);
    UnlockAudioBusy();
}

}  // namespace

void SetSoundListener(SoundListener* listener) { g_listener = listener; }
SoundListener* GetSoundListener() { return g_listener; }

namespace SoundManager {

// Scales the distance from -2500, not the volume itself: at factor 0.5 a requested 0 becomes -1250
// and -1000 becomes -1750, while -2500 stays put at every factor.
int32_t DeviceVolume(int32_t requested, float factor) {
    const float v = -2500.0f + (2500.0f + static_cast<float>(requested)) * factor;
    return std::clamp(static_cast<int32_t>(v), platform::kVolumeMin, platform::kVolumeMax);
}

std::string ErrorText(const std::string& text, int32_t code, const std::string& extra) {
    // A code outside the table leaves its name out, so two spaces stand between the text and the
    // extra.
    if (code >= 1 && code <= 14) return text + " " + kCodeNames[code - 1] + " " + extra;
    return text + "  " + extra;
}

// Call it with the audio busy flag released, as the box is shown from here.
void ReportError(const std::string& text, int32_t code, const std::string& extra) {
    const std::string box = ErrorText(text, code, extra);
    MVReport::error("SoundManager: %s\n", box.c_str());
    platform::ShowMessageBox("DirectSound Error", box, platform::BoxIcon::None);
}

// Comes before Init, which reads the switch and the volume set here. No device is opened.
void CSoundManager() {
    MVReport::message("SoundManager::CSoundManager(): begin.\n");
    g.on = g_settings.Sound;
    g.volume = static_cast<uint8_t>(g_settings.SoundVol);
    g.device.reset();
    g.primary = false;
    for (auto& c : g.channels) c.reset();
    g.current = {0, -1, kQuietest};
    DropFade();
}

void Init() {
    // A second call does nothing while the device is open; after a failed one Init may be called
    // again.
    if (g.primary) return;
    int32_t code = 0;
    std::string why;
    g.device = platform::OpenAudioDevice(&code, &why);
    if (!g.device) {
        // An empty reason: the missing device has been told already (by the intro movie).
        if (!why.empty()) MVReport::warning("SoundManager::Init: %s; the game runs without sound effects.\n", why.c_str());
        return;
    }
    MVReport::message("SoundManager::Init: audio device %s at %u Hz.\n", g.device->name().c_str(), g.device->rate());
    g.primary = true;
    for (auto& c : g.channels) c = std::make_unique<CStreamBuf>(*g.device);
    // With sound off the channels exist but get no volume yet; SetSoundOn(true) does that and
    // starts the primary buffer.
    if (!g.on) return;
    for (int c = 0; c < kChannels; ++c)
        if (g.channels[c]->buffer) {
            g.channels[c]->factor = Factor();
            SetChannelVolume(c, 0);
        }
    if (int32_t c = g.device->PlayPrimary()) ReportError("Failed to start playing primary buffer", c, "");
    // An ambient that lost its channel with an earlier shutdown (the intro's fall-back movie takes
    // the device for a while) starts again, fading in as after sound comes on.
    if (g.current.id != 0 && g.current.id != 0xFFFF && g.current.channel == -1)
        g.current.channel = Play(g.current.id, 0, g.current.volume, 1, 0, 1);
}

void Shutdown() {
    if (!g.primary) return;
    MVReport::message("SoundManager::Shutdown: begin.\n");
    // The buffers were created by the device, so they go before it.
    for (auto& c : g.channels) c.reset();
    g.device->StopPrimary();
    g.device.reset();
    g.primary = false;
    // The channels are gone: the ambient keeps its id (the next Init starts it again from the
    // quietest) and the fade-out ends.
    g.current.channel = -1;
    g.current.volume = kQuietest;
    DropFade();
}

bool IsAvailable() { return g.primary; }

int Play(int sound, int pan, int volume, int loop, int pitchVariation, int alwaysNew) {
    if (!g.on || sound < 0 || sound >= kSoundCount || !g.primary) return -1;
    // Without alwaysNew a sound that already plays is left as it is: its channel is returned, and
    // the new pan and volume are ignored.
    if (!alwaysNew)
        for (int c = 0; c < kChannels; ++c)
            if (g.channels[c] && g.channels[c]->soundId == sound) return c;
    int chosen = -1;
    for (int c = 0; c < kChannels && chosen < 0; ++c)
        if (g.channels[c]->buffer && g.channels[c]->soundId == kFreeChannel) chosen = c;
    // With no free channel the quietest one is taken over. The current ambient is exempt, but the
    // one fading out is not.
    if (chosen < 0) {
        int32_t lowest = 1;
        for (int c = 0; c < kChannels; ++c) {
            if (!g.channels[c]->buffer || c == g.current.channel) continue;
            int32_t v = 0;
            g.channels[c]->buffer->GetVolume(&v);
            // Volumes go up to 0, so a start of 1 lets the first candidate in. On a tie the later
            // channel wins.
            if (v <= lowest) lowest = v, chosen = c;
        }
    }
    if (chosen < 0 || !ItemUsable(sound)) return -1;
    uint32_t frequency = 0;
    if (pitchVariation != 0) {
        // The spread itself is not reached: 10 gives r from 0 to 9, so up to 1984 Hz either way,
        // 20064 to 24032. A frequency of 0 stands for no change of pitch.
        const uint32_t r = platform::GetRandom().Next() % static_cast<uint32_t>(std::abs(pitchVariation));
        const uint32_t deviation = r * kRate / 100;
        frequency = platform::GetRandom().Next() % 2 ? kRate + deviation : kRate - deviation;
    }
    // A fade-out whose channel is taken ends with it: it would otherwise set the new sound's
    // volume and stop it.
    if (chosen == g.fading.channel) DropFade();
    g.channels[chosen]->Start(sound, pan, volume, loop, frequency);
    return chosen;
}

int PlayAt(int sound, int x, int y, int z, float scale, int loop, int spread, int overlap) {
    (void)z;
    int32_t px = 0, py = 0;
    if (!g_listener || !g_listener->PlayerCell(&px, &py)) return -1;
    const int32_t distance = g_listener->TileDistance(x, y, px, py);
    // Full attenuation from 18 cells on; at 9 cells and scale 1 the volume is -1250.
    const float far = std::min(static_cast<float>(distance) / 18.0f, 1.0f);
    const int volume = static_cast<int>(-2500.0f * far * scale);
    // The side is taken from x - y, not from x alone. A sound 9 cells further in x at the same y
    // gives 9 / 36 = 0.25 and pan 625; from 36 on the pan stays at 2500. The 64-bit type keeps the
    // subtraction from overflowing.
    const int64_t offset = (int64_t{x} - y) - (int64_t{px} - py);
    float side = std::clamp(static_cast<float>(offset) / 36.0f, -1.0f, 1.0f);
    int pan = static_cast<int>(side * 2500.0f);
    if (g_settings.ReverseSpeakers) pan = -pan;
    return Play(sound, pan, volume, loop, spread, overlap);
}

void SetAmbient(int sound) {
    // Only the low 16 bits count, so -1 arrives as 0xFFFF.
    const int id = sound & 0xFFFF;
    if (id == g.current.id) return;
    // Going back to the sound that is fading out swaps the two: it rises again from the volume it
    // had reached, without a restart, and the other one fades.
    if (id == g.fading.id && id != 0 && id != 0xFFFF && g.fading.channel != -1) {
        std::swap(g.current, g.fading);
        if (g.fading.channel == -1) DropFade();  // the one replaced never had a channel: nothing fades
        return;
    }
    if (g.fading.channel != -1) FreeChannel(g.fading.channel);  // A, B, C: A stops at once
    // The old sound takes its present volume along, so a fade-in cut short turns round where it
    // stands.
    g.fading = g.current;
    if (g.fading.channel == -1) DropFade();
    // The new id is stored before Play and stays even if no channel is found, so that Init or
    // SetSoundOn(true) can start it later.
    g.current = {id, -1, kQuietest};
    if (id == 0 || id == 0xFFFF) {
        g.current.id = 0;
        return;
    }
    // Its own channel (overlap on): a one-shot of the same id frees itself under the fade.
    g.current.channel = Play(id, 0, kQuietest, 1, 0, 1);
    if (g.current.channel != -1 && g.current.channel == g.fading.channel) DropFade();
}

int AmbientSound() { return g.current.id; }
AmbientTriple CurrentAmbient() { return g.current; }
AmbientTriple FadingAmbient() { return g.fading; }

void Update() {
    if (!g.on || !g.primary) return;
    for (auto& c : g.channels)
        if (c) c->Refill();
}

bool TickWork() {
    if (!g.on || !g.primary) return false;
    // An ambient at its full volume counts too, as its ring still needs refills.
    if (g.fading.channel != -1 || g.current.channel != -1) return true;
    for (const auto& c : g.channels)
        if (c && c->soundId != kFreeChannel) return true;
    return false;
}

void GameTickUpdate() {
    if (!g.on || !g.primary) return;
    Update();
    if (g.fading.channel != -1) {
        // One tick lowers the volume by 20, so a fade from -2200 reaches -2500 and frees the
        // channel after 15 ticks.
        g.fading.volume -= kFadeStep;
        if (g.fading.volume <= kQuietest) {
            FreeChannel(g.fading.channel);
            DropFade();
        } else {
            SetChannelVolume(g.fading.channel, g.fading.volume);
        }
    }
    if (g.current.channel != -1) {
        // Rises by the same step and is held at -2200, so the ambient stays well below a one-shot
        // played at 0.
        g.current.volume = std::min(g.current.volume + kFadeStep, kAmbientTop);
        SetChannelVolume(g.current.channel, g.current.volume);
    }
}

int PlayIfEnabled(int sound, int pan, int volume) { return g.on ? Play(sound, pan, volume, 0, 0, 0) : -1; }

int ChannelSound(int channel) {
    CStreamBuf* ch = Channel(channel);
    return ch && ch->soundId != kFreeChannel ? ch->soundId : -1;
}

// The channel keeps ownership: the pointer ends with Shutdown.
platform::SoundBuffer* ChannelBuffer(int channel) {
    CStreamBuf* ch = Channel(channel);
    return ch ? ch->buffer.get() : nullptr;
}

void SetSoundOn(bool on) {
    g.on = on;
    if (on) {
        if (g.primary) {
            // The volume may have changed, or Init may have run, while sound was off, so every
            // channel gets its factor afresh.
            for (int c = 0; c < kChannels; ++c) {
                g.channels[c]->factor = Factor();
                SetChannelVolume(c, g.channels[c]->requested);
            }
            if (int32_t c = g.device->PlayPrimary()) ReportError("Failed to start playing primary buffer", c, "");
        }
        // Starts an ambient that was chosen while sound was off and so has no channel.
        if (g.current.id != 0 && g.current.id != 0xFFFF && g.current.channel == -1)
            g.current.channel = Play(g.current.id, 0, g.current.volume, 1, 0, 1);
        return;
    }
    if (g.primary && g.fading.channel != -1) FreeChannel(g.fading.channel);
    DropFade();
    // The current ambient keeps its id and channel, but its volume climbs from the bottom again
    // when sound returns.
    g.current.volume = kQuietest;
    if (!g.primary) return;
    // Stopped, not freed: each channel keeps its sound and read position for the refill that
    // restarts it.
    for (auto& c : g.channels)
        if (c->buffer) c->buffer->Stop();
    if (int32_t c = g.device->StopPrimary()) ReportError("Failed to stop playing primary buffer", c, "");
}

void SetVolume(int volume) {
    // The cast keeps the low eight bits, so the caller passes 0 to 255.
    g.volume = static_cast<uint8_t>(volume);
    if (!g.primary) return;
    for (int c = 0; c < kChannels; ++c) {
        // Playing sounds change at once: at volume 51 the factor is 0.2, and a requested -1000
        // becomes -2200. Free channels take the factor too, as Start uses it for their next sound.
        g.channels[c]->factor = Factor();
        SetChannelVolume(c, g.channels[c]->requested);
    }
}

bool isSoundOn() { return g.on; }
}  // namespace SoundManager
