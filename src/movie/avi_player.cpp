#include "movie/avi_player.h"

#include <algorithm>
#include <cstring>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "input/mouse_manager.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/video_decoder.h"

namespace AviPlayer {

namespace {

FrameHook g_frameHook = nullptr;

// The sound's clock standing still this long (no device moving it, or nothing left to play)
// hands the position to the clock for the rest of the movie.
constexpr uint32_t kSoundStallMs = 500;
// Decoding waits while this much sound is queued beyond the ring, and drops what passes twice
// as much (a file of sound with few pictures, or a device that does not play).
constexpr uint32_t kQueueSeconds = 2;
// A movie whose stream runs past its length by this much ends anyway.
constexpr uint32_t kOverrunMs = 3000;
// Decoding steps one pass may take before it looks at the input again.
constexpr int kStepsPerPass = 64;
constexpr uint32_t kLongestRestMs = 10;
constexpr int kMessagesPerPass = 256;

uint32_t Now() { return platform::GetClock().TickCount(); }

}  // namespace

void SetFrameHook(FrameHook hook) { g_frameHook = hook; }

Playback::Playback() = default;
Playback::~Playback() { StopSound(); }

bool Playback::Open(const std::string& path) {
    std::string error, note;
    decoder_ = platform::VideoDecoder::Open(platform::OpenFileByteSource(path), &error, &note);
    if (!decoder_) {
        MVReport::error("PlayIntroAvi: %s is not a playable movie: %s.\n", path.c_str(), error.c_str());
        return false;
    }
    MVReport::outputText("PlayIntroAvi: %s: %d x %d %s, %u ms%s%s.\n", path.c_str(), decoder_->width(),
                         decoder_->height(), decoder_->videoCodec().c_str(), decoder_->durationMs(),
                         note.empty() ? "" : ", ", note.c_str());
    if (decoder_->hasAudio()) {
        int32_t code = 0;
        std::string why;
        device_ = platform::OpenAudioDevice(&code, &why);
        platform::PcmFormat format;
        format.channels = static_cast<uint16_t>(decoder_->audioChannels());
        format.rate = static_cast<uint32_t>(decoder_->audioRate());
        format.bits = 16;
        bytesPerSecond_ = format.blockAlign() * format.rate;
        if (device_) buffer_ = device_->CreateBuffer(format, bytesPerSecond_, true, &code);
        if (buffer_) {
            ringBytes_ = buffer_->size();
            primaryWasPlaying_ = device_->PrimaryPlaying();
            device_->PlayPrimary();
        } else {
            // No device and no reason: the missing device was told before.
            if (device_ || !why.empty())
                MVReport::outputText("PlayIntroAvi: no sound (%s, code %d); the movie runs on the clock.\n",
                                     why.empty() ? "no buffer" : why.c_str(), static_cast<int>(code));
            device_.reset();
        }
    }
    clockStart_ = Now();
    clockBase_ = 0;
    return true;
}

void Playback::StopSound() {
    if (buffer_) {
        buffer_->Stop();
        buffer_.reset();
    }
    if (device_ && !primaryWasPlaying_) device_->StopPrimary();
    device_.reset();
    soundClock_ = false;
}

uint32_t Playback::lengthMs() const { return decoder_ ? decoder_->durationMs() : 0; }

void Playback::ToClock(uint32_t position) {
    soundClock_ = false;
    clockBase_ = position;
    clockStart_ = Now();
}

void Playback::UpdateSoundClock() {
    if (!buffer_ || !soundClock_) return;
    uint32_t play = 0, write = 0;
    if (buffer_->GetCurrentPosition(&play, &write) != platform::kAudioOk || play >= ringBytes_ || write >= ringBytes_) {
        soundGaveUp_ = true;
        ToClock(soundBaseMs_ + static_cast<uint32_t>(played_ * 1000 / bytesPerSecond_));
        return;
    }
    const uint32_t moved = (play + ringBytes_ - lastPlay_) % ringBytes_;
    lastPlay_ = play;
    const uint32_t now = Now();
    const uint64_t before = played_;
    played_ += moved;
    if (played_ > written_) {
        // The ring ran dry: the clock waits, and what comes next is written at the device's write
        // cursor.
        played_ = written_;
        writeOffset_ = write;
        written_ = played_ + (write + ringBytes_ - play) % ringBytes_;
    }
    if (played_ > before) soundMovedAt_ = now;
    if (now - soundMovedAt_ >= kSoundStallMs) {
        const uint32_t position = soundBaseMs_ + static_cast<uint32_t>(played_ * 1000 / bytesPerSecond_);
        if (!decoderEnded_ || QueuedBytes() > 0)
            MVReport::outputText("PlayIntroAvi: the sound stands still at %u ms; the clock takes over.\n", position);
        soundGaveUp_ = true;
        ToClock(position);
    }
}

uint32_t Playback::positionMs() {
    UpdateSoundClock();
    if (soundClock_) return lastPosition_ = soundBaseMs_ + static_cast<uint32_t>(played_ * 1000 / bytesPerSecond_);
    return lastPosition_ = clockBase_ + (Now() - clockStart_);
}

void Playback::FeedSound() {
    if (!buffer_) return;
    UpdateSoundClock();
    const uint32_t block = buffer_->format().blockAlign();
    const uint64_t inRing = written_ - played_;
    if (inRing >= ringBytes_) return;
    uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(ringBytes_ - inRing, QueuedBytes()));
    bytes -= bytes % block;
    if (bytes == 0) return;
    platform::SoundBuffer::Span span;
    if (buffer_->Lock(writeOffset_, bytes, &span) != platform::kAudioOk) return;
    const uint8_t* from = queued_.data() + queuedStart_;
    if (span.first) std::memcpy(span.first, from, span.firstBytes);
    if (span.second) std::memcpy(span.second, from + span.firstBytes, span.secondBytes);
    const uint32_t done = span.firstBytes + span.secondBytes;
    buffer_->Unlock(span);
    queuedStart_ += done;
    if (queuedStart_ == queued_.size()) {
        queued_.clear();
        queuedStart_ = 0;
    } else if (queuedStart_ > queued_.size() / 2) {
        queued_.erase(queued_.begin(), queued_.begin() + static_cast<ptrdiff_t>(queuedStart_));
        queuedStart_ = 0;
    }
    writeOffset_ = (writeOffset_ + done) % ringBytes_;
    written_ += done;
    if (!soundClock_ && !soundGaveUp_) {
        // The first sound: the position follows it from here.
        soundBaseMs_ = lastPosition_;
        uint32_t write = 0;
        buffer_->GetCurrentPosition(&lastPlay_, &write);
        buffer_->Play(true);
        soundClock_ = true;
        soundMovedAt_ = Now();
    }
}

