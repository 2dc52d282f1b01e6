// The routing of the main window's messages on the headless video layer: the key path (Tab and
// war mode, key-capture fields, macros' keys, the focused control, the speech line), typed
// characters and Escape, the accelerators, paste, buttons and activation.
#include "input/window_routing.h"

#include <gtest/gtest.h>
#include <memory>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/presentation.h"
#include "forge/font_files.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "input/world_mouse.h"
#include "net/client_sock.h"
#include "platform/signals.h"
#include "platform/video_headless.h"
#include "support/test_env.h"
#include "support/window_input.h"
#include "support/world_hooks.h"
#include "world/targeting.h"
#include "world/war_mode.h"

namespace {

// A macro on this key with Ctrl (one action, so that it stays playing until a tick runs).
Macro MacroFor(uint32_t key, bool ctrl) {
    Macro m;
    m.key = key;
    m.ctrl = ctrl ? 1 : 0;
    m.actionCount = 1;
    return m;
}

using platform::VideoEvent;
namespace vk = platform::vk;

// Stands in for a focused gump and records what it hears. Codes from OnKey and captured keys go to
// separate lists, so that a test can tell which route a key took.
class FakeFocus : public CGump {
  public:
    explicit FakeFocus(FocusKind k) : kind(k) {}
    void OnKey(uint32_t code) override { keys.push_back(code); }
    FocusKind kind;
    std::vector<uint32_t> keys, captured;
};

// The focus kinds of the fake controls, and the keys a capture field hears.
class FakeHooks : public GumpManagerHooks {
  public:
    // The cast is unchecked, so while these hooks are installed the focus must be null or a
    // FakeFocus.
    FocusKind FocusKindOf(CGump* gump) override { return gump ? static_cast<FakeFocus*>(gump)->kind : FocusKind::None; }
    void KeyCaptured(CGump* gump, uint32_t key, uint32_t) override {
        static_cast<FakeFocus*>(gump)->captured.push_back(key);
    }
};
// Handed over by pointer, so it has static lifetime. It has no state of its own: what is heard is
// kept in the FakeFocus.
FakeHooks g_fakeHooks;

class WindowRoutingTest : public ::testing::Test {
  protected:
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    // War mode, macros, focus and targeting are global and would carry over from one test to the
    // next, so they are reset here. The window comes last, once the backend, the sink and the
    // fonts it may need are set.
    void SetUp() override {
        setenv("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime").c_str(), 1);
        g_settings = Settings{};
        g_settings.MouseThread = false;
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::ClearQuitSignalForTest();
        platform::SetVideoBackend(&video);
        SetWindowMessageSink(&routing);
        ResetWarModeForTest();
        ResetMacrosForTest();
        CGumpManager::SetHooks(&g_fakeHooks);
        CGumpManager::SetFocus(nullptr);
        // TearDown does not leave target mode, so a test that ended while targeting is undone
        // here.
        LeaveTargetMode();
        g_inputWindow = std::make_unique<CInputWindow>();
        g_inGame = true;  // the speech line types only in the game
        FontManager::LoadFontsFromBytes(forge::FontsFile().data(), forge::FontsFile().size());
        ASSERT_TRUE(CreateMainWindow());
    }
    void TearDown() override {
        // Comes first because some tests leave the focus on a FakeFocus local to the test body,
        // which is gone by now. Nothing may use the focus before this line.
        CGumpManager::SetFocus(nullptr);
        CGumpManager::SetHooks(nullptr);
        g_inputWindow = nullptr;
        ResetMacrosForTest();
        g_inGame = false;
        FontManager::ResetForTest();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        // The backend is a member of the fixture, so the global pointer must not outlive it.
        platform::SetVideoBackend(nullptr);
    }

    int Pump() { return mvtest::PumpWindowMessages(); }
    // Only queues the event; nothing is routed until Pump. Mind the order of the flags: (Return,
    // false, false, false, true) is Alt+Enter, and (F, false, true, true) is Ctrl+Shift+F.
    void Key(VideoEvent::Kind kind, uint32_t key, bool repeat = false, bool ctrl = false, bool shift = false,
             bool alt = false) {
        mvtest::PushKey(video, kind, key, repeat, ctrl, shift, alt);
    }
    // Queues characters without key events and does not pump. The cast keeps high bytes from being
    // sign-extended.
    void Type(const std::string& s) {
        for (char c : s) video.PushChar(static_cast<uint8_t>(c));
    }

