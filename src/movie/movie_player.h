// The movie player: reads a movie file of tagged chunks that interleave sound and video, reads
// ahead into a video ring and a sound ring with a queue of 24 chunks each, decodes sound at once
// into 16-bit stereo PCM (movie_sound.*) that a feeder thread hands to a looping SoundBuffer of the
// audio device, and shows one video chunk per pass of its playback loop (movie_video.*), paced by
// the clock the feeder moves as it writes sound; a subtitle from a language section is drawn on
// each frame, and the caller's abort callback may end the playback after any frame.
//
// Threads: the playing thread (the caller's, or the player's own with kOwnThread) reads, decodes,
// fills both queues and shows frames; the feeder thread drains the sound queue. They share the
// sound queue through the atomic counters of MoviePlayerState only (single producer, single
// consumer: an entry is filled, then the write index and the count go up; the feeder copies it,
// then the read index goes up, the clock is set and the count goes down), the clock, the run word
// and the stream's started flag; the caller controls a threaded loop only through exchanges of
// MovieOptions::stateWord. Time and sleeps come from platform::GetClock().
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "movie/movie_options.h"
#include "movie/movie_sound.h"
#include "movie/movie_video.h"

class LanguageSection;
struct Surface16;

namespace platform {
class AudioDevice;
class SoundBuffer;
}  // namespace platform

namespace movie {

// Flags of MovieOptions::flags that only the player reads.
constexpr uint32_t kPrimaryBufferSize = 0x400000;  // the stream takes the primary buffer's size
constexpr uint32_t kPlaySound = 0x800000;          // play the sound

// Sizes fixed by the reader.
constexpr uint32_t kQueueEntries = 24;
constexpr uint32_t kQueueHigh = 22;  // read-ahead stops at this many queued chunks of either kind
constexpr uint32_t kVideoRingBytes = 700000, kSoundRingBytes = 300000;
constexpr uint32_t kMaxSoundPayload = 32768, kMaxVideoPayload = 700000;
constexpr uint32_t kStreamBytes = 32768;
constexpr uint32_t kIoBufferBytes = 16384;
constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kFeederRoundMs = 15;
constexpr uint32_t kPaceSleepMs = 3, kPaceTries = 102, kPaceLead = 5;
constexpr uint32_t kPauseStepMs = 20, kStopStepMs = 10;
constexpr int32_t kSubtitleY = 200;
constexpr uint16_t kSubtitleColour = 31;

// Results of ReadChunk.
constexpr int32_t kReadEnd = -1, kReadError = -2, kReadSoundHeader = 0, kReadVideo = 1, kReadSound = 2,
                  kReadWaiting = 3, kReadPassed = 4;

// The movie file as the player reads it: the player's own over a file, or the caller's (flag
// kCallerFile, MovieOptions::file). Read returns the bytes read (fewer at the end), -1 on an error.
class MovieFile {
  public:
    virtual ~MovieFile() = default;
    virtual int64_t Read(uint8_t* into, uint32_t bytes) = 0;
    // Moves the position by bytes from where it stands; false when it cannot.
    virtual bool Skip(int64_t bytes) = 0;
};

// A movie file in memory (tests, the fuzz target and the bench).
class MemoryMovieFile : public MovieFile {
  public:
    explicit MemoryMovieFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    int64_t Read(uint8_t* into, uint32_t bytes) override;
    bool Skip(int64_t bytes) override;
    // Reads fail from this offset on (a read error in mid-file).
    uint64_t failFrom = UINT64_MAX;

  private:
    std::span<const uint8_t> bytes_;
    uint64_t pos_ = 0;
};

// A movie file on disk through a 16384-byte buffer.
class DiskMovieFile : public MovieFile {
  public:
    static std::unique_ptr<DiskMovieFile> Open(const std::string& path);
    ~DiskMovieFile() override;
    int64_t Read(uint8_t* into, uint32_t bytes) override;
    bool Skip(int64_t bytes) override;

  private:
    std::FILE* file_ = nullptr;
};

// A queued chunk's place in its ring.
struct RingSpan {
    uint32_t offset = 0, bytes = 0;
};

struct SoundQueueEntry {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t frame = 0;
};
struct VideoQueueEntry {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t frame = 0;
    int32_t kind = 0;  // 1 to 4; 0: empty
};

// The player's own state, made zeroed by Play and freed when the movie closes.
struct MoviePlayerState {
    MovieOptions* options = nullptr;
    std::unique_ptr<MovieFile> ownFile;
    MovieFile* file = nullptr;

    std::vector<uint8_t> videoRing, soundRing;
    uint32_t videoWritePos = 0, soundWritePos = 0;
    std::vector<uint8_t> soundPayload;  // one sound chunk's payload while it is decoded

    SoundFormat format;
    SoundDecoderState decoder;