// The decoder's picture, scaled to the frame, waits in picture_ while decoding goes on: the sound
// that belongs before the next picture lies behind this one in the file.
void Playback::TakeFrame() {
    framePending_ = false;
    if (!g_frame.exists()) return;
    if (picture_.size() != g_frame.size) picture_ = OwnedSurface16(g_frame.size);
    const Surface16 s = picture_.view();
    if (!decoder_->ScaleFrame(s.pixels, s.width, s.height, s.pitch)) return;
    picturePending_ = true;
    pictureMs_ = nextFrameMs_;
}

void Playback::ShowPicture() {
    picturePending_ = false;
    if (g_frame.exists() && picture_.size() == g_frame.size) {
        const Surface16 to = g_frame.view(), from = picture_.view();
        for (int32_t y = 0; y < to.height; ++y) std::copy_n(from.row(y), to.width, to.row(y));
        MarkFrameChanged();
        PresentFrame();
    }
    ++framesShown_;
    if (g_frameHook) g_frameHook(framesShown_);
}

Outcome Playback::Pass() {
    if (!decoder_ || failed_) return Outcome::Ended;
    // Every message waiting is taken (the loop rests between passes), up to the first that ends
    // the movie.
    WindowMessage m;
    for (int taken = 0; taken < kMessagesPerPass && PeekWindowMessage(&m); ++taken) {
        switch (m.kind) {
            case WindowMessageKind::KeyDown:
            case WindowMessageKind::LButtonDown:
            case WindowMessageKind::Restore:  // the window menu's restore ends it too
                return Outcome::Aborted;
            case WindowMessageKind::Quit:
            case WindowMessageKind::Close:
                // The program is to end: the movie ends and the main loop gets the message.
                PostWindowMessage(m);
                return Outcome::Quit;
            default:
                break;  // taken, not passed on
        }
    }
    uint32_t position = positionMs();
    for (int step = 0; step < kStepsPerPass; ++step) {
        if (picturePending_ && pictureMs_ <= position) {
            // One picture a pass: the input is looked at between pictures, late ones too.
            ShowPicture();
            break;
        }
        if (framePending_) {
            if (picturePending_) break;
            TakeFrame();
            continue;
        }
        if (decoderEnded_) break;
        if (soundClock_ && QueuedBytes() > size_t{kQueueSeconds} * bytesPerSecond_) break;
        switch (decoder_->Next()) {
            case platform::VideoDecoder::Step::Video:
                framePending_ = true;
                nextFrameMs_ = static_cast<uint32_t>(std::clamp<int64_t>(decoder_->frameTimeMs(), 0, UINT32_MAX));
                break;
            case platform::VideoDecoder::Step::Audio: {
                if (!buffer_) break;
                const auto& samples = decoder_->audio();
                if (QueuedBytes() > size_t{2 * kQueueSeconds} * bytesPerSecond_) {
                    if (!droppedLogged_)
                        MVReport::outputText("PlayIntroAvi: sound decoded far ahead of its playing is dropped.\n");
                    droppedLogged_ = true;
                    break;
                }
                const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
                queued_.insert(queued_.end(), bytes, bytes + samples.size() * sizeof(int16_t));
                break;
            }
            case platform::VideoDecoder::Step::End:
                decoderEnded_ = true;
                break;
            case platform::VideoDecoder::Step::Error:
                MVReport::error("PlayIntroAvi: the movie ends at %u ms: %s.\n", position, decoder_->error().c_str());
                failed_ = true;
                return Outcome::Ended;
        }
    }
    FeedSound();
    if (decoderEnded_ && !framePending_ && !picturePending_) {
        const bool soundDone = !buffer_ || !soundClock_ || (QueuedBytes() == 0 && played_ >= written_);
        if (soundDone) return Outcome::Ended;
    }
    if (lengthMs() > 0 && position > lengthMs() + kOverrunMs) return Outcome::Ended;
    return Outcome::Playing;
}