    platform::HeadlessVideo video;
    WindowRouting routing;
};

TEST_F(WindowRoutingTest, TabWithHoldTabForCombatAsksForWarOnceAndPeaceOnRelease) {
    g_settings.HoldTabForCombat = true;
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Pump();
    EXPECT_EQ(WarModeRequestCount(), 1u);
    // The pending value is 1 for war and 0 for peace. The two repeats of the held key added no
    // request.
    EXPECT_EQ(PendingWarModeRequest(), 1);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(WarModeRequestCount(), 2u);
    EXPECT_EQ(PendingWarModeRequest(), 0);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);  // released while at peace: no request
    Pump();
    EXPECT_EQ(WarModeRequestCount(), 2u);
}

// One press, its repeat and its release make one request, and the second press makes the next. The
// release matters only with HoldTabForCombat.
TEST_F(WindowRoutingTest, TabWithoutHoldTabForCombatTogglesOnEachPressOnly) {
    g_settings.HoldTabForCombat = false;
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyDown, vk::Tab, true);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(WarModeRequestCount(), 1u);
    // Holds as soon as war has been asked for: no server answers in this fixture.
    EXPECT_TRUE(IsWarModeOn());
    Key(VideoEvent::Kind::KeyDown, vk::Tab);
    Key(VideoEvent::Kind::KeyUp, vk::Tab);
    Pump();
    EXPECT_EQ(WarModeRequestCount(), 2u);
    // The toggle goes by the player's flag, which no answer has changed yet: war again.
    EXPECT_EQ(PendingWarModeRequest(), 1);
}

TEST_F(WindowRoutingTest, KeyPathOrder) {
    Macros().push_back(MacroFor('M', true));
    Key(VideoEvent::Kind::KeyDown, 'M', false, true);  // the macro's key
    Pump();
    // PlayingMacro gives an index, and 'M' is at 0. 'N', added below, is at 1, so the 0 found
    // after the capture field shows that 'N' did not start.
    EXPECT_EQ(PlayingMacro(), 0);

    FakeFocus control(FocusKind::OtherControl);
    CGumpManager::SetFocus(&control);
    // Ten of these twelve keys reach the control, each as 0xE000 plus its key code, so Prior
    // (0x21) arrives as 0xE021. 'A' and Escape give it nothing on the key path; text reaches a
    // control through character events instead.
    for (uint32_t k : {vk::Prior, vk::Next, vk::End, vk::Home, vk::Left, vk::Up, vk::Right, vk::Down, vk::Insert,
                       vk::Delete, uint32_t('A'), vk::Escape})
        Key(VideoEvent::Kind::KeyDown, k);
    Pump();
    EXPECT_EQ(control.keys,
              (std::vector<uint32_t>{0xE021, 0xE022, 0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02D, 0xE02E}));

    // A key-capture field takes everything, even a macro's key.
    FakeFocus field(FocusKind::KeyCaptureField);
    CGumpManager::SetFocus(&field);
    Macros().push_back(MacroFor('N', true));
    Key(VideoEvent::Kind::KeyDown, 'N', false, true);
    Key(VideoEvent::Kind::KeyDown, vk::Up);
    Pump();
    EXPECT_EQ(PlayingMacro(), 0);
    // A capture field hears the bare key codes, without the 0xE000 that OnKey gets, and OnKey is
    // not called for it at all.
    EXPECT_EQ(field.captured, (std::vector<uint32_t>{'N', vk::Up}));
    EXPECT_TRUE(field.keys.empty());
}

TEST_F(WindowRoutingTest, CharactersReachTheSpeechLineOrTheFocusedControl) {
    // Backspace (0x08) removes the "i", so "hi", backspace, "a" leaves "ha". The literal is split
    // because "\x08a" would be read as one longer hex escape.
    Type(
        "hi\x08"
        "a");
    Pump();
    EXPECT_EQ(g_inputWindow->text(), "ha");
    FakeFocus control(FocusKind::InputLine);
    CGumpManager::SetFocus(&control);
    Type("x\t");
    Pump();
    // Tab is passed on as a character like any other, and the speech line keeps its text while a
    // control has the focus.
    EXPECT_EQ(control.keys, (std::vector<uint32_t>{'x', '\t'}));
    EXPECT_EQ(g_inputWindow->text(), "ha");
}

