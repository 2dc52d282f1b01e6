/*
 * Turns SDL key and text events into the client's key-down, key-up and character events. A key
 * event is looked up by position for its scan code and by layout or position for its virtual key,
 * then packed with MakeKeyData; a key down may add a control character after it. Printable
 * characters come from SDL's text events, converted to Windows-1252. The translator remembers
 * which keys are down and the last modifiers, so one instance must see the events in the order
 * they happened.
 */
#include "platform/keyboard_sdl.h"

#include <string>

namespace platform {
namespace {

// One physical key: its set-1 code and whether that code carries the extended prefix.
struct ScanEntry {
    SDL_Scancode sc;
    uint8_t scan;
    bool extended;
};

// The code alone does not identify a key, only the code with its extended bit does: 0x45 is Pause
// without the bit and Num Lock with it, matching the names that KeyNameText gives. Backslash and
// the non-US hash key share one entry value on purpose of position, 0x2B.
constexpr ScanEntry kScanTable[] = {
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
};

// Relies on SDL numbering the keypad digits 1 to 9 and then 0 in one run. That order is also why
// Translate treats keypad 0 apart: counted from keypad 1 it would come out as 10, and Numpad0 + 10
// is 0x6A, the code of Multiply.
bool IsKeypadDigitOrPoint(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

// Leaves both outputs untouched when the key is not in the table, so callers set them to 0 and
// false beforehand.
bool SdlScancodeToScanCode(SDL_Scancode sc, uint8_t* scan, bool* extended) {
    for (const auto& e : kScanTable) {
        if (e.sc == sc) {
            *scan = e.scan;
            *extended = e.extended;
            return true;
        }
    }
    return false;
}

// Tries the layout's letter or digit first, then the keys named one by one, then the position. On
// a layout whose top row types other characters than digits, the position still gives '1' to '9'
// and '0'.
uint32_t SdlKeyToVirtualKey(SDL_Scancode sc, SDL_Keycode sym) {
    if (sym >= 'a' && sym <= 'z') return static_cast<uint32_t>(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9' && !IsKeypadDigitOrPoint(sc)) return static_cast<uint32_t>(sym);
    // These keys are settled before the table lookup because ScanCodeToVirtualKey takes no
    // extended bit. By code alone keypad divide (0x35) would become the slash key, Print Screen
    // (0x37) Multiply and Pause (0x45) Num Lock, while the Windows keys lie past the end of its
    // table.
    switch (sc) {
        case SDL_SCANCODE_KP_DIVIDE:
            return vk::Divide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return vk::Multiply;
        case SDL_SCANCODE_KP_MINUS:
            return vk::Subtract;
        case SDL_SCANCODE_KP_PLUS:
            return vk::Add;
        case SDL_SCANCODE_KP_ENTER:
            return vk::Return;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return vk::NumLock;
        case SDL_SCANCODE_PAUSE:
            return vk::Pause;
        case SDL_SCANCODE_PRINTSCREEN:
            return vk::Snapshot;
        case SDL_SCANCODE_APPLICATION:
            return vk::Apps;
        case SDL_SCANCODE_LGUI:
            return vk::LWin;
        case SDL_SCANCODE_RGUI:
            return vk::RWin;
        default:
            break;
    }
    uint8_t scan = 0;
    bool ext = false;
    if (!SdlScancodeToScanCode(sc, &scan, &ext)) return 0;
    // Keypad digits come out as navigation keys here, for example keypad 1 through 0x4F as End;
    // Translate replaces them when Num Lock is on.
    return ScanCodeToVirtualKey(scan);
}

// Appends the key event first and its control character, if it has one, directly after it. Other
// kinds of SDL event add nothing.
void SdlKeyTranslator::Translate(const SDL_Event& e, std::vector<VideoEvent>& out) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const SDL_Keysym& ks = e.key.keysym;
        const bool isDown = e.type == SDL_KEYDOWN;
        const bool ctrl = (ks.mod & KMOD_CTRL) != 0;
        const bool shift = (ks.mod & KMOD_SHIFT) != 0;
        const bool alt = (ks.mod & KMOD_ALT) != 0;
        uint8_t scan = 0;
        bool ext = false;
        // The result can be ignored: a key without a scan code keeps 0 and may still have a
        // virtual key from the layout.
        SdlScancodeToScanCode(ks.scancode, &scan, &ext);
        uint32_t key = SdlKeyToVirtualKey(ks.scancode, ks.sym);
        if (key == 0) return;
        // The keypad gives digits only with Num Lock on; otherwise its navigation keys.
        if (IsKeypadDigitOrPoint(ks.scancode) && (ks.mod & KMOD_NUM))
            key = ks.scancode == SDL_SCANCODE_KP_PERIOD
                      ? vk::Decimal
                      : vk::Numpad0 + (ks.scancode == SDL_SCANCODE_KP_0 ? 0 : ks.scancode - SDL_SCANCODE_KP_1 + 1);
        // The scancode is used as an index into down_, so it is checked against the array's bounds
        // first.
        const bool sc_ok = ks.scancode >= 0 && ks.scancode < SDL_NUM_SCANCODES;
        // The old state has to be read before the next line overwrites it.
        const bool wasDown = sc_ok && down_[ks.scancode];
        if (sc_ok) down_[ks.scancode] = isDown;

        // Alt without Ctrl (Ctrl+Alt is AltGr typing) or F10 gives the system form.
        const bool system = (alt && !ctrl) || key == vk::F1 + 9;
        VideoEvent ev;
        ev.kind = isDown ? VideoEvent::Kind::KeyDown : VideoEvent::Kind::KeyUp;
        ev.key.virtualKey = key;
        ev.key.system = system;
        ev.key.ctrl = ctrl;
        ev.key.shift = shift;
        ev.key.alt = alt;
        // The previous-down bit is set on every release, and on a press when SDL reports a repeat
        // or the key was already recorded as down.
        const bool repeat = isDown ? (e.key.repeat != 0 || wasDown) : true;
        // F10 alone is a system key without the Alt context bit, hence the extra test for alt.
        ev.key.keyData = MakeKeyData(1, scan, ext, system && alt, repeat, !isDown);
        out.push_back(ev);
        // Stored before the return below, since Alt combinations leave there and the text branch
        // needs to know that Alt was held.
        mods_ = ks.mod;
        if (!isDown || system) return;

        // Control codes are made here from the virtual key: Ctrl+A gives 1 and Ctrl+Z 26,
        // Ctrl+Enter gives 10 and plain Enter 13. Ctrl+Tab gives none, and neither does a letter
        // with both Ctrl and Alt, which is left to the text event.
        int ch = -1;
        if (key == vk::Back)
            ch = ctrl ? 127 : 8;
        else if (key == vk::Tab && !ctrl)
            ch = 9;
        else if (key == vk::Return)
            ch = ctrl ? 10 : 13;
        else if (key == vk::Escape)
            ch = 27;
        else if (ctrl && !alt && key >= 'A' && key <= 'Z')
            ch = static_cast<int>(key - 'A' + 1);
        if (ch >= 0) {
            VideoEvent c;
            c.kind = VideoEvent::Kind::Char;
            c.ch = static_cast<uint8_t>(ch);
            out.push_back(c);
        }
        return;
    }
    if (e.type == SDL_TEXTINPUT) {
        // Alt+letter is a menu key on the desktop this client was made for, not typing.
        if ((mods_ & KMOD_ALT) && !(mods_ & KMOD_CTRL)) return;
        std::string text = Utf8ToWindows1252(e.text.text);
        // One text event may hold several characters, and each becomes an event of its own.
        for (char b : text) {
            uint8_t code = static_cast<uint8_t>(b);
            // Control codes are passed over because the key-down branch already produces them;
            // letting them through would enter them twice.
            if (code < 0x20 || code == 0x7F) continue;
            VideoEvent c;
            c.kind = VideoEvent::Kind::Char;
            c.ch = code;
            out.push_back(c);
        }
    }
}

}  // namespace platform
