/*
 * Checks keyboard macros from three sides: their text form, their playback tick by tick, and
 * loading and saving them as files. The text tests turn macros into lines and back through tables
 * of key, skill and spell names. The playback tests put macros in the shared list, start one by
 * its index, and then drive it with update ticks, reading what was queued on a test connection or
 * shown on screen. The file tests work in two separate folders, a working folder and an install
 * folder, to tell the shared file from a character's own. Much of the state is global, so the
 * fixtures and several tests set it up first and put it back afterwards.
 */
#include "input/macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "forge/macro_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "platform/keyboard.h"
#include "support/bark_fonts.h"
#include "support/config_folder.h"
#include "support/forged_install.h"
#include "support/screen_messages.h"
#include "support/test_env.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_pools.h"
#include "world/target_messages.h"
#include "world/targeting.h"

namespace {

namespace vk = platform::vk;
// This bit is or-ed into the serial of the items the playback tests make, so item 2 has the serial
// 0x40000002.
constexpr uint32_t kItem = 0x40000000;

// The table is indexed by scan code, so names[0x3B] is "F1". Tests that must not depend on the
// fallback to the platform's names pass this table to the parser.
std::array<std::string, kKeyNameCount> ForgedKeyNames() {
    std::array<std::string, kKeyNameCount> names;
    ParseKeyNames(forge::KeyNamesText(), names);
    return names;
}

// The search goes on after the inserted text, not inside it. Without that step, replacing "\n" by
// "\r\n" would find the new "\n" again and never end. The text searched for must not be empty,
// since an empty one matches at each position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    return text;
}

MacroStep Step(int32_t type, int32_t number = 0, std::string text = {}) {
    MacroStep s;
    s.type = type;
    s.number = number;
    s.text = std::move(text);
    return s;
}

// The scan code sits in bits 16 and up of keyData, so 0x3B gives 0x3B0000, and the virtual key is
// derived from the same code to keep the two in agreement. The steps are copied without a bounds
// check, so a caller must pass no more than the action array holds.
Macro MakeMacro(uint32_t scan, int ctrl, int alt, int shift, const std::vector<MacroStep>& steps) {
    Macro m;
    m.key = platform::ScanCodeToVirtualKey(scan);
    m.keyData = scan << 16;
    m.ctrl = ctrl, m.alt = alt, m.shift = shift;
    for (const MacroStep& s : steps) m.actions[size_t(m.actionCount++)] = s;
    return m;
}

// The messages queued on the connection since the last call: (id, bytes).
std::vector<std::vector<uint8_t>> TakeSent() {
    std::vector<std::vector<uint8_t>> out;
    auto bytes = g_clientSock->pendingSend();
    size_t i = 0;
    // The queue holds messages back to back with nothing between them, so finding where the next
    // one starts depends on knowing the length of the current one.
    while (i < bytes.size()) {
        uint8_t id = bytes[i];
        size_t len = 0;
        // Only the ids the macros send: the variable ones carry their length.
        switch (id) {
            case 0x03:
            case 0x12:
            case 0xB5:
                // The length is stored high byte first and counts the whole message, id and length
                // bytes included: 00 0A means that the next message starts ten bytes after this
                // id.
                len = size_t(bytes[i + 1]) << 8 | bytes[i + 2];
                break;
            case 0x05:
            case 0x06:
            case 0x09:
                len = 5;
                break;
            case 0x07:
                len = 7;
                break;
            case 0x08:
                len = 14;
                break;
            case 0x13:
                len = 10;
                break;
            case 0x34:
                len = 10;
                break;
            case 0x6C:
                len = 19;
                break;
            default:
                // An id without a known length takes the rest of the buffer as one message. The
                // loop then ends, but messages queued behind it are not seen apart, so a macro
                // that sends a new id needs its own case here.
                len = bytes.size() - i;
                break;
        }
        out.emplace_back(bytes.begin() + long(i), bytes.begin() + long(std::min(bytes.size(), i + len)));
        i += len;
    }
    // Emptying the queue is what lets a later call return just the messages queued after this one.
    g_clientSock->clearPendingForTest();
    return out;
}
// Reads from byte at up to the first zero byte or the end of the message. An offset past the end
// gives an empty string.
std::string TextOf(const std::vector<uint8_t>& m, size_t at) {
    std::string s;
    for (size_t i = at; i < m.size() && m[i]; ++i) s.push_back(char(m[i]));
    return s;
}

}  // namespace

// ---- the text form ---------------------------------------------------------------------------

