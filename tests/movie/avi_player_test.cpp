// The intro's fall-back movie: the decoder over FFmpeg read frame by frame (the forge's rawvideo
// and an MJPEG movie written here through libavcodec), every kind of unplayable file, files cut
// short, and the player's loop with its input, sound and clock; PlayIntroAvi with the sound
// effects, music, cursor and quit around it. Headless video, stepped clock, manual audio device.
#include "movie/avi_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "forge/forge.h"
#include "forge/movie_avi_files.h"
#include "input/mouse_manager.h"
#include "platform/audio_device.h"
#include "platform/signals.h"
#include "platform/video_decoder.h"
#include "platform/video_headless.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using platform::VideoDecoder;
using Step = platform::VideoDecoder::Step;
using platform::VideoEvent;

// The top five bits of each channel are kept, with red highest. Red 255, green 128, blue 0 becomes
// 31, 16, 0, which packs to 0x7E00. The rawvideo test compares whole pictures against this value,
// so it has to round down just as the decoder does.
uint16_t To555(forge::AviRgb c) { return uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)); }

// A caller that does not want the reason passes nothing, and a local string takes it, so Open is
// handed a string to write to either way.
std::unique_ptr<VideoDecoder> OpenBytes(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    std::string ignored;
    return VideoDecoder::Open(platform::MemoryByteSource(bytes.data(), bytes.size()), error ? error : &ignored);
}

// The frame counter's eight cells read from a picture of the forged movie scaled to w x h.
int CounterOf(const uint16_t* pixels, int w, int h, int pitch) {
    // Each cell is sampled at its middle, so scaling blur or lossy coding at the edges does not
    // flip a bit. The first cell is the highest bit: cells dark, dark, dark, dark, dark, lit,
    // dark, lit give 5. Eight cells count to 255, so a test movie must stay below 257 pictures for
    // the numbers to remain distinct.
    int n = 0;
    for (int b = 0; b < 8; ++b) {
        // The multiplication comes before the division, since w / kIntroAviWidth alone would drop
        // the fraction for sizes that are not whole multiples. The pitch used below counts pixels,
        // not bytes.
        const int x = (b * forge::kAviBitCellWidth + forge::kAviBitCellWidth / 2) * w / forge::kIntroAviWidth;
        const int y = (forge::kAviBitCellHeight / 2) * h / forge::kIntroAviHeight;
        const uint16_t p = pixels[y * pitch + x];
        // Red alone decides the bit: more than 16 of 31 counts as lit.
        n = n << 1 | (((p >> 10) & 31) > 16 ? 1 : 0);
    }
    return n;
}

// The forged pictures through libavcodec's MJPEG encoder, as an AVI of "MJPG" chunks.
std::vector<uint8_t> MjpegAvi(int frames) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    // An empty result means that the encoder is missing or did not open. Callers assert on it
    // before they use the bytes.
    if (!codec) return {};
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = forge::kIntroAviWidth;
    ctx->height = forge::kIntroAviHeight;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->time_base = AVRational{1, forge::kIntroAviFps};
    // The flag selects a fixed quantiser, and global_quality gives it in lambda units, hence the
    // factor. Without the flag the encoder would aim at a bit rate, and the pictures could get too
    // coarse to read the counter from.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(ctx, codec, nullptr) < 0) return {};
    AVFrame* f = av_frame_alloc();
    f->format = ctx->pix_fmt;
    f->width = ctx->width;
    f->height = ctx->height;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    forge::AviVideoTrack video;
    video.compression = forge::AviFourCC("MJPG");
    video.width = ctx->width;
    video.height = ctx->height;
    video.fps = forge::kIntroAviFps;
    for (int n = 0; n < frames; ++n) {
        // The encoder may still hold a reference to the picture sent last. This gives the frame a
        // buffer of its own before the planes are overwritten.
        av_frame_make_writable(f);
        for (int y = 0; y < ctx->height; ++y)
            for (int x = 0; x < ctx->width; ++x) {
                const forge::AviRgb c = forge::IntroAviPixel(n, x, y);
                // The weights add up to 256, so the shift brings the sum back to 0..255, the full
                // range that YUVJ420P expects: white gives 255 * 256 >> 8 = 255.
                f->data[0][y * f->linesize[0] + x] = uint8_t((77 * c.r + 150 * c.g + 29 * c.b) >> 8);
                // Both chroma planes have half the width and height, so one value serves each 2 x
                // 2 block, taken from its top left pixel without averaging. The weights of each
                // chroma row add up to 0, so any grey lands on 128, and the extremes stay within
                // 0..255.
                if (x % 2 == 0 && y % 2 == 0) {
                    f->data[1][(y / 2) * f->linesize[1] + x / 2] = uint8_t(128 + ((-43 * c.r - 85 * c.g + 128 * c.b) >> 8));
                    f->data[2][(y / 2) * f->linesize[2] + x / 2] = uint8_t(128 + ((128 * c.r - 107 * c.g - 21 * c.b) >> 8));
                }
            }
        f->pts = n;
        if (avcodec_send_frame(ctx, f) < 0) break;
        // One send may yield no packet or several, so packets are taken until the encoder has none
        // ready. The bytes are copied into the track before the unref gives up the packet's
        // buffer.
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            video.frames.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&ctx);
    return forge::AviBytes(&video, nullptr);
}

