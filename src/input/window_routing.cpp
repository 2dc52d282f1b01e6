/*
 * Sorts the main window's messages into game actions. A key-down is offered in turn to a
 * key-capture field, the macros, the focused control and the speech line, and the first taker ends
 * the search. Character messages and pasted bytes both pass through HandleTypedByte into
 * HandleKeyCommand, so typing and pasting share the same rules for Escape, focus and speech. A
 * false answer from the routing means that the message is left to default handling.
 */
#include "input/window_routing.h"

#include <string>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/files/config.h"
#include "core/files/save_config_options.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/key_modifiers.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "net/packet_manager.h"
#include "platform/video.h"
#include "world/target_messages.h"
#include "world/targeting.h"
#include "world/war_mode.h"

namespace {

namespace vk = platform::vk;

// The range test relies on the Windows key order, where Page Up, Page Down, End, Home and the four
// arrows have consecutive codes.
bool IsFocusNavigationKey(uint32_t key) {
    return (key >= vk::Prior && key <= vk::Down) || key == vk::Insert || key == vk::Delete;
}

FocusKind CurrentFocus() { return CGumpManager::FocusKindOfFocus(); }

// A character message's byte (Windows-1252); with UnicodeSpeech on it goes on as its UTF-16 unit.
void HandleTypedByte(uint8_t b) {
    // Below 0x80 Windows-1252 and Unicode agree, so only the upper half needs converting: the euro
    // sign, byte 0x80, goes on as 0x20AC, or as 0x80 with the setting off.
    if (!g_settings.UnicodeSpeech || b < 0x80) {
        HandleKeyCommand(b);
        return;
    }
    const char32_t unit = platform::Windows1252ToUnicode(b);
    // A byte that converts to 0 is dropped, and the upper bound keeps the result within one UTF-16
    // unit.
    if (unit != 0 && unit <= 0xFFFF) HandleKeyCommand(static_cast<uint32_t>(unit));
}

// In hold mode, key repeats ask again only until war mode is on, and the key-up case of
// OnWindowMessage ends it. In the other mode repeats are skipped, so a held Tab makes one request.
void OnTabDown(const platform::KeyEvent& k) {
    if (g_settings.HoldTabForCombat) {
        if (!IsWarModeOn()) RequestWarMode(1);
    } else if (!platform::KeyDataIsRepeat(k.keyData)) {
        RequestWarMode(-1);
    }
}

}  // namespace

bool WindowRouting::TranslateAccelerator(const WindowMessage& m) {
    if (m.kind != WindowMessageKind::KeyDown && m.kind != WindowMessageKind::SysKeyDown) return false;
    const platform::KeyEvent& k = m.key;
    uint32_t command = 0;
    // The modifiers must match exactly: Ctrl+Alt+Enter is no accelerator.
    if (k.virtualKey == vk::Return && k.alt && !k.ctrl && !k.shift)
        command = kCmdToggleFullScreen;
    else if (k.virtualKey == 'F' && k.ctrl && k.shift && !k.alt)
        command = kCmdToggleFootsteps;
    if (command == 0 || (command == kCmdToggleFullScreen && platform::KeyDataIsRepeat(k.keyData))) return false;
    MainWndProc(MakeMessage(WindowMessageKind::Command, command));
    return true;
}

// Keys of key down and system key down, in the order they are tried. False: default handling.
bool WindowRouting::OnKeyDown(const WindowMessage& m) {
    const uint32_t key = m.key.virtualKey;
    // Tab does not stop here: a capture field or a macro bound to Tab still gets it after the war
    // mode request.
    if (key == vk::Tab) OnTabDown(m.key);
    CGump* focus = CGumpManager::GetFocus();
    // This comes before the macro search, so a key that already has a macro can be captured
    // instead of playing it.
    if (focus && CGumpManager::FocusKindOfFocus() == FocusKind::KeyCaptureField) {
        CGumpManager::Hooks().KeyCaptured(focus, key, m.key.keyData);
        return true;
    }
    const int macro = FindMacroForKey(key, m.key.ctrl, m.key.alt, m.key.shift);
    if (macro >= 0) {
        PlayMacro(macro);
        return true;
    }
    if (focus) {
        // Other keys are left to default handling; their characters reach the control through the
        // Char message and HandleKeyCommand.
        if (!IsFocusNavigationKey(key)) return false;
        // The base sets these keys apart from characters: in the Windows codes Delete is 0x2E, the
        // same number as a full stop.
        focus->OnKey(kFocusKeyBase + key);
        return true;
    }
    return g_inputWindow && g_inputWindow->OnKeyDown(m.key);
}