TEST(MacroText, LinesSplitOnEveryLineEndKeep255BytesAndDropAnUnendedLastLine) {
    const std::string long300(300, 'x');
    struct Case {
        const char* what;
        std::string text;
        // The lines expected back. In the NUL case the string is built with an explicit length of
        // 6, because a plain literal would already end at the NUL and the splitter would not see
        // the bytes after it.
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"LF CR is one end", "a\n\rb\n\r", {"a", "b"}},
        {"two equal ends are two", "a\n\nb\r\r", {"a", "", "b", ""}},
        {"mixed", "a\r\nb\nc\rd\n", {"a", "b", "c", "d"}},
        {"unended last line", "a\nb", {"a"}},
        {"NUL cuts the line", std::string("ab\0cd\n", 6), {"ab"}},
        {"long line: rest dropped", long300 + "\nnext\n", {std::string(255, 'x'), "next"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitMacroLines(c.text), c.lines) << c.what;
}

TEST(MacroText, RoundTripsOverEveryLineEnd) {
    // Skills and spells are stored as numbers but written as names, so both tables must be filled
    // before formatting and before parsing. Here skill 2 is written as "Animal Lore" and spell 0
    // as "Clumsy", without its words in parentheses. Skill 1 is left without a name.
    g_skillNames = SkillNames{};
    g_skillNames.count = 3;
    g_skillNames.name[0] = "Alchemy";
    g_skillNames.name[2] = "Animal Lore";
    SpellNameTable() = {"Clumsy (Uus Jux)", "Create Food", "Feeblemind"};
    // The three macros cover a text action, a macro with exactly ten steps, which is as many as
    // the parser keeps, and a macro with no steps at all. The last must come back as a macro and
    // not vanish.
    const std::vector<Macro> macros = {
        MakeMacro(0x3B, 0, 0, 0, {Step(MacroAction::Say, 0, "hail friend"), Step(MacroAction::Bow)}),
        MakeMacro(
            0x4C, 1, 0, 1,
            {Step(MacroAction::Walk, 5), Step(MacroAction::Open, WindowKind::Backpack), Step(MacroAction::UseSkill, 2),
             Step(MacroAction::CastSpell, 0), Step(MacroAction::ArmDisarm, 1), Step(MacroAction::Delay, 0, "12"),
             Step(MacroAction::ArmDisarm, 2), Step(MacroAction::Maximize, WindowKind::Mail),
             Step(MacroAction::WaitForTarg), Step(MacroAction::LastTarget)}),
        MakeMacro(0x1E, 0, 1, 0, {}),
    };
    const std::string text = FormatMacroText(macros);
    // An action without an argument keeps the blank after its name, so the expected line is "Bow "
    // and not "Bow". The row of "#" closes the macro.
    EXPECT_NE(text.find("F1 0 0 0\nSay hail friend\nBow \n########\n"), std::string::npos);
    EXPECT_NE(text.find("Num 5 1 0 1\nWalk S\nOpen Backpack\nUseSkill Animal Lore\nCastSpell Clumsy\n"),
              std::string::npos);
    const auto names = ForgedKeyNames();
    for (const char* end : {"\n", "\r\n", "\r", "\n\r"}) {
        // The formatter writes LF, so the other line ends are put in by hand before parsing.
        // "\n\r" must count as one end, otherwise empty lines would appear between the actions.
        const std::vector<Macro> back = ParseMacroText(Replace(text, "\n", end), names);
        ASSERT_EQ(back.size(), macros.size()) << end;
        for (size_t i = 0; i < macros.size(); ++i) {
            EXPECT_EQ(back[i].key, macros[i].key);
            EXPECT_EQ(back[i].keyData, macros[i].keyData);
            EXPECT_EQ(back[i].ctrl, macros[i].ctrl);
            EXPECT_EQ(back[i].alt, macros[i].alt);
            EXPECT_EQ(back[i].shift, macros[i].shift);
            ASSERT_EQ(back[i].actionCount, macros[i].actionCount);
            for (int32_t a = 0; a < macros[i].actionCount; ++a) {
                EXPECT_EQ(back[i].actions[size_t(a)].type, macros[i].actions[size_t(a)].type) << i << ":" << a;
                EXPECT_EQ(back[i].actions[size_t(a)].number, macros[i].actions[size_t(a)].number) << i << ":" << a;
                EXPECT_EQ(back[i].actions[size_t(a)].text, macros[i].actions[size_t(a)].text) << i << ":" << a;
            }
        }
        // Formatting what was read gives the same text again.
        EXPECT_EQ(FormatMacroText(back), text);
    }
    // Both tables are global, so they are emptied again to keep these names out of later tests.
    g_skillNames = SkillNames{};
    SpellNameTable().clear();
}

// The flags are taken from the end of the line, because a key name may itself hold blanks and
// digits: "Num 5 0 1 0" is the key "Num 5" with the flags 0, 1, 0. Each flag must be a lone 0 or
// 1, and exactly one blank may stand between the name and the flags.
TEST(MacroText, HeadersNeedANameABlankAndThreeTrailingFlags) {
    const auto names = ForgedKeyNames();
    struct Case {
        const char* header;
        // Whether the header is accepted. When it is false, the fields after it are not compared.
        bool read;
        uint32_t scan;
        int ctrl, alt, shift;
    } cases[] = {
        {"Num 5 0 1 0", true, 0x4C, 0, 1, 0},  // a key name with a blank and a digit in it
        {"F1 1 1 1", true, 0x3B, 1, 1, 1},
        {"F1 1 0 0  ", true, 0x3B, 1, 0, 0},  // blanks after the flags
        {"F1\t0\t0\t1", true, 0x3B, 0, 0, 1},
        {"1 0 1 0", true, 0x02, 0, 1, 0},  // the key "1"
        {"0 1 0", false, 0, 0, 0, 0},  // no name before the flags
        {"1 0", false, 0, 0, 0, 0},  // a short line
        {"0", false, 0, 0, 0, 0},
        {"F1", false, 0, 0, 0, 0},
        {"F1 0 1", false, 0, 0, 0, 0},
        {"F1 0 2 0", false, 0, 0, 0, 0},
        {"F1 010", false, 0, 0, 0, 0},
        {"F1  0 0 0", false, 0, 0, 0, 0},  // the name would be "F1 "
        {"Nokey 0 0 0", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each header is followed by a good macro, which must survive whatever the first did.
        const std::string text = forge::MacroFileText({{c.header, {"Bow", "Salute"}}, {"F2 0 0 0", {"Say next"}}});
        std::vector<Macro> got;
        const std::string log = mvtest::LogDuring([&] { got = ParseMacroText(text, names); });
        // A refused header takes its two actions with it, so just the F2 macro is left. An
        // accepted one gives two macros, in file order.
        ASSERT_EQ(got.size(), c.read ? 2u : 1u) << c.header;
        // 0x3C is the scan code of F2. Checking the last macro shows that the parser found its way
        // to the next header after a bad one.
        EXPECT_EQ(got.back().keyData, 0x3Cu << 16) << c.header;
        EXPECT_EQ(got.back().actions[0].text, "next") << c.header;
        // A refused header must leave a line in the log, so that the user can learn why a macro is
        // gone.
        if (!c.read) {
            EXPECT_NE(log.find("LoadMacros:"), std::string::npos) << c.header;
            continue;
        }
        EXPECT_EQ(got[0].keyData, c.scan << 16) << c.header;
        EXPECT_EQ(got[0].key, platform::ScanCodeToVirtualKey(c.scan)) << c.header;
        EXPECT_EQ(got[0].ctrl, c.ctrl) << c.header;
        EXPECT_EQ(got[0].alt, c.alt) << c.header;
        EXPECT_EQ(got[0].shift, c.shift) << c.header;
        EXPECT_EQ(got[0].actionCount, 2) << c.header;
    }
}

TEST(MacroText, KeyNamesFallBackToThePlatformsAndOddLayoutsKeepTheMacros) {
    // Without "keynames.txt" the names SaveMacros writes still find their keys; a table entry
    // wins over the platform's name of another code.
    std::array<std::string, kKeyNameCount> none;
    std::array<std::string, kKeyNameCount> renamed;
    // This table gives the name "F1" to code 0x3D, while the platform gives it to 0x3B. The same
    // text must therefore yield 0x3D with this table and 0x3B with the empty one.
    renamed[0x3D] = "F1";
    std::string text = forge::MacroFileText({{"F1 0 0 0", {"Bow"}}, {"Num 9 0 0 0", {}}});
    std::vector<Macro> got = ParseMacroText(text, none);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].keyData, 0x3Bu << 16);
    EXPECT_EQ(got[1].key, vk::Prior);  // the keypad codes give the navigation keys
    got = ParseMacroText(text, renamed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].keyData, 0x3Du << 16);

    // Blank lines and a doubled separator between macros; 12 action lines keep the first 10; an
    // unended last separator still ends the file's last macro.
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("Say " + std::to_string(i));
    // The last separator has no line end, and the splitter drops an unended last line, so the
    // parser does not get to see it. The F2 macro must still be kept when the lines run out.
    text = "\n" + forge::MacroFileText({{"F1 0 0 0", twelve}}) + "########\n\nF2 0 0 1\nBow\n########";
    got = ParseMacroText(text, none);
    ASSERT_EQ(got.size(), 2u);
    // Of "Say 0" to "Say 11" the first ten stay, so the last one kept is "Say 9". The two surplus
    // lines must not be taken for a new header.
    EXPECT_EQ(got[0].actionCount, 10);
    EXPECT_EQ(got[0].actions[9].text, "9");
    EXPECT_EQ(got[1].shift, 1);
    EXPECT_EQ(got[1].actionCount, 1);
}