TEST_F(WindowRoutingTest, EscapeAnswersThePromptFirstThenCancelsTheTarget) {
    EnterTargetMode();
    g_inputWindow->setPromptPending(true);
    // The key and its character count as one Escape: together they answer the prompt and must not
    // also cancel the target.
    Key(VideoEvent::Kind::KeyDown, vk::Escape);
    video.PushChar(27);  // what the keyboard layer sends for Escape: the key, then its character
    Pump();
    EXPECT_FALSE(g_inputWindow->promptPending());
    EXPECT_TRUE(IsTargeting());  // a pending target survives the prompt's answer
    // With no prompt left, the character alone is enough to cancel the target.
    video.PushChar(27);
    Pump();
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kCursorPointer);
    EXPECT_EQ(g_inputWindow->text(), "");
}

TEST_F(WindowRoutingTest, AltEnterTwiceSwitchesToFullScreenAndBackAndSavesTheOptions) {
    int destroysDuringSwitch = 0;
    // Runs inside the mode switch and sends the window procedure a Destroy at that moment. The
    // counter shows how many switches took place.
    video.onSetFullScreen = [&](bool) {
        // A destroy message in the middle of a mode switch must not end the program.
        MainWndProc(MakeMessage(WindowMessageKind::Destroy));
        ++destroysDuringSwitch;
    };
    std::string log = mvtest::LogDuring([&] {
        Key(VideoEvent::Kind::KeyDown, vk::Return, false, false, false, true);
        EXPECT_EQ(Pump(), -1);
    });
    EXPECT_TRUE(GetDisplayState().fullScreen);
    EXPECT_TRUE(g_settings.FullScreen);
    EXPECT_EQ(g_frame.size.width, 640);  // outside the game always 640 x 480
    EXPECT_NE(log.find("SaveConfigOptionsOldWay Start"), std::string::npos);

    // A fresh press followed by its repeat in the same pump. If the repeat also switched, the
    // screen would be full again and the counter would reach 3.
    Key(VideoEvent::Kind::KeyDown, vk::Return, false, false, false, true);
    Key(VideoEvent::Kind::KeyDown, vk::Return, true, false, false, true);  // held: no flip back
    EXPECT_EQ(Pump(), -1);
    EXPECT_FALSE(GetDisplayState().fullScreen);
    EXPECT_FALSE(g_settings.FullScreen);
    EXPECT_EQ(video.clientW, 640);
    EXPECT_EQ(video.clientH, 480);
    EXPECT_EQ(destroysDuringSwitch, 2);
    EXPECT_TRUE(MainWindowExists());
    // The guard against quitting covers just the switch and must be off again afterwards.
    EXPECT_FALSE(MainWindowState().suppressQuit);
}

TEST_F(WindowRoutingTest, CtrlShiftFSwitchesFootsteps) {
    // Read and not assumed, so that the test does not depend on the setting's default.
    const bool before = g_settings.Footsteps;
    Key(VideoEvent::Kind::KeyDown, 'F', false, true, true);
    Pump();
    EXPECT_EQ(g_settings.Footsteps, !before);
    Key(VideoEvent::Kind::KeyDown, 'F', false, true, false);  // Ctrl+F alone is no accelerator
    Pump();
    EXPECT_EQ(g_settings.Footsteps, !before);
}

class PasteTest : public WindowRoutingTest {
  protected:
    // What the focus (or, with None, the speech line) received.
    std::vector<uint32_t> Paste(const std::string& text, FocusKind kind) {
        FakeFocus focus(kind);
        // For None the focus is really null, so that the paste goes to the speech line.
        CGumpManager::SetFocus(kind == FocusKind::None ? nullptr : &focus);
        // A fresh line for each call, or text from an earlier paste would still be in it.
        g_inputWindow = std::make_unique<CInputWindow>();
        video.hasClipboard = true;
        video.clipboard = text;
        PasteClipboardText();
        // focus is local to this function, so the global pointer to it must be cleared before
        // returning.
        CGumpManager::SetFocus(nullptr);
        if (kind != FocusKind::None) return focus.keys;
        std::vector<uint32_t> out;
        // Widened through uint8_t: where char is signed, 0xF8 would otherwise become 0xFFFFFFF8.
        for (char c : g_inputWindow->text()) out.push_back(static_cast<uint8_t>(c));
        return out;
    }
};