bool WindowRouting::OnWindowMessage(const WindowMessage& m) {
    // Noted before the dispatch, on release as well as on press, so the handlers below run with
    // this key's modifiers already recorded.
    if (m.kind == WindowMessageKind::KeyDown || m.kind == WindowMessageKind::SysKeyDown ||
        m.kind == WindowMessageKind::KeyUp || m.kind == WindowMessageKind::SysKeyUp)
        NoteKeyModifiers(m.key);
    switch (m.kind) {
        case WindowMessageKind::Destroy:
            CGumpManager::SaveDesktop();
            return true;
        case WindowMessageKind::Activate:
            if (m.wParam != 0 && IsTargeting()) MouseManager::SetCursorKind(MouseManager::kCursorPointer);
            return true;
        case WindowMessageKind::KeyDown:
        case WindowMessageKind::SysKeyDown:
            return OnKeyDown(m);
        case WindowMessageKind::KeyUp:
        case WindowMessageKind::SysKeyUp:
            if (m.key.virtualKey == vk::Tab && g_settings.HoldTabForCombat && IsWarModeOn()) RequestWarMode(0);
            return true;
        case WindowMessageKind::Char:
            HandleTypedByte(static_cast<uint8_t>(m.wParam & 0xFF));
            return true;
        case WindowMessageKind::LButtonDown:
            MouseManager::OnLButtonDown(m.x, m.y);
            return true;
        case WindowMessageKind::LButtonUp:
            MouseManager::OnLButtonUp(m.x, m.y);
            return true;
        case WindowMessageKind::RButtonDown:
            MouseManager::OnRButtonDown(m.x, m.y);
            return true;
        case WindowMessageKind::RButtonUp:
            MouseManager::OnRButtonUp(m.x, m.y);
            return true;
        case WindowMessageKind::DisplayChanged:
            SaveConfigOptions();  // FullScreen is kept for the next start
            return true;
        case WindowMessageKind::MciNotify:
            MusicManager::OnMciNotify(m.wParam, m.x != 0);
            return true;
        case WindowMessageKind::Command:
            if (m.wParam == kCmdToggleMusic) MusicManager::SetMusicOn(!MusicManager::isMusicOn());
            if (m.wParam == kCmdToggleSound) SoundManager::SetSoundOn(!SoundManager::isSoundOn());
            return true;
        default:
            return false;
    }
}

// One Escape does one thing: a pending prompt is answered first, a target is cancelled only when
// no prompt waits, and only then does Escape reach the focused control.
void HandleKeyCommand(uint32_t code) {
    if (code == 27) {
        if (g_inputWindow && g_inputWindow->promptPending()) {
            g_inputWindow->sendAsciiPromptReply(0, "");
            return;
        }
        if (IsTargeting()) {
            PacketManager::sendTargetCancel();
            return;
        }
    }
    CGump* focus = CGumpManager::GetFocus();
    if (focus) {
        focus->OnKey(code);
        return;
    }
    // Escape and Tab without a focused control do nothing more.
    if (code != 27 && code != 9 && g_inputWindow) g_inputWindow->OnChar(code);
}

void PasteClipboardText() {
    std::string text;
    if (!platform::Video().GetClipboardText(&text)) return;
    // Line ends become CR whatever the desktop uses (CR LF, LF).
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF becomes the CR, so the pair gives one line
        // end; a lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    const FocusKind focus = CurrentFocus();
    size_t limit = 1000;
    bool keepCr = true;
    if (focus == FocusKind::None) {
        limit = 240;
        keepCr = false;
    } else if (focus == FocusKind::InputLine) {
        limit = 80;
        keepCr = false;
    }
    // Only the first line is kept where CR is not allowed; without a CR, find gives npos and the
    // whole text stays.
    if (!keepCr) lines = lines.substr(0, lines.find('\r'));
    // The limit counts bytes before the filter below, so dropped control bytes use it up too.
    if (lines.size() > limit) lines.resize(limit);
    // Only printable bytes (and CR where lines are kept): a pasted ESC or TAB would cancel a
    // target, answer a prompt or move the focus.
    for (char c : lines) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be widened as
        // negative numbers.
        const uint8_t b = static_cast<uint8_t>(c);
        const bool printable =
            (b >= 0x20 && b != 0x7F) && (b >= 0xA0 || b < 0x80 || platform::Windows1252ToUnicode(b) != 0);
        if (printable || (b == '\r' && keepCr)) HandleTypedByte(b);
    }
}

void ResetCursor(int kind) {
    const bool arrow = (kind >= 1 && kind <= 8) || (kind >= 31 && kind <= 38);
    MouseManager::SetCursorKind(arrow ? MouseManager::kCursorArrow : MouseManager::kCursorPointer);
}