// An argument that is not recognised does not make the action fail. It falls back to a fixed
// number: 0 for a walk direction or a window, 2 for the hand of Arm/Disarm. An unknown action name
// gives None.
TEST(MacroText, ActionsParseTheirArguments) {
    g_skillNames = SkillNames{};
    // Two skills share one name, so "UseSkill Hiding" could mean 0 or 1, and the result must be 1.
    g_skillNames.count = 2;
    g_skillNames.name[0] = "Hiding";
    g_skillNames.name[1] = "Hiding";  // the last match wins
    SpellNameTable() = {"Clumsy (Uus Jux)", "Heal", ""};
    // One line of a macro and the step it must give. Runs of blanks inside spoken text shrink to
    // one and blanks at its end go, so "Say  hello   there " yields "hello there". Action and
    // window names must match in case, but the hand of Arm/Disarm need not.
    struct Case {
        const char* line;
        int32_t type, number;
        const char* text;
    } cases[] = {
        {"Say  hello   there ", MacroAction::Say, 0, "hello there"},
        {"Yell", MacroAction::Yell, 0, ""},
        {"Delay 15", MacroAction::Delay, 0, "15"},
        {"Walk N", MacroAction::Walk, 1, ""},
        {"Walk W", MacroAction::Walk, 7, ""},
        {"Walk up", MacroAction::Walk, 0, ""},
        {"Close Journal", MacroAction::Close, WindowKind::Journal, ""},
        {"Minimize mail", MacroAction::Minimize, 0, ""},  // names are case-sensitive
        {"UseSkill Hiding", MacroAction::UseSkill, 1, ""},
        {"CastSpell Clumsy", MacroAction::CastSpell, 0, ""},
        {"CastSpell Heal", MacroAction::CastSpell, 1, ""},
        {"Arm/Disarm lEFThAND", MacroAction::ArmDisarm, 1, ""},
        {"Arm/Disarm", MacroAction::ArmDisarm, 2, ""},
        {"Arm/Disarm Foot", MacroAction::ArmDisarm, 2, ""},
        {"say hi", MacroAction::None, 0, ""},
        {"Dance", MacroAction::None, 0, ""},
        {"", MacroAction::None, 0, ""},
        {"CloseGumps", MacroAction::CloseGumps, 0, ""},
    };
    for (const Case& c : cases) {
        const MacroStep s = ParseMacroAction(c.line);
        EXPECT_EQ(s.type, c.type) << c.line;
        EXPECT_EQ(s.number, c.number) << c.line;
        EXPECT_EQ(s.text, c.text) << c.line;
    }
    EXPECT_EQ(FormatMacroAction(Step(MacroAction::Bow)), "Bow ");
    // The CR and LF are left out of the text, because on reading back they would split the action
    // in two and "b" would be parsed as an action of its own.
    EXPECT_EQ(FormatMacroAction(Step(MacroAction::Say, 0, "a\r\nb")), "Say ab");  // no line of its own
    // Numbers outside the tables must not be used as an index. An unknown direction leaves the
    // argument empty, and an unknown action type is written as "NULL ".
    EXPECT_EQ(FormatMacroAction(Step(MacroAction::Walk, 99)), "Walk ");
    EXPECT_EQ(FormatMacroAction(Step(99)), "NULL ");
    g_skillNames = SkillNames{};
    SpellNameTable().clear();
}

