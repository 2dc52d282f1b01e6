// The program's own wiring of the main window on the headless video layer: the sink the entry
// installs routes scripted keys, characters and clicks into src/input, the cursor timer starts
// on the window's creation, and the speech line's focus reaches the window.
#include "app/window_setup.h"

#include <gtest/gtest.h>
#include <memory>

#include <cstdlib>

#include "app/cursor_timer.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "forge/font_files.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "platform/video_headless.h"
#include "support/test_env.h"
#include "world/war_mode.h"

namespace {

using platform::VideoEvent;

TEST(WindowSetup, ScriptedInputReachesTheRoutingThroughTheProgramsSink) {
    setenv("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime").c_str(), 1);
    g_settings = Settings{};
    g_settings.MouseThread = true;
    g_settings.HoldTabForCombat = false;
    ResetMainWindowForTest();
    ResetPresentationForTest();
    ResetWarModeForTest();
    platform::HeadlessVideo video;
    video.focused = false;
    platform::SetVideoBackend(&video);

    ASSERT_TRUE(OpenMainWindow());
    EXPECT_NE(CApp::state().cursorTimerId, 0u);  // started by the creation message
    KillCursorTimer();
    EXPECT_FALSE(video.cursorShown);
    // As start-up does at step 31: the speech line, and the keyboard focus through it.
    g_inputWindow = std::make_unique<CInputWindow>();
    g_inputWindow->SetFocus();
    EXPECT_TRUE(video.focused);
    g_inGame = true;  // the line types in the game, in a font with the glyphs
    FontManager::LoadFontsFromBytes(forge::FontsFile().data(), forge::FontsFile().size());

    video.PushKey(VideoEvent::Kind::KeyDown, platform::vk::Tab,
                  platform::MakeKeyData(1, 0x0F, false, false, false, false));
    for (char c : std::string("hail")) video.PushChar(static_cast<uint8_t>(c));
    VideoEvent click;
    click.kind = VideoEvent::Kind::ButtonDown;
    click.x = 40;
    click.y = 30;
    video.PushEvent(click);
    video.hasClipboard = true;
    video.clipboard = " friend\nsecond line";
    bool quit = false;
    int code = -1;
    while (PeekAndDispatchMessage(&quit, &code) && !quit) {}
    PasteClipboardText();

    EXPECT_EQ(WarModeRequestCount(), 1u);
    EXPECT_TRUE(IsWarModeOn());
    EXPECT_EQ(g_inputWindow->text(), "hail friend");
    EXPECT_TRUE(MouseManager::IsLButtonDown());
    EXPECT_EQ(MouseManager::LastPressPosition(), (Point{40, 30}));

    g_inputWindow = nullptr;
    g_inGame = false;
    FontManager::ResetForTest();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    ResetMainWindowForTest();
    ResetPresentationForTest();
    platform::SetVideoBackend(nullptr);
}

}  // namespace
