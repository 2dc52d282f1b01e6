// Keyboard input in the form the rest of the client expects: Windows-style virtual-key codes, the
// 32-bit key-data word of a key message, one 8-bit Windows-1252 code per character event, and the
// key names that macros store. The SDL side of the translation is in keyboard_sdl.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Virtual-key codes (the values macros and the key-capture fields store).
namespace vk {
constexpr uint32_t Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D;
constexpr uint32_t Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr uint32_t Escape = 0x1B, Space = 0x20;
constexpr uint32_t Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr uint32_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint32_t Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
constexpr uint32_t LWin = 0x5B, RWin = 0x5C, Apps = 0x5D;
constexpr uint32_t Numpad0 = 0x60;  // .. Numpad9 = 0x69
constexpr uint32_t Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr uint32_t F1 = 0x70;  // .. F24 = 0x87
constexpr uint32_t NumLock = 0x90, Scroll = 0x91;
constexpr uint32_t Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE;
constexpr uint32_t Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE;
constexpr uint32_t Oem102 = 0xE2;
}  // namespace vk

// The key-data word of a key message: bits 0-15 repeat count, 16-23 scan code, 24 extended key,
// 29 Alt held (context), 30 key was already down, 31 key is being released.
namespace keydata {
constexpr uint32_t kExtended = 1u << 24;
constexpr uint32_t kAltContext = 1u << 29;
constexpr uint32_t kPreviousDown = 1u << 30;
constexpr uint32_t kReleased = 1u << 31;
}  // namespace keydata

uint32_t MakeKeyData(uint16_t repeatCount, uint8_t scanCode, bool extended, bool altContext, bool previousDown,
                     bool released);
inline uint8_t KeyDataScanCode(uint32_t keyData) { return static_cast<uint8_t>(keyData >> 16); }
inline bool KeyDataIsRepeat(uint32_t keyData) { return (keyData & keydata::kPreviousDown) != 0; }

// One key message as the window procedure receives it. `system` marks the Alt-held (or F10) form
// that Windows sends as a system key message; ctrl, shift and alt are the modifier state at the
// time of the key, not at the time the message is read.
struct KeyEvent {
    uint32_t virtualKey = 0;
    uint32_t keyData = 0;
    bool system = false;
    bool ctrl = false, shift = false, alt = false;
};

// Scan code (set 1, without the extended prefix) to virtual key, as the macros' key-name lines
// are turned into keys: the navigation block and the keypad share codes and give the navigation
// keys. 0 when the code has no key.
uint32_t ScanCodeToVirtualKey(uint32_t scanCode);

// The name of a key from its key data (scan code and extended bit; the other bits are ignored),
// as macros save it: "A", "F1", "Num 5", "Page Up", "Right Ctrl"... "" for an unknown code.
std::string KeyNameText(uint32_t keyData);

// Windows-1252 for one Unicode code point: the byte, or -1 when it has none. 0x80-0x9F of
// Windows-1252 hold typographic characters; the five codes it leaves unused map to nothing.
int UnicodeToWindows1252(char32_t cp);
char32_t Windows1252ToUnicode(uint8_t byte);
// UTF-8 text (as SDL delivers typed text and the clipboard) to Windows-1252. Characters without a
// Windows-1252 code and malformed sequences are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace platform