// ---- the decoder -------------------------------------------------------------------------------

TEST(AviDecoder, ForgedRawvideoFrameByFrameWithItsSound) {
    // Raw pictures lose nothing in the file, so each pixel can be held against the forge's own
    // formula, and the sound against its sample function. Six frames at 15 per second last 400 ms.
    constexpr int kFrames = 6;
    auto d = OpenBytes(forge::IntroAviBytes(kFrames));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 160);
    EXPECT_EQ(d->height(), 120);
    EXPECT_EQ(d->videoCodec(), "rawvideo");
    ASSERT_TRUE(d->hasAudio());
    EXPECT_EQ(d->audioChannels(), 1);
    EXPECT_EQ(d->audioRate(), 22050);
    EXPECT_NEAR(d->durationMs(), kFrames * 1000 / 15, 1);

    std::vector<uint16_t> picture(160 * 120);
    std::vector<int16_t> sound;
    int frame = 0;
    Step s;
    // Sound and picture steps may come in any order. Only pictures advance the frame number, and
    // the step that ends the loop is kept so that an error can be told from a proper end.
    while ((s = d->Next()) == Step::Video || s == Step::Audio) {
        if (s == Step::Audio) {
            sound.insert(sound.end(), d->audio().begin(), d->audio().end());
            continue;
        }
        // Frame times are whole milliseconds, so frame 1 is expected at 66 although it is due at
        // 66.67. The tolerance of 1 allows either rounding.
        EXPECT_NEAR(d->frameTimeMs(), frame * 1000 / 15, 1) << frame;
        ASSERT_TRUE(d->ScaleFrame(picture.data(), 160, 120, 160));
        // Differences are counted and checked once per picture, so a bad frame gives one failure
        // and not up to 19200.
        int wrong = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) wrong += picture[y * 160 + x] != To555(forge::IntroAviPixel(frame, x, y));
        EXPECT_EQ(wrong, 0) << "frame " << frame;
        EXPECT_EQ(CounterOf(picture.data(), 160, 120, 160), frame);
        ++frame;
    }
    EXPECT_EQ(s, Step::End);
    EXPECT_EQ(d->Next(), Step::End);  // and stays so
    EXPECT_EQ(frame, kFrames);
    // Each picture has 22050 / 15 = 1470 samples beside it, 8820 for the six. The exact size shows
    // that no sound was dropped or repeated between the steps.
    ASSERT_EQ(sound.size(), size_t{kFrames} * (22050 / 15));
    for (size_t i = 0; i < sound.size(); i += 97) ASSERT_EQ(sound[i], forge::IntroAviSample(uint32_t(i))) << i;
}

