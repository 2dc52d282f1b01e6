// The main window on the headless video layer: creation and the window lock, the quit paths,
// the size rules, what reaches the message sink, the system cursor and the full-screen switch.
// The routing behind the sink is tested in tests/input/window_routing_test.cpp.
#include "core/gfx/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/video_headless.h"
#include "support/test_env.h"
#include "support/window_input.h"

namespace {

using platform::VideoEvent;
namespace vk = platform::vk;

// Records what the window hands on; uses the keys listed in `usedKeys` and every other message.
class RecordingSink : public WindowMessageSink {
  public:
    // False lets the key go on to OnWindowMessage; the kinds are kept so that tests can check a
    // key was offered here first.
    bool TranslateAccelerator(const WindowMessage& m) override {
        accelerators.push_back(m.kind);
        return false;
    }
    bool OnWindowMessage(const WindowMessage& m) override {
        messages.push_back(m);
        // An unlisted key is reported as unused, which leaves the window's own handling to act on
        // it, as with Alt+F4.
        if (m.kind == WindowMessageKind::KeyDown || m.kind == WindowMessageKind::SysKeyDown)
            return usedKeys.count(m.key.virtualKey) != 0;
        return true;
    }
    // Copies in order of arrival, so a result stays valid while later pumping adds to messages.
    std::vector<WindowMessage> Of(WindowMessageKind kind) const {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : messages)
            if (m.kind == kind) out.push_back(m);
        return out;
    }
    std::vector<WindowMessageKind> accelerators;
    std::vector<WindowMessage> messages;
    std::set<uint32_t> usedKeys;
};

class MainWindowTest : public ::testing::Test {
  protected:
    // State left by an earlier test goes before the headless layer and the sink are installed, so
    // each test starts with no window, default settings apart from MouseThread, and no pending
    // quit signal.
    void SetUp() override {
        env.Set("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime"));
        g_settings = Settings{};
        g_settings.MouseThread = false;
        GraphicManager::ResetForTest();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::ClearQuitSignalForTest();
        platform::SetVideoBackend(&video);
        SetWindowMessageSink(&sink);
    }
    // The resets run while the headless layer is still installed; the backend pointer is then
    // withdrawn, as it would dangle once the fixture and its video member are gone.
    void TearDown() override {
        GraphicManager::ResetForTest();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::SetVideoBackend(nullptr);
        platform::ClearQuitSignalForTest();
    }

    // Gives the quit code once the loop has ended, or -1 when the queue ran dry without a quit.
    int Pump() { return mvtest::PumpWindowMessages(); }
    void Key(VideoEvent::Kind kind, uint32_t key, bool repeat = false, bool ctrl = false, bool shift = false,
             bool alt = false) {
        mvtest::PushKey(video, kind, key, repeat, ctrl, shift, alt);
    }

    mvtest::ScopedEnv env;
    platform::HeadlessVideo video;
    RecordingSink sink;
};

TEST_F(MainWindowTest, CreationGivesTheTitleTheFrameAndTheWindowLock) {
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.title, "Moravel");
    EXPECT_EQ(video.clientW, 640);
    EXPECT_EQ(video.clientH, 480);
    EXPECT_EQ(g_frame.size, (Size{640, 480}));
    EXPECT_TRUE(g_frame.exists());
    // The window holds the lock, so even this same process cannot take it a second time until the
    // reset gives it back.
    EXPECT_EQ(platform::NamedLock::TryTake(kMainWindowLockName), nullptr);
    ResetMainWindowForTest();
    EXPECT_NE(platform::NamedLock::TryTake(kMainWindowLockName), nullptr);
}

TEST_F(MainWindowTest, TitleWithAccountAndLastName) {
    g_settings.AcctID = "alice";
    g_settings.AcctLastName = "Smith";
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.title, "Moravel - alice Smith");
    SetMainWindowTitle("other");
    EXPECT_EQ(video.title, "Moravel - other");
    SetMainWindowTitle(nullptr);
    EXPECT_EQ(video.title, "Moravel");
    // The prefix of 10 bytes and the 600 of text are over the limit; the whole title, prefix
    // included, is cut to kMaxTitleBytes.
    SetMainWindowTitle(std::string(600, 'x').c_str());
    EXPECT_EQ(GetMainWindowTitle().size(), kMaxTitleBytes);
}

