// Keyboard translation driven by synthetic SDL events: virtual keys, the key-data word, the
// control codes SDL's text input never sends, typed text in Windows-1252, and the key names.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard_sdl.h"

namespace {

using platform::VideoEvent;
namespace vk = platform::vk;
namespace kd = platform::keydata;

// Feeds hand-built SDL events to SdlKeyTranslator::Translate, which appends its results to a
// vector of VideoEvent, and checks them against expected values. KeyEvent and TextEvent build the
// input. A translator remembers held keys between calls, so the order of events matters and the
// table-driven translation tests make a fresh one for each case. The later tests call the free
// functions for scan codes, key names and Windows-1252 directly, without a translator.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Builds a text event from a zeroed union. SDL_strlcpy limits the copy to the event's own buffer,
// cutting longer text but still ending it with a zero byte.
SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

// One first press and what must come of it. sc is the physical key and sym the layout's meaning,
// and they can differ: "layout letter" presses the Q position with sym a and expects virtual key
// 'A' with scan code 0x10.
struct DownCase {
    const char* what;
    SDL_Scancode sc;
    SDL_Keycode sym;
    Uint16 mod;
    uint32_t key;
    uint8_t scan;
    bool extended;
    // Set in the table for Alt combinations and for F10 without Alt, but not for AltGr, which the
    // table models as right Alt together with left Ctrl.
    bool system;
    int ch;  // the synthesised character, -1 for none
};

// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+Shift+F is 6, while
// Ctrl+Enter gives 10 where plain Enter gives 13. A plain letter expects no Char from its key
// down, since its character comes with a text event.
TEST(KeyboardTranslation, KeyDownsGiveVirtualKeyKeyDataAndControlCodes) {
    const DownCase cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A', 0x1E, false, false, -1},
        {"layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A', 0x10, false, false, -1},
        {"digit", SDL_SCANCODE_5, SDLK_5, KMOD_NONE, '5', 0x06, false, false, -1},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, vk::Back, 0x0E, false, false, 8},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, vk::Tab, 0x0F, false, false, 9},
        {"shift tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, vk::Tab, 0x0F, false, false, 9},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, vk::Return, 0x1C, false, false, 13},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, vk::Return, 0x1C, true, false, 13},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, vk::Escape, 0x01, false, false, 27},
        {"ctrl a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 'A', 0x1E, false, false, 1},
        {"ctrl z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, 'Z', 0x2C, false, false, 26},
        {"ctrl shift f", SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL | KMOD_LSHIFT, 'F', 0x21, false, false, 6},
        {"ctrl enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, vk::Return, 0x1C, false, false, 10},
        {"alt enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, vk::Return, 0x1C, false, true, -1},
        {"alt letter", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, 'X', 0x2D, false, true, -1},
        {"altgr letter", SDL_SCANCODE_E, SDLK_e, KMOD_RALT | KMOD_LCTRL, 'E', 0x12, false, false, -1},
        {"f10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, vk::F1 + 9, 0x44, false, true, -1},
        {"f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, vk::F1 + 11, 0x58, false, false, -1},
        {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, vk::Up, 0x48, true, false, -1},
        {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, vk::Next, 0x51, true, false, -1},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, vk::Delete, 0x53, true, false, -1},
        {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, vk::Up, 0x48, false, false, -1},
        {"keypad 8 num lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, vk::Numpad0 + 8, 0x48, false, false, -1},
        {"keypad 0 num lock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, vk::Numpad0, 0x52, false, false, -1},
        {"keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, vk::Delete, 0x53, false, false, -1},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, vk::Subtract, 0x4A, false, false, -1},
        {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, vk::Control, 0x1D, true, false, -1},
        {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, vk::Shift, 0x2A, false, false, -1},
        {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, vk::Oem1, 0x27, false, false, -1},
    };
    for (const DownCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Return appears in several rows with no key up between them, so a shared translator would
        // take the later presses for repeats and fail the check on kPreviousDown.
        platform::SdlKeyTranslator t;
        std::vector<VideoEvent> out;
        t.Translate(KeyEvent(SDL_KEYDOWN, c.sc, c.sym, c.mod), out);
        // The key down comes first and its Char, if there is one, right behind it. The ASSERT
        // stops the test before out[1] is read from a vector that is too short.
        ASSERT_EQ(out.size(), c.ch >= 0 ? 2u : 1u);
        const VideoEvent& k = out[0];
        EXPECT_EQ(k.kind, VideoEvent::Kind::KeyDown);
        EXPECT_EQ(k.key.virtualKey, c.key);
        // The low 16 bits hold the repeat count, which is 1 for a single press.
        EXPECT_EQ(k.key.keyData & 0xFFFF, 1u);
        EXPECT_EQ(platform::KeyDataScanCode(k.key.keyData), c.scan);
        // This bit separates keys that share a scan code: 0x48 is the cursor Up key with it and
        // keypad 8 without it.
        EXPECT_EQ((k.key.keyData & kd::kExtended) != 0, c.extended);
        EXPECT_EQ(k.key.system, c.system);
        // Both conditions are needed: F10 is a system key with no Alt held, and AltGr has an Alt
        // modifier without making a system key. Neither may set the Alt bit.
        EXPECT_EQ((k.key.keyData & kd::kAltContext) != 0, c.system && (c.mod & KMOD_ALT));
        EXPECT_EQ(k.key.keyData & (kd::kPreviousDown | kd::kReleased), 0u);
        EXPECT_EQ(k.key.ctrl, (c.mod & KMOD_CTRL) != 0);
        EXPECT_EQ(k.key.shift, (c.mod & KMOD_SHIFT) != 0);
        EXPECT_EQ(k.key.alt, (c.mod & KMOD_ALT) != 0);
        if (c.ch >= 0) {
            EXPECT_EQ(out[1].kind, VideoEvent::Kind::Char);
            EXPECT_EQ(out[1].ch, c.ch);
        }
    }
}

TEST(KeyboardTranslation, AutoRepeatMarksThePreviousStateAndRepeatsTheCharacter) {
    platform::SdlKeyTranslator t;
    std::vector<VideoEvent> out;
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE), out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true), out);
    t.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE), out);
    // The press and the repeat each give a KeyDown and a Char, and the release gives one KeyUp: 2
    // + 2 + 1 = 5. The key downs therefore sit at 0 and 2, and the release at 4.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FALSE(platform::KeyDataIsRepeat(out[0].key.keyData));
    EXPECT_TRUE(platform::KeyDataIsRepeat(out[2].key.keyData));
    EXPECT_EQ(out[3].ch, 8);
    EXPECT_EQ(out[4].kind, VideoEvent::Kind::KeyUp);
    // A release says that the key was down before and is going up now, so both bits must be set.
    EXPECT_EQ(out[4].key.keyData & (kd::kPreviousDown | kd::kReleased), kd::kPreviousDown | kd::kReleased);
    // A key down after the release is a first press again, even if SDL missed the repeat flag.
    out.clear();
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE), out);
    // Neither Tab event carries SDL's repeat flag, so this one counts as a repeat only because the
    // translator remembers that Tab is down.
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE), out);
    EXPECT_FALSE(platform::KeyDataIsRepeat(out[0].key.keyData));
    EXPECT_TRUE(platform::KeyDataIsRepeat(out[2].key.keyData));
}

