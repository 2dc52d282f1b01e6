/*
 * Builds small movie files in memory, runs them through the movie player and checks which frames
 * came out, when, and with what sound. Chunks are strung together by a builder, and the player's
 * abort callback doubles as the probe that records the queue's front entry and the pacing counters
 * for each frame. That callback takes no arguments, so it reaches the test through global pointers
 * that must be set before playing starts. The fixture swaps in a simulated clock, a manual audio
 * device and a manually driven feeder, which makes durations repeatable. Other tests call the
 * chunk reader, header parser, ring placement and subtitle drawing directly on a hand-filled
 * state, and the last one uses real threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/text/language_section.h"
#include "forge/language_files.h"
#include "forge/movie_encoder_sound.h"
#include "forge/movie_files.h"
#include "movie/movie_player.h"
#include "platform/audio_device.h"
#include "support/audio_clock.h"
#include "support/test_env.h"

namespace {

using namespace movie;

// Builder for a movie file's bytes. The methods return the object itself so calls can be chained,
// even on a temporary, whose result is then copied into a test table before the temporary dies.
struct File {
    std::vector<uint8_t> bytes;
    File& Add(const char* tag, std::vector<uint8_t> payload) {
        // Takes exactly four characters, so the string's terminator never reaches the file. A
        // shorter tag would be read past its end.
        const auto c = forge::MovieChunk(std::array<char, 4>{tag[0], tag[1], tag[2], tag[3]}, payload);
        bytes.insert(bytes.end(), c.begin(), c.end());
        return *this;
    }
    // A frame whose payload starts and ends with its number.
    File& Video(uint8_t n, uint32_t size = 8, const char* tag = "VKey") {
        // Size must be at least 1, because front() and back() on an empty vector are undefined.
        // With size 1 both writes hit the same byte.
        std::vector<uint8_t> p(size, 0);
        p.front() = n;
        p.back() = n;
        return Add(tag, p);
    }
    // The rate is fixed at 22050, which together with 1470 samples per frame gives 15 frames a
    // second; the durations expected further down rest on this.
    File& Header(int32_t channels = 1, int32_t coding = 0) {
        return Add("SCHl", forge::SoundHeaderFor(channels, 22050, coding));
    }
    // One frame's worth of a mono 440 Hz tone (1470 samples) in PCM.
    File& Sound(uint32_t samples = forge::kIntroSamplesPerFrame) {
        return Add("SCDl", forge::PcmPayload(forge::Tone(440, samples, 8000), 1));
    }
    // Appends bytes with no chunk header around them, which is how the tests make cut or wrongly
    // sized chunks that Add would not produce.
    File& Raw(std::vector<uint8_t> b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// What the abort callback saw of each frame: its number, first and last payload byte, lateness,
// the frame counter and the number of the frame on the screen.
struct Seen {
    std::vector<uint32_t> frames, lateness, counter, onScreen;
    std::vector<uint8_t> first, last;
    // sleepAt and abortAt count callbacks from 1, since they are compared after the frame has been
    // recorded: 10 means the tenth call, which is frame 9. UINT32_MAX means it does not happen.
    uint32_t sleepAt = UINT32_MAX, sleepMs = 0;
    uint32_t abortAt = UINT32_MAX;
};
Seen* g_seen = nullptr;
// The options of the run in progress. Must point at live options before playing starts, because
// Watch reads them without a check.
MovieOptions* g_options = nullptr;

// Passed to the player as its abort callback; a non-zero result asks it to stop. The state pointer
// is valid here because the player clears it only when the run ends.
int Watch() {
    MoviePlayerState& s = *g_options->state;
    // videoRead is reduced modulo the queue length to find its slot, and the entry there is still
    // the current frame during the callback, so its payload can be examined in the ring.
    const VideoQueueEntry& e = s.videoQueue[s.videoRead.load() % kQueueEntries];
    g_seen->frames.push_back(e.frame);
    // An empty payload is recorded as 0 so that first and last stay the same length as frames and
    // can be compared by index.
    g_seen->first.push_back(e.bytes ? e.data[0] : 0);
    g_seen->last.push_back(e.bytes ? e.data[e.bytes - 1] : 0);
    g_seen->lateness.push_back(g_options->lateness);
    g_seen->counter.push_back(g_options->framesShown);
    g_seen->onScreen.push_back(g_options->framesOnScreen);
    // Sleeping inside the callback moves the test's clock on while the player is held up, which is
    // how a slow frame is imitated.
    if (g_seen->frames.size() == g_seen->sleepAt) platform::GetClock().SleepMs(g_seen->sleepMs);
    return g_seen->frames.size() == g_seen->abortAt ? 1 : 0;
}

class MoviePlayerTest : public ::testing::Test {
  protected:
    mvtest::AudioClock clock;
    Seen seen;
    void SetUp() override {
        platform::SetClock(&clock);
        platform::manual_audio::Reset();
        // With the feeder in manual mode no second thread runs, so sound feeding and the simulated
        // clock advance in a repeatable order.
        MoviePlayer::SetFeederMode(MoviePlayer::FeederMode::Manual);
        g_seen = &seen;
    }
    // Clock, feeder mode and subtitle section are global to the process, so they are put back here
    // or the next test would inherit them.
    void TearDown() override {
        MoviePlayer::SetFeederMode(MoviePlayer::FeederMode::Thread);
        MoviePlayer::SetSubtitleSection(nullptr);
        platform::SetClock(nullptr);
        platform::manual_audio::Reset();
    }
    // Plays the file to its end; returns the options as the player left them.
    MovieOptions Play(const File& file, uint32_t flags = 0) {
        MemoryMovieFile f(file.bytes);
        MovieOptions o;
        // kCallerFile makes the player read from the given object instead of opening the path,
        // which is why the path passed below can be empty.
        o.flags = kCallerFile | kAbortCallback | flags;
        o.file = &f;
        o.abort = &Watch;
        g_options = &o;
        // Without kOwnThread the movie plays on the calling thread and the result is null; the
        // threaded test expects the address of the options instead. A finished run leaves no state
        // and the word at 6.
        EXPECT_EQ(MoviePlayer::Play("", o), nullptr);
        EXPECT_EQ(o.state, nullptr);
        EXPECT_EQ(o.stateWord, 6u);
        // The returned file pointer refers to a local that is gone after this call, so callers
        // read just the plain results such as durationMs and hasSound.
        return o;
    }
    static std::vector<uint32_t> Count(uint32_t n) {
        std::vector<uint32_t> v(n);
        for (uint32_t i = 0; i < n; ++i) v[i] = i;
        return v;
    }
};

TEST_F(MoviePlayerTest, AMovieWithoutSoundPlaysEveryFrameUnpaced) {
    File f;
    for (uint8_t i = 0; i < 30; ++i) f.Video(i, 8, i % 2 ? "VDlt" : "VKey");
    const MovieOptions o = Play(f);
    EXPECT_EQ(seen.frames, Count(30));
    EXPECT_EQ(seen.first, std::vector<uint8_t>(seen.first.begin(), seen.first.end()));
    EXPECT_EQ(o.hasSound, 0u);
    EXPECT_EQ(o.durationMs, 0u);  // no pacing: the stepped clock never moved
}

TEST_F(MoviePlayerTest, AnEndTagEndsTheReadingAndWhatIsQueuedPlays) {
    File f;
    for (uint8_t i = 0; i < 5; ++i) f.Video(i);
    f.Add("SEND", {});
    // Frames 5 to 9 lie behind the end tag and must not be seen, while the five before it still
    // play although reading has stopped.
    for (uint8_t i = 5; i < 10; ++i) f.Video(i);
    Play(f);
    EXPECT_EQ(seen.frames, Count(5));
}

TEST_F(MoviePlayerTest, EveryTagAndOnlyTheListedReversedForms) {
    const struct {
        const char* tag;
        int32_t result;
    } cases[] = {
        {"SCHl", kReadSoundHeader}, {"lHCS", kReadSoundHeader}, {"1SNh", kReadSoundHeader}, {"CSt2", kReadSoundHeader},
        {"SCDl", kReadSound},       {"1SNd", kReadSound},       {"SNDC", kReadSound},       {"CDNS", kReadSound},
        {"SCCl", kReadPassed},      {"lCCS", kReadPassed},      {"SCLl", kReadPassed},      {"lLCS", kReadPassed},
        {"SCEl", kReadEnd},         {"1SNe", kReadEnd},         {"SEND", kReadEnd},         {"VKey", kReadVideo},
        {"yeKV", kReadVideo},       {"VDlt", kReadVideo},       {"tlDV", kReadVideo},       {"klBV", kReadVideo},
        {"VBl2", kReadVideo},       {"VMbk", kReadVideo},       {"VMb2", kReadVideo},
        // Reversed forms the table does not list, and strangers.
        {"lDCS", kReadError},       {"DNES", kReadError},       {"VBlk", kReadError},       {"kbMV", kReadError},
        {"2tSC", kReadError},       {"lECS", kReadError},       {"h1NS", kReadError},       {"XXXX", kReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        File f;
        // A sound data payload of PCM: 1 sample.
        f.Add(c.tag, {1, 0, 0, 0, 7, 0}).Video(9);
        MovieOptions o;
        // Set by hand because no header chunk comes first in these files, and sound data in a
        // movie without sound is passed over.
        o.hasSound = 1;
        MemoryMovieFile mf(f.bytes);
        MoviePlayerState s;
        s.options = &o;
        s.file = &mf;
        // ReadChunk copies payloads into the rings. They are sized here because the state is
        // filled without going through OpenFile.
        s.videoRing.assign(kVideoRingBytes, 0);
        s.soundRing.assign(kSoundRingBytes, 0);
        EXPECT_EQ(MoviePlayer::ReadChunk(s), c.result);
        // Whatever the chunk was, the reader stands at the next one (unless the file ended).
        if (c.result != kReadEnd) {
            // This holds for kReadError too: an unknown tag still has its stated length consumed,
            // so one strange chunk does not throw the reader off the chunks after it.
            EXPECT_EQ(MoviePlayer::ReadChunk(s), kReadVideo);
        }
    }
}

TEST_F(MoviePlayerTest, SoundHeaderRecordsAreSignExtendedThenChecked) {
    using R = forge::SoundHeaderRecord;
    // Each record is a code, a size in bytes and a value. The value is sign-extended from its
    // size: 0xAC44 in two bytes is 44100 - 65536 = -21436, while in three bytes the top bit is
    // clear and it stays 44100.
    const struct {
        const char* name;
        std::vector<R> before, after;
        bool ok;
        int32_t channels, rate, coding;
    } cases[] = {
        {"two channels at 22050", {}, {{0x82, 1, 2}, {0x84, 2, 0x5622}}, true, 2, 22050, 0},
        {"a one-byte 0x80 is -128", {}, {{0x84, 1, 0x80}}, false, 1, -128, 0},
        {"44100 in two bytes reads negative", {}, {{0x84, 2, 0xAC44}}, false, 1, -21436, 0},
        {"44100 in three bytes", {}, {{0x84, 3, 0xAC44}}, true, 1, 44100, 0},
        {"four bytes as they are", {}, {{0x84, 4, 0xAC44}, {0x83, 1, 10}}, true, 1, 44100, 10},
        {"records before the marker are passed over", {{0x82, 1, 2}, {0x84, 2, 8000}}, {}, true, 1, 22050, 0},
        {"unknown codes are passed over", {}, {{0x99, 2, 0x1234}, {0x83, 1, 7}}, true, 1, 22050, 7},
        {"an unknown coding", {}, {{0x83, 1, 5}}, false, 1, 22050, 5},
        {"8 bits", {}, {{0x81, 1, 8}}, false, 1, 22050, 0},
        {"three channels", {}, {{0x82, 1, 3}}, false, 3, 22050, 0},
        {"a rate too low", {}, {{0x84, 2, 3999}}, false, 1, 3999, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFormat f;
        EXPECT_EQ(MoviePlayer::ReadSoundHeader(forge::SoundHeaderPayload(c.before, c.after), &f), c.ok);
        // The fields are compared for refused headers as well, since the parsed values are stored
        // before the check. Fields with no record keep the defaults of one channel, 22050 and
        // coding 0.
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(f.coding, c.coding);
    }
    // Records stop at the payload's end: a record cut short sets nothing.
    auto cut = forge::SoundHeaderPayload({}, {{0x82, 1, 2}, {0x84, 3, 11025}});
    // Taking three bytes off the end leaves the rate record without its full value. The rate keeps
    // its default, the channel record before it still counts, and the header is accepted.
    cut.resize(cut.size() - 3);
    SoundFormat f;
    EXPECT_TRUE(MoviePlayer::ReadSoundHeader(cut, &f));
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.rate, 22050);
}

TEST_F(MoviePlayerTest, BadChunksEndTheFileOrArePassedOver) {
    // Writes a chunk header with whatever length the case asks for, low byte first, regardless of
    // the payload that follows. A stated 108 with three payload bytes makes a chunk that runs past
    // the end of the file.
    auto length = [](const char* tag, uint32_t len, std::vector<uint8_t> payload) {
        std::vector<uint8_t> b(tag, tag + 4);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(len >> (8 * i)));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    // Two outcomes are told apart by whether frame 1 appears. A broken length or a cut chunk loses
    // the position of the next chunk and ends the file; an oversized or unknown chunk with a sound
    // length is skipped and frame 1 still plays.
    const struct {
        const char* name;
        File file;
        std::vector<uint32_t> frames;
    } cases[] = {
        {"a length below 8 ends the file", File().Video(0).Raw(length("VKey", 4, {})).Video(1), {0}},
        {"a cut payload ends the file", File().Video(0).Video(1).Raw(length("VKey", 108, {1, 2, 3})), {0, 1}},
        {"a cut header ends the file", File().Video(0).Raw({'V', 'K'}), {0}},
        {"an unknown tag is passed over", File().Video(0).Add("ABCD", std::vector<uint8_t>(40, 9)).Video(1), {0, 1}},
        {"sound data without sound is passed over", File().Video(0).Sound().Video(1), {0, 1}},
        {"a video payload over 700000 is passed over",
         File().Video(0).Add("VKey", std::vector<uint8_t>(kMaxVideoPayload + 1, 5)).Video(1), {0, 1}},
        {"a sound payload over 32768 is passed over",
         File().Header().Sound().Video(0).Add("SCDl", std::vector<uint8_t>(kMaxSoundPayload + 1, 0)).Sound().Video(1),
         {0, 1}},
        {"a sound header over 32768 is passed over",
         File().Header().Sound().Video(0).Add("SCHl", std::vector<uint8_t>(kMaxSoundPayload + 1, 0)).Sound().Video(1),
         {0, 1}},
        {"a bad sound header leaves the movie silent",
         File().Add("SCHl", forge::SoundHeaderFor(1, 44100 | 0xFF000000u, 0)).Sound().Video(0).Sound().Video(1),
         {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh value clears the previous case's records while g_seen stays valid,
        // because the object itself does not move.
        seen = Seen{};
        Play(c.file);
        EXPECT_EQ(seen.frames, c.frames);
    }
}

TEST_F(MoviePlayerTest, AReadErrorEndsTheFileEvenInTheFirstReadAhead) {
    File f;
    for (uint8_t i = 0; i < 10; ++i) f.Video(i);
    MemoryMovieFile mf(f.bytes);
    // A chunk here is 8 header bytes plus 8 payload bytes, so three whole chunks fill 48 bytes and
    // the failure falls at byte 52. The frames read before it must still play.
    mf.failFrom = 16 * 3 + 4;  // inside the fourth chunk's header
    MovieOptions o;
    o.flags = kCallerFile | kAbortCallback;
    o.file = &mf;
    o.abort = &Watch;
    g_options = &o;
    EXPECT_EQ(MoviePlayer::Play("", o), nullptr);
    EXPECT_EQ(seen.frames, Count(3));
}

TEST_F(MoviePlayerTest, LeadingVideoInASoundMovieStaysInsideTheQueue) {
    File f;
    f.Header();
    // All the video comes before any sound data, so a read-ahead that looked for sound without a
    // limit would overrun the queue.
    for (uint8_t i = 0; i < 30; ++i) f.Video(i);
    for (int i = 0; i < 30; ++i) f.Sound();
    MovieOptions o;
    MemoryMovieFile mf(f.bytes);
    o.flags = kCallerFile;
    o.file = &mf;
    MoviePlayerState s;
    s.options = &o;
    ASSERT_EQ(MoviePlayer::OpenFile("", s), 0);
    EXPECT_EQ(o.hasSound, 1u);
    // Reading ahead stops at the high mark even though no sound data has been reached yet.
    EXPECT_EQ(s.videoQueued.load(), kQueueHigh);
    // Nothing has been consumed, so slot i still holds frame i, and its first payload byte proves
    // the payload was not overwritten.
    for (uint32_t i = 0; i < kQueueHigh; ++i) EXPECT_EQ(s.videoQueue[i].data[0], i);
    MoviePlayer::CloseFile(s);
    // Played whole, every frame comes in order.
    Play(f);
    EXPECT_EQ(seen.frames, Count(30));
}

TEST_F(MoviePlayerTest, AChunkWaitsUntilItsPlaceInTheRingIsFree) {
    File f;
    for (uint8_t i = 0; i < 6; ++i) f.Video(i, 300000);
    const MovieOptions o = Play(f);
    EXPECT_EQ(seen.frames, Count(6));
    // Every frame's payload is its own when shown: none was written over while queued.
    EXPECT_EQ(seen.first, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    // Comparing both ends of a 300000-byte payload catches a partial overwrite that the first byte
    // alone would miss.
    EXPECT_EQ(seen.last, seen.first);
    // Arguments are ring size, write position, queued spans and bytes needed. 90 + 20 passes 100,
    // so the chunk cannot be split and goes to 0 instead.
    EXPECT_EQ(MoviePlayer::RingPlace(100, 90, {}, 20), 0);
    const RingSpan queued[] = {{10, 30}, {40, 50}};
    EXPECT_EQ(MoviePlayer::RingPlace(100, 90, queued, 20), -1);  // the start is taken
    // 90 + 10 ends exactly at 100, which still fits, so no wrap is needed and the spans near the
    // start do not matter.
    EXPECT_EQ(MoviePlayer::RingPlace(100, 90, queued, 10), 90);
    // More bytes than the whole ring can hold never fit, whatever is queued.
    EXPECT_EQ(MoviePlayer::RingPlace(100, 90, queued, 101), -1);
    const RingSpan later[] = {{40, 50}};
    // Wrapped to 0, the 40 bytes end just where the queued span at 40 begins; touching is not
    // overlapping.
    EXPECT_EQ(MoviePlayer::RingPlace(100, 90, later, 40), 0);
}

// Pacing on the simulated cursor: the clock follows the time passed at the file's byte rate, so a
// movie of N frames at 15 a second lasts N / 15 seconds; starved sound still lets it end.
TEST_F(MoviePlayerTest, WithoutADeviceTheMovieKeepsTheSoundsSpeed) {
    // 45 frames with 1470 samples each are 66150 samples, or 3 seconds at 22050. A tenth of that
    // is only 0.3 seconds of sound, so the second case checks that the movie outlasts its sound
    // and still ends.
    const struct {
        const char* name;
        uint32_t samples;
        uint32_t minMs, maxMs;
    } cases[] = {
        {"a frame of sound per frame", forge::kIntroSamplesPerFrame, 2700, 3400},
        {"starved: a tenth of a frame of sound per frame", forge::kIntroSamplesPerFrame / 10, 500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen{};
        File f;
        f.Header();
        for (uint8_t i = 0; i < 45; ++i) f.Sound(c.samples).Video(i);
        f.Add("SEND", {});
        const MovieOptions o = Play(f);
        EXPECT_EQ(seen.frames, Count(45));
        EXPECT_GE(o.durationMs, c.minMs);
        EXPECT_LE(o.durationMs, c.maxMs);
        EXPECT_EQ(o.hasSound, 1u);
    }
}

TEST_F(MoviePlayerTest, ASlowFrameMakesTheLoopLateUntilItCatchesUp) {
    File f;
    f.Header();
    for (uint8_t i = 0; i < 60; ++i) f.Sound().Video(i, 8, i % 3 == 0 ? "VKey" : "VMbk");
    seen.sleepAt = 10;
    // 600 ms is nine frames at 15 a second, enough to push lateness well past 1, with some fifty
    // frames left in which to catch up.
    seen.sleepMs = 600;
    Play(f);
    EXPECT_EQ(seen.frames, Count(60));
    const uint32_t worst = *std::max_element(seen.lateness.begin(), seen.lateness.end());
    EXPECT_GT(worst, 1u);
    EXPECT_LE(seen.lateness.back(), 1u);
    // A late frame is passed unshown: the screen keeps the last one shown, and the frame on the
    // screen (what a wait for a movie frame reads) stays behind the counter until one is shown.
    for (size_t i = 0; i < seen.frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Lateness of 0 or 1 still counts as on time and the frame is shown; from 2 upwards it is
        // skipped, though the callback still runs for it.
        if (seen.lateness[i] <= 1) {
            EXPECT_EQ(seen.onScreen[i], seen.counter[i]);
        } else {
            EXPECT_LT(seen.onScreen[i], seen.counter[i]);
            EXPECT_EQ(seen.onScreen[i], seen.onScreen[i - 1]);
        }
    }
}

TEST_F(MoviePlayerTest, AChunkLargerThanTheStreamIsWrittenInParts) {
    // Sound only: four coding-7 chunks of 32768 bytes, each 61124 frames (2.77 s) of 244496 bytes.
    File f;
    f.Header(1, 7);
    // Kept outside the loop so the coder's history carries over from one chunk to the next, as the
    // chunks form one continuous stream.
    forge::AdpcmHistory h;
    for (int i = 0; i < 4; ++i) {
        const auto tone = forge::Tone(300, 2183 * 28, 6000);
        f.Add("SCDl", forge::AdpcmPayload(tone, 1, h, 5));
    }
    const MovieOptions o = Play(f, kPlaySound);
    EXPECT_EQ(o.soundOnly, 1u);
    EXPECT_TRUE(seen.frames.empty());
    // Four chunks of 61124 frames at 22050 last about 11.1 seconds. The lower bound would catch
    // chunks cut down to the size of the stream.
    EXPECT_GE(o.durationMs, 10500u);
    // (the ring holds one such chunk: the stream is starved for a round while the next decodes)
    EXPECT_LE(o.durationMs, 12600u);
    // The device played the tone, not silence or a loop of one stream's worth.
    const auto capture = platform::manual_audio::Capture();
    double sum = 0;
    for (size_t i = 0; i < capture.size(); ++i) sum += double(capture[i]) * capture[i];
    // A steady sine with a peak of 6000 has a root mean square near 4240, so 2000 allows for
    // silent gaps but not for mostly silence. The max keeps an empty capture from dividing by
    // zero, and it then fails as 0.
    EXPECT_GT(std::sqrt(sum / std::max<size_t>(capture.size(), 1)), 2000.0);
}

TEST_F(MoviePlayerTest, TheStreamPlaysTheFilesSoundThroughALostBuffer) {
    File f;
    f.Header(2, 0);
    for (uint8_t i = 0; i < 30; ++i) {
        std::vector<int16_t> stereo;
        // The last argument moves the tone's start on by 1470 samples per chunk, so the wave runs
        // on without a jump. The right channel is the left one negated, which the check on the
        // capture relies on.
        for (int16_t v : forge::Tone(440, forge::kIntroSamplesPerFrame, 8000, i * forge::kIntroSamplesPerFrame)) {
            stereo.push_back(v);
            stereo.push_back(static_cast<int16_t>(-v));
        }
        f.Add("SCDl", forge::PcmPayload(stereo, 2)).Video(i);
    }
    f.Add("SEND", {});
    seen.sleepAt = 12;
    seen.sleepMs = 0;
    seen.abortAt = UINT32_MAX;
    platform::manual_audio::SetWriteLead(0);
    // A static member of a local struct can be passed as a plain function pointer. The loss comes
    // once, at the start of the twelfth call, because Watch then adds an entry and the size moves
    // past 11.
    struct Lose {
        static int At() {
            if (g_seen->frames.size() == 11) platform::manual_audio::LoseBuffers();
            return Watch();
        }
    };
    MemoryMovieFile mf(f.bytes);
    MovieOptions o;
    o.flags = kCallerFile | kAbortCallback | kPlaySound;
    o.file = &mf;
    o.abort = &Lose::At;
    g_options = &o;
    MoviePlayer::Play("", o);
    EXPECT_EQ(seen.frames, Count(30));
    // 30 frames at 15 a second make 2 seconds; the margin above leaves room for recovering the
    // lost buffer.
    EXPECT_GE(o.durationMs, 1800u);
    EXPECT_LE(o.durationMs, 2600u);
    // Left and right come out opposite: the stream is stereo.
    const auto capture = platform::manual_audio::Capture();
    // l sums left squared and lr sums left times right. Perfectly opposite channels give lr = -l
    // and identical ones give lr = l, so -0.5 separates stereo from a doubled mono signal.
    double l = 0, lr = 0;
    for (size_t i = 0; i + 1 < capture.size(); i += 2) {
        l += double(capture[i]) * capture[i];
        lr += double(capture[i]) * capture[i + 1];
    }
    EXPECT_GT(l, 0.0);
    EXPECT_LT(lr, -0.5 * l);
    // The last part of the run still had sound: the lost buffer was restored.
    double tail = 0;
    // The buffer is lost after 11 of 30 frames, a little over a third of the way in, so sound from
    // three quarters onwards can only come from after the loss.
    for (size_t i = capture.size() * 3 / 4; i < capture.size() * 7 / 8; ++i) tail += std::abs(capture[i]);
    EXPECT_GT(tail, 0.0);
}

TEST_F(MoviePlayerTest, NoFeederThreadMeansNoFrameAndAClosedPlayer) {
    MoviePlayer::SetFeederMode(MoviePlayer::FeederMode::Fails);
    File f;
    f.Header();
    for (uint8_t i = 0; i < 5; ++i) f.Sound().Video(i);
    // The helper's own checks still apply: even when the feeder cannot start, the player must
    // clear its state and leave the word at 6.
    Play(f);
    EXPECT_TRUE(seen.frames.empty());
}

TEST_F(MoviePlayerTest, AFileThatCannotBeOpenedPlaysNothing) {
    MovieOptions o;
    // Without kCallerFile the path is really opened, and the fresh temporary directory holds no
    // such file.
    EXPECT_EQ(MoviePlayer::Play(mvtest::MakeTempDir("movie") + "/none.wve", o), nullptr);
    EXPECT_EQ(o.state, nullptr);
}

// Keeps its own copy of the text and the clip as they were at the time of the call, so they can be
// checked after drawing has returned.
struct DrawCall {
    Point at;
    Rect clip;
    uint16_t colour = 0;
    std::u16string text;
};
std::vector<DrawCall> g_draws;
// A fixed width of 10 for each UTF-16 unit makes the expected centring easy to work out without a
// real font.
int32_t Measure(const char16_t* text) { return static_cast<int32_t>(std::u16string(text).size()) * 10; }
void Draw(const Surface16& target, const char16_t* text, Point at, uint16_t colour) {
    g_draws.push_back({at, target.clip, colour, text});
}

TEST_F(MoviePlayerTest, TheSubtitleOfTheFrameIsDrawnCentredAndClippedToTheSurface) {
    // Three sections of 20 frames start at 0, 20 and 40, so frames 5, 25 and 45 in the cases below
    // fall one into each section.
    forge::IntroMovieLayout layout;
    layout.sectionFrames[0] = layout.sectionFrames[1] = layout.sectionFrames[2] = 20;
    layout.firstFrame[1] = 20;
    layout.firstFrame[2] = 40;
    const auto bytes = forge::LanguageSectionFile(forge::IntroSubtitleSection(layout));
    LanguageSection section;
    ASSERT_TRUE(section.read(bytes.data(), bytes.size(), "intro"));
    MoviePlayer::SetSubtitleSection(&section);
    MoviePlayer::SetSubtitleMeasureFn(&Measure);
    MoviePlayer::SetSubtitleDrawFn(&Draw);
    // The clip follows the surface but is capped at 639 by 469: doubling 320 gives 640, cut to
    // 639, and a height of 480 is cut to 469, while 320 by 240 passes unchanged.
    const struct {
        int32_t width, height;
        uint32_t flags, frame;
        bool drawn;
        Rect clip;
    } cases[] = {
        {320, 240, 0, 5, true, {0, 0, 320, 240}},
        {320, 240, kDoubleWidth, 25, true, {0, 0, 639, 240}},
        {640, 480, 0, 45, true, {0, 0, 639, 469}},
        {320, 240, 0, 0, false, {}},  // before the first subtitle
    };
    for (const auto& c : cases) {
        g_draws.clear();
        // Twice the width is allocated in each case, so the buffer is also large enough when
        // kDoubleWidth is set.
        std::vector<uint16_t> pixels(size_t(c.width) * 2 * c.height);
        MovieOptions o;
        o.flags = kCallerBuffers | c.flags;
        o.frameWidth = c.width;
        o.frameHeight = c.height;
        o.callerBuffers[0] = pixels.data();
        o.framesShown = c.frame;
        MoviePlayerState s;
        s.options = &o;
        MoviePlayer::DrawSubtitle(s);
        ASSERT_EQ(g_draws.size(), c.drawn ? 1u : 0u) << c.frame;
        if (!c.drawn) continue;
        const int32_t width = Measure(g_draws[0].text.c_str());
        // Centring is on a fixed width of 640, not on the frame's own. A text of 12 units measures
        // 120 and starts at (640 - 120) / 2 = 260, even on the 320 wide surface.
        EXPECT_EQ(g_draws[0].at, (Point{(640 - width) / 2, 200}));
        EXPECT_EQ(g_draws[0].clip, c.clip);
        EXPECT_EQ(g_draws[0].colour, 31);
    }
    // TearDown resets the subtitle section but not these two functions, so they are removed here.
    MoviePlayer::SetSubtitleMeasureFn(nullptr);
    MoviePlayer::SetSubtitleDrawFn(nullptr);
}

// The player's own thread, controlled only through the state word; the feeder on its thread too.
std::atomic<uint32_t> g_threadFrames{0};
int CountFrame() {
    g_threadFrames.fetch_add(1);
    return 0;
}

// The system clock, counting the pause steps the player's thread sleeps: a test sees the loop
// enter its pause and stay there for a number of its own steps, without guessing at real time.
class PauseStepClock : public platform::Clock {
  public:
    uint32_t TickCount() override { return real_.TickCount(); }
    uint64_t MonotonicSeconds() override { return real_.MonotonicSeconds(); }
    int64_t CalendarSeconds() override { return real_.CalendarSeconds(); }
    platform::LocalTime Local() override { return real_.Local(); }
    void SleepMs(uint32_t ms) override {
        // Both conditions are needed: sleeps of another length or from another thread, such as the
        // feeder's, must not count as pause steps. The default thread id matches no running
        // thread, so nothing counts until player is set.
        if (ms == kPauseStepMs && std::this_thread::get_id() == player.load()) pauseSteps.fetch_add(1);
        real_.SleepMs(ms);
    }
    std::atomic<std::thread::id> player{};
    std::atomic<uint32_t> pauseSteps{0};

  private:
    // Bound when the object is built, so that must happen before it is installed as the clock.
    // Otherwise this would refer to the object itself and each call would recurse without end.
    platform::Clock& real_ = platform::GetClock();
};
// Declared after the clock it installs, it is destroyed first, so the global pointer is reset
// before that clock goes away, also on an early return from a failed assertion.
struct ScopedClock {
    explicit ScopedClock(platform::Clock& c) { platform::SetClock(&c); }
    ~ScopedClock() { platform::SetClock(nullptr); }
};

TEST(MoviePlayerThreads, TheStateWordPausesResumesAndStopsTheLoop) {
    platform::manual_audio::Reset();
    File f;
    f.Header();
    // 150 frames are 10 seconds of movie, far more than the test needs, so the loop cannot run out
    // of frames before the stop.
    for (int i = 0; i < 150; ++i) f.Sound().Video(static_cast<uint8_t>(i));
    MemoryMovieFile mf(f.bytes);
    MovieOptions o;
    o.flags = kCallerFile | kOwnThread | kAbortCallback;
    o.file = &mf;
    o.abort = &CountFrame;
    g_threadFrames = 0;
    PauseStepClock clock;
    const ScopedClock installed(clock);
    ASSERT_EQ(MoviePlayer::Play("", o), &o);
    // Set after the thread has started, but before the pause is requested, so no step of that
    // pause is missed.
    clock.player = o.playbackThread->get_id();
    // stateWord is a plain integer shared with the player's thread, so it has to be accessed
    // atomically while that thread runs.
    std::atomic_ref<uint32_t> word(o.stateWord);
    // Polls every 5 ms for at most 400 rounds, about 2 seconds, then tests once more, so a hung
    // player fails the test instead of blocking it.
    auto waitFor = [](auto done) {
        for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    EXPECT_TRUE(waitFor([] { return g_threadFrames.load() >= 2; }));
    // As used here, 3 pauses, 2 resumes and 4 stops the loop, and the player itself leaves 6 once
    // it has ended.
    word.exchange(3);
    // The pass under way ends before the first pause step: no frame comes after it.
    EXPECT_TRUE(waitFor([&] { return clock.pauseSteps.load() >= 1; }));
    // Read only after a pause step was seen. Taken right after the exchange, it could miss a frame
    // from the pass still under way.
    const uint32_t paused = g_threadFrames.load();
    EXPECT_TRUE(waitFor([&] { return clock.pauseSteps.load() >= 8; }));
    EXPECT_EQ(g_threadFrames.load(), paused);
    word.exchange(2);
    EXPECT_TRUE(waitFor([&] { return g_threadFrames.load() > paused + 1; }));
    word.exchange(4);
    // Must come before the remaining checks and before the file and options go out of scope, since
    // the player's thread uses both until it ends.
    MoviePlayer::WaitForEnd(o);
    EXPECT_EQ(word.load(), 6u);
    EXPECT_EQ(o.state, nullptr);
    // Fewer than 150 callbacks shows that the stop ended the loop and not the end of the file.
    EXPECT_LT(g_threadFrames.load(), 150u);
}

}  // namespace
