// The intro's fall-back player for "music/intro.avi", over the platform's movie decoder
// (platform/video_decoder.h: FFmpeg's libraries behind our own reader and whitelists): pictures
// scaled over the whole client into the frame buffer and presented as every frame is, the sound
// on a buffer of the audio device that the sound effects give up for the movie.
//
// Main thread only: the loop decodes, presents and feeds the sound itself, one pass at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace platform {
class AudioDevice;
class SoundBuffer;
class VideoDecoder;
}  // namespace platform

// Plays the fall-back movie in the main window until it ends, a key or the left button ends it, or
// the program is asked to quit (the quit is posted again). Returns false when there was nothing
// playable (logged).
bool PlayIntroAvi();

namespace AviPlayer {

// Told after each picture shown, while the frame buffer still holds it, with the count of
// pictures shown so far (from 1): the unattended driver's input script. Null: none.
using FrameHook = void (*)(uint32_t framesShown);
void SetFrameHook(FrameHook hook);

// How a pass of the loop ended the movie.
enum class Outcome { Playing, Ended, Aborted, Quit };

// One playback and its loop, a pass at a time (PlayIntroAvi runs it; tests step it).
class Playback {
  public:
    Playback();
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Opens the file and the sound (a movie without sound, or without a device, runs on the
    // clock). False, logged, when it is not a playable movie.
    bool Open(const std::string& path);
    // One pass: takes the waiting messages (a key down or the left button ends the movie, a quit
    // or a close ends it and is posted again, anything else is dropped), shows the picture that
    // is due, feeds the sound. Playing until the movie has ended.
    Outcome Pass();
    // Length and position in ms: the sound's clock while the sound plays, else the clock's.
    uint32_t lengthMs() const;
    uint32_t positionMs();
    uint32_t framesShown() const { return framesShown_; }
    bool hasSound() const { return buffer_ != nullptr; }
    // The ms a loop may rest before its next pass.
    uint32_t RestMs() const;

  private:
    void FeedSound();
    void UpdateSoundClock();
    void ToClock(uint32_t position);
    void TakeFrame();
    void ShowPicture();
    void StopSound();
    size_t QueuedBytes() const { return queued_.size() - queuedStart_; }

    std::unique_ptr<platform::VideoDecoder> decoder_;
    std::shared_ptr<platform::AudioDevice> device_;
    std::unique_ptr<platform::SoundBuffer> buffer_;
    bool primaryWasPlaying_ = false;
    uint32_t bytesPerSecond_ = 0;
    uint32_t ringBytes_ = 0;
    uint32_t writeOffset_ = 0, lastPlay_ = 0;
    uint64_t written_ = 0, played_ = 0;
    std::vector<uint8_t> queued_;  // decoded sound bytes not yet in the ring, from queuedStart_
    size_t queuedStart_ = 0;
    bool soundClock_ = false;       // the position follows the sound
    bool soundGaveUp_ = false;      // the sound's clock stood still: the clock's for good
    bool droppedLogged_ = false;
    uint32_t soundBaseMs_ = 0;      // the position when the sound started
    uint32_t soundMovedAt_ = 0;     // when the sound's clock last moved (clock ticks)
    uint32_t clockStart_ = 0;       // ticks at the position clockBase_
    uint32_t clockBase_ = 0;
    uint32_t lastPosition_ = 0;
    bool framePending_ = false;    // the decoder holds a picture not yet taken
    OwnedSurface16 picture_;       // the next picture to show, scaled to the frame
    bool picturePending_ = false;
    uint32_t pictureMs_ = 0;
    bool decoderEnded_ = false;
    bool failed_ = false;
    uint32_t framesShown_ = 0;
    uint32_t nextFrameMs_ = 0;
};

}  // namespace AviPlayer