// A spell entry is a name, a blank and its words in parentheses: the name alone comes back,
// without the blank; "(" first gives an empty name and a text without "(" stays whole.
TEST(MacroText, StripParenSuffixDropsTheWordsAndTheBlankBeforeThem) {
    // The one character before the "(" is dropped whatever it is, not just a blank: "a(b" becomes
    // empty because the "a" goes as well.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Clumsy (Uus Jux)", "Clumsy"}, {"Magic Arrow (In Por Ylem)", "Magic Arrow"},
                 {"(In Lor)", ""}, {" (x)", ""}, {"Heal", "Heal"}, {"", ""}, {"a(b", ""}};
    for (const auto& c : cases) EXPECT_EQ(StripParenSuffix(c.in), c.out) << c.in;
    // The 400-character name comes back with kParenSuffixRoom - 1 characters, so names have an
    // upper length, and text of this size must not overrun it.
    EXPECT_EQ(StripParenSuffix(std::string(400, 'x') + " (y)").size(), kParenSuffixRoom - 1);
}

// The text must consist of digits alone: a sign, a blank or a trailing letter makes the result 0.
// 2147483647 is the largest 32-bit signed value, and one more gives 0 rather than wrapping round
// to a negative delay. Leading zeros are allowed, so "007" is 7.
TEST(MacroText, DelayIsADecimalNumberInRangeElseZero) {
    struct Case {
        const char* text;
        int32_t ticks;
    } cases[] = {{"3", 3},     {"0", 0}, {"2147483647", 2147483647},     {"2147483648", 0}, {"-1", 0}, {"+5", 0},
                 {"12abc", 0}, {"", 0},  {"99999999999999999999999", 0}, {"007", 7},        {"1 2", 0}};
    for (const Case& c : cases) EXPECT_EQ(MacroDelayTicks(c.text), c.ticks) << c.text;
}

// Ties the forged table to the platform's names for each scan code below kKeyNameCount. As long as
// this holds, a test may parse with the table or with the fallback and expect the same keys.
TEST(MacroText, ForgedKeyNamesAreThePlatformsNames) {
    const auto names = ForgedKeyNames();
    for (uint32_t scan = 0; scan < uint32_t(kKeyNameCount); ++scan)
        EXPECT_EQ(names[scan], platform::KeyNameText(scan << 16)) << scan;
}

// ---- playback ------------------------------------------------------------------------------

namespace {

class MacroPlaybackTest : public ::testing::Test {
  protected:
    // Keeps the lines shown on screen, so that a test can read the newest one. As a member it is
    // there before SetUp runs and lasts until after TearDown.
    mvtest::ScopedScreenMessages screenLines_;
    void SetUp() override {
        ResetMacrosForTest();
        LeaveTargetMode();
        g_settings = Settings{};
        g_settings.SpamLimit = 1000;
        // Each test gets a new connection object, so bytes queued by an earlier test cannot show
        // up in TakeSent.
        g_clientSock = std::make_unique<CClientSock>();
        CApp::state().inWorld = 1;
    }
    void TearDown() override {
        LeaveTargetMode();
        CApp::state().inWorld = 0;
        g_clientSock = nullptr;
        // The items are released while the player that may be wearing them still exists; the
        // player is deleted after them.
        for (CItemObj* o : items_) o->Release();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        ResetMacrosForTest();
        g_settings = Settings{};
    }
    // Plays macro 0 made of these steps; ticks until it stops (at most limit), recording at which
    // tick each message went out.
    void Play(const std::vector<MacroStep>& steps) {
        // This replaces the whole list with one macro and starts it. No tick runs here: the caller
        // drives the macro with Tick or UpdateMacroPlayback. A failed ASSERT leaves just this
        // helper, not the test that called it.
        Macros() = {MakeMacro(0x3B, 0, 0, 0, steps)};
        PlayMacro(0);
        ASSERT_EQ(PlayingMacro(), 0);
    }
    // Ticks n times; returns, per tick, the ids of what was sent.
    std::vector<std::vector<uint8_t>> Tick(int n) {
        std::vector<std::vector<uint8_t>> ids;
        for (int i = 0; i < n; ++i) {
            UpdateMacroPlayback();
            // A tick that sends nothing still adds an empty entry, so the result has n entries and
            // its index is the tick number counted from 0.
            std::vector<uint8_t> tick;
            for (const auto& m : TakeSent()) tick.push_back(m[0]);
            ids.push_back(tick);
        }
        return ids;
    }
    // TearDown deletes the player through pPlayerObject. Call this once per test, since a second
    // call would overwrite the pointer to the first player.
    CPlayerMobile* Player() {
        pPlayerObject = new CPlayerMobile(0x1234, 400, 0);
        return pPlayerObject;
    }
    // The new item is noted in items_, which TearDown releases. A test that releases an item
    // itself must also take it out of that list.
    CItemObj* Item(uint32_t serial, uint16_t graphic) {
        items_.push_back(NewDynamicObj(kItem | serial, graphic, 0));
        return items_.back();
    }
    std::vector<CItemObj*> items_;
};

}  // namespace

TEST_F(MacroPlaybackTest, OneActionPerTickAndADelayOfThreeHoldsFourTicks) {
    Play({Step(MacroAction::Bow), Step(MacroAction::Delay, 0, "3"), Step(MacroAction::Salute)});
    // Seven ticks cover the whole run: bow in the first, the delay from the second to the sixth,
    // salute in the seventh.
    const auto ticks = Tick(7);
    using Ids = std::vector<uint8_t>;
    // bow, delay starts, 3 counted, the one in which it ends, salute.
    EXPECT_EQ(ticks, (std::vector<Ids>{{0x12}, {}, {}, {}, {}, {}, {0x12}}));
    // The macro ends in the same tick as its last action, so no further tick is needed before
    // another can start.
    EXPECT_EQ(PlayingMacro(), -1);
}