    SoundQueueEntry soundQueue[kQueueEntries];
    VideoQueueEntry videoQueue[kQueueEntries];
    std::atomic<uint32_t> soundRead{0}, soundWrite{0}, videoRead{0}, videoWrite{0};
    std::atomic<uint32_t> videoQueued{0}, soundQueued{0};
    std::atomic<uint32_t> frameCounter{0};
    std::atomic<uint32_t> clock{0};

    bool endOfFile = false;
    int32_t lastReadAhead = kReadPassed;
    // A chunk whose header was read but whose payload waits for room in its ring.
    bool pending = false;
    uint8_t pendingTag[4] = {};
    uint32_t pendingPayload = 0;
    bool pendingSoundRead = false;  // the sound payload is already in soundPayload
    bool twoSoundsLastPass = false; // the last read-ahead pass read two sound chunks
    uint32_t loggedKinds = 0;       // bad-input kinds already logged once

    // The stream buffer.
    std::atomic<bool> streamStarted{false};
    uint32_t streamSize = 0, streamWritePos = 0;
    uint32_t streamRate = 22050;  // the stream's frames per second (a later sound header changes only the decoding)
    bool noDevice = true;
    uint32_t simulatedCursor = 0;
    uint32_t simulatedTick = 0;
    uint64_t simulatedRemainder = 0;
    uint32_t askedStreamSize = kStreamBytes;
    std::unique_ptr<platform::SoundBuffer> stream;
    std::shared_ptr<platform::AudioDevice> device;
    bool ownDevice = false;
    uint32_t entryWritten = 0;  // bytes of the entry at the sound read index already in the stream
    uint32_t manualFeederTick = 0;  // the feeder's schedule when the tests step it
    bool startedPrimary = false;

    // The feeder thread.
    std::atomic<uint32_t> runWord{0};
    std::thread feeder;
    bool feederStarted = false;

    MovieVideoState video;
    uint32_t startTick = 0, endTick = 0;
};

// The subtitle's measure and draw functions, in the form of the unicode text engine's.
using SubtitleMeasureFn = int32_t (*)(const char16_t* text);
using SubtitleDrawFn = void (*)(const Surface16& target, const char16_t* text, Point at, uint16_t colour);

namespace MoviePlayer {

// Plays the movie: with kOwnThread returns the options once the thread's loop runs (the caller
// ends it through the state word and WaitForEnd); otherwise returns null after the movie ended.
// Null at once when the file or the rings cannot be had (nothing shown).
MovieOptions* Play(const std::string& fileName, MovieOptions& options);
// Joins the player's own thread after its loop has ended and the state is closed.
void WaitForEnd(MovieOptions& options);

// 0; 1 when the file cannot be opened; 2 when a ring cannot be had.
int32_t OpenFile(const std::string& fileName, MoviePlayerState& state);
int32_t ReadChunk(MoviePlayerState& state);
int32_t QueueVideoChunk(MoviePlayerState& state, uint32_t payloadLength, int32_t kind);
int32_t ParseSoundHeader(MoviePlayerState& state, uint32_t payloadLength);
// The sound format of a header's payload into format; false (format as before) when the payload
// gives a format the decoders cannot play.
bool ReadSoundHeader(std::span<const uint8_t> payload, SoundFormat* format);
void ReadAhead(MoviePlayerState& state);
void CloseFile(MoviePlayerState& state);

// Where a payload of bytes goes in a ring: at the write pointer, or at the ring's start when it
// would pass the end; -1 while that place overlaps a span still queued (the chunk then waits).
int64_t RingPlace(uint32_t ringSize, uint32_t writePos, std::span<const RingSpan> queued, uint32_t bytes);

// The playback loop: RunPlayback is StartPlayback, PlaybackPass until it returns false, then
// EndPlayback. A pass is one turn of the loop, pacing included.
void RunPlayback(MovieOptions& options);
bool StartPlayback(MovieOptions& options);
bool PlaybackPass(MovieOptions& options);
void EndPlayback(MovieOptions& options);
void PlaybackThread(MovieOptions* options);

void OpenSoundDevice(MoviePlayerState& state);
void CloseSoundDevice(MoviePlayerState& state);
void CreateAudioBuffer(MoviePlayerState& state);
void ReleaseAudioBuffer(MoviePlayerState& state);
// Non-zero when the thread cannot be made.
int32_t StartAudioThread(MoviePlayerState& state);
int32_t StopAudioThread(MoviePlayerState& state);
void AudioThread(MoviePlayerState* state);
// One round of the feeder (the thread runs it every 15 ms; tests step it alone).
void FeederRound(MoviePlayerState& state);

void SetSubtitleMeasureFn(SubtitleMeasureFn fn);
void SetSubtitleDrawFn(SubtitleDrawFn fn);
void SetSubtitleSection(const LanguageSection* section);
void DrawSubtitle(MoviePlayerState& state);

// For tests: the feeder thread is not started (StartAudioThread succeeds without one), so that a
// test steps FeederRound itself; or it cannot be made at all.
enum class FeederMode { Thread, Manual, Fails };
void SetFeederMode(FeederMode mode);

}  // namespace MoviePlayer

}  // namespace movie