uint32_t Playback::RestMs() const {
    if (failed_) return 0;
    if (picturePending_) return pictureMs_ > lastPosition_ ? std::min(kLongestRestMs, pictureMs_ - lastPosition_) : 0;
    return decoderEnded_ ? kLongestRestMs : 0;
}

}  // namespace AviPlayer

namespace {

std::string FindIntroAvi() {
    for (const std::string& path : {CApp::get_HDpath("music\\intro.avi"), CApp::get_CDpath("music\\intro.avi")})
        if (!path.empty() && platform::fs::IsReadableRegularFile(path)) return path;
    return "";
}

}  // namespace

bool PlayIntroAvi() {
    if (!MainWindowExists()) {
        MVReport::outputText("PlayIntroAvi: no main window shown.\n");
        return false;
    }
    const bool musicWasOn = MusicManager::isMusicOn();
    MusicManager::SetMusicOn(false);
    const bool effectsShut = SoundManager::isSoundOn() && SoundManager::IsAvailable();
    if (effectsShut) SoundManager::Shutdown();  // the movie's sound takes the device
    auto giveBack = [&] {
        MusicManager::SetMusicOn(musicWasOn);
        if (effectsShut) SoundManager::Init();
    };
    const std::string path = FindIntroAvi();
    if (path.empty()) {
        MVReport::outputText("PlayIntroAvi: no music\\intro.avi.\n");
        giveBack();
        return false;
    }
    auto playback = std::make_unique<AviPlayer::Playback>();
    if (!playback->Open(path)) {
        giveBack();
        return false;
    }

    MainWindowState().introPlaying = true;
    MouseManager::EnableCursor(0);
    FocusMainWindow();
    // The movie covers the whole client from the frame buffer's first pixel.
    const int32_t ringStart = g_frame.ringStart;
    const Point gameAreaOffset = g_gameAreaOffset;
    g_frame.ringStart = 0;
    g_gameAreaOffset = Point{0, 0};

    AviPlayer::Outcome outcome;
    while ((outcome = playback->Pass()) == AviPlayer::Outcome::Playing) {
        const uint32_t rest = playback->RestMs();
        if (rest) platform::GetClock().SleepMs(rest);
    }
    const uint32_t position = playback->positionMs(), frames = playback->framesShown();
    playback.reset();  // the sound stops and the device is given up

    MouseManager::EnableCursor(1);
    MainWindowState().introPlaying = false;
    g_frame.ringStart = ringStart;
    g_gameAreaOffset = gameAreaOffset;
    if (g_frame.exists()) {
        const Surface16 s = g_frame.view();
        for (int32_t y = 0; y < s.height; ++y) std::fill_n(s.row(y), s.width, uint16_t{0});
    }
    MarkFrameChanged();
    GetPresentationHost().invalidateView();
    giveBack();
    const char* how = outcome == AviPlayer::Outcome::Aborted ? "ended by the player"
                      : outcome == AviPlayer::Outcome::Quit  ? "ended by a quit"
                                                             : "played to its end";
    MVReport::outputText("PlayIntroAvi: %s at %u ms, %u pictures.\n", how, position, frames);
    return true;
}
