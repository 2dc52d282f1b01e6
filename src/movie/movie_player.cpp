/*
 * Plays a movie by reading chunks ahead into a video ring and a sound ring, decoding sound as it
 * is read and frames when their turn comes. A feeder copies the sound into a looping stream and
 * sets the movie clock from the frame number stored with each sound entry. The playback loop
 * measures its own frame count against that clock and waits or leaves frames unshown. Atomic queue
 * counters pass sound entries between the two, and the state word in the options carries start,
 * pause, stop and end. The feeder must be joined before the stream and the rings are released.
 */
#include "movie/movie_player.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "core/app/mv_report.h"
#include "core/text/language_section.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace movie {

namespace {

// The bad-input kinds logged once per movie.
enum LoggedKind : uint32_t {
    kLogShortLength = 1,
    kLogUnknownTag = 2,
    kLogSoundWithoutSound = 4,
    kLogSoundTooLong = 8,
    kLogVideoTooLong = 16,
    kLogCut = 32,
    kLogBadHeader = 64,
    kLogPassedTooLong = 128,
};

// Shared by all movies of the process, not kept per movie. DrawSubtitle draws nothing while one of
// the first three is null.
SubtitleMeasureFn g_measure = nullptr;
SubtitleDrawFn g_draw = nullptr;
const LanguageSection* g_subtitles = nullptr;
MoviePlayer::FeederMode g_feederMode = MoviePlayer::FeederMode::Thread;

platform::Clock& Clk() { return platform::GetClock(); }

// Each kind is one bit of loggedKinds, so a damaged file cannot flood the log. Play makes a fresh
// state, which clears the bits for the next movie.
bool LogOnce(MoviePlayerState& s, uint32_t kind) {
    if (s.loggedKinds & kind) return false;
    s.loggedKinds |= kind;
    return true;
}

bool TagIs(const uint8_t tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }
bool TagIn(const uint8_t tag[4], std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (TagIs(tag, n)) return true;
    return false;
}

// The file ends here (end tag, end of file, cut chunk, read error, bad length).
int32_t EndOfFile(MoviePlayerState& s) {
    // Final for this state: ReadChunk and ReadAhead return at once when it is set. A chunk that
    // was waiting for room is given up.
    s.endOfFile = true;
    s.pending = false;
    s.pendingSoundRead = false;
    return kReadEnd;
}

// Reads exactly bytes; false (the file ended, logged) when they are not all there.
bool ReadExactly(MoviePlayerState& s, uint8_t* into, uint32_t bytes) {
    if (bytes == 0) return true;
    const int64_t got = s.file->Read(into, bytes);
    if (got == static_cast<int64_t>(bytes)) return true;
    if (LogOnce(s, kLogCut))
        MVReport::warning("MoviePlayer::ReadChunk: the file is cut short or cannot be read; the movie ends there.\n");
    return false;
}

// Passes over a payload; false when the file cannot go on.
bool SkipPayload(MoviePlayerState& s, uint32_t bytes) {
    if (bytes == 0 || s.file->Skip(bytes)) return true;
    if (LogOnce(s, kLogCut)) MVReport::warning("MoviePlayer::ReadChunk: a chunk passes the file's end.\n");
    return false;
}

// A chunk passed over as an error (-2), or the end when its payload is not all there.
int32_t SkipAsError(MoviePlayerState& s, uint32_t bytes, uint32_t kind, const char* why) {
    if (LogOnce(s, kind)) MVReport::warning("MoviePlayer::ReadChunk: %s; passed over.\n", why);
    return SkipPayload(s, bytes) ? kReadError : EndOfFile(s);
}

// The chunk header has already been consumed from the file, so it is kept here for the next
// ReadChunk call to try again. A video payload is then still unread; a sound payload lies in
// soundPayload.
void MakePending(MoviePlayerState& s, const uint8_t tag[4], uint32_t payload) {
    s.pending = true;
    std::memcpy(s.pendingTag, tag, 4);
    s.pendingPayload = payload;
}

template <typename Entry>
size_t QueuedSpans(const Entry* queue, const uint8_t* ring, uint32_t read, uint32_t write, RingSpan* out) {
    // The counters run on without being wrapped and are reduced only where they index the queue.
    // The second limit keeps the result inside the caller's array of kQueueEntries spans.
    size_t n = 0;
    for (uint32_t i = read; i != write && n < kQueueEntries; ++i, ++n) {
        const Entry& e = queue[i % kQueueEntries];
        out[n] = {static_cast<uint32_t>(e.data - ring), e.bytes};
    }
    return n;
}

// Runs the feeder's rounds that are due by the clock when the tests step the feeder themselves.
void RunManualFeeder(MoviePlayerState& s) {
    if (g_feederMode != MoviePlayer::FeederMode::Manual) return;
    const uint32_t now = Clk().TickCount();
    // The unsigned difference stays right when the tick count wraps. The limit of 1000 rounds
    // bounds the work of one call after a long jump of the clock.
    for (int i = 0; i < 1000 && now - s.manualFeederTick >= kFeederRoundMs; ++i) {
        // Moves by one round, not to now, so that time short of a full round counts towards the
        // next call.
        s.manualFeederTick += kFeederRoundMs;
        MoviePlayer::FeederRound(s);
    }
}

// PlaybackPass waits through this function: with a manual feeder nothing else would move the movie
// clock during a wait.
void Sleep(MoviePlayerState& s, uint32_t ms) {
    Clk().SleepMs(ms);
    RunManualFeeder(s);
}

// Writes bytes into the stream at its write position: a copy of data, or silence for null.
void WriteStream(MoviePlayerState& s, const uint8_t* data, uint32_t bytes) {
    if (s.noDevice || !s.stream || bytes == 0) return;
    platform::SoundBuffer::Span span;
    int32_t code = s.stream->Lock(s.streamWritePos, bytes, &span);
    // One restore and one more try. If that fails too the bytes are dropped, while FeederRound
    // still moves on, so the movie does not stop for it.
    if (code == platform::kAudioBufferLost) {
        s.stream->Restore();
        code = s.stream->Lock(s.streamWritePos, bytes, &span);
    }
    if (code != platform::kAudioOk) return;
    if (data) {
        // The locked range can run over the end of the looping buffer and then comes in two
        // pieces, the second from the buffer's start.
        std::memcpy(span.first, data, span.firstBytes);
        if (span.second) std::memcpy(span.second, data + span.firstBytes, span.secondBytes);
    } else {
        std::memset(span.first, 0, span.firstBytes);
        if (span.second) std::memset(span.second, 0, span.secondBytes);
    }
    s.stream->Unlock(span);
}

// The play cursor: the stream's, or one that moves by the time passed at the file's byte rate.
uint32_t PlayCursor(MoviePlayerState& s) {
    if (!s.noDevice && s.stream) {
        // A lost buffer comes back stopped: restored and started again, or its cursor (and with
        // it the movie's clock) would stand still.
        uint32_t status = 0;
        if (s.stream->GetStatus(&status) == platform::kAudioOk && (status & platform::kBufferLost))
            s.stream->Restore();
        if (s.stream->GetStatus(&status) == platform::kAudioOk && !(status & platform::kBufferPlaying))
            s.stream->Play(true);
        uint32_t play = 0, write = 0;
        if (s.stream->GetCurrentPosition(&play, &write) == platform::kAudioOk) return play % s.streamSize;
        // Without a position the write place is returned, which FeederRound takes as no free room.
        return s.streamWritePos;
    }
    const uint32_t now = Clk().TickCount();
    const uint32_t elapsed = now - s.simulatedTick;
    s.simulatedTick = now;
    // At 22050 frames of 4 bytes, 15 ms make 1323 bytes: the cursor moves 1320 and the other 3 are
    // kept as 3000 thousandths. The next 15 ms then give 1326, so 1324 with 2000 kept.
    const uint64_t bytesPerSecond = uint64_t(s.streamRate) * kSoundFrameBytes;
    const uint64_t total = uint64_t(elapsed) * bytesPerSecond + s.simulatedRemainder;
    uint64_t advance = total / 1000;
    s.simulatedRemainder = total % 1000;
    // Whole frames, and never a whole lap (the span between the cursors would read as empty).
    advance = std::min<uint64_t>(advance & ~uint64_t{3}, s.streamSize - kSoundFrameBytes);
    s.simulatedRemainder += (total / 1000 - advance) * 1000;
    // After a long gap the time still owed is held to one lap of the stream.
    s.simulatedRemainder = std::min<uint64_t>(s.simulatedRemainder, uint64_t(s.streamSize) * 1000);
    s.simulatedCursor = static_cast<uint32_t>((s.simulatedCursor + advance) % s.streamSize);
    return s.simulatedCursor;
}

// The rings of the last movie closed, kept for the next one: a movie played after another takes
// their memory instead of a megabyte of fresh pages (in the sanitizer builds, where memory this
// large is mapped anew for each allocation, that was a third of a short movie's time). A movie
// may open and close on its playback thread: the lock guards them.
struct SpareRings {
    std::mutex lock;
    std::vector<uint8_t> video, sound;
};
SpareRings& Spare() {
    static SpareRings* spare = new SpareRings;  // never destroyed: a playback thread may outlive exit
    return *spare;
}

// The feeder must have ended before this, since CloseFile gives away the ring it reads. The state
// word 6 is stored last, after the state is deleted, so it tells another thread that closing is
// done.
void CloseState(MovieOptions& options) {
    MoviePlayerState* s = options.state;
    options.durationMs = s->endTick - s->startTick;
    MoviePlayer::CloseFile(*s);
    MoviePlayer::CloseSoundDevice(*s);
    MovieVideo::Shutdown(options, s->video);
    options.state = nullptr;
    delete s;
    std::atomic_ref<uint32_t>(options.stateWord).store(6);
}

}  // namespace