TEST_F(MainWindowTest, SmallScreenGivesASmallerWindow) {
    // A desktop below 640 x 480 wins over the size of the game view, which would not fit.
    video.desktop = {600, 400, 32};
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.clientW, 600);
    EXPECT_EQ(video.clientH, 400);
}

TEST_F(MainWindowTest, CloseRequestEndsTheLoopWithCodeZeroAfterTheSinkHeardOfTheDestroy) {
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(sink.Of(WindowMessageKind::Create).size(), 1u);
    // The request runs the whole chain in a single pump: close, destroy, told to the sink once,
    // then the quit with code 0.
    video.PushEvent(VideoEvent::Kind::CloseRequested);
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(sink.Of(WindowMessageKind::Destroy).size(), 1u);
    EXPECT_TRUE(MainWindowState().closing);
    EXPECT_FALSE(MainWindowExists());
    EXPECT_FALSE(video.windowExists);
}

TEST_F(MainWindowTest, QuitSignalBecomesTheWindowsClose) {
    // Must come before the raise: SIGTERM's default action would end the test process. The pump
    // later finds the signal and closes the window.
    platform::InstallQuitSignalHandlers();
    ASSERT_TRUE(CreateMainWindow());
    std::raise(SIGTERM);
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(video.windowExists);
}

TEST_F(MainWindowTest, DestroyWhileQuitIsSuppressedDoesNotQuit) {
    ASSERT_TRUE(CreateMainWindow());
    MainWindowState().suppressQuit = true;
    MainWndProc(MakeMessage(WindowMessageKind::Destroy));
    // Cleared before the pump, so -1 shows that the Destroy itself posted no quit, not that the
    // loop held one back.
    MainWindowState().suppressQuit = false;
    EXPECT_EQ(Pump(), -1);
    EXPECT_TRUE(sink.Of(WindowMessageKind::Destroy).empty());  // the desktop is not saved either
}

TEST_F(MainWindowTest, WaitForMessageReturnsAtOnceWithAnEventQueued) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushChar('a');
    WaitForMessage(1000);  // the headless layer never blocks; this only must not lose the event
    Pump();
    const auto chars = sink.Of(WindowMessageKind::Char);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, uint32_t('a'));
}

}  // namespace

namespace {

TEST(ClientSizeRule, Table) {
    struct Case {
        const char* what;
        bool allow;
        int32_t w, h;  // asked
        int32_t ew, eh;  // given
    };
    // Sizes go up to the next multiple of 4: 803 becomes 804 and 601 becomes 604. At the limit
    // they go down instead, as 1022 would round up to 1024 and 767 to 768, both too large, which
    // leaves 1020 and 764. With resizing off the asked size is ignored.
    const Case cases[] = {
        {"drag to 803x601", true, 803, 601, 804, 604},     {"multiples stay", true, 800, 600, 800, 600},
        {"below the game view", true, 500, 300, 640, 480}, {"beyond the screen", true, 1100, 900, 1020, 764},
        {"resize off", false, 803, 601, 640, 480},         {"resize off, tiny", false, 10, 10, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientSizeRule rule;
        rule.maxClient = {1022, 767};  // a screen of 1024 x 768 less a frame
        rule.allowResize = c.allow;
        EXPECT_EQ(ApplyClientSizeRule(rule, {c.w, c.h}), (Size{c.ew, c.eh}));
    }
}

// The desktop resizes first and tells afterwards; the window is put back to a size the rules
// allow, and the frame follows.
TEST_F(MainWindowTest, DragsAreCorrectedAfterTheSizeEvent) {
    struct Case {
        bool allow;
        int dragW, dragH, w, h;
    };
    for (const Case& c : {Case{true, 803, 601, 804, 604}, Case{false, 900, 700, 640, 480}}) {
        SCOPED_TRACE(c.allow ? "resize on" : "resize off");
        // A new window for each case, because whether it can be resized is settled at creation.
        ResetMainWindowForTest();
        g_settings.AllowWindowResize = c.allow;
        ASSERT_TRUE(CreateMainWindow());
        EXPECT_EQ(video.resizable, c.allow);
        // Writes the dragged size into the layer before the event is queued, as a desktop would
        // have done by then.
        video.clientW = c.dragW;
        video.clientH = c.dragH;
        video.PushEvent(VideoEvent::Kind::Resized, c.dragW, c.dragH);
        Pump();
        EXPECT_EQ(video.clientW, c.w);
        EXPECT_EQ(video.clientH, c.h);
        EXPECT_EQ(g_frame.size, (Size{c.w, c.h}));
        // An event left here would mean the correction had set off another round.
        EXPECT_EQ(video.PendingEvents(), 0u);
    }
}

TEST_F(MainWindowTest, SizeMessageRaisesToTheGameViewAndClearsNegativeOffsets) {
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    ASSERT_TRUE(CreateMainWindow());
    g_gameAreaOffset = {-5, 7};
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, 700, 601));
    // 700 is raised to the view's 800, and 601 clears the 600 minimum but rounds up to 604. Of the
    // offsets only the negative one moves to 0.
    EXPECT_EQ(g_frame.size, (Size{800, 604}));
    EXPECT_EQ(g_gameAreaOffset, (Point{0, 7}));
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, 0, 601));  // minimised: nothing changes
    EXPECT_EQ(g_frame.size.width, 800);
}