// JPEG is lossy, so this test cannot compare exact pixels as the rawvideo one does. It relies on
// the counter cells and on one coloured spot, which survive the coding, at four times the movie's
// size.
TEST(AviDecoder, MjpegFrameByFrameScaledOverTheClient) {
    constexpr int kFrames = 5;
    const std::vector<uint8_t> bytes = MjpegAvi(kFrames);
    ASSERT_FALSE(bytes.empty());
    auto d = OpenBytes(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->videoCodec(), "mjpeg");
    EXPECT_FALSE(d->hasAudio());
    std::vector<uint16_t> picture(640 * 480);
    int frame = 0;
    Step s;
    while ((s = d->Next()) == Step::Video) {
        ASSERT_TRUE(d->ScaleFrame(picture.data(), 640, 480, 640));
        EXPECT_EQ(CounterOf(picture.data(), 640, 480, 640), frame);
        // A digit's stroke is yellow and the background beside it is not.
        const uint16_t stroke = picture[(48 + 4) * 4 * 640 + (36 + 4) * 4];
        // The sample is movie pixel (40, 52), which the fourfold scale puts at (160, 208). The
        // bounds are out of 31 and leave room for coding loss.
        EXPECT_GT((stroke >> 10) & 31, 24) << frame;
        EXPECT_GT((stroke >> 5) & 31, 20) << frame;
        ++frame;
    }
    EXPECT_EQ(s, Step::End);
    EXPECT_EQ(frame, kFrames);
}

// Two pictures of filler bytes under a header of the caller's choice. The caller works out
// frameBytes to suit: 2048 x 2 at three bytes a pixel is 2048 * 6.
std::vector<uint8_t> WithVideo(uint32_t compression, int32_t w, int32_t h, size_t frameBytes) {
    forge::AviVideoTrack v;
    v.compression = compression;
    v.width = w;
    v.height = h;
    v.frames.assign(2, std::vector<uint8_t>(frameBytes, 0x55));
    return forge::AviBytes(&v, nullptr);
}

TEST(AviDecoder, UnplayableFilesAreRefusedWithTheirReason) {
    forge::AviSoundTrack tone;
    tone.chunks.assign(3, std::vector<uint8_t>(2940, 1));
    std::vector<uint8_t> wave = forge::IntroAviBytes(1);
    // Bytes 8 to 11 of a RIFF file name its kind. Only they change here, so the rest is still a
    // well-formed movie and the refusal must come from the kind.
    std::memcpy(wave.data() + 8, "WAVE", 4);
    std::vector<uint8_t> noise(5000);
    // The noise comes from a formula, so each run tests the same bytes and a failure can be
    // repeated.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 >> 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "not an AVI"},
        {"noise", noise, "not an AVI"},
        {"a RIFF of another kind", wave, "not an AVI"},
        {"sound only", forge::AviBytes(nullptr, &tone), "no video"},
        {"an unlisted codec", WithVideo(forge::AviFourCC("H264"), 160, 120, 100), "not one of the movie codecs"},
        {"another unlisted codec", WithVideo(forge::AviFourCC("XVID"), 160, 120, 100), "not one of the movie codecs"},
        {"too wide", WithVideo(0, 2049, 2, 2049 * 6), "at most 2048"},
        {"too tall", WithVideo(0, 2, 4096, 4096 * 8), "at most 2048"},
        {"no width", WithVideo(0, 0, 120, 0), "picture of"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(OpenBytes(c.bytes, &error)) << c.name;
        // The reason is checked as well as the refusal, since a file could be turned away for
        // something other than what its case is about. The widths 2049 here and 2048 below pin the
        // limit from both sides.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // The largest picture allowed opens.
    EXPECT_TRUE(OpenBytes(WithVideo(0, 2048, 2, 2048 * 6)));
}

// Files cut at every chunk boundary and inside payloads: refused at the open, or decoded up to
// where they stop, never more pictures than the whole file has.
TEST(AviDecoder, CutFilesEndWhereTheyStop) {
    const std::vector<uint8_t> whole = forge::IntroAviBytes(4);
    // Each chunk has an 8-byte header. A picture takes 8 + 57600 = 57608 bytes and its sound 8 +
    // 2940 = 2948, so a pair is 60556 bytes.
    const size_t frameChunk = 8 + 160 * 120 * 3, soundChunk = 8 + 2940;
    // These cuts lie near the start of the file, ahead of the pictures. The first leaves just the
    // 12 bytes of the RIFF header.
    std::vector<size_t> cuts = {12, 40, 200, 300};
    const size_t moviStart = whole.size() - 4 * (frameChunk + soundChunk) - 8 - 4 * 16;  // before idx1
    // The stride is a third of a pair, 60556 / 3 = 20185. Three strides fall one byte short of a
    // pair, so the cuts drift against the chunks and hit them at different offsets.
    for (size_t at = moviStart; at < whole.size(); at += (frameChunk + soundChunk) / 3) cuts.push_back(at);
    cuts.push_back(whole.size() - 1);
    for (size_t cut : cuts) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        auto d = OpenBytes(part);
        // Either result is allowed for a cut file, so a refusal is not a failure. What follows
        // applies to the files that do open.
        if (!d) continue;
        std::vector<uint16_t> picture(160 * 120);
        int frames = 0, steps = 0;
        Step s;
        while ((s = d->Next()) == Step::Video || s == Step::Audio) {
            // The whole file holds only four pictures and their sound. The limit turns a decoder
            // that keeps yielding steps at the cut into a failure instead of a hang.
            ASSERT_LT(++steps, 100) << cut;
            if (s == Step::Video) {
                ++frames;
                EXPECT_TRUE(d->ScaleFrame(picture.data(), 160, 120, 160));
            }
        }
        EXPECT_LE(frames, 4) << cut;
    }
}