TEST(KeyboardTranslation, AltReleaseIsASystemKeyUp) {
    platform::SdlKeyTranslator t;
    std::vector<VideoEvent> out;
    // No key down came before, so the system mark has to follow from the Alt modifier in the
    // release event itself.
    t.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].key.system);
    EXPECT_NE(out[0].key.keyData & kd::kAltContext, 0u);
}

TEST(KeyboardTranslation, TypedTextBecomesWindows1252AndDropsWhatHasNoCode) {
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"ab", "ab"},
        {"\xC3\xA9", "\xE9"},  // e acute
        {"\xE2\x82\xAC", "\x80"},  // euro sign
        {"\xC5\xB8", "\x9F"},  // Y diaeresis
        {"\xC3\xBF", "\xFF"},
        {"\xE6\x97\xA5x", "x"},  // a CJK character has no code
        {"\xF0\x9F\x98\x80", ""},  // nor an emoji
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        platform::SdlKeyTranslator t;
        std::vector<VideoEvent> out;
        t.Translate(TextEvent(c.utf8), out);
        // A character gives one Char event however many UTF-8 bytes it took: the three bytes of
        // the euro sign end as the single byte 0x80. One without a code gives no event at all, not
        // a placeholder.
        std::string got;
        for (const VideoEvent& e : out) {
            EXPECT_EQ(e.kind, VideoEvent::Kind::Char);
            got.push_back(static_cast<char>(e.ch));
        }
        EXPECT_EQ(got, c.bytes);
    }
}