TEST_F(MainWindowTest, FullScreenFromTheSettingsAndWhenRefused) {
    g_settings.FullScreen = true;
    video.refuseFullScreen = true;
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_FALSE(GetDisplayState().fullScreen);  // refused: still windowed in effect
    video.refuseFullScreen = false;
    // Counts as a change because the refused attempt left the state windowed.
    SetFullScreen(true);
    EXPECT_TRUE(GetDisplayState().fullScreen);
    SetFullScreen(true);  // no change asked: no toggle
    EXPECT_TRUE(GetDisplayState().fullScreen);
    EnsureWindowed();
    EXPECT_FALSE(GetDisplayState().fullScreen);
}

TEST_F(MainWindowTest, SystemCursorHiddenOverThePictureOfTheFocusedWindow) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushEvent(VideoEvent::Kind::MouseMoved, 100, 100);
    Pump();
    EXPECT_FALSE(video.cursorShown);
    EXPECT_EQ(GetLastMousePosition(), (Point{100, 100}));
    video.PushEvent(VideoEvent::Kind::MouseMoved, 700, 100);  // outside the client area
    Pump();
    EXPECT_TRUE(video.cursorShown);
    video.PushEvent(VideoEvent::Kind::MouseMoved, 10, 10);
    Pump();
    EXPECT_FALSE(video.cursorShown);
    // Without focus the pointer is shown even inside the client area, yet its position is still
    // followed.
    video.PushEvent(VideoEvent::Kind::FocusLost);
    video.PushEvent(VideoEvent::Kind::MouseMoved, 11, 10);
    Pump();
    EXPECT_TRUE(video.cursorShown);
    EXPECT_FALSE(MainWindowState().applicationActive);
    EXPECT_EQ(GetLastMousePosition().x, 11);
}

TEST_F(MainWindowTest, ButtonsCaptureTheMouseAndReachTheSinkWithSignedCoordinates) {
    ASSERT_TRUE(CreateMainWindow());
    // Starts without focus, so the press has to bring it as well as the capture.
    video.focused = false;
    VideoEvent down;
    down.kind = VideoEvent::Kind::ButtonDown;
    down.x = 5;
    down.y = -3;  // dragged outside while captured: coordinates stay signed
    video.PushEvent(down);
    Pump();
    EXPECT_TRUE(video.captured);
    EXPECT_TRUE(video.focused);
    VideoEvent up = down;
    up.kind = VideoEvent::Kind::ButtonUp;
    video.PushEvent(up);
    down.button = up.button = platform::MouseButton::Right;
    video.PushEvent(down);
    video.PushEvent(up);
    // A middle press takes no capture, since none is left after the pump, and must not turn up as
    // a left or right click.
    down.button = platform::MouseButton::Middle;
    video.PushEvent(down);
    Pump();
    EXPECT_FALSE(video.captured);
    std::vector<std::string> calls;
    // Kinds without a name here, such as Create, are skipped so that the order of the clicks can
    // be compared alone.
    for (const WindowMessage& m : sink.messages) {
        const char* name = m.kind == WindowMessageKind::LButtonDown   ? "LD"
                           : m.kind == WindowMessageKind::LButtonUp   ? "LU"
                           : m.kind == WindowMessageKind::RButtonDown ? "RD"
                           : m.kind == WindowMessageKind::RButtonUp   ? "RU"
                                                                      : nullptr;
        if (name) calls.push_back(std::string(name) + " " + std::to_string(m.x) + "," + std::to_string(m.y));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"LD 5,-3", "LU 5,-3", "RD 5,-3", "RU 5,-3"}));
}