TEST_F(MacroPlaybackTest, ActionsSendWhatTheySay) {
    g_skillNames = SkillNames{};
    // These two values are set by hand, and the steps that follow must leave them alone: UseSkill
    // 21 sends "21 0", yet LastSkill still sends "7 0". CastSpell 4 likewise does not fill the
    // last spell, which stays at -1, so LastSpell sends nothing.
    MacroMemoryState().lastSkill = 7;
    MacroMemoryState().lastSpell = -1;
    Play({Step(MacroAction::Say, 0, "hi"), Step(MacroAction::Whisper, 0, "psst"), Step(MacroAction::UseSkill, 21),
          Step(MacroAction::LastSkill), Step(MacroAction::CastSpell, 4), Step(MacroAction::LastSpell),
          Step(MacroAction::OpenDoor), Step(MacroAction::Salute), Step(MacroAction::AttackLast)});
    std::vector<std::vector<uint8_t>> sent;
    // One tick for each of the nine steps. The whole messages are kept here, as Tick would return
    // just their ids.
    for (int i = 0; i < 9; ++i) {
        UpdateMacroPlayback();
        for (auto& m : TakeSent()) sent.push_back(m);
    }
    ASSERT_EQ(sent.size(), 7u);  // no last spell, no last target
    EXPECT_EQ(sent[0][0], 0x03);
    // The text of a 0x03 message starts at byte 8, and byte 3 holds the kind of speech.
    EXPECT_EQ(TextOf(sent[0], 8), "hi");
    EXPECT_EQ(sent[1][3], 8);  // whisper
    struct Command {
        uint8_t type;
        const char* text;
    } commands[] = {{36, "21 0"}, {36, "7 0"}, {0x56, "5"}, {0x58, ""}, {199, "salute"}};
    // The first two messages are speech, so the commands start at index 2. In a 0x12 message byte
    // 3 is the command type and the text starts at byte 4. Spells count from 1 in the message,
    // which is why CastSpell 4 sends "5".
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[2 + i][0], 0x12) << i;
        EXPECT_EQ(sent[2 + i][3], commands[i].type) << i;
        EXPECT_EQ(TextOf(sent[2 + i], 4), commands[i].text) << i;
    }
    // The last step, AttackLast, has nothing to attack and reports that on screen instead of
    // sending a message.
    EXPECT_EQ(screenLines_.Newest(), "You have no last target set.");
}

TEST_F(MacroPlaybackTest, OutsideTheWorldWorldActionsAreDoneWithoutSending) {
    CApp::state().inWorld = 0;
    // Outside the world the steps count as done rather than failed. LastTarget is among them on
    // purpose: if it counted as a failure it would be tried again and the macro would still be
    // playing after three ticks.
    Play({Step(MacroAction::Say, 0, "hi"), Step(MacroAction::LastTarget), Step(MacroAction::Bow)});
    const auto ticks = Tick(3);
    for (const auto& t : ticks) EXPECT_TRUE(t.empty());
    EXPECT_EQ(PlayingMacro(), -1);
}

TEST_F(MacroPlaybackTest, WaitForTargetThenLastTargetAnswersTheRequest) {
    LastTargetState() = {1, 0x0BADF00D, 0, 0, 0, 0};
    Play({Step(MacroAction::WaitForTarg), Step(MacroAction::LastTarget)});
    Tick(30);  // the wait runs (at most 100 ticks)
    EXPECT_EQ(PlayingMacro(), 0);
    // Target mode stands for the server's request. The tick that notices it just ends the wait,
    // and the answer goes out in the tick after that.
    EnterTargetMode();
    Tick(1);  // the wait ends
    const auto sent = [&] {
        UpdateMacroPlayback();
        return TakeSent();
    }();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x6C);
    EXPECT_EQ(sent[0][1], 0);  // an object
    // The serial is in bytes 7 to 10, high byte first.
    EXPECT_EQ((uint32_t(sent[0][7]) << 24 | uint32_t(sent[0][8]) << 16 | uint32_t(sent[0][9]) << 8 | sent[0][10]),
              0x0BADF00Du);
    // Sending the answer must also leave target mode, or the same request could be answered twice.
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(PlayingMacro(), -1);
}

// The last target is the one the target replies record: a land pick answered through the reply is
// what the action answers with next, echoing the new request's flag and clearing it.
TEST_F(MacroPlaybackTest, LastTargetAnswersWithWhatTheTargetReplyRecorded) {
    CLandTile land;
    // Three different values, one of them negative, make a swapped or wrongly signed field visible
    // in the bytes below.
    land.locX = 1200, land.locY = 1300, land.z = -3;
    EnterTargetMode();
    PacketManager::sendTargetObject(&land);
    // Throws away the reply to the first request, so that the next TakeSent returns just what the
    // macro sent.
    TakeSent();
    ASSERT_FALSE(IsTargeting());
    Play({Step(MacroAction::LastTarget)});
    EnterTargetMode();
    CurrentTargetRequest().flag = 2;
    UpdateMacroPlayback();
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // After the id comes 1 for a place, and the 2 in byte 6 is the flag of the new request. The
    // coordinates follow high byte first: 1200 is 04 B0, 1300 is 05 14, and a height of -3 is FF
    // FD in 16 bits.
    EXPECT_EQ(sent[0],
              (std::vector<uint8_t>{0x6C, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0x04, 0xB0, 0x05, 0x14, 0xFF, 0xFD, 0, 0}));
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(CurrentTargetRequest().flag, 0);
}

TEST_F(MacroPlaybackTest, WithoutATargetRequestTheMacroStopsAfterElevenFailures) {
    Play({Step(MacroAction::WaitForTarg), Step(MacroAction::LastTarget)});
    Tick(1);  // WaitForTarg
    Tick(100);  // the wait counts to 101 and ends
    EXPECT_EQ(MacroPlaybackState().targetWait, 0);
    // A failed LastTarget stays the current step and is tried again on the next tick. Ten failures
    // leave the macro playing; the eleventh stops it and sets the count back to 0.
    Tick(10);
    EXPECT_EQ(PlayingMacro(), 0);
    EXPECT_EQ(MacroPlaybackState().failures, 10);
    Tick(1);
    EXPECT_EQ(PlayingMacro(), -1);
    EXPECT_EQ(MacroPlaybackState().failures, 0);
}

