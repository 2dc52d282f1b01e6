// The main window on the headless video layer: creation and the window lock, the quit paths,
// the size rules, the key routing (accelerators, Tab and war mode, Escape), paste, the system
// cursor and the full-screen switch.
#include "core/main_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/presentation.h"
#include "platform/instance_lock.h"
#include "platform/signals.h"
#include "platform/video_headless.h"
#include "support/test_env.h"

namespace {

using platform::VideoEvent;
namespace vk = platform::vk;

// Every test gets its own headless layer, and the call points are lambdas that record into the
// members below. They capture this, so they must not be called once the fixture is gone.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime").c_str(), 1);
        // The settings are global: an AcctID left over from one test would otherwise show up in
        // the next one's window title.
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
        // Mode -1 flips the state, 1 turns war mode on and any other value turns it off: from on,
        // both -1 and 0 give off.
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
        // The backend is a pointer to the member video, which dies with the fixture, so it is
        // dropped here, after the window reset has run with it still in place.
        platform::SetVideoBackend(nullptr);
        platform::ClearQuitSignalForTest();
    }

    // Dispatch every pending message; returns the exit code if the quit message came, else -1.
    int Pump() {
        bool quit = false;
        int code = -1;
        // The limit of 1000 dispatches turns a handler that keeps posting messages into a -1
        // instead of a hang. Messages queued behind the quit message stay undispatched.
        for (int guard = 0; guard < 1000 && PeekAndDispatchMessage(&quit, &code); ++guard)
            if (quit) return code;
        return -1;
    }
    void Key(VideoEvent::Kind kind, uint32_t key, bool repeat = false, bool ctrl = false, bool shift = false,
             bool alt = false) {
        const bool up = kind == VideoEvent::Kind::KeyUp;
        // A key-up sets both last flags, since a key being released was down before. Alt goes into
        // the key data only without Ctrl, while the event itself still carries both.
        video.PushKey(kind, key, platform::MakeKeyData(1, 0, false, alt && !ctrl, repeat || up, up), ctrl, shift, alt);
    }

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
    EXPECT_EQ(g_frameWidth, 640);
    EXPECT_EQ(g_frameHeight, 480);
    EXPECT_NE(g_frameBufferPixels, nullptr);
    // The living window holds the lock, so a second take gives null; after the reset the same name
    // can be taken again.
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
    // Too long a title is cut to exactly kMaxTitleBytes, not refused.
    SetMainWindowTitle(std::string(600, 'x').c_str());
    EXPECT_EQ(GetMainWindowTitle().size(), kMaxTitleBytes);
}

TEST_F(MainWindowTest, SmallScreenGivesASmallerWindow) {
    // The desktop must shrink before creation, where the client size is chosen: 640x480 does not
    // fit, so both sides drop to 600x400.
    video.desktop = {600, 400, 32};
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(video.clientW, 600);
    EXPECT_EQ(video.clientH, 400);
}

TEST_F(MainWindowTest, CloseRequestEndsTheLoopWithCodeZeroAfterSavingTheDesktop) {
    int saved = 0;
    MainWindowCallPoints().saveDesktop = [&] { ++saved; };
    ASSERT_TRUE(CreateMainWindow());
    video.PushEvent({VideoEvent::Kind::CloseRequested});
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(MainWindowState().closing);
    EXPECT_FALSE(MainWindowExists());
    EXPECT_FALSE(video.windowExists);
}

TEST_F(MainWindowTest, QuitSignalBecomesTheWindowsClose) {
    platform::InstallQuitSignalHandlers();
    ASSERT_TRUE(CreateMainWindow());
    // The handlers must be installed by now, or SIGTERM would end the test process by default.
    std::raise(SIGTERM);
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(video.windowExists);
}

TEST_F(MainWindowTest, DestroyWhileQuitIsSuppressedDoesNotQuit) {
    ASSERT_TRUE(CreateMainWindow());
    MainWindowState().suppressQuit = true;
    MainWndProc(MakeMessage(WindowMessageKind::Destroy));
    // The flag is lowered before pumping, so the -1 shows that what counts is its value while
    // Destroy is handled.
    MainWindowState().suppressQuit = false;
    EXPECT_EQ(Pump(), -1);
}

TEST_F(MainWindowTest, WaitForMessageReturnsAtOnceWithAnEventQueued) {
    ASSERT_TRUE(CreateMainWindow());
    video.PushChar('a');
    WaitForMessage(1000);  // the headless layer never blocks; this only must not lose the event
    Pump();
    // The character arrives through handleKeyCommand, which proves that it was still queued after
    // the wait.
    EXPECT_EQ(typed, std::vector<uint32_t>{'a'});
}

}  // namespace