TEST_F(PasteTest, HighBytesAreTypedAndNeverWalk) {
    std::string high;
    // The counter is an int because a byte could never pass 0xFF and the loop would not end.
    for (int b = 0xF8; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    EXPECT_EQ(Paste(high, FocusKind::OtherControl),
              (std::vector<uint32_t>{0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));
    // Into the speech line, as far as its font has glyphs for them; nothing walks.
    for (uint32_t b : Paste(high, FocusKind::None)) EXPECT_GE(b, 0xF8u);
    EXPECT_EQ(WarModeRequestCount(), 0u);
}

TEST_F(PasteTest, ControlBytesAreDroppedAndLinesCutAsTheFocusSays) {
    const std::string text =
        "a\x1b"
        "b\tc\x7f"
        "d\r\ne\nf";
    // Escape, Tab and 0x7F are dropped in each case. The speech line and an input line stop at the
    // first line end. Another control gets the following lines too, with "\r\n" and a lone "\n"
    // both arriving as a single '\r'.
    EXPECT_EQ(Paste(text, FocusKind::None), (std::vector<uint32_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Paste(text, FocusKind::InputLine), (std::vector<uint32_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Paste(text, FocusKind::OtherControl), (std::vector<uint32_t>{'a', 'b', 'c', 'd', '\r', 'e', '\r', 'f'}));
    // The paste's cut for the speech line (240) lies beyond the line's own limit.
    EXPECT_EQ(Paste(std::string(300, 'x'), FocusKind::None).size(), size_t(CInputWindow::kMaxLength));
    // An input line takes 80 characters of a paste and another control 1000.
    EXPECT_EQ(Paste(std::string(300, 'x'), FocusKind::InputLine).size(), 80u);
    EXPECT_EQ(Paste(std::string(1300, 'x'), FocusKind::OtherControl).size(), 1000u);
    // The clipboard string still holds the 1300 characters of the last paste, so it is the flag
    // that must stop them.
    video.hasClipboard = false;
    g_inputWindow = std::make_unique<CInputWindow>();
    PasteClipboardText();
    EXPECT_EQ(g_inputWindow->text(), "");
}

TEST_F(WindowRoutingTest, ButtonsReachTheMouseManager) {
    // The button is left unset, which means the left one. The negative y shows that positions are
    // passed on without clamping.
    VideoEvent down;
    down.kind = VideoEvent::Kind::ButtonDown;
    down.x = 5;
    down.y = -3;
    video.PushEvent(down);
    Pump();
    EXPECT_TRUE(MouseManager::IsLButtonDown());
    EXPECT_EQ(MouseManager::LastPressPosition(), (Point{5, -3}));
    // Copied before down changes to the right button, so this releases the left one.
    VideoEvent up = down;
    up.kind = VideoEvent::Kind::ButtonUp;
    video.PushEvent(up);
    down.button = platform::MouseButton::Right;
    down.x = 7;
    video.PushEvent(down);
    Pump();
    EXPECT_FALSE(MouseManager::IsLButtonDown());
    EXPECT_TRUE(MouseManager::IsRButtonDown());
    // A press of either button updates the position.
    EXPECT_EQ(MouseManager::LastPressPosition(), (Point{7, -3}));
    up.button = platform::MouseButton::Right;
    video.PushEvent(up);
    Pump();
    EXPECT_FALSE(MouseManager::IsRButtonDown());
}

TEST_F(WindowRoutingTest, ActivationWhileTargetingAsksForThePointer) {
    CApp::state().inWorld = 1;  // outside the world every request shows the pointer
    EnterTargetMode();
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kCursorTarget);
    // Losing the focus leaves the cursor alone; the change comes when the focus returns.
    video.PushEvent(VideoEvent::Kind::FocusLost);
    Pump();
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kCursorTarget);
    video.PushEvent(VideoEvent::Kind::FocusGained);
    Pump();
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kCursorPointer);
    std::vector<int> kinds;
    // The samples lie on both sides of each change: 1, 8, 31 and 38 give 0, while 0, 9, 17, 30 and
    // 39 give 17.
    for (int k : {0, 1, 8, 9, 17, 30, 31, 38, 39}) {
        ResetCursor(k);
        kinds.push_back(MouseManager::GetCursorKind());
    }
    EXPECT_EQ(kinds, (std::vector<int>{17, 0, 0, 17, 17, 17, 0, 0, 17}));
    // TearDown does not reset this. The checks above are EXPECTs, so the line is reached even when
    // one fails.
    CApp::state().inWorld = 0;
}

}  // namespace