TEST_F(MainWindowTest, ActivationSetsTheFlagAndReachesTheSink) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushEvent(VideoEvent::Kind::FocusLost);
    Pump();
    EXPECT_FALSE(MainWindowState().applicationActive);
    video.PushEvent(VideoEvent::Kind::FocusGained);
    Pump();
    EXPECT_TRUE(MainWindowState().applicationActive);
    const auto acts = sink.Of(WindowMessageKind::Activate);
    // Just the two focus events: creation itself sends no Activate. wParam is 1 for gained and 0
    // for lost.
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].wParam, 0u);
    EXPECT_EQ(acts[1].wParam, 1u);
}

TEST_F(MainWindowTest, AltF4NobodyUsesClosesTheWindow) {
    ASSERT_TRUE(CreateMainWindow());
    // Function keys are numbered in a row, so F1 + 3 is F4; with Alt held it arrives as
    // SysKeyDown.
    sink.usedKeys.insert(vk::F1 + 3);  // used by the game: the window stays
    Key(VideoEvent::Kind::KeyDown, vk::F1 + 3, false, false, false, true);
    EXPECT_EQ(Pump(), -1);
    sink.usedKeys.clear();
    Key(VideoEvent::Kind::KeyDown, vk::F1 + 3, false, false, false, true);
    EXPECT_EQ(Pump(), 0);
    // Every key was offered to the accelerators first.
    EXPECT_EQ(std::count(sink.accelerators.begin(), sink.accelerators.end(), WindowMessageKind::SysKeyDown), 2);
}

}  // namespace