// ---- the player ---------------------------------------------------------------------------------

// What the frame hook saw while the movie played.
struct HookSeen {
    std::vector<int> counters;  // the frame counter read from the frame buffer at each picture
    // These start true and OnFrame ANDs each picture's state into them, so one bad picture is
    // enough to leave false. They also stay true when no picture was shown, so a test must check
    // the counters too.
    bool playingFlag = true, cursorOff = true, effectsGone = true, musicOff = true;
    std::function<void(uint32_t)> then;
};
// The frame hook is a plain function without a context argument, so what it records lives in a
// global. SetUp renews it, and tests that play several times reset it between runs.
HookSeen hook;

// Runs the player against a headless window, a stepped clock and a hand-moved audio device, so
// that time passes only when a test lets it. Step and Run drive a Playback pass by pass, while the
// PlayIntroAvi tests act from inside the movie through hook.then. Both kinds are observed by
// OnFrame.
class AviPlayerTest : public ::testing::Test {
  public:
    void SetUp() override {
        setenv("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime").c_str(), 1);
        g_settings = Settings{};
        g_settings.MouseThread = false;
        g_settings.Sound = true;
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::ClearQuitSignalForTest();
        platform::manual_audio::Reset();
        // The backend has to be in place before the window is created on it.
        platform::SetVideoBackend(&video);
        ASSERT_TRUE(CreateMainWindow());
        install.emplace(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
        ASSERT_TRUE(install->ok());
        FileManager::shutdown();
        FileManager::startup();
        // Only the name is set here. Each test writes the movie it needs, or leaves the file out.
        path = install->dir() + "/music/intro.avi";
        AviPlayer::SetFrameHook(&AviPlayerTest::OnFrame);
        hook = HookSeen{};
    }
    void TearDown() override {
        // The hook goes first, so nothing torn down below can still call into the test's state.
        AviPlayer::SetFrameHook(nullptr);
        SoundManager::Shutdown();
        MusicManager::SetMusicOn(false);
        FileManager::shutdown();
        install.reset();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        // The backend is a member of the fixture and is destroyed with it, so the global pointer
        // to it must not outlive the test.
        platform::SetVideoBackend(nullptr);
        platform::manual_audio::Reset();
    }
    // One pass, then the clock and the device move by the rest asked for (at least 5 ms).
    AviPlayer::Outcome Step(AviPlayer::Playback& p, bool deviceMoves = true) {
        const AviPlayer::Outcome o = p.Pass();
        // A rest of 0 would leave the time standing and the passes spinning, so at least 5 ms go
        // by.
        const uint32_t rest = std::max<uint32_t>(p.RestMs(), 5);
        clock.clock.Advance(rest);
        // The device runs at 48 frames per millisecond, so it keeps level with the clock: a rest
        // of 5 ms moves it by 240.
        if (deviceMoves) platform::manual_audio::Advance(rest * 48);
        return o;
    }
    AviPlayer::Outcome Run(AviPlayer::Playback& p, bool deviceMoves = true) {
        AviPlayer::Outcome o = AviPlayer::Outcome::Playing;
        // The bound keeps a movie that does not finish from hanging the test. Run then returns
        // Playing, which fails the caller's comparison. 5000 passes are at least 25 seconds of
        // stepped time.
        for (int i = 0; i < 5000 && o == AviPlayer::Outcome::Playing; ++i) o = Step(p, deviceMoves);
        return o;
    }
    void Click(VideoEvent::Kind kind, platform::MouseButton button) {
        VideoEvent e;
        e.kind = kind;
        e.button = button;
        e.x = 100;
        e.y = 100;
        video.PushEvent(e);
    }

