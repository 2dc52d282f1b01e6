// The record a caller of the movie player fills and the player writes back, and its flags. Shared
// by the player (movie_player.*), the video output (movie_video.*) and the frame decoders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/gfx/geometry.h"

namespace platform {
class AudioDevice;
}

namespace movie {

// Flags of MovieOptions::flags.
enum MovieFlag : uint32_t {
    kAddFrameX = 0x1,            // add frame x to the frame's position
    kAddFrameY = 0x2,            // add frame y
    kCentreX = 0x4,              // centre horizontally on the screen surface
    kCentreY = 0x8,              // centre vertically
    kLineDouble = 0x10,          // each frame line twice
    kLineSkip = 0x20,            // each frame line once on every second screen line
    kDoubleWidth = 0x40,         // the decoders write each pixel twice
    kDestWidth = 0x80,           // destination width from the record
    kDestHeight = 0x100,         // destination height from the record
    kCallerBuffers = 0x800,      // the caller's frame buffers are used and the caller presents
    kOwnThread = 0x10000,        // play on a thread of the player's own
    kThreadPriority = 0x20000,   // the thread priority field is used
    kAbortCallback = 0x40000,    // the abort callback is used
    kCallerFile = 0x80000,       // the open file handle is the caller's
    kColourLevel = 0x100000,     // the colour level is the caller's (else 100)
    kNoPaletteObject = 0x4000000,
};

// The screen's pixel format as found from its masks.
struct MoviePixelFormat {
    int redBits = 5, greenBits = 5, blueBits = 5;
    int redShift = 10, greenShift = 5, blueShift = 0;
    uint32_t mask = 0x7FFF;  // the combined colour mask
    int depth = 15;          // 8, 15 or 16
};

struct MoviePlayerState;  // movie_player.h
class MovieFile;         // movie_player.h

using MovieAbortFn = int (*)();

struct MovieOptions {
    uint32_t flags = 0;
    MoviePlayerState* state = nullptr;  // set by the player while a movie is open
    // The screen surface: our frame buffer (or a test's buffer) with its masks.
    Surface16 screen;
    uint32_t screenRedMask = 0x7C00, screenGreenMask = 0x03E0, screenBlueMask = 0x001F;
    MoviePixelFormat format;  // as found by MovieVideo::Init
    // The caller's two frame buffers (flag 0x800): frame width x height 16-bit pixels each (x 2
    // with flag 0x40), or 32-bit pixels where the decoders write pairs.
    void* callerBuffers[2] = {nullptr, nullptr};
    int32_t frameHeight = 0, frameWidth = 0;
    int32_t frameX = 0, frameY = 0;
    int32_t destWidth = 0, destHeight = 0;
    int32_t colourLevel = 100;
    uint32_t hasSound = 0;
    uint32_t soundOnly = 0;
    uint32_t durationMs = 0;
    uint32_t framesShown = 0;
    // The frame counter's value when the last frame put on the screen was presented: that frame's
    // number from 0 (a late frame is passed without being shown, so this can stand behind).
    uint32_t framesOnScreen = 0;
    uint32_t lateness = 0;
    uint32_t stateWord = 0;
    int32_t threadPriority = 0;
    MovieAbortFn abort = nullptr;
    // The size in bytes of each of the caller's frame buffers (flag 0x800); 0: they hold the first
    // frame, and a later larger frame is skipped as with our own surfaces.
    size_t callerBufferBytes = 0;
    // The player's fields beyond these: the caller's open file (flag 0x80000), the audio device of
    // the sound effects (none: the player opens its own) with its primary buffer's size in bytes,
    // and the player's own thread (flag 0x10000), joined by MoviePlayer::WaitForEnd.
    MovieFile* file = nullptr;
    std::shared_ptr<platform::AudioDevice> soundDevice;
    uint32_t primaryBufferBytes = 0;
    std::shared_ptr<std::thread> playbackThread;
};

}  // namespace movie
