/*
 * Plays a short forged movie through PlayIntroMovie and checks what it sets aside, what ends it
 * and what it gives back. The suite builds one install and one movie file for all tests, and SetUp
 * puts a headless window, a test clock and a fake sequencer around each of them. Since
 * PlayIntroMovie returns only when the movie is over, a test fills in a Probe beforehand, and
 * Hook, called from the movie's pump, records the state and performs the requested action at the
 * chosen frame. Hook reaches the probe and the video through globals, so these must be set before
 * the hook is installed.
 */
#include "movie/intro_movie.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/music_manager.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "forge/forge.h"
#include "forge/movie_encoder_sound.h"
#include "forge/movie_files.h"
#include "input/mouse_manager.h"
#include "movie/movie_player.h"
#include "platform/audio_device.h"
#include "platform/signals.h"
#include "platform/video_headless.h"
#include "support/audio_clock.h"
#include "support/fake_sequencer.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "support/window_input.h"

namespace {

using platform::VideoEvent;

constexpr uint32_t kFrames = 12;

// What the pump's hook saw and does: at frame `at` it pushes the event (or posts the message).
struct Probe {
    // The starting values are the opposite of what a playing movie should show, so the checks in
    // the first test fail if the hook is not called.
    bool flagSeen = false, musicSeen = true, cursorSeen = true;
    // No frame number reaches this by default, so a probe left as it is only watches.
    uint32_t at = UINT32_MAX;
    bool push = false, post = false, resize = false;
    VideoEvent event;
    WindowMessage message;
    bool done = false;
};
Probe* g_probe = nullptr;
platform::HeadlessVideo* g_video = nullptr;

// Each call overwrites the three states, so a test sees them as they were at the last pump. The
// action fires at the first call at or after frame `at`, and `done` keeps later calls from
// repeating it.
void Hook() {
    Probe& p = *g_probe;
    p.flagSeen = MainWindowState().introPlaying;
    p.musicSeen = MusicManager::isMusicOn();
    p.cursorSeen = MouseManager::IsCursorEnabled();
    if (p.done || IntroMovieFrame() < p.at) return;
    p.done = true;
    if (p.push) g_video->PushEvent(p.event);
    if (p.post) PostWindowMessage(p.message);
    if (p.resize) SetMainWindowRect({50, 60}, {800, 600});
}

class IntroMovieTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        install_ = std::make_unique<mvtest::ForgedInstall>(forge::Options{},
                                                           mvtest::ForgedInstall::Contents::RegistryOnly,
                                                           mvtest::ForgedInstall::Access::Writable);
        g_settings = Settings{};
        FileManager::startup();
        // A short movie: a frame of sound before each of its frames, and sound for the lead.
        std::vector<uint8_t> file;
        forge::AppendMovieChunk(file, "SCHl", forge::SoundHeaderFor(1, 22050, 0));
        // There are 18 sound chunks for 12 pictures, and the six extra ones carry the lead. Each
        // picture chunk is just eight bytes holding its own number, as the tests count frames and
        // do not look at pixels.
        for (uint32_t i = 0; i < kFrames + 6; ++i) {
            forge::AppendMovieChunk(file, "SCDl",
                                    forge::PcmPayload(forge::Tone(440, forge::kIntroSamplesPerFrame, 4000), 1));
            if (i < kFrames) forge::AppendMovieChunk(file, "VKey", std::vector<uint8_t>(8, static_cast<uint8_t>(i)));
        }
        forge::AppendMovieChunk(file, "SEND", {});
        movie_ = install_->dir() + "/music/intro.wve";
        std::filesystem::create_directories(install_->dir() + "/music");
        ASSERT_TRUE(forge::WriteFile(movie_, file, nullptr));
    }
    static void TearDownTestSuite() {
        FileManager::shutdown();
        install_.reset();
    }
    static std::unique_ptr<mvtest::ForgedInstall> install_;
    static std::string movie_;

    mvtest::AudioClock clock;
    mvtest::ScopedEnv env;
    platform::HeadlessVideo video;
    mvtest::FakeSequencer seq;
    Probe probe;

    void SetUp() override {
        platform::SetClock(&clock);
        platform::manual_audio::Reset();
        // Manual mode replaces the feeder thread, so the sound does not depend on thread timing.
        // TearDown restores Thread for other suites.
        movie::MoviePlayer::SetFeederMode(movie::MoviePlayer::FeederMode::Manual);
        env.Set("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime"));
        g_settings.MouseThread = false;
        g_settings.Music = true;
        GraphicManager::ResetForTest();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::ClearQuitSignalForTest();
        platform::SetVideoBackend(&video);
        // The pointers lead to members of the current test, and the hook dereferences them
        // unchecked, so they are set before it is installed.
        g_video = &video;
        g_probe = &probe;
        ASSERT_TRUE(CreateMainWindow());
        // The fake sequencer goes in before the music is set up and switched on, so that no real
        // one is needed.
        MusicManager::SetSequencer(&seq);
        MusicManager::CMusicManager();
        MusicManager::SetMusicOn(true);
        MouseManager::EnableCursor(true);
        SetIntroPumpHook(&Hook);
    }
    void TearDown() override {
        // The hook is removed first because the probe it points to goes away with the test. The
        // sequencer, video backend and clock are members too, and their globals are cleared below
        // for the same reason.
        SetIntroPumpHook(nullptr);
        MusicManager::Shutdown();
        MusicManager::SetSequencer(nullptr);
        ResetMainWindowForTest();
        ResetPresentationForTest();
        GraphicManager::ResetForTest();
        platform::SetVideoBackend(nullptr);
        movie::MoviePlayer::SetFeederMode(movie::MoviePlayer::FeederMode::Thread);
        platform::manual_audio::Reset();
        platform::SetClock(nullptr);
    }
    // Plays the intro; the frames it showed (0: it did not play).
    uint32_t Play() {
        const uint32_t before = IntroMoviesEnded();
        PlayIntroMovie();
        EXPECT_FALSE(MainWindowState().introPlaying);
        // The count of ended movies tells whether one ran at all. A movie that ended before its
        // first picture is reported as 1, so that 0 keeps the single meaning of not played.
        return IntroMoviesEnded() == before ? 0 : std::max<uint32_t>(IntroMovieOptions().framesShown, 1);
    }
};
std::unique_ptr<mvtest::ForgedInstall> IntroMovieTest::install_;
std::string IntroMovieTest::movie_;