    // The picture is read back from the frame buffer at whatever size the window gave it. The
    // test's own action comes last, so what it pushes or posts cannot colour the record of the
    // current picture.
    static void OnFrame(uint32_t shown) {
        const Surface16 s = g_frame.view();
        hook.counters.push_back(CounterOf(s.pixels, s.width, s.height, s.pitch));
        hook.playingFlag = hook.playingFlag && MainWindowState().introPlaying;
        hook.cursorOff = hook.cursorOff && !MouseManager::IsCursorEnabled();
        hook.effectsGone = hook.effectsGone && !SoundManager::IsAvailable();
        hook.musicOff = hook.musicOff && !MusicManager::isMusicOn();
        if (hook.then) hook.then(shown);
    }

    mvtest::ScopedSteppedClock clock;
    platform::HeadlessVideo video;
    std::optional<mvtest::ForgedInstall> install;
    std::string path;
};

TEST_F(AviPlayerTest, PlaysEveryPictureInTurnOnTheSoundClockAndEnds) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(20), nullptr));
    AviPlayer::Playback p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(p.hasSound());
    // The window may have been presented before the movie began, so only the difference counts.
    const int presentsBefore = video.presents;
    EXPECT_EQ(Run(p), AviPlayer::Outcome::Ended);
    std::vector<int> expected(20);
    // Comparing the whole list catches pictures that are skipped, repeated or out of order, which
    // a count alone would miss.
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(hook.counters, expected);
    EXPECT_GE(video.presents - presentsBefore, 20);
    // The sound clock carried it: the whole tone played (20 frames of 1470 samples at 22050 Hz).
    EXPECT_NEAR(p.positionMs(), 1333, 40);
    const auto capture = platform::manual_audio::Capture();
    int loud = 0;
    // The capture holds two interleaved channels, and a stride of 2 looks at one of them. Counting
    // loud samples shows that the tone reached the device and not just silence of the right
    // length.
    for (size_t i = 0; i < capture.size(); i += 2) loud += std::abs(capture[i]) > 4000;
    EXPECT_GT(loud, 1000);
}

// A device that never moves: the clock takes over and the movie still ends.
TEST_F(AviPlayerTest, StillDeviceHandsThePositionToTheClock) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(10), nullptr));
    AviPlayer::Playback p;
    ASSERT_TRUE(p.Open(path));
    EXPECT_EQ(Run(p, false), AviPlayer::Outcome::Ended);
    EXPECT_EQ(hook.counters.size(), 10u);
}

TEST_F(AviPlayerTest, KeyAndLeftButtonEndItRightClickAndOthersDoNot) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(30), nullptr));
    struct Case {
        const char* name;
        std::function<void(AviPlayerTest&)> push;
        AviPlayer::Outcome outcome;
    };
    const Case cases[] = {
        {"right click", [](AviPlayerTest& t) { t.Click(VideoEvent::Kind::ButtonDown, platform::MouseButton::Right); },
         AviPlayer::Outcome::Ended},
        {"mouse moves", [](AviPlayerTest& t) { t.video.PushEvent(VideoEvent::Kind::MouseMoved, 5, 5); },
         AviPlayer::Outcome::Ended},
        {"key", [](AviPlayerTest& t) { t.video.PushKey(VideoEvent::Kind::KeyDown, platform::vk::Space, 0); },
         AviPlayer::Outcome::Aborted},
        {"left button", [](AviPlayerTest& t) { t.Click(VideoEvent::Kind::ButtonDown, platform::MouseButton::Left); },
         AviPlayer::Outcome::Aborted},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh count, since the harmless inputs are checked for all 30
        // pictures.
        hook = HookSeen{};
        AviPlayer::Playback p;
        ASSERT_TRUE(p.Open(path));
        for (int i = 0; i < 10; ++i) ASSERT_EQ(Step(p), AviPlayer::Outcome::Playing) << c.name;
        c.push(*this);
        AviPlayer::Outcome o = Step(p);
        // The pass right after the input may already end the movie. Its outcome is kept then, and
        // Run goes on only while the movie is still playing.
        if (o == AviPlayer::Outcome::Playing) o = Run(p);
        EXPECT_EQ(o, c.outcome) << c.name;
        if (c.outcome == AviPlayer::Outcome::Ended) {
            EXPECT_EQ(hook.counters.size(), 30u) << c.name;
        }
    }
}