TEST_F(MacroPlaybackTest, TheFailureCountStartsAtZeroInEveryRun) {
    LastTargetState() = {2, 0, 10, 20, 5, 0};
    Play({Step(MacroAction::LastTarget)});
    // Eight failures stay below the eleven that stop a macro, so it is still playing when the
    // target request arrives.
    Tick(8);  // 8 failures
    EnterTargetMode();
    Tick(1);  // success ends the macro; successes leave the count alone
    EXPECT_EQ(PlayingMacro(), -1);
    EXPECT_EQ(MacroPlaybackState().failures, 8);
    // Starting the macro must clear the 8 left by the last run, since a success does not. Ten new
    // failures are then allowed, and the eleventh stops it.
    PlayMacro(0);
    Tick(10);  // a leaked count would have stopped it after 3
    EXPECT_EQ(PlayingMacro(), 0);
    Tick(1);
    EXPECT_EQ(PlayingMacro(), -1);
}

TEST_F(MacroPlaybackTest, AKeyDuringPlaybackOnlyShortensTheWait) {
    // The delay is far longer than the five ticks run below, so it can end early only through the
    // second key.
    Macros() = {MakeMacro(0x3B, 0, 0, 0, {Step(MacroAction::Delay, 0, "1000"), Step(MacroAction::Bow)}),
                MakeMacro(0x3C, 0, 0, 0, {Step(MacroAction::Salute)})};
    PlayMacro(0);
    Tick(5);
    PlayMacro(1);  // not started: the delay of macro 0 ends
    EXPECT_EQ(PlayingMacro(), 0);
    const auto sent = [&] {
        UpdateMacroPlayback();
        return TakeSent();
    }();
    ASSERT_EQ(sent.size(), 1u);
    // The text shows which macro went on: "bow" belongs to macro 0, while macro 1 would have sent
    // "salute".
    EXPECT_EQ(TextOf(sent[0], 4), "bow");
    PlayMacro(7);  // outside the list
    EXPECT_EQ(PlayingMacro(), -1);
}

TEST_F(MacroPlaybackTest, ArmDisarmTakesOffArmsAgainAndNeverTrustsAGoneWeapon) {
    // The player wears a backpack on layer 21 and a sword on layer 1. Disarming needs both: the
    // sword to lift and the backpack as the place to drop it.
    CPlayerMobile* p = Player();
    CItemObj* pack = Item(1, 0x0E75);
    CItemObj* sword = Item(2, 0x0F5E);
    ASSERT_TRUE(pack->Equip(p, 21));
    ASSERT_TRUE(sword->Equip(p, 1));

    ArmDisarm(2);  // right hand: layer 1 holds the sword
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    // Taking the weapon off is two messages, a lift (0x07) and then a drop (0x08). Bytes 10 to 13
    // of the drop hold the backpack's serial; its first and last byte are checked.
    EXPECT_EQ(sent[0][0], 0x07);
    EXPECT_EQ(sent[1][0], 0x08);
    EXPECT_EQ(sent[1][10], 0x40);  // into the backpack (serial 0x40000001)
    EXPECT_EQ(sent[1][13], 0x01);
    // The serial is remembered under the number of the hand. This is how the next call for that
    // hand knows which weapon to put back.
    EXPECT_EQ(MacroMemoryState().disarmed[2], kItem | 2);
    EXPECT_EQ(HeldItem.serial, kItem | 2);

    ArmDisarm(2);  // too soon
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(screenLines_.Newest(), "You must wait to perform another action.");

    // The server took the sword off and answered the lift; arming puts it back.
    p->TakeOff(sword);
    // The item is still marked as held after the drop was sent. Ending that here, together with
    // TakeOff, stands for the server's answers.
    EndHeldItem("the drop was accepted");
    // Set to 0 by hand so that the next call is not turned away with the message about waiting.
    g_macroActionDelay = 0;
    ArmDisarm(2);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][0], 0x13);
    EXPECT_EQ(sent[1][5], 1);  // layer

    // The sword is gone from the world: no lift of a stale serial.
    sword->Release();
    // The sword was the second item made, so its index is 1. Without this line TearDown would
    // release it a second time.
    items_.erase(items_.begin() + 1);
    g_macroActionDelay = 0;
    ArmDisarm(2);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(screenLines_.Newest(), "You must first disarm a weapon in order to arm one.");

    // With the delay cleared, the message that follows is about the hand number, not about
    // waiting. 3 is neither the left hand (1) nor the right (2).
    g_macroActionDelay = 0;
    ArmDisarm(3);
    EXPECT_EQ(screenLines_.Newest(), "You must select the right or left arm in the macro options.");
}

TEST_F(MacroPlaybackTest, WindowKindsAskTheServerForThePlayersWindows) {
    Player();
    // For each kind of window: the id of the message that must go out, the offset of one telling
    // byte in it, and that byte's value. For the paperdoll it is the top byte of 0x1234 |
    // 0x80000000, which is 0x80.
    struct Case {
        int32_t kind;
        uint8_t id;
        size_t at;
        uint8_t value;
    } cases[] = {
        {WindowKind::Paperdoll, 0x06, 1, 0x80},  // the player's serial | 0x80000000
        {WindowKind::Status, 0x34, 5, 4},
        {WindowKind::Skills, 0x34, 5, 5},
        {WindowKind::Spellbook, 0x12, 3, 67},
    };
    for (const Case& c : cases) {
        OpenWindowByKind(c.kind);
        const auto sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u) << c.kind;
        EXPECT_EQ(sent[0][0], c.id) << c.kind;
        EXPECT_EQ(sent[0][c.at], c.value) << c.kind;
    }
    // Count lies just past the last kind, so it checks the upper bound, and the -1 further down
    // checks the lower one for the lookup.
    OpenWindowByKind(WindowKind::Count);  // no such kind
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(FindWindowByKind(WindowKind::Journal), nullptr);
    EXPECT_EQ(FindWindowByKind(-1), nullptr);
    CGumpManager::DeleteAllGumps();
}

