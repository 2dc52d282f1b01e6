// The main window on the headless video layer: creation and the window lock, the quit paths,
// the size rules, the key routing (accelerators, Tab and war mode, Escape), paste, the system
// cursor and the full-screen switch.
#include "core/gfx/main_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "platform/instance_lock.h"
#include "platform/signals.h"
#include "platform/video_headless.h"
#include "support/test_env.h"

namespace {

using platform::VideoEvent;
namespace vk = platform::vk;

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime"));
        g_settings = Settings{};
        g_settings.MouseThread = false;
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::ClearQuitSignalForTest();
        platform::SetVideoBackend(&video);
        MainWindowCalls& c = MainWindowCallPoints();
        c.handleKeyCommand = [this](uint32_t code) { typed.push_back(code); };
        c.inputWindowKeyDown = [this](uint32_t key, uint32_t) {
            lineKeys.push_back(key);
            return false;
        };
        c.isWarModeOn = [this] { return warMode; };
        c.requestWarMode = [this](int mode) {
            warRequests.push_back(mode);
            // The request stays unanswered: it counts as the state from now on.
            warMode = mode == -1 ? !warMode : mode == 1;
        };
        c.saveConfigOptions = [this] { ++saves; };
    }
    void TearDown() override {
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::SetVideoBackend(nullptr);
        platform::ClearQuitSignalForTest();
    }

    // Dispatch every pending message; returns the exit code if the quit message came, else -1.
    int Pump() {
        bool quit = false;
        int code = -1;
        for (int guard = 0; guard < 1000 && PeekAndDispatchMessage(&quit, &code); ++guard)
            if (quit) return code;
        return -1;
    }
    void Key(VideoEvent::Kind kind, uint32_t key, bool repeat = false, bool ctrl = false, bool shift = false,
             bool alt = false) {
        const bool up = kind == VideoEvent::Kind::KeyUp;
        video.PushKey(kind, key, platform::MakeKeyData(1, 0, false, alt && !ctrl, repeat || up, up), ctrl, shift, alt);
    }

    mvtest::ScopedEnv env;
    platform::HeadlessVideo video;
    std::vector<uint32_t> typed, lineKeys;
    std::vector<int> warRequests;
    bool warMode = false;
    int saves = 0;
};

TEST_F(MainWindowTest, CreationGivesTheTitleTheFrameAndTheWindowLock) {
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.title, "Moravel");
    EXPECT_EQ(video.clientW, 640);
    EXPECT_EQ(video.clientH, 480);
    EXPECT_EQ(g_frame.size, (Size{640, 480}));
    EXPECT_TRUE(g_frame.exists());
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
    SetMainWindowTitle(std::string(600, 'x').c_str());
    EXPECT_EQ(GetMainWindowTitle().size(), kMaxTitleBytes);
}

TEST_F(MainWindowTest, SmallScreenGivesASmallerWindow) {
    video.desktop = {600, 400, 32};
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.clientW, 600);
    EXPECT_EQ(video.clientH, 400);
}

TEST_F(MainWindowTest, CloseRequestEndsTheLoopWithCodeZeroAfterSavingTheDesktop) {
    int saved = 0;
    MainWindowCallPoints().saveDesktop = [&] { ++saved; };
    ASSERT_TRUE(CreateMainWindow());
    video.PushEvent(VideoEvent::Kind::CloseRequested);
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(MainWindowState().closing);
    EXPECT_FALSE(MainWindowExists());
    EXPECT_FALSE(video.windowExists);
}

TEST_F(MainWindowTest, QuitSignalBecomesTheWindowsClose) {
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
    MainWindowState().suppressQuit = false;
    EXPECT_EQ(Pump(), -1);
}

TEST_F(MainWindowTest, WaitForMessageReturnsAtOnceWithAnEventQueued) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushChar('a');
    WaitForMessage(1000);  // the headless layer never blocks; this only must not lose the event
    Pump();
    EXPECT_EQ(typed, std::vector<uint32_t>{'a'});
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
    const Case cases[] = {
        {"drag to 803x601", true, 803, 601, 804, 604},     {"multiples stay", true, 800, 600, 800, 600},
        {"below the game view", true, 500, 300, 640, 480}, {"beyond the screen", true, 1100, 900, 1020, 764},
        {"resize off", false, 803, 601, 640, 480},         {"resize off, tiny", false, 10, 10, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientSizeRule rule;
        rule.maxClientWidth = 1022;  // a screen of 1024 x 768 less a frame
        rule.maxClientHeight = 767;
        rule.allowResize = c.allow;
        int32_t w = c.w, h = c.h;
        ApplyClientSizeRule(rule, &w, &h);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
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
        ResetMainWindowForTest();
        g_settings.AllowWindowResize = c.allow;
        ASSERT_TRUE(CreateMainWindow());
        EXPECT_EQ(video.resizable, c.allow);
        video.clientW = c.dragW;
        video.clientH = c.dragH;
        video.PushEvent(VideoEvent::Kind::Resized, c.dragW, c.dragH);
        Pump();
        EXPECT_EQ(video.clientW, c.w);
        EXPECT_EQ(video.clientH, c.h);
        EXPECT_EQ(g_frame.size, (Size{c.w, c.h}));
        EXPECT_EQ(video.PendingEvents(), 0u);
    }
}