// A key behind other messages, while the pictures are late (a second passed at the third), ends
// the movie at the next picture: late pictures do not hold the input back.
TEST_F(AviPlayerTest, AKeyWhilePicturesAreLateEndsItAtTheNextPicture) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(40), nullptr));
    hook.then = [this](uint32_t shown) {
        if (shown != 3) return;
        // Clock and device both jump by a second, so the movie is late whichever of them gives the
        // position. At 15 pictures a second that is 15 pictures behind.
        clock.clock.Advance(1000);
        platform::manual_audio::Advance(48000);
        for (int i = 0; i < 40; ++i) video.PushEvent(VideoEvent::Kind::MouseMoved, i, i);
        video.PushKey(VideoEvent::Kind::KeyDown, platform::vk::Space, 0);
    };
    AviPlayer::Playback p;
    ASSERT_TRUE(p.Open(path));
    EXPECT_EQ(Run(p), AviPlayer::Outcome::Aborted);
    // The third picture and at most one more: playing through the backlog first would show many
    // more before the key was seen.
    EXPECT_LE(hook.counters.size(), 4u);
}

TEST_F(AviPlayerTest, QuitAndCloseEndItAndArePostedAgain) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(30), nullptr));
    for (const WindowMessageKind kind : {WindowMessageKind::Quit, WindowMessageKind::Close}) {
        AviPlayer::Playback p;
        ASSERT_TRUE(p.Open(path));
        for (int i = 0; i < 5; ++i) Step(p);
        // The 7 is a marker. Finding it in the queue afterwards shows that the message came back
        // with its parameter and not as a bare new one.
        PostWindowMessage(MakeMessage(kind, 7));
        EXPECT_EQ(Run(p), AviPlayer::Outcome::Quit);
        WindowMessage m;
        ASSERT_TRUE(PeekWindowMessage(&m));
        EXPECT_EQ(m.kind, kind);
        EXPECT_EQ(m.wParam, 7u);
    }
}

// A decode error inside the file ends the movie at that picture.
TEST_F(AviPlayerTest, ADecodeErrorEndsIt) {
    const std::vector<uint8_t> mjpeg = MjpegAvi(6);
    ASSERT_FALSE(mjpeg.empty());
    // The same movie with its third picture replaced by noise.
    std::vector<uint8_t> bytes = mjpeg;
    // The scan stops with `at` on the third "00dc" tag, the mark of a compressed picture chunk in
    // stream 0.
    size_t at = 0;
    for (int found = 0; at + 4 < bytes.size(); ++at)
        if (std::memcmp(&bytes[at], "00dc", 4) == 0 && ++found == 3) break;
    // The chunk size follows the tag, low byte first. Three bytes are enough for a payload below
    // 16 MB. Tag and size stay intact below, so the file still parses and only the picture's data
    // is bad.
    const uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16;
    for (size_t i = at + 8; i < at + 8 + size && i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 >> 2);
    ASSERT_TRUE(forge::WriteFile(path, bytes, nullptr));
    AviPlayer::Playback p;
    ASSERT_TRUE(p.Open(path));
    EXPECT_EQ(Run(p), AviPlayer::Outcome::Ended);
    EXPECT_LT(hook.counters.size(), 6u);
}

// ---- PlayIntroAvi ---------------------------------------------------------------------------------

