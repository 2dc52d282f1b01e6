/*
 * Converts between the Windows forms of keyboard data and other forms, using constant tables and
 * no changing state. One group of functions packs the key-data word and looks up a virtual key or
 * a key name by scan code. The other group converts text between UTF-8 and Windows-1252 one code
 * point at a time, with both directions sharing the table for bytes 0x80 to 0x9F. Input without a
 * counterpart gives 0, -1 or an empty name, or is dropped from the text.
 */
#include "platform/keyboard.h"

#include <array>

namespace platform {
namespace {

// Set-1 scan codes 0x00..0x58 (a US layout) to virtual keys; the keypad codes give the
// navigation keys, as the macros expect of a scan code without its extended prefix.
constexpr std::array<uint8_t, 0x59> kScanToVk = {
    0,           vk::Escape, '1',          '2',          '3',           '4',         '5',        '6',
    '7',         '8',        '9',          '0',          vk::OemMinus,  vk::OemPlus, vk::Back,   vk::Tab,
    'Q',         'W',        'E',          'R',          'T',           'Y',         'U',        'I',
    'O',         'P',        vk::Oem4,     vk::Oem6,     vk::Return,    vk::Control, 'A',        'S',
    'D',         'F',        'G',          'H',          'J',           'K',         'L',        vk::Oem1,
    vk::Oem7,    vk::Oem3,   vk::Shift,    vk::Oem5,     'Z',           'X',         'C',        'V',
    'B',         'N',        'M',          vk::OemComma, vk::OemPeriod, vk::Oem2,    vk::Shift,  vk::Multiply,
    vk::Menu,    vk::Space,  vk::Capital,  vk::F1,       vk::F1 + 1,    vk::F1 + 2,  vk::F1 + 3, vk::F1 + 4,
    vk::F1 + 5,  vk::F1 + 6, vk::F1 + 7,   vk::F1 + 8,   vk::F1 + 9,    vk::NumLock, vk::Scroll, vk::Home,
    vk::Up,      vk::Prior,  vk::Subtract, vk::Left,     vk::Clear,     vk::Right,   vk::Add,    vk::End,
    vk::Down,    vk::Next,   vk::Insert,   vk::Delete,   vk::Snapshot,  0,           vk::Oem102, vk::F1 + 10,
    vk::F1 + 11,
};

// Key names by scan code without and with the extended bit.
constexpr std::array<const char*, 0x59> kNames = {
    "",      "Esc",   "1",         "2",       "3",       "4",     "5",           "6",
    "7",     "8",     "9",         "0",       "-",       "=",     "Backspace",   "Tab",
    "Q",     "W",     "E",         "R",       "T",       "Y",     "U",           "I",
    "O",     "P",     "[",         "]",       "Enter",   "Ctrl",  "A",           "S",
    "D",     "F",     "G",         "H",       "J",       "K",     "L",           ";",
    "'",     "`",     "Shift",     "\\",      "Z",       "X",     "C",           "V",
    "B",     "N",     "M",         ",",       ".",       "/",     "Right Shift", "Num *",
    "Alt",   "Space", "Caps Lock", "F1",      "F2",      "F3",    "F4",          "F5",
    "F6",    "F7",    "F8",        "F9",      "F10",     "Pause", "Scroll Lock", "Num 7",
    "Num 8", "Num 9", "Num -",     "Num 4",   "Num 5",   "Num 6", "Num +",       "Num 1",
    "Num 2", "Num 3", "Num 0",     "Num Del", "Sys Req", "",      "\\",          "F11",
    "F12",
};

// Names for codes that mean another key once the extended bit is set: 0x47 is "Num 7" without it
// and "Home" with it.
struct ExtendedName {
    uint8_t scan;
    const char* name;
};
constexpr ExtendedName kExtendedNames[] = {
    {0x1C, "Num Enter"},    {0x1D, "Right Ctrl"},    {0x35, "Num /"},       {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"},    {0x45, "Num Lock"},      {0x47, "Home"},        {0x48, "Up"},
    {0x49, "Page Up"},      {0x4B, "Left"},          {0x4D, "Right"},       {0x4F, "End"},
    {0x50, "Down"},         {0x51, "Page Down"},     {0x52, "Insert"},      {0x53, "Delete"},
    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
};

// Windows-1252 0x80..0x9F; 0 marks the five unused codes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint32_t MakeKeyData(uint16_t repeatCount, uint8_t scanCode, bool extended, bool altContext, bool previousDown,
                     bool released) {
    // The parameter types keep the count within bits 0-15 and the code within bits 16-23, so the
    // parts cannot overlap. Count 1 with scan code 0x1E gives 0x001E0001; with previousDown and
    // released also set it is 0xC01E0001.
    uint32_t d = repeatCount | (uint32_t(scanCode) << 16);
    if (extended) d |= keydata::kExtended;
    if (altContext) d |= keydata::kAltContext;
    if (previousDown) d |= keydata::kPreviousDown;
    if (released) d |= keydata::kReleased;
    return d;
}

uint32_t ScanCodeToVirtualKey(uint32_t scanCode) { return scanCode < kScanToVk.size() ? kScanToVk[scanCode] : 0; }

std::string KeyNameText(uint32_t keyData) {
    uint8_t scan = KeyDataScanCode(keyData);
    if (keyData & keydata::kExtended) {
        for (const auto& e : kExtendedNames)
            if (e.scan == scan) return e.name;
    }
    // An extended code that is not in the list above also ends here and takes the plain name, so
    // 0x1E gives "A" with or without the bit. Codes past 0x58 give an empty name.
    return scan < kNames.size() ? kNames[scan] : "";
}

int UnicodeToWindows1252(char32_t cp) {
    // ASCII and 0xA0 to 0xFF have the same numbers in both sets, so no table is needed for them.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    if (cp < 0xA0) return -1;  // C1 controls have no place in Windows-1252
    // The position in the table is the byte less 0x80: U+20AC is entry 0 and gives 0x80. The zero
    // entries are skipped because they stand for no character.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

char32_t Windows1252ToUnicode(uint8_t byte) {
    // Gives 0 for the five unused codes, which a caller must tell apart from a real zero byte.
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::string Utf8ToWindows1252(std::string_view s) {
    std::string out;
    // Each sequence yields at most one byte, so the output never outgrows the input.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = static_cast<uint8_t>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one.
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {  // stray continuation byte or cut sequence
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte, to which each continuation byte adds six. For
        // E2 82 AC the value goes 0x02, 0x82, 0x20AC, which becomes the single byte 0x80.
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            uint8_t c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms would smuggle control bytes past a filter; they are malformed.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // Surrogates and values above 0x10FFFF are refused as well. Only one byte is skipped, so
        // decoding resumes at the very next one: in C3 41 the broken C3 is lost but the "A" is
        // kept.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++i;
            continue;
        }
        i += len;
        int code = UnicodeToWindows1252(cp);
        if (code >= 0) out.push_back(static_cast<char>(code));
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    for (char ch : text) {
        char32_t cp = Windows1252ToUnicode(static_cast<uint8_t>(ch));
        // A zero from a nonzero byte marks an unused code and is dropped, while a real NUL byte in
        // the text passes through.
        if (cp == 0 && ch != 0) continue;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Three bytes are enough, since the largest value in the table is 0x2122. Byte 0x80
            // becomes U+20AC and is written as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