TEST_F(MainWindowTest, SizeMessageRaisesToTheGameViewAndClearsNegativeOffsets) {
    g_settings.GamePlayWindowSize = "800x600";
    ASSERT_TRUE(CreateMainWindow());
    g_gameAreaOffset = {-5, 7};
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, 700, 601));
    EXPECT_EQ(g_frame.size, (Size{800, 604}));
    EXPECT_EQ(g_gameAreaOffset, (Point{0, 7}));
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, 0, 601));  // minimised: nothing changes
    EXPECT_EQ(g_frame.size.width, 800);
}

TEST_F(MainWindowTest, TabWithHoldTabForCombat) {
    g_settings.HoldTabForCombat = true;
    ASSERT_TRUE(CreateMainWindow());
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Pump();
    EXPECT_EQ(warRequests, std::vector<int>{1});
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(warRequests, (std::vector<int>{1, 0}));
    // Released while already at peace: no request.
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(warRequests.size(), 2u);
}

TEST_F(MainWindowTest, TabWithoutHoldTabForCombatTogglesOnEachPressOnly) {
    g_settings.HoldTabForCombat = false;
    ASSERT_TRUE(CreateMainWindow());
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(warRequests, (std::vector<int>{-1, -1}));
    // The key still goes on down the key path.
    EXPECT_EQ(lineKeys, (std::vector<uint32_t>{vk::Tab, vk::Tab, vk::Tab}));
}

TEST_F(MainWindowTest, KeyPathOrder) {
    ASSERT_TRUE(CreateMainWindow());
    std::vector<uint32_t> focusKeys;
    std::vector<int> played;
    bool capture = false;
    FocusKind focus = FocusKind::None;
    MainWindowCalls& c = MainWindowCallPoints();
    c.offerToKeyCaptureField = [&](uint32_t, uint32_t) { return capture; };
    c.findMacro = [](uint32_t key, bool ctrl, bool alt, bool shift) {
        return key == 'M' && ctrl && !alt && !shift ? 3 : -1;
    };
    c.playMacro = [&](int i) { played.push_back(i); };
    c.focusKind = [&] { return focus; };
    c.sendKeyToFocus = [&](uint32_t code) { focusKeys.push_back(code); };

    Key(VideoEvent::Kind::KeyDown, 'M', false, true);  // a macro's key
    Key(VideoEvent::Kind::KeyDown, 'M');  // the same key without Ctrl is not
    Pump();
    EXPECT_EQ(played, std::vector<int>{3});
    EXPECT_EQ(lineKeys, std::vector<uint32_t>{'M'});

    focus = FocusKind::OtherControl;
    for (uint32_t k : {vk::Prior, vk::Next, vk::End, vk::Home, vk::Left, vk::Up, vk::Right, vk::Down, vk::Insert,
                       vk::Delete, uint32_t('A'), vk::Escape})
        Key(VideoEvent::Kind::KeyDown, k);
    Pump();
    EXPECT_EQ(focusKeys,
              (std::vector<uint32_t>{0xE021, 0xE022, 0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02D, 0xE02E}));
    EXPECT_EQ(lineKeys.size(), 1u);  // with a focused control the speech line gets no keys

    capture = true;  // a key-capture field takes everything, even a macro's key
    Key(VideoEvent::Kind::KeyDown, 'M', false, true);
    Key(VideoEvent::Kind::KeyDown, vk::Up);
    Pump();
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(focusKeys.size(), 10u);
}

TEST_F(MainWindowTest, EscapeReachesTheKeyCommandAsACharacter) {
    ASSERT_TRUE(CreateMainWindow());
    // What the keyboard layer sends for Escape: the key, then its synthesised character.
    Key(VideoEvent::Kind::KeyDown, vk::Escape);
    video.PushChar(27);
    Pump();
    EXPECT_EQ(lineKeys, std::vector<uint32_t>{vk::Escape});
    EXPECT_EQ(typed, std::vector<uint32_t>{27});
}