TEST_F(AviPlayerTest, EffectsMusicAndCursorAreGivenBackAfterThePlayersKey) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(30), nullptr));
    // Both settings are tried because a player that simply turned the music on at the end would
    // pass with true alone.
    for (const bool musicOn : {true, false}) {
        hook = HookSeen{};
        SoundManager::CSoundManager();
        SoundManager::Init();
        ASSERT_TRUE(SoundManager::IsAvailable());
        MusicManager::SetMusicOn(musicOn);
        // A right click at the third picture goes on; a key at the sixth ends it.
        hook.then = [this](uint32_t shown) {
            if (shown == 3) Click(VideoEvent::Kind::ButtonDown, platform::MouseButton::Right);
            if (shown == 6) video.PushKey(VideoEvent::Kind::KeyDown, platform::vk::Escape, 0);
        };
        EXPECT_TRUE(PlayIntroAvi());
        EXPECT_GE(hook.counters.size(), 6u);
        // The upper bound shows that the key ended the movie soon after the sixth picture, well
        // short of the 30 in the file.
        EXPECT_LT(hook.counters.size(), 10u);
        EXPECT_TRUE(hook.playingFlag && hook.cursorOff && hook.effectsGone && hook.musicOff);
        EXPECT_TRUE(SoundManager::IsAvailable()) << musicOn;
        EXPECT_EQ(MusicManager::isMusicOn(), musicOn);
        EXPECT_TRUE(MouseManager::IsCursorEnabled());
        EXPECT_FALSE(MainWindowState().introPlaying);
        SoundManager::Shutdown();
    }
}

TEST_F(AviPlayerTest, AQuitEndsItAndTheMainLoopStillGetsIt) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(30), nullptr));
    hook.then = [](uint32_t shown) {
        if (shown == 2) PostWindowMessage(MakeMessage(WindowMessageKind::Quit, 0));
    };
    EXPECT_TRUE(PlayIntroAvi());
    EXPECT_LT(hook.counters.size(), 5u);
    // The player has consumed the quit to end itself, so the main loop can only see it if it was
    // posted again.
    bool quit = false;
    int code = -1;
    ASSERT_TRUE(PeekAndDispatchMessage(&quit, &code));
    EXPECT_TRUE(quit);
}

// Nothing to play: no file, a file that is not a movie, one over 2048 x 2048. Nothing is shown,
// and music and the sound effects are as they were.
TEST_F(AviPlayerTest, NothingPlayableLeavesEffectsAndMusicAsTheyWere) {
    // No value stands for a missing file: the loop then removes the old one and writes nothing.
    const std::vector<std::pair<const char*, std::optional<std::vector<uint8_t>>>> cases = {
        {"no file", std::nullopt},
        {"not a movie", std::vector<uint8_t>(3000, 'x')},
        {"too large", WithVideo(0, 4096, 4, 4096 * 12)},
    };
    for (const auto& [name, bytes] : cases) {
        std::error_code ec;
        // The error code overload does not throw when there is no file to remove, as may be the
        // case on the first round.
        std::filesystem::remove(path, ec);
        if (bytes) {
            ASSERT_TRUE(forge::WriteFile(path, *bytes, nullptr));
        }
        SoundManager::CSoundManager();
        SoundManager::Init();
        MusicManager::SetMusicOn(true);
        const int presents = video.presents;
        // PlayIntroAvi must return false and also leave a line in the log, so that a missing intro
        // can be traced.
        std::string log = mvtest::LogDuring([] { EXPECT_FALSE(PlayIntroAvi()); });
        EXPECT_NE(log.find("PlayIntroAvi"), std::string::npos) << name;
        EXPECT_EQ(video.presents, presents) << name;
        EXPECT_TRUE(hook.counters.empty()) << name;
        EXPECT_TRUE(SoundManager::IsAvailable()) << name;
        EXPECT_TRUE(MusicManager::isMusicOn()) << name;
        EXPECT_FALSE(MainWindowState().introPlaying) << name;
        SoundManager::Shutdown();
    }
}

TEST_F(AviPlayerTest, WithoutAWindowNothingChanges) {
    ASSERT_TRUE(forge::WriteFile(path, forge::IntroAviBytes(3), nullptr));
    // The movie on disk is playable, so the window taken away here is the only reason left for
    // PlayIntroAvi to return false.
    ResetMainWindowForTest();
    MusicManager::SetMusicOn(true);
    EXPECT_FALSE(PlayIntroAvi());
    EXPECT_TRUE(MusicManager::isMusicOn());
    EXPECT_TRUE(hook.counters.empty());
}

}  // namespace