TEST_F(MacroPlaybackTest, QuitAsksOnlyWhileNoModalWindowIsOpenAndPasteGoesToTheKeyPath) {
    // Counts the calls instead of opening a window or pasting. It lives on this test's stack, so
    // the hooks must be set back to null before the test ends.
    struct Recorder : MacroHooks {
        int asked = 0, pasted = 0;
        void AskQuit() override { ++asked; }
        void Paste() override { ++pasted; }
    } recorder;
    SetMacroHooks(&recorder);
    Play({Step(MacroAction::QuitGame), Step(MacroAction::Paste), Step(MacroAction::QuitGame)});
    // The first two steps, quit and paste, run without a modal window. The third step, the second
    // quit, then meets one, so asked must stay at 1.
    Tick(2);
    CGump modal(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::SetModal(&modal);
    Tick(1);
    // The modal window is a local object too, and the manager must let go of the pointer before
    // the object is destroyed.
    CGumpManager::SetModal(nullptr);
    EXPECT_EQ(recorder.asked, 1);
    EXPECT_EQ(recorder.pasted, 1);
    SetMacroHooks(nullptr);
}

TEST_F(MacroPlaybackTest, TargetNextWalksTheMobileListAndWraps) {
    struct Shown : MacroHooks {
        std::vector<uint32_t> serials;
        void ShowTarget(uint32_t serial) override { serials.push_back(serial); }
    } shown;
    SetMacroHooks(&shown);
    Play({Step(MacroAction::TargetNext)});
    Tick(1);
    EXPECT_EQ(screenLines_.Newest(), "There are no mobiles on screen to select.");
    // A new mobile goes to the head of the list, so the order to walk is 6, then 5.
    std::vector<CMobile*> mobiles = {new CMobile(5, 400, 0), new CMobile(6, 400, 0)};  // list head: 6
    for (int i = 0; i < 3; ++i) {
        // The macro has one step and ends after one tick, so it is started again for each choice.
        // The place in the list is remembered between runs, which gives 6, 5 and then 6 again
        // after the end.
        PlayMacro(0);
        Tick(1);
    }
    EXPECT_EQ(shown.serials, (std::vector<uint32_t>{6, 5, 6}));
    mobiles[0]->Release();  // the last one chosen goes: start again from the head
    // The last choice was 6, so 5 is written here by hand to make the remembered mobile one that
    // is no longer in the list. The search cannot go on from it and must begin at the head.
    MacroMemoryState().lastSelectedMobile = 5;
    PlayMacro(0);
    Tick(1);
    EXPECT_EQ(shown.serials.back(), 6u);
    mobiles[1]->Release();
    SetMacroHooks(nullptr);
}

// ---- files ---------------------------------------------------------------------------------

namespace {

// The working folder is the test's own; the install folder, where the characters' folders lie,
// is another.
class MacroFileTest : public mvtest::ConfigFolder {
  protected:
    // The base class sets up the working folder first, then the install folder is made, and the
    // file manager starts after both. TearDown takes these three down in the opposite order.
    void SetUp() override {
        ConfigFolder::SetUp();
        install_.emplace(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
        ASSERT_TRUE(install_->ok());
        FileManager::startup();
        ResetMacrosForTest();
        g_skillNames = SkillNames{};
        g_skillNames.count = 1;  // no skill file to load here
    }
    void TearDown() override {
        ResetMacrosForTest();
        g_skillNames = SkillNames{};
        FileManager::shutdown();
        install_.reset();
        ConfigFolder::TearDown();
    }
    // Chooses the character of ConfigFolder::ChooseCharacter, its folder made in the install
    // folder; the name of its "mv.cfg" there.
    std::string ChooseCharacter() {
        // Choosing a character is not enough for its own macro file to be used: its folder must
        // exist as well. Callers cut "mv.cfg" off the returned path to get at the "macros.txt"
        // beside it.
        ConfigFolder::ChooseCharacter();
        const std::string folder = install_->dir() + "/Desktop/acct/Shard/Hero";
        std::filesystem::create_directories(folder);
        return folder + "/mv.cfg";
    }
    // What the report log of this folder gained while f ran (each test starts a log of its own).
    static std::string Logged(const std::function<void()>& f) {
        MVReport::start();
        const std::string log = std::filesystem::absolute(MVReport::logFileName()).string();
        // The length of the log before the call marks where the new part starts, so older lines
        // cannot satisfy a check.
        const size_t before = Read(log).size();
        f();
        return Read(log).substr(before);
    }
    // Optional, so that SetUp can build it after the base class is ready and TearDown can drop it
    // before the base class cleans up.
    std::optional<mvtest::ForgedInstall> install_;
};

}  // namespace

TEST_F(MacroFileTest, LoadPrefersTheCharactersFileAndKeepsTheListWithoutMacros) {
    Write("keynames.txt", forge::KeyNamesText());
    Write("macros.txt", forge::MacroFileText({{"F1 0 0 0", {"Bow"}}}));
    LoadMacros();
    ASSERT_EQ(Macros().size(), 1u);
    // The result is an index into the list, or -1. The modifier keys must match exactly: F1 stored
    // without Ctrl is not found when Ctrl is down.
    EXPECT_EQ(FindMacroForKey(vk::F1, false, false, false), 0);
    EXPECT_EQ(FindMacroForKey(vk::F1, true, false, false), -1);

    const std::string per = ChooseCharacter();
    // This file uses CR LF and holds two macros, one of them without actions. The size of 2 below
    // shows that loading replaces the list, as adding to it would give 3.
    Write(per.substr(0, per.rfind('/')) + "/macros.txt",
          forge::MacroFileText({{"F2 1 0 0", {"Salute"}}, {"F3 0 0 0", {}}}, "\r\n"));
    LoadMacros();
    ASSERT_EQ(Macros().size(), 2u);
    EXPECT_EQ(FindMacroForKey(vk::F1 + 1, true, false, false), 0);

    // A file with no usable macro, and no file at all, leave the list alone.
    Write(per.substr(0, per.rfind('/')) + "/macros.txt", "junk\nmore junk\n");
    // The shared file still holds one good macro here. The list staying at 2 shows that an
    // unusable character file does not fall back to the shared one.
    LoadMacros();
    EXPECT_EQ(Macros().size(), 2u);
    std::filesystem::remove(per.substr(0, per.rfind('/')) + "/macros.txt");
    std::filesystem::remove("macros.txt");
    LoadMacros();
    EXPECT_EQ(Macros().size(), 2u);
}

// The character's macros are kept in the character's folder of the install folder, beside the
// desktop file, not in a "Desktop" folder under the working folder.
TEST_F(MacroFileTest, TheCharactersFileIsInTheInstallFoldersCharacterFolder) {
    const std::string per = ChooseCharacter();
    const std::string own = per.substr(0, per.rfind('/')) + "/macros.txt";
    const std::string stray = "Desktop/acct/Shard/Hero/macros.txt";  // under the working folder
    // The two files bind different keys, F1 in the stray one and F2 in the right one, so the
    // lookups below tell which of them was read.
    Write(stray, forge::MacroFileText({{"F1 0 0 0", {"Bow"}}}));
    Write(own, forge::MacroFileText({{"F2 0 0 0", {"Salute"}}}));
    LoadMacros();
    EXPECT_EQ(FindMacroForKey(vk::F1 + 1, false, false, false), 0);
    EXPECT_EQ(FindMacroForKey(vk::F1, false, false, false), -1);

    Macros() = {MakeMacro(0x3B, 0, 0, 0, {Step(MacroAction::Bow)})};
    ASSERT_TRUE(CApp::SaveMacros());
    // The saved macro replaces the earlier content whole. The next check makes sure that the save
    // did not touch the stray file either.
    EXPECT_EQ(Read(own), "F1 0 0 0\nBow \n########\n");
    EXPECT_EQ(Read(stray), forge::MacroFileText({{"F1 0 0 0", {"Bow"}}}));
}

// A macro file that is there but cannot be read is not a missing file: the line says what
// happened, and a character's own file that is refused is not replaced by the shared one.
TEST_F(MacroFileTest, AFileThatCannotBeReadSaysWhyNotThatItIsMissing) {
    Write("macros.txt", forge::MacroFileText({{"F1 0 0 0", {"Bow"}}}));
    LoadMacros();
    ASSERT_EQ(Macros().size(), 1u);
    const std::string per = ChooseCharacter();
    const std::string own = per.substr(0, per.rfind('/')) + "/macros.txt";
    // One byte more than the limit, which is the smallest size that must be refused.
    const std::string huge(kMaxConfigFileBytes + 1, '#');
    // The function changes the files for one case, and the line is the text that the log must then
    // contain.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* line;
    };
    // The order matters, because each case starts from the files the one before left: the large
    // file is swapped for a folder, the folder is removed so that the shared file gets its turn,
    // and at last the shared file goes as well.
    const std::vector<Case> cases = {
        {"the character's file too large", [&] { Write(own, huge); },
         "Hero/macros.txt' is not read: it is larger than 4194304 bytes; the list stays as it was.\n"},
        {"the character's file a folder",
         [&] {
             std::filesystem::remove(own);
             std::filesystem::create_directory(own);
         },
         "Hero/macros.txt' is not read: it is a folder, not a file; the list stays as it was.\n"},
        {"the shared file too large",
         [&] {
             std::filesystem::remove(own);
             Write("macros.txt", huge);
         },
         "LoadMacros: the macro file 'macros.txt' is not read: it is larger than 4194304 bytes; the list stays as "
         "it was.\n"},
        {"no file at all", [&] { std::filesystem::remove("macros.txt"); },
         "LoadMacros: no macro file; the list stays as it was.\n"},
    };
    for (const Case& c : cases) {
        c.make();
        const std::string log = Logged([] { LoadMacros(); });
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
        // In the cases where a file is there but refused, the log must not also claim that there
        // is none.
        if (std::string(c.line).find("no macro file") == std::string::npos) {
            EXPECT_EQ(log.find("no macro file"), std::string::npos) << c.what << ": " << log;
        }
        // The list loaded at the start must come through each refusal unchanged.
        EXPECT_EQ(Macros().size(), 1u) << c.what;
    }
}

TEST_F(MacroFileTest, WithoutKeyNamesTheSavedFileReadsBackWhole) {
    Write("macros.txt", forge::MacroFileText({{"F5 0 0 1", {"Say one"}}, {"Num 5 1 0 0", {"Bow"}}}));
    LoadMacros();  // no keynames.txt
    ASSERT_EQ(Macros().size(), 2u);
    ASSERT_TRUE(CApp::SaveMacros());
    // The key names come from the platform here, since there is no table. The exact text shows
    // that "Num 5", a name with a blank in it, is written in a form the parser can read.
    EXPECT_EQ(Read("macros.txt"), "F5 0 0 1\nSay one\n########\nNum 5 1 0 0\nBow \n########\n");
    // Empties the list, so that the two macros counted below can come only from the saved file.
    ResetMacrosForTest();
    LoadMacros();
    EXPECT_EQ(Macros().size(), 2u);
}

TEST_F(MacroFileTest, AFailedSaveIsLoggedAndKeepsTheOldFile) {
    // The character's folder is missing and the shared name is a folder: nothing can be written.
    g_settings.AcctID = "acct";
    g_login.serverName = "Shard";
    g_settings.PlayerName = "Hero";
    std::filesystem::create_directory("macros.txt");
    Macros() = {MakeMacro(0x3B, 0, 0, 0, {Step(MacroAction::Bow)})};
    // Starts as true, so that the false checked below must come from SaveMacros.
    bool saved = true;
    const std::string log = Logged([&] { saved = CApp::SaveMacros(); });
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find("CApp::SaveMacros: cannot open file 'macros.txt' for writing"), std::string::npos);
    // Once the blocking folder is gone, the shared file could be written again. The last check can
    // therefore tell that the second save went to the character's file alone.
    std::filesystem::remove("macros.txt");

    // With the folder there the character's file is replaced whole.
    const std::string per = ChooseCharacter();
    const std::string file = per.substr(0, per.rfind('/')) + "/macros.txt";
    Write(file, "old\n");
    ASSERT_TRUE(CApp::SaveMacros());
    EXPECT_EQ(Read(file), "F1 0 0 0\nBow \n########\n");
    EXPECT_FALSE(std::filesystem::exists("macros.txt"));
}