TEST_F(MainWindowTest, AltEnterTwiceSwitchesToFullScreenAndBack) {
    ASSERT_TRUE(CreateMainWindow());
    int destroysDuringSwitch = 0;
    video.onSetFullScreen = [&](bool) {
        // A destroy message in the middle of a mode switch must not end the program.
        MainWndProc(MakeMessage(WindowMessageKind::Destroy));
        ++destroysDuringSwitch;
    };
    Key(VideoEvent::Kind::KeyDown, vk::Return, false, false, false, true);
    EXPECT_EQ(Pump(), -1);
    EXPECT_TRUE(GetDisplayState().fullScreen);
    EXPECT_TRUE(video.fullScreen);
    EXPECT_TRUE(g_settings.FullScreen);
    EXPECT_EQ(g_frame.size.width, 640);  // outside the game always 640 x 480
    EXPECT_EQ(saves, 1);
    // The key was still dispatched after the accelerator.
    EXPECT_EQ(lineKeys, std::vector<uint32_t>{vk::Return});

    Key(VideoEvent::Kind::KeyDown, vk::Return, false, false, false, true);
    EXPECT_EQ(Pump(), -1);
    EXPECT_FALSE(GetDisplayState().fullScreen);
    EXPECT_FALSE(video.fullScreen);
    EXPECT_FALSE(g_settings.FullScreen);
    EXPECT_EQ(video.clientW, 640);
    EXPECT_EQ(video.clientH, 480);
    EXPECT_EQ(g_frame.size.width, 640);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(destroysDuringSwitch, 2);
    EXPECT_TRUE(MainWindowExists());
    EXPECT_FALSE(MainWindowState().suppressQuit);
}

TEST_F(MainWindowTest, HeldAltEnterDoesNotFlipBackAndForth) {
    ASSERT_TRUE(CreateMainWindow());
    Key(VideoEvent::Kind::KeyDown, vk::Return, false, false, false, true);
    Key(VideoEvent::Kind::KeyDown, vk::Return, true, false, false, true);
    Pump();
    EXPECT_TRUE(GetDisplayState().fullScreen);
}

TEST_F(MainWindowTest, FullScreenFromTheSettingsAndWhenRefused) {
    g_settings.FullScreen = true;
    video.refuseFullScreen = true;
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_FALSE(GetDisplayState().fullScreen);  // refused: still windowed in effect
    video.refuseFullScreen = false;
    SetFullScreen(true);
    EXPECT_TRUE(GetDisplayState().fullScreen);
    SetFullScreen(true);  // no change asked: no toggle
    EXPECT_TRUE(GetDisplayState().fullScreen);
    EnsureWindowed();
    EXPECT_FALSE(GetDisplayState().fullScreen);
}

TEST_F(MainWindowTest, CtrlShiftFSwitchesFootsteps) {
    ASSERT_TRUE(CreateMainWindow());
    const bool before = g_settings.Footsteps;
    Key(VideoEvent::Kind::KeyDown, 'F', false, true, true);
    Pump();
    EXPECT_EQ(g_settings.Footsteps, !before);
    Key(VideoEvent::Kind::KeyDown, 'F', false, true, false);  // Ctrl+F alone is no accelerator
    Pump();
    EXPECT_EQ(g_settings.Footsteps, !before);
}

class PasteTest : public MainWindowTest {
  protected:
    std::vector<uint32_t> Paste(const std::string& text, FocusKind focus) {
        MainWindowCallPoints().focusKind = [focus] { return focus; };
        video.hasClipboard = true;
        video.clipboard = text;
        typed.clear();
        PasteClipboardText();
        return typed;
    }
};