// ---- files --------------------------------------------------------------------------------------

int64_t MemoryMovieFile::Read(uint8_t* into, uint32_t bytes) {
    // A read that crosses failFrom returns the bytes before it, and the next one fails. With
    // failFrom 10 and enough data, a read of 8 at position 8 gives 2 bytes, then -1.
    if (pos_ >= failFrom) return -1;
    const uint64_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    uint64_t n = std::min<uint64_t>(bytes, left);
    if (pos_ + n > failFrom) n = failFrom - pos_;
    if (n) std::memcpy(into, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

// Negative counts go back, as OpenFile needs after looking at the first tag. A move outside the
// data fails and leaves the position as it was; landing exactly on the end is allowed.
bool MemoryMovieFile::Skip(int64_t bytes) {
    if (bytes < 0) {
        if (uint64_t(-bytes) > pos_) return false;
        pos_ -= uint64_t(-bytes);
        return true;
    }
    if (pos_ + uint64_t(bytes) > bytes_.size()) return false;
    pos_ += uint64_t(bytes);
    return true;
}

std::unique_ptr<DiskMovieFile> DiskMovieFile::Open(const std::string& path) {
    std::FILE* f = platform::fs::OpenRegularFile(path, "rb");
    if (!f) return nullptr;
    // The buffer has to be set before any other operation on the stream. If that fails the handle
    // is closed here, as no object owns it yet.
    if (std::setvbuf(f, nullptr, _IOFBF, kIoBufferBytes) != 0) {
        std::fclose(f);
        return nullptr;
    }
    auto d = std::unique_ptr<DiskMovieFile>(new DiskMovieFile);
    d->file_ = f;
    return d;
}

DiskMovieFile::~DiskMovieFile() {
    if (file_) std::fclose(file_);
}

int64_t DiskMovieFile::Read(uint8_t* into, uint32_t bytes) {
    const size_t n = std::fread(into, 1, bytes, file_);
    // A short count at the file's end is returned as it is, 0 included; only a read error becomes
    // -1, which ReadChunk reports.
    if (n < bytes && std::ferror(file_)) return -1;
    return static_cast<int64_t>(n);
}

// fseek accepts a place past the end of a regular file, so a payload that is cut short shows at
// the next read and not here.
bool DiskMovieFile::Skip(int64_t bytes) { return std::fseek(file_, static_cast<long>(bytes), SEEK_CUR) == 0; }

namespace MoviePlayer {

void SetFeederMode(FeederMode mode) { g_feederMode = mode; }
void SetSubtitleMeasureFn(SubtitleMeasureFn fn) { g_measure = fn; }
void SetSubtitleDrawFn(SubtitleDrawFn fn) { g_draw = fn; }
void SetSubtitleSection(const LanguageSection* section) { g_subtitles = section; }

// Finds one unbroken place for an entry, or -1. In a ring of 100 with the write position at 90, 20
// bytes go to offset 0, and the last 10 stay unused for that lap; 10 bytes would still fit at 90.
int64_t RingPlace(uint32_t ringSize, uint32_t writePos, std::span<const RingSpan> queued, uint32_t bytes) {
    if (bytes > ringSize) return -1;
    const uint64_t at = uint64_t(writePos) + bytes > ringSize ? 0 : writePos;
    for (const RingSpan& q : queued) {
        if (q.bytes == 0) continue;
        // Both ranges exclude their end, so an entry may begin exactly where a queued one stops.
        if (at < uint64_t(q.offset) + q.bytes && uint64_t(q.offset) < at + bytes) return -1;
    }
    return static_cast<int64_t>(at);
}

// ---- reading ------------------------------------------------------------------------------------

bool ReadSoundHeader(std::span<const uint8_t> payload, SoundFormat* out) {
    SoundFormat f;  // 16 bits, 1 channel, 22050 per second, coding 0
    // The first four bytes are passed over. A payload that holds no more than that leaves the
    // defaults above in place.
    size_t pos = 4;
    const size_t end = payload.size();
    // Records before the marker are passed over.
    while (pos < end) {
        const uint8_t code = payload[pos++];
        if (code == 0xFD) break;
        if (pos >= end) break;
        // Here pos stands on the record's length byte: one for that byte, then the record itself.
        pos += 1 + size_t{payload[pos]};
    }
    while (pos < end) {
        const uint8_t code = payload[pos++];
        if (code == 0x8A || pos >= end) break;
        const size_t n = payload[pos++];
        if (pos + n > end) break;
        uint32_t v = 0;
        // Big-endian. A record longer than four bytes keeps its last four, as the earlier ones are
        // shifted out.
        for (size_t i = 0; i < n; ++i) v = (v << 8) | payload[pos + i];
        pos += n;
        int32_t value = static_cast<int32_t>(v);
        if (n >= 1 && n <= 3) {
            const uint32_t bits = static_cast<uint32_t>(8 * n);
            // Values of one to three bytes are signed. 0x56 0x22 is 22050, but 48000 needs three
            // bytes, 0x00 0xBB 0x80, because the two bytes 0xBB 0x80 read as -17536.
            if (v & (1u << (bits - 1))) value = static_cast<int32_t>(v | ~((1u << bits) - 1));
        }
        switch (code) {
            case 0x81: f.bits = value; break;
            case 0x82: f.channels = value; break;
            case 0x83: f.coding = value; break;
            case 0x84: f.rate = value; break;
            default: break;
        }
    }
    *out = f;
    // The format has been written out even when it is refused, so that ParseSoundHeader can name
    // its values in the log.
    return f.rate >= 4000 && f.rate <= 48000 && (f.channels == 1 || f.channels == 2) && f.bits == 16 &&
           (f.coding == kSoundPcm16 || f.coding == kSoundAdpcm || f.coding == kSoundIma);
}

// ReadChunk has already limited the length. A refused format is not an error for the movie:
// hasSound goes to 0, and sound data chunks that follow are passed over.
int32_t ParseSoundHeader(MoviePlayerState& s, uint32_t payloadLength) {
    s.soundPayload.resize(payloadLength);
    if (!ReadExactly(s, s.soundPayload.data(), payloadLength)) return EndOfFile(s);
    SoundFormat f;
    if (ReadSoundHeader(s.soundPayload, &f)) {
        s.format = f;
    } else {
        if (LogOnce(s, kLogBadHeader))
            MVReport::warning("MoviePlayer::ParseSoundHeader: %d channels, %d bits, %d per second, coding %d cannot "
                              "be played; the movie plays without sound.\n",
                              f.channels, f.bits, f.rate, f.coding);
        s.options->hasSound = 0;
    }
    return kReadSoundHeader;
}

// Room is looked for before anything is read. When there is none the file still stands at the
// payload, and ReadChunk keeps the tag and length for a later try.
int32_t QueueVideoChunk(MoviePlayerState& s, uint32_t payloadLength, int32_t kind) {
    RingSpan spans[kQueueEntries];
    const uint32_t read = s.videoRead.load(), write = s.videoWrite.load();
    const size_t n = QueuedSpans(s.videoQueue, s.videoRing.data(), read, write, spans);
    const int64_t at = s.videoQueued.load() >= kQueueEntries
                           ? -1
                           : RingPlace(kVideoRingBytes, s.videoWritePos, {spans, n}, payloadLength);
    if (at < 0) return kReadWaiting;
    uint8_t* data = s.videoRing.data() + at;
    if (!ReadExactly(s, data, payloadLength)) return EndOfFile(s);
    VideoQueueEntry& e = s.videoQueue[write % kQueueEntries];
    // The entry takes the counter's value before it rises, so the first frame is number 0. Data
    // points into the ring, which must therefore not be resized while entries are queued.
    e = {data, payloadLength, s.frameCounter.load(), kind};
    s.videoWritePos = static_cast<uint32_t>(at) + payloadLength;
    s.videoWrite.fetch_add(1);
    s.videoQueued.fetch_add(1);
    s.frameCounter.fetch_add(1);
    return kReadVideo;
}

int32_t ReadChunk(MoviePlayerState& s) {
    if (s.endOfFile) return kReadEnd;
    uint8_t tag[4];
    uint32_t payload = 0;
    // A chunk that found no room comes back here with its header already read; its payload limits
    // were checked the first time and are checked again below.
    if (s.pending) {
        std::memcpy(tag, s.pendingTag, 4);
        payload = s.pendingPayload;
        s.pending = false;
    } else {
        uint8_t header[kChunkHeader];
        const int64_t got = s.file->Read(header, kChunkHeader);
        // No bytes at all at a chunk boundary is the ordinary end and is not logged, unlike a
        // partial header.
        if (got == 0) return EndOfFile(s);
        if (got != kChunkHeader) {
            if (LogOnce(s, kLogCut))
                MVReport::warning("MoviePlayer::ReadChunk: a chunk header is cut short or cannot be read.\n");
            return EndOfFile(s);
        }
        std::memcpy(tag, header, 4);
        const uint32_t length = ReadLe32(header + 4);
        // The stored length includes the chunk header, so a smaller one would wrap the subtraction
        // below into a huge payload.
        if (length < kChunkHeader) {
            if (LogOnce(s, kLogShortLength))
                MVReport::warning("MoviePlayer::ReadChunk: a chunk of length %u; the movie ends there.\n", length);
            return EndOfFile(s);
        }
        payload = length - kChunkHeader;
    }

    int32_t result;
    if (TagIn(tag, {"SCHl", "lHCS", "1SNh"})) {
        if (payload > kMaxSoundPayload)
            return SkipAsError(s, payload, kLogSoundTooLong, "a sound chunk's payload is over 32768 bytes");
        return ParseSoundHeader(s, payload);
    }
    if (TagIs(tag, "CSt2")) {
        if (!SkipPayload(s, payload)) return EndOfFile(s);
        // The payload of this tag is not looked at: the format is fixed at two channels, 22050 per
        // second and 16 bits.
        s.format = SoundFormat{2, 22050, 16, kSoundIma};
        return kReadSoundHeader;
    }
    if (TagIn(tag, {"SCDl", "1SNd", "SNDC", "CDNS"})) {
        if (!s.options->hasSound)
            return SkipAsError(s, payload, kLogSoundWithoutSound, "sound data in a movie without sound");
        if (payload > kMaxSoundPayload)
            return SkipAsError(s, payload, kLogSoundTooLong, "a sound chunk's payload is over 32768 bytes");
        result = DecodeSoundChunk(s, payload);
    } else if (TagIn(tag, {"SCCl", "lCCS", "SCLl", "lLCS"})) {
        if (payload > kMaxSoundPayload && LogOnce(s, kLogPassedTooLong))
            MVReport::warning("MoviePlayer::ReadChunk: a sound chunk's payload is over 32768 bytes; passed over.\n");
        return SkipPayload(s, payload) ? kReadPassed : EndOfFile(s);
    } else if (TagIn(tag, {"SCEl", "1SNe", "SEND"})) {
        // A sound end tag ends the reading of the whole file, whatever follows it. Entries already
        // queued are still played.
        return EndOfFile(s);
    } else {
        int32_t kind = 0;
        if (TagIn(tag, {"VKey", "yeKV"})) kind = 1;
        else if (TagIn(tag, {"VDlt", "tlDV"})) kind = 2;
        else if (TagIn(tag, {"klBV", "VBl2"})) kind = 3;
        else if (TagIn(tag, {"VMbk", "VMb2"})) kind = 4;
        if (kind == 0) return SkipAsError(s, payload, kLogUnknownTag, "a chunk of an unknown tag");
        if (payload > kMaxVideoPayload)
            return SkipAsError(s, payload, kLogVideoTooLong, "a video chunk's payload is over 700000 bytes");
        result = QueueVideoChunk(s, payload, kind);
    }
    // Only the two queueing calls can give kReadWaiting; the other branches have returned by now.
    if (result == kReadWaiting) MakePending(s, tag, payload);
    return result;
}

int32_t DecodeSoundChunk(MoviePlayerState& s, uint32_t payloadLength) {
    // While a chunk waits for room its payload stays in soundPayload, and this flag keeps a retry
    // from reading the file again.
    if (!s.pendingSoundRead) {
        s.soundPayload.resize(payloadLength);
        if (!ReadExactly(s, s.soundPayload.data(), payloadLength)) return EndOfFile(s);
        s.pendingSoundRead = true;
    }
    const std::span<const uint8_t> payload(s.soundPayload.data(), payloadLength);
    // The decoded size is worked out first, so a chunk without room returns before s.decoder is
    // used. Decoding runs once per chunk, in file order.
    const uint32_t bytes = DecodedSoundBytes(s.format, payload);
    RingSpan spans[kQueueEntries];
    // Pairs with the feeder's release of soundRead: once the new value is seen, the feeder has
    // finished copying from the freed part of the ring.
    const uint32_t read = s.soundRead.load(std::memory_order_acquire), write = s.soundWrite.load();
    const size_t n = QueuedSpans(s.soundQueue, s.soundRing.data(), read, write, spans);
    const int64_t at = s.soundQueued.load(std::memory_order_acquire) >= kQueueEntries
                           ? -1
                           : RingPlace(kSoundRingBytes, s.soundWritePos, {spans, n}, bytes);
    if (at < 0) return kReadWaiting;
    uint8_t* out = s.soundRing.data() + at;
    DecodeSoundPayload(s.format, s.decoder, payload, out);
    s.pendingSoundRead = false;
    // Two sound chunks in one pass mean no frame came between them, so from the next sound chunk
    // on the movie counts as sound only.
    if (!s.options->soundOnly && s.twoSoundsLastPass) s.options->soundOnly = 1;
    // Without frames the sound chunks move the frame counter themselves; otherwise QueueVideoChunk
    // does. The entry takes the value after that step, and the feeder later makes it the clock.
    if (s.options->soundOnly) s.frameCounter.fetch_add(1);
    s.soundQueue[write % kQueueEntries] = {out, bytes, s.frameCounter.load()};
    s.soundWritePos = static_cast<uint32_t>(at) + bytes;
    s.soundWrite.fetch_add(1, std::memory_order_release);
    // Raised last and with release, because the feeder tests this count first and then reads the
    // entry and its bytes.
    s.soundQueued.fetch_add(1, std::memory_order_release);
    return kReadSound;
}

void ReadAhead(MoviePlayerState& s) {
    if (s.endOfFile) return;
    // One full queue stops reading for both, since chunks can only be taken in file order.
    if (s.soundQueued.load() >= kQueueHigh || s.videoQueued.load() >= kQueueHigh) return;
    const int32_t first = ReadChunk(s);
    int32_t last = first;
    bool twoSounds = false;
    // A movie with sound is expected to alternate, so one pass reads a frame and its sound. Two
    // frames in a row switch the sound off for the rest of the movie.
    if (first == kReadVideo && s.options->hasSound) {
        last = ReadChunk(s);
        if (last == kReadVideo) {
            s.options->hasSound = 0;
            MVReport::message("MoviePlayer::ReadAhead: two video chunks in a row; the movie goes on without sound.\n");
        }
    } else if (first == kReadSound && (!s.options->soundOnly || s.soundQueued.load() < kQueueHigh)) {
        last = ReadChunk(s);
        twoSounds = last == kReadSound;
    }
    // Kept for the next pass, where DecodeSoundChunk decides on sound only.
    s.twoSoundsLastPass = twoSounds;
    s.lastReadAhead = s.endOfFile ? kReadEnd : last;
}

int32_t OpenFile(const std::string& fileName, MoviePlayerState& s) {
    MovieOptions& o = *s.options;
    if (o.flags & kCallerFile) {
        // The caller's handle is borrowed: CloseFile drops the pointer and leaves the file open,
        // while ownFile is closed.
        s.file = o.file;
    } else {
        s.ownFile = DiskMovieFile::Open(fileName);
        s.file = s.ownFile.get();
    }
    if (!s.file) return 1;
    // The first tag says whether the movie has sound; it is read again as the first chunk.
    uint8_t tag[kChunkHeader];
    const int64_t got = s.file->Read(tag, 4);
    // Goes back by what was really read, so a file shorter than a tag is also restored.
    if (got > 0 && !s.file->Skip(-got)) return 1;
    o.hasSound = got == 4 && (TagIs(tag, "SCHl") || TagIs(tag, "1SNh") || TagIs(tag, "CSt2")) ? 1 : 0;
    {
        SpareRings& spare = Spare();
        std::lock_guard<std::mutex> guard(spare.lock);
        // Only the exchange needs the lock; the clearing below works on memory this state alone
        // holds.
        s.videoRing.swap(spare.video);
        s.soundRing.swap(spare.sound);
    }
    // Gives the rings their full size once. Queue entries point into them, so they keep that size
    // until CloseFile.
    s.videoRing.assign(kVideoRingBytes, 0);
    s.soundRing.assign(kSoundRingBytes, 0);
    s.soundPayload.reserve(kMaxSoundPayload);
    s.lastReadAhead = kReadPassed;

    // Initial read-ahead, until the queues hold enough to start, a chunk must wait, or the end.
    bool anyVideo = false;
    // Nothing takes entries out yet, so a chunk that waits for room would wait for good here. The
    // loop leaves it to the first playback passes.
    while (!s.endOfFile && !s.pending) {
        if (s.soundQueued.load() >= kQueueHigh || s.videoQueued.load() >= kQueueHigh) break;
        if (o.hasSound ? s.soundQueued.load() >= kQueueHigh - 1 : s.videoQueued.load() >= kQueueHigh - 2) break;
        const int reads = o.hasSound ? 2 : 1;
        for (int r = 0; r < reads && !s.endOfFile && !s.pending; ++r) {
            if (s.soundQueued.load() >= kQueueHigh || s.videoQueued.load() >= kQueueHigh) break;
            if (ReadChunk(s) == kReadVideo) anyVideo = true;
        }
    }
    if (s.endOfFile) s.lastReadAhead = kReadEnd;
    // No frame in the read-ahead makes it a sound-only movie, in which ReadAhead and the frame
    // counter go by the sound chunks.
    o.soundOnly = anyVideo ? 0 : 1;
    return 0;
}

void CloseFile(MoviePlayerState& s) {
    s.ownFile.reset();
    s.file = nullptr;
    {
        SpareRings& spare = Spare();
        std::lock_guard<std::mutex> guard(spare.lock);
        // Only a ring of full size is worth keeping. The swap brings back whatever the spare held,
        // and the empty vectors below free that.
        if (s.videoRing.capacity() >= kVideoRingBytes) spare.video.swap(s.videoRing);
        if (s.soundRing.capacity() >= kSoundRingBytes) spare.sound.swap(s.soundRing);
    }
    std::vector<uint8_t>().swap(s.videoRing);
    std::vector<uint8_t>().swap(s.soundRing);
    for (VideoQueueEntry& e : s.videoQueue) e = {};
    s.videoQueued.store(0);
    if (s.options->hasSound) {
        for (SoundQueueEntry& e : s.soundQueue) e = {};
        s.soundQueued.store(0);
    }
}

// ---- sound --------------------------------------------------------------------------------------

void OpenSoundDevice(MoviePlayerState& s) {
    MovieOptions& o = *s.options;
    if (!(o.flags & kPlaySound)) return;
    // The caller's device comes first. Having none at all is no failure: CreateAudioBuffer then
    // runs the clock without one.
    s.device = o.soundDevice;
    if (!s.device) {
        int32_t code = 0;
        std::string error;
        s.device = platform::OpenAudioDevice(&code, &error);
        s.ownDevice = s.device != nullptr;
        if (!s.device && !error.empty())
            MVReport::warning("MoviePlayer::OpenSoundDevice: %s; the movie and the game run silent.\n", error.c_str());
    }
    if (!s.device) o.primaryBufferBytes = 0;
    s.askedStreamSize = (o.flags & kPrimaryBufferSize) && o.primaryBufferBytes ? o.primaryBufferBytes : kStreamBytes;
}

void CloseSoundDevice(MoviePlayerState& s) {
    // Stopped only if this movie started it, so other sounds on a shared device go on.
    if (s.device && s.startedPrimary) s.device->StopPrimary();
    s.startedPrimary = false;
    s.device.reset();
    s.ownDevice = false;
}

void CreateAudioBuffer(MoviePlayerState& s) {
    // Assumed until a buffer really plays; each failure below therefore ends in the simulated
    // stream.
    s.noDevice = true;
    if (s.device) {
        int32_t code = 0;
        platform::PcmFormat pcm;
        // The stream is stereo with 16 bits whatever the file has, so 4 bytes per frame hold
        // throughout the feeder.
        pcm.channels = 2;
        pcm.rate = static_cast<uint32_t>(s.format.rate);
        pcm.bits = 16;
        s.stream = s.device->CreateBuffer(pcm, s.askedStreamSize, false, &code);
        bool ok = s.stream != nullptr;
        if (ok) {
            s.stream->SetFrequency(pcm.rate);
            s.streamSize = s.stream->size();
            if (!s.device->PrimaryPlaying()) s.startedPrimary = s.device->PlayPrimary() == platform::kAudioOk;
            ok = s.streamSize >= kSoundFrameBytes * 2 && s.stream->Play(true) == platform::kAudioOk;
        }
        if (ok) {
            s.noDevice = false;
        } else {
            MVReport::warning("MoviePlayer::CreateAudioBuffer: no stream buffer (code %d); the movie plays silent.\n",
                              static_cast<int>(code));
            s.stream.reset();
        }
    }
    if (s.noDevice) {
        // Gives the simulated stream a size and cursor of its own, so FeederRound works the same
        // with or without a device.
        s.streamSize = kStreamBytes;
        s.simulatedCursor = 0;
        s.simulatedRemainder = 0;
    }
    s.streamRate = static_cast<uint32_t>(std::max(s.format.rate, 1));
    s.simulatedTick = Clk().TickCount();
    s.manualFeederTick = s.simulatedTick;
    s.streamWritePos = 0;
    s.entryWritten = 0;
    // Stored last with release: the feeder thread may already be running, and it reads the plain
    // fields above only after seeing this flag.
    s.streamStarted.store(true, std::memory_order_release);
}

// The feeder uses the stream without a lock, so it must have been stopped before this.
void ReleaseAudioBuffer(MoviePlayerState& s) {
    if (s.stream) s.stream->Stop();
    s.stream.reset();
    s.streamStarted.store(false);
}

void FeederRound(MoviePlayerState& s) {
    if (!s.streamStarted.load(std::memory_order_acquire)) return;
    const uint32_t size = s.streamSize;
    const uint32_t play = PlayCursor(s);
    // The room from the write position round to the play cursor: size 1000, play 200 and write 800
    // give 400. Equal positions give 0 and count as full, so a write must not be mistaken for a
    // whole free lap.
    const uint32_t free = (play + size - s.streamWritePos) % size;
    if (s.soundQueued.load(std::memory_order_acquire) > 0) {
        const uint32_t read = s.soundRead.load();
        const SoundQueueEntry e = s.soundQueue[read % kQueueEntries];
        const uint32_t remaining = e.bytes - s.entryWritten;
        // An entry that fits is written whole; one larger than half the stream can never wait for
        // that much room, so it goes in parts as the room comes.
        uint32_t n = 0;
        if (remaining <= free)
            n = remaining;
        else if (e.bytes > size / 2)
            n = free & ~(kSoundFrameBytes - 1);
        // An entry of half the stream or less waits until it fits whole. For a larger one, say 600
        // bytes in a stream of 1000 with 303 free, 300 go in now. An empty entry falls through and
        // is finished at once.
        if (n == 0 && remaining != 0) return;
        WriteStream(s, e.data + s.entryWritten, n);
        s.streamWritePos = (s.streamWritePos + n) % size;
        s.entryWritten += n;
        if (s.entryWritten < e.bytes) return;
        s.entryWritten = 0;
        // The ring space is freed only after the last byte is copied. The clock is set before the
        // count falls, so a reader that sees the queue empty also finds the clock up to date.
        s.soundRead.fetch_add(1, std::memory_order_release);
        s.clock.exchange(e.frame);
        s.soundQueued.fetch_sub(1, std::memory_order_release);
    } else {
        // Silence covers the free part, or the looping stream would repeat old sound. The clock
        // moves one frame per round, so the playback loop does not stall for lack of sound.
        WriteStream(s, nullptr, free);
        s.streamWritePos = (s.streamWritePos + free) % size;
        s.clock.fetch_add(1);
    }
}

// Swapping in 1 both asks and answers: a 0 found there is the request to stop, and the 1 left
// behind tells StopAudioThread that it was seen.
void AudioThread(MoviePlayerState* s) {
    Clk().SleepMs(kFeederRoundMs);
    if (s->runWord.exchange(1) == 0) return;
    do {
        FeederRound(*s);
        Clk().SleepMs(kFeederRoundMs);
    } while (s->runWord.exchange(1) != 0);
}

int32_t StartAudioThread(MoviePlayerState& s) {
    if (g_feederMode == FeederMode::Fails) return 1;
    if (g_feederMode == FeederMode::Manual) return 0;
    // Set before the thread exists, or its first exchange could find 0 and end at once.
    s.runWord.store(1);
    try {
        s.feeder = std::thread(AudioThread, &s);
    } catch (const std::system_error&) {
        MVReport::error("MoviePlayer::StartAudioThread: the feeder thread cannot be made.\n");
        return 1;
    }
    s.feederStarted = true;
    return 0;
}

int32_t StopAudioThread(MoviePlayerState& s) {
    if (!s.feederStarted) return 1;
    // After the 0 is written, the loop repeats the exchange until it finds a 1, which the thread
    // has put there on its way out. Without a thread, as in manual mode, the function has already
    // returned 1.
    s.runWord.exchange(0);
    while (s.runWord.exchange(0) == 0) Clk().SleepMs(kStopStepMs);
    s.feeder.join();
    s.feederStarted = false;
    return 0;
}

// ---- playback -----------------------------------------------------------------------------------

void DrawSubtitle(MoviePlayerState& s) {
    MovieOptions& o = *s.options;
    Surface16 back;
    if (o.flags & kCallerBuffers) {
        // The width in 16-bit pixels, so a doubled frame is twice as wide.
        const int32_t w = o.frameWidth * ((o.flags & kDoubleWidth) ? 2 : 1);
        if (!o.callerBuffers[0] || w <= 0 || o.frameHeight <= 0) return;
        back = Surface16(static_cast<uint16_t*>(o.callerBuffers[0]), w, o.frameHeight, w);
    } else {
        const MovieVideoState& v = s.video;
        // The surface pitch is in bytes, and Surface16 counts in pixels.
        const int32_t pitch = v.surfacePitch / 2;
        if (pitch <= 0 || v.surfaceHeight <= 0 || v.surfaces[0].size() < size_t(v.surfacePitch) * v.surfaceHeight)
            return;
        back = Surface16(reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(v.surfaces[0].data())), pitch,
                         v.surfaceHeight, pitch);
    }
    if (!g_subtitles || !g_measure || !g_draw) return;
    int index = -1;
    // PlaybackPass raises framesShown after drawing, so at this point it is the number of the
    // frame being drawn.
    const CWideString* text = g_subtitles->getStrForFrame(static_cast<int>(o.framesShown), &index);
    if (!text) return;
    const int32_t width = g_measure(text->text());
    // The subtitle's rectangle, and never past the surface.
    back.clip = Rect{0, 0, std::min(639, back.width), std::min(469, back.height)};
    // Centred on a width of 640: a text 200 wide starts at x = 220.
    g_draw(back, text->text(), Point{(640 - width) / 2, kSubtitleY}, kSubtitleColour);
}

bool StartPlayback(MovieOptions& o) {
    MoviePlayerState& s = *o.state;
    if ((o.flags & kOwnThread) && (o.flags & kThreadPriority))
        MVReport::message("MoviePlayer::RunPlayback: the thread keeps its priority (%d asked).\n", o.threadPriority);
    if (StartAudioThread(s) != 0) return false;
    o.lateness = 0;
    s.startTick = Clk().TickCount();
    // The first PlaybackPass finds this 1, replaces it by 2 and returns without playing; the
    // second finds its own 2 and begins.
    std::atomic_ref<uint32_t>(o.stateWord).store(1);
    return true;
}

bool PlaybackPass(MovieOptions& o) {
    MoviePlayerState& s = *o.state;
    std::atomic_ref<uint32_t> word(o.stateWord);
    // Writes 2 and looks at what was there: 2 means nobody has asked for anything, 3 asks for a
    // pause, 4 for the end.
    uint32_t old = word.exchange(2);
    if (old == 3) {
        word.exchange(3);
        for (;;) {
            Sleep(s, kPauseStepMs);
            // During a pause 3 is put back at each step. Another value from outside is restored
            // and judged below: 2 goes on with this pass, 4 ends the movie.
            const uint32_t v = word.exchange(3);
            if (v != 3) {
                word.exchange(v);
                old = v;
                break;
            }
        }
    }
    if (old == 4) return false;
    if (old != 2) return true;

    Sleep(s, 0);
    ReadAhead(s);
    // Made only after reading has begun, as the stream's rate comes from the sound header.
    if (!s.streamStarted.load() && o.hasSound) {
        CreateAudioBuffer(s);
        s.clock.exchange(0);
    }
    if (s.videoQueued.load() > 0) {
        VideoQueueEntry& e = s.videoQueue[s.videoRead.load() % kQueueEntries];
        const std::span<const uint8_t> payload(e.data, e.bytes);
        // One frame of lateness is tolerated. Beyond that a frame is not presented, but kinds 1
        // and 2 are still decoded, because the next delta frame builds on their picture.
        if (o.lateness <= 1) {
            MovieVideo::RenderFrame(o, s.video, e.kind, payload);
            DrawSubtitle(s);
            MovieVideo::Present(o, s.video);
            o.framesOnScreen = o.framesShown;
        } else if (e.kind == 1 || e.kind == 2) {
            MovieVideo::RenderFrame(o, s.video, e.kind, payload);
        }
        if ((o.flags & kAbortCallback) && o.abort && o.abort() != 0) return false;
        // The payload is no longer used from here; raising videoRead lets QueueVideoChunk write
        // over its place in the ring.
        e = {};
        s.videoRead.fetch_add(1);
        s.videoQueued.fetch_sub(1);
        MovieVideo::SwapSurfaces(o, s.video);
    }
    // Counts passes, also those without a queued frame, so a sound-only movie keeps pace with the
    // clock too.
    ++o.framesShown;
    // Everything read has been played once the file has ended (a chunk that waits for room, or a
    // run of passed-over chunks, leaves the queues empty for a moment only).
    if (s.videoQueued.load() == 0 && (!o.hasSound || s.soundQueued.load() == 0) && s.endOfFile) return false;
    if (!o.hasSound) return true;
    // With target 10 and 12 frames passed the loop sleeps until the target reaches 12. Signed
    // 64-bit values are needed as the target can lie below zero at the start, and the number of
    // tries is limited in case the clock stands still.
    int64_t target = int64_t{s.clock.load()} - kPaceLead;
    for (uint32_t i = 0; i < kPaceTries && int64_t{o.framesShown} - target >= 1; ++i) {
        Sleep(s, 0);
        Sleep(s, kPaceSleepMs);
        target = int64_t{s.clock.load()} - kPaceLead;
    }
    // With target 15 and 12 frames passed the lateness is 3, so the next frame is not presented.
    o.lateness = static_cast<uint32_t>(std::max<int64_t>(0, target - int64_t{o.framesShown}));
    return true;
}

void EndPlayback(MovieOptions& o) {
    MoviePlayerState& s = *o.state;
    s.endTick = Clk().TickCount();
    // The feeder is joined before the stream it writes to is released. The word 5 follows once
    // both are gone.
    StopAudioThread(s);
    ReleaseAudioBuffer(s);
    std::atomic_ref<uint32_t>(o.stateWord).store(5);
}

void RunPlayback(MovieOptions& o) {
    // A failed start also ends at 5, so Play, when it waits for a playback thread, does not wait
    // for good.
    if (!StartPlayback(o)) {
        ReleaseAudioBuffer(*o.state);
        std::atomic_ref<uint32_t>(o.stateWord).store(5);
        return;
    }
    while (PlaybackPass(o)) {
    }
    EndPlayback(o);
}

void PlaybackThread(MovieOptions* o) {
    // The thread closes the movie itself, so the state is already deleted when WaitForEnd joins
    // it.
    RunPlayback(*o);
    CloseState(*o);
}

// Returns the record only when a playback thread was started. Null stands both for a failure and
// for a movie played to its end on the calling thread.
MovieOptions* Play(const std::string& fileName, MovieOptions& o) {
    auto state = std::make_unique<MoviePlayerState>();
    state->options = &o;
    o.framesShown = 0;
    o.framesOnScreen = 0;
    if (!(o.flags & kColourLevel)) o.colourLevel = 100;
    if (OpenFile(fileName, *state) != 0) {
        MVReport::warning("MoviePlayer::Play: '%s' cannot be opened.\n", fileName.c_str());
        return nullptr;
    }
    // Ownership passes to the record here, and CloseState deletes the state; before this point a
    // failed open frees it by itself.
    o.state = state.release();
    OpenSoundDevice(*o.state);
    MovieVideo::Init(o, o.state->video);
    std::atomic_ref<uint32_t> word(o.stateWord);
    word.store(0);
    if (o.flags & kOwnThread) {
        try {
            // The thread holds the record's address, so the record must stay in place until
            // WaitForEnd. Destroying or replacing a thread object that was not joined would end
            // the program.
            o.playbackThread = std::make_shared<std::thread>(PlaybackThread, &o);
        } catch (const std::system_error&) {
            MVReport::error("MoviePlayer::Play: the playback thread cannot be made.\n");
            CloseState(o);
            return nullptr;
        }
        // Until the loop runs (or has already ended).
        for (;;) {
            const uint32_t old = word.exchange(1);
            uint32_t expected = 1;
            if (old == 2 || old >= 5) {
                // The exchange above overwrote the word just to look at it. The old value goes
                // back only if the 1 is still there, so a newer value from the playback thread is
                // not lost.
                word.compare_exchange_strong(expected, old);
                break;
            }
            platform::GetClock().SleepMs(kPauseStepMs);
        }
        return &o;
    }
    RunPlayback(o);
    CloseState(o);
    return nullptr;
}

void WaitForEnd(MovieOptions& o) {
    // Does nothing for a movie played without its own thread, and may be called again after the
    // join.
    if (o.playbackThread && o.playbackThread->joinable()) o.playbackThread->join();
    o.playbackThread.reset();
}

}  // namespace MoviePlayer

}  // namespace movie