namespace {

// The real backend on SDL's dummy driver (the test environment sets it): the window, a frame
// presented through a texture, and the close.
TEST(SdlMainWindow, OpensPresentsAndClosesOnTheDummyDriver) {
    // No fixture here, so the test prepares and later resets the shared state itself; a null
    // backend selects the real one.
    mvtest::ScopedEnv env{{"MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("sdl-runtime").c_str()}};
    g_settings = Settings{};
    g_settings.MouseThread = false;
    ResetMainWindowForTest();
    ResetPresentationForTest();
    platform::SetVideoBackend(nullptr);
    EXPECT_GE(GetDesktopBitsPerPixel(), 16);
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(platform::Video().Title(), "Moravel");
    EXPECT_EQ(g_frame.size.width, 640);
    PresentFrame();
    PresentFrame();
    WaitForMessage(1);
    PostWindowMessage(MakeMessage(WindowMessageKind::Close));
    bool quit = false;
    // Starts at -1 so that 0 can only come from the quit.
    int code = -1;
    // The cap of 100 rounds makes a lost close fail the test instead of hanging it.
    for (int i = 0; i < 100 && !quit; ++i)
        if (!PeekAndDispatchMessage(&quit, &code)) break;
    EXPECT_TRUE(quit);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(platform::Video().HasWindow());
    ResetMainWindowForTest();
    ResetPresentationForTest();
}

}  // namespace

namespace {

// The client area a new window gets: the game view, whichever resize setting (an 800 x 600 view
// in a 640 x 480 window hid 160 columns and 120 rows).
TEST_F(MainWindowTest, NewWindowHasTheGameViewsClientSize) {
    struct Case {
        const char* view;
        bool allow;
        int w, h;
    };
    for (const Case& c : {Case{"640x480", true, 640, 480}, Case{"640x480", false, 640, 480},
                          Case{"800x600", true, 800, 600}, Case{"800x600", false, 800, 600}}) {
        SCOPED_TRACE(std::string(c.view) + (c.allow ? " resize on" : " resize off"));
        ResetMainWindowForTest();
        ResetPresentationForTest();
        // Set before creation, which takes its size from here; with resizing on or off the result
        // must be the same.
        GraphicManager::setGameplayWindowPixelWidthAndHeight(c.w, c.h);
        g_settings.AllowWindowResize = c.allow;
        ASSERT_TRUE(CreateMainWindow());
        EXPECT_EQ(video.clientW, c.w);
        EXPECT_EQ(video.clientH, c.h);
        EXPECT_EQ(g_frame.size.width, c.w);
        EXPECT_EQ(g_frame.size.height, c.h);
        Pump();  // no correction follows
        EXPECT_EQ(video.clientW, c.w);
        EXPECT_EQ(video.clientH, c.h);
    }
}

TEST_F(MainWindowTest, InGameModeRefusedFallsBackTo640x480) {
    struct InGame : PresentationHost {
        bool isInGame() override { return true; }
    } inGame;
    SetPresentationHost(&inGame);
    // Locals go in reverse order, so the host is withdrawn before inGame is destroyed, also when
    // an assertion leaves the test early.
    struct Uninstall {
        ~Uninstall() { SetPresentationHost(nullptr); }
    } uninstall;
    g_settings.FullScreenRes = "800x600";
    // The in-game mode of 800 x 600 is turned down, so the switch goes on to 640 x 480 and the
    // picture and frame take that size.
    video.refusedModes = {{800, 600, 0}};
    ASSERT_TRUE(CreateMainWindow());
    SetFullScreen(true);
    EXPECT_TRUE(GetDisplayState().fullScreen);
    EXPECT_EQ(video.logicalW, 640);
    EXPECT_EQ(video.logicalH, 480);
    EXPECT_EQ(g_frame.size.width, 640);
    // Both refused: still windowed, no box (a refused mode is no failure to report).
    SetFullScreen(false);
    // With 640 x 480 refused too there is no mode left to fall back on; the state went back to
    // windowed first, as asking for what is already in effect does nothing.
    video.refusedModes.push_back({640, 480, 0});
    SetFullScreen(true);
    EXPECT_FALSE(GetDisplayState().fullScreen);
    EXPECT_FALSE(video.fullScreen);
}

TEST_F(MainWindowTest, NoSurfaceInFullScreenShowsTheBoxAndStaysWindowed) {
    std::vector<std::string> boxes;
    // Takes the place of a real box, and refers to boxes, so it is removed once the switch is
    // done.
    platform::SetMessageBoxRecorder(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    ASSERT_TRUE(CreateMainWindow());
    // The mode change itself succeeds and the picture fails afterwards, so the switch has to be
    // undone.
    video.refuseTexture = true;
    SetFullScreen(true);
    platform::SetMessageBoxRecorder(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Note!|Failed to create primary surface."});
    EXPECT_FALSE(GetDisplayState().fullScreen);
    EXPECT_FALSE(video.fullScreen);  // the desktop got its mode back
    video.refuseTexture = false;
    Pump();
    EXPECT_EQ(g_frame.size.width, 640);
    EXPECT_EQ(g_frame.size.height, 480);
}

TEST_F(MainWindowTest, IconWaitCursorAndFocus) {
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.iconW, 32);
    EXPECT_EQ(video.iconH, 32);
    ASSERT_EQ(video.icon.size(), 32u * 32u);
    // Both pixels are on row 16, at columns 2 and 16, so a single-coloured icon would fail.
    EXPECT_NE(video.icon[16 * 32 + 2], video.icon[16 * 32 + 16]);  // the ring on its tile
    ShowWaitCursor(true);
    EXPECT_TRUE(video.busyCursor);
    ShowWaitCursor(false);
    EXPECT_FALSE(video.busyCursor);
    video.focused = false;
    FocusMainWindow();
    EXPECT_TRUE(video.focused);
}

TEST_F(MainWindowTest, ModeSwitchesTellTheSink) {
    ASSERT_TRUE(CreateMainWindow());
    SetFullScreen(true);
    EnsureWindowed();
    const auto changes = sink.Of(WindowMessageKind::DisplayChanged);
    // One message for each switch, with wParam 1 for full screen and 0 for a window.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].wParam, 1u);
    EXPECT_EQ(changes[1].wParam, 0u);
}

}  // namespace