TEST_F(PasteTest, HighBytesAreTypedAndNeverWalk) {
    ASSERT_TRUE(CreateMainWindow());
    std::string high;
    for (int b = 0xF8; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    const auto got = Paste(high, FocusKind::None);
    EXPECT_EQ(got, (std::vector<uint32_t>{0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));
    EXPECT_TRUE(lineKeys.empty());  // characters only: no key reaches the walking keys
}

TEST_F(PasteTest, ControlBytesAreDroppedAndLinesCutAsTheFocusSays) {
    ASSERT_TRUE(CreateMainWindow());
    const std::string text =
        "a\x1b"
        "b\tc\x7f"
        "d\r\ne\nf";
    EXPECT_EQ(Paste(text, FocusKind::None), (std::vector<uint32_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Paste(text, FocusKind::InputLine), (std::vector<uint32_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Paste(text, FocusKind::OtherControl), (std::vector<uint32_t>{'a', 'b', 'c', 'd', '\r', 'e', '\r', 'f'}));
    EXPECT_EQ(Paste(std::string(300, 'x'), FocusKind::None).size(), 240u);
    EXPECT_EQ(Paste(std::string(300, 'x'), FocusKind::InputLine).size(), 80u);
    EXPECT_EQ(Paste(std::string(1300, 'x'), FocusKind::OtherControl).size(), 1000u);
    video.hasClipboard = false;
    typed.clear();
    PasteClipboardText();
    EXPECT_TRUE(typed.empty());
}

TEST_F(MainWindowTest, SystemCursorHiddenOverThePictureOfTheFocusedWindow) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushEvent(VideoEvent::Kind::MouseMoved, 100, 100);
    Pump();
    EXPECT_FALSE(video.cursorShown);
    int32_t x = 0, y = 0;
    GetLastMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    video.PushEvent(VideoEvent::Kind::MouseMoved, 700, 100);  // outside the client area
    Pump();
    EXPECT_TRUE(video.cursorShown);
    video.PushEvent(VideoEvent::Kind::MouseMoved, 10, 10);
    Pump();
    EXPECT_FALSE(video.cursorShown);
    video.PushEvent(VideoEvent::Kind::FocusLost);
    video.PushEvent(VideoEvent::Kind::MouseMoved, 11, 10);
    Pump();
    EXPECT_TRUE(video.cursorShown);
    EXPECT_FALSE(MainWindowState().applicationActive);
    GetLastMousePosition(&x, &y);
    EXPECT_EQ(x, 11);
}

TEST_F(MainWindowTest, ButtonsCaptureTheMouseAndReachTheMouseManager) {
    ASSERT_TRUE(CreateMainWindow());
    std::vector<std::string> calls;
    MainWindowCalls& c = MainWindowCallPoints();
    c.lButtonDown = [&](int32_t x, int32_t y) { calls.push_back("LD " + std::to_string(x) + "," + std::to_string(y)); };
    c.lButtonUp = [&](int32_t x, int32_t y) { calls.push_back("LU " + std::to_string(x) + "," + std::to_string(y)); };
    c.rButtonDown = [&](int32_t x, int32_t y) { calls.push_back("RD " + std::to_string(x) + "," + std::to_string(y)); };
    c.rButtonUp = [&](int32_t x, int32_t y) { calls.push_back("RU " + std::to_string(x) + "," + std::to_string(y)); };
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
    down.button = platform::MouseButton::Middle;
    video.PushEvent(down);
    Pump();
    EXPECT_FALSE(video.captured);
    EXPECT_EQ(calls, (std::vector<std::string>{"LD 5,-3", "LU 5,-3", "RD 5,-3", "RU 5,-3"}));
}

TEST_F(MainWindowTest, ActivationWhileTargetingAsksForThePointer) {
    ASSERT_TRUE(CreateMainWindow());
    std::vector<int> kinds;
    MainWindowCallPoints().isTargeting = [] { return true; };
    MainWindowCallPoints().setCursorKind = [&](int k) { kinds.push_back(k); };
    video.PushEvent(VideoEvent::Kind::FocusLost);
    video.PushEvent(VideoEvent::Kind::FocusGained);
    Pump();
    EXPECT_EQ(kinds, std::vector<int>{17});
    EXPECT_TRUE(MainWindowState().applicationActive);
    kinds.clear();
    for (int k : {0, 1, 8, 9, 17, 30, 31, 38, 39}) ResetCursor(k);
    EXPECT_EQ(kinds, (std::vector<int>{17, 0, 0, 17, 17, 17, 0, 0, 17}));
}

TEST_F(MainWindowTest, AltF4NobodyUsesClosesTheWindow) {
    ASSERT_TRUE(CreateMainWindow());
    Key(VideoEvent::Kind::KeyDown, vk::F1 + 3, false, false, false, true);
    EXPECT_EQ(Pump(), 0);
}

}  // namespace

namespace {

// The real backend on SDL's dummy driver (the test environment sets it): the window, a frame
// presented through a texture, and the close.
TEST(SdlMainWindow, OpensPresentsAndClosesOnTheDummyDriver) {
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
    int code = -1;
    for (int i = 0; i < 100 && !quit; ++i)
        if (!PeekAndDispatchMessage(&quit, &code)) break;
    EXPECT_TRUE(quit);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(platform::Video().HasWindow());
    ResetMainWindowForTest();
    ResetPresentationForTest();
}

}  // namespace