TEST(KeyboardTranslation, TextWhileAltIsHeldIsNotTyping) {
    platform::SdlKeyTranslator t;
    std::vector<VideoEvent> out;
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT), out);
    // Drops the events of the two key downs, so that the emptiness check below sees the text
    // event's result alone.
    out.clear();
    t.Translate(TextEvent("x"), out);
    EXPECT_TRUE(out.empty());
    // The text event carries no modifiers, so the translator has to learn from this release that
    // Alt is up. The same "x" then counts as typing.
    t.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE), out);
    out.clear();
    t.Translate(TextEvent("x"), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].ch, 'x');
}

TEST(KeyboardTranslation, EveryMappedKeyHasAVirtualKeyAndAName) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        uint8_t scan = 0;
        bool ext = false;
        if (!platform::SdlScancodeToScanCode(static_cast<SDL_Scancode>(sc), &scan, &ext)) continue;
        SCOPED_TRACE(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)));
        // SDLK_UNKNOWN gives no help from the layout, so the virtual key must be found from the
        // scancode alone.
        EXPECT_NE(platform::SdlKeyToVirtualKey(static_cast<SDL_Scancode>(sc), SDLK_UNKNOWN), 0u);
        // The scan code and extended flag just returned go back in through the key data, so a key
        // that is mapped but has no name entry fails here.
        EXPECT_FALSE(platform::KeyNameText(platform::MakeKeyData(1, scan, ext, false, false, false)).empty());
    }
}

TEST(KeyNames, NamesAndScanCodesAsMacrosStoreThem) {
    struct Case {
        uint8_t scan;
        bool extended;
        const char* name;
        uint32_t key;  // ScanCodeToVirtualKey of the scan code
    };
    const Case cases[] = {
        {0x1E, false, "A", 'A'},
        {0x02, false, "1", '1'},
        {0x3B, false, "F1", vk::F1},
        {0x58, false, "F12", vk::F1 + 11},
        {0x39, false, "Space", vk::Space},
        {0x01, false, "Esc", vk::Escape},
        {0x48, false, "Num 8", vk::Up},
        {0x48, true, "Up", vk::Up},
        {0x49, true, "Page Up", vk::Prior},
        {0x1D, false, "Ctrl", vk::Control},
        {0x1D, true, "Right Ctrl", vk::Control},
        {0x1C, true, "Num Enter", vk::Return},
        {0x35, true, "Num /", vk::Oem2},
        {0x0F, false, "Tab", vk::Tab},
        {0x55, false, "", 0},
        {0x00, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bits other than the scan code and the extended bit do not change the name.
        const uint32_t data = platform::MakeKeyData(3, c.scan, c.extended, true, true, false) | (1u << 25);
        EXPECT_EQ(platform::KeyNameText(data), c.name);
        // Only the scan code is passed, without the extended flag, so keys sharing a code share
        // the answer: "Num 8" and "Up" both give vk::Up, and "Num /" gives vk::Oem2.
        EXPECT_EQ(platform::ScanCodeToVirtualKey(c.scan), c.key);
    }
    // 89 is 0x59, one past F12's 0x58, and 100000 does not fit in a byte. Both must give 0, the
    // answer for no key.
    EXPECT_EQ(platform::ScanCodeToVirtualKey(89), 0u);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(100000), 0u);
}

// The first literal is split because b is a hex digit and would otherwise join the \x9B escape.
// Malformed bytes are dropped and conversion goes on behind them, so the valid text that follows
// is kept.
TEST(Windows1252, Utf8ConversionRefusesMalformedInput) {
    // An overlong ESC, a lone continuation byte, a cut sequence, an encoded surrogate.
    EXPECT_EQ(platform::Utf8ToWindows1252("a\xC0\x9B"
                                          "b"),
              "ab");
    EXPECT_EQ(platform::Utf8ToWindows1252("\x80z"), "z");
    EXPECT_EQ(platform::Utf8ToWindows1252("z\xE2\x82"), "z");
    EXPECT_EQ(platform::Utf8ToWindows1252("\xED\xA0\x80q"), "q");
    // Every byte with a character survives the round trip; the five unused ones do not.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const bool unused = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // Byte 0x80 becomes E2 82 AC in UTF-8 and must come back as 0x80, while 0x81 must end as
        // an empty string.
        EXPECT_EQ(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(one)), unused ? "" : one) << b;
    }
}

}  // namespace