TEST_F(IntroMovieTest, PlaysWholeWithMusicCursorAndWindowKeptAside) {
    probe.at = 3;
    probe.resize = true;
    const Size before = g_frame.size;
    EXPECT_GE(Play(), kFrames);
    EXPECT_TRUE(probe.flagSeen);
    EXPECT_FALSE(probe.musicSeen);
    EXPECT_FALSE(probe.cursorSeen);
    EXPECT_TRUE(MusicManager::isMusicOn());
    EXPECT_TRUE(MouseManager::IsCursorEnabled());
    EXPECT_EQ(g_frame.size, before);  // the window kept its size while the movie played
    const movie::MovieOptions& o = IntroMovieOptions();
    EXPECT_EQ(o.flags, 0x840063u);
    // The 640-wide picture is centred: a frame 800 wide would put it at (800 - 640) / 2 = 80.
    EXPECT_EQ(o.frameX, (g_frame.size.width - 640) / 2);
    EXPECT_EQ(o.hasSound, 1u);
}

TEST_F(IntroMovieTest, MusicThatWasOffStaysOff) {
    MusicManager::SetMusicOn(false);
    EXPECT_GE(Play(), kFrames);
    EXPECT_FALSE(MusicManager::isMusicOn());
}

TEST_F(IntroMovieTest, AMinimisedWindowPlaysNothing) {
    video.minimized = true;
    EXPECT_EQ(Play(), 0u);
    EXPECT_TRUE(MusicManager::isMusicOn());
    // The flag starts false, so this shows that the hook did not see a movie playing at any point.
    EXPECT_FALSE(probe.flagSeen);
}

TEST_F(IntroMovieTest, KeysButtonsAndTheRestoreEndItOthersDoNot) {
    auto event = [](VideoEvent::Kind kind, platform::MouseButton button = platform::MouseButton::Left) {
        VideoEvent e;
        e.kind = kind;
        e.button = button;
        e.key.virtualKey = 0x20;
        return e;
    };
    const struct {
        const char* name;
        VideoEvent e;
        bool ends;
    } cases[] = {
        {"a key", event(VideoEvent::Kind::KeyDown), true},
        {"the left button", event(VideoEvent::Kind::ButtonDown), true},
        {"the right button", event(VideoEvent::Kind::ButtonDown, platform::MouseButton::Right), true},
        {"the window's restore", event(VideoEvent::Kind::Restored), true},
        {"a key let go", event(VideoEvent::Kind::KeyUp), false},
        {"a mouse move", event(VideoEvent::Kind::MouseMoved), false},
        {"an exposed window", event(VideoEvent::Kind::Exposed), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new value keeps the probe's address, so g_probe stays valid, and it clears
        // `done` so that the next case can act.
        probe = Probe{};
        probe.at = 4;
        probe.push = true;
        probe.event = c.e;
        const uint32_t shown = Play();
        if (c.ends) {
            EXPECT_LT(shown, kFrames);
        } else {
            EXPECT_GE(shown, kFrames);
        }
        // Messages left over from this case are drained, or they could end the next case's movie
        // early.
        mvtest::PumpWindowMessages();
    }
}

TEST_F(IntroMovieTest, AQuitEndsTheMovieAndReachesTheMainLoop) {
    probe.at = 4;
    probe.post = true;
    probe.message = MakeMessage(WindowMessageKind::Quit, 7);
    EXPECT_LT(Play(), kFrames);
    bool quit = false;
    int code = -1;
    // Other messages may lie ahead of the quit, so the queue is worked off until it turns up or is
    // empty. The limit of 100 prevents an endless loop.
    for (int i = 0; i < 100 && !quit && PeekAndDispatchMessage(&quit, &code); ++i) {
    }
    EXPECT_TRUE(quit);
    // The 7 posted by the probe must come through as the exit code, so the quit kept its parameter
    // on the way.
    EXPECT_EQ(code, 7);
}

}  // namespace
