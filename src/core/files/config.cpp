/*
 * Turns one configuration key and its text into a change of the global g_settings, and holds the
 * small parsers this needs for decimals, colours, number pairs and scrambled passwords.
 * applyConfigDirective first looks for the key id in tables that pair an id with a pointer to a
 * Settings member, then falls to a switch for keys with rules of their own. A few directives reach
 * past g_settings, to the login server list or the file search paths. State stays between calls,
 * so a later directive for the same key usually replaces the earlier one, and the PageFlip and
 * GDIFullScreen keys also share a flag.
 */
#include "core/files/config.h"

#include <algorithm>
#include <cstdint>

#include "core/files/file_manager.h"
#include "core/files/login_servers.h"

// Starts with the defaults of Settings; a key that is never applied keeps its default.
Settings g_settings;

namespace {

// GDIFullScreen was given in a file read so far: PageFlip then leaves the GDI switch alone.
bool g_gdiFullScreenGiven = false;

// The distance of the stored-password scrambling along the 95 printable bytes.
constexpr int kScrambleDistance = 41;

// Changes only A to Z, whatever the locale; every other byte comes back as it was.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOneOf(std::string_view v, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (ConfigKeyEquals(v, w)) return true;
    }
    return false;
}

// Plain comparisons are also defined for negative char values, which the library's isspace and
// isdigit do not accept.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A signed decimal in the manner of atoi (leading white space, sign, digits; anything else
// ends it), saturating at the limits of 32 bits instead of overflowing.
int32_t ReadDecimal(std::string_view s, size_t* used = nullptr) {
    size_t i = 0;
    while (i < s.size() && IsCSpace(s[i])) ++i;
    bool negative = false;
    // The sign is consumed whether it is plus or minus, and only one is taken: "+-5" then has no
    // digits at the next position and reads as 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digitsAt = i;
    int64_t v = 0;
    // Capping at 2^31 after each digit keeps the next step, at most 2^31 * 10 + 9, well inside 64
    // bits however long the text is. The cap is one above INT32_MAX so that -2147483648 can still
    // be reached; "99999999999" stops at 2147483648 and the final clamp makes it 2147483647.
    for (; i < s.size() && IsDigit(s[i]); ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t{1} << 31);
    // The count includes leading white space and the sign, so " -12x" gives 4. It is 0 when no
    // digit was found, which is how a caller tells a missing number from a written 0.
    if (used) *used = i > digitsAt ? i : 0;
    if (negative) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "%d<sep>%d": both numbers must be there.
bool ReadTwoDecimals(std::string_view s, char sep, int32_t& a, int32_t& b) {
    size_t used = 0;
    int32_t x = ReadDecimal(s, &used);
    // The separator must follow the first number directly: "10 ,20" is refused, while "10, 20"
    // passes because ReadDecimal skips white space before the second number. Text after the second
    // number is ignored.
    if (!used || used >= s.size() || s[used] != sep) return false;
    std::string_view rest = s.substr(used + 1);
    size_t used2 = 0;
    int32_t y = ReadDecimal(rest, &used2);
    if (!used2) return false;
    // The outputs are written only once both numbers have been read, so a failure leaves the
    // caller's values alone.
    a = x;
    b = y;
    return true;
}

// The three word sets are kept apart because keys differ in what they accept: "true" switches on a
// key read with IsOnYesTrue but switches off one read with IsOnYes.
bool IsOnYes(std::string_view v) { return IsOneOf(v, {"on", "yes"}); }
bool IsOnYesTrue(std::string_view v) { return IsOneOf(v, {"on", "yes", "true"}); }
bool IsOnYesTrueOne(std::string_view v) { return IsOneOf(v, {"on", "yes", "true", "1"}); }

// A text field of the given width (terminator included): a longer value is cut.
std::string Field(std::string_view v, size_t bytes) { return std::string(v.substr(0, bytes - 1)); }

std::string Unscrambled(std::string_view v) {
    // Unscrambling maps byte to byte and keeps the length, so cutting the text first keeps the
    // same characters as cutting it afterwards.
    std::string s = Field(v, kNameFieldBytes);
    UnscrambleString(s);
    return s;
}

// Ties a key id to the Settings member it sets, so that a new plain key needs only a table row and
// no code.
struct BoolKey {
    int id;
    bool Settings::*field;
};
// The keys whose value is a plain boolean ("on" or "yes" in any case).
constexpr BoolKey kPlainBoolKeys[] = {
    {ConfigKey::Sound, &Settings::Sound},
    {ConfigKey::Music, &Settings::Music},
    {ConfigKey::ObscenityFilter, &Settings::ObscenityFilter},
    {ConfigKey::FrameCounter, &Settings::FrameCounter},
    {ConfigKey::FullScreen, &Settings::FullScreen},
    {ConfigKey::ShowIntroAnim, &Settings::ShowIntroAnim},
    {ConfigKey::use565, &Settings::use565},
    {ConfigKey::autoLogIn, &Settings::autoLogIn},
    {ConfigKey::OrderCacheOnStartup, &Settings::OrderCacheOnStartup},
    {ConfigKey::RememberAcctPW, &Settings::RememberAcctPW},
    {ConfigKey::UseVerData, &Settings::UseVerData},
    {ConfigKey::JournalSaveUnicode, &Settings::JournalSaveUnicode},
    {ConfigKey::NotorietyQuery, &Settings::NotorietyQuery},
    {ConfigKey::UseCircleTrans, &Settings::UseCircleTrans},
    {ConfigKey::FilterPWOn, &Settings::FilterPWOn},
    {ConfigKey::Footsteps, &Settings::Footsteps},
    {ConfigKey::ShowTips, &Settings::ShowTips},
    {ConfigKey::ScaleBarkTimes, &Settings::ScaleBarkTimes},
    {ConfigKey::FrameSkipping, &Settings::FrameSkipping},
    {ConfigKey::AllowPathfind, &Settings::AllowPathfind},
    {ConfigKey::HoldTabForCombat, &Settings::HoldTabForCombat},
    {ConfigKey::OffsetGumps, &Settings::OffsetGumps},
    {ConfigKey::AutoArrangeMinimized, &Settings::AutoArrangeMinimized},
    {ConfigKey::Sound8Bit, &Settings::Sound8Bit},
    {ConfigKey::ReverseSpeakers, &Settings::ReverseSpeakers},
    {ConfigKey::ChatAntiAlias, &Settings::ChatAntiAlias},
    {ConfigKey::AssumePlayAsGhost, &Settings::AssumePlayAsGhost},
    {ConfigKey::UseToolTips, &Settings::UseToolTips},
    {ConfigKey::CensorFlesh, &Settings::CensorFlesh},
    {ConfigKey::CensorBlood, &Settings::CensorBlood},
    {ConfigKey::ColoredLighting, &Settings::ColoredLighting},
    {ConfigKey::ShadedFonts, &Settings::ShadedFonts},
    {ConfigKey::ClientFirstLaunch, &Settings::ClientFirstLaunch},
    {ConfigKey::ShowIncomingNames, &Settings::ShowIncomingNames},
    {ConfigKey::StatReport, &Settings::StatReport},
    {ConfigKey::FilterWeather, &Settings::FilterWeather},
};

struct IntKey {
    int id;
    int32_t Settings::*field;
};
// Plain decimals without a clamp.
constexpr IntKey kDecimalKeys[] = {
    {ConfigKey::CacheSize, &Settings::CacheSize},
    {ConfigKey::SoundVol, &Settings::SoundVol},
    {ConfigKey::MusicVol, &Settings::MusicVol},
    {ConfigKey::LastTip, &Settings::LastTip},
    {ConfigKey::CurrentVer, &Settings::CurrentVer},
    {ConfigKey::BarkTimeModifier, &Settings::BarkTimeModifier},
    {ConfigKey::AltKeyModNum, &Settings::AltKeyModNum},
    {ConfigKey::ChatFontNumber, &Settings::ChatFontNumber},
    {ConfigKey::ChatSpaceWidth, &Settings::ChatSpaceWidth},
    {ConfigKey::BarkFontNumber, &Settings::BarkFontNumber},
    {ConfigKey::SpamLimit, &Settings::SpamLimit},
};
// Colours read with ParseColorText.
constexpr IntKey kColorKeys[] = {
    {ConfigKey::CombatHueColor, &Settings::CombatHueColor},
    {ConfigKey::ChatColorSelfText, &Settings::ChatColorSelfText},
    {ConfigKey::ChatColorSelfName, &Settings::ChatColorSelfName},
    {ConfigKey::ChatColorOpsText, &Settings::ChatColorOpsText},
    {ConfigKey::ChatColorOpsName, &Settings::ChatColorOpsName},
    {ConfigKey::ChatColorMutedText, &Settings::ChatColorMutedText},
    {ConfigKey::ChatColorMutedName, &Settings::ChatColorMutedName},
    {ConfigKey::ChatColorText, &Settings::ChatColorText},
    {ConfigKey::ChatColorName, &Settings::ChatColorName},
    {ConfigKey::ChatColorMenuOption, &Settings::ChatColorMenuOption},
    {ConfigKey::ChatColorInput, &Settings::ChatColorInput},
    {ConfigKey::ChatColorSystemMessage, &Settings::ChatColorSystemMessage},
    {ConfigKey::ChatColorConferenceMenuBackground, &Settings::ChatColorConferenceMenuBackground},
    {ConfigKey::ChatColorCommandMenuBackground, &Settings::ChatColorCommandMenuBackground},
    {ConfigKey::ChatColorUserListBackground, &Settings::ChatColorUserListBackground},
    {ConfigKey::ChatColorTextBackground, &Settings::ChatColorTextBackground},
    {ConfigKey::ChatColorInputBackground, &Settings::ChatColorInputBackground},
    {ConfigKey::ChatColorDialogBackground, &Settings::ChatColorDialogBackground},
    {ConfigKey::ProfileColor1, &Settings::ProfileColor1},
    {ConfigKey::ProfileColor2, &Settings::ProfileColor2},
    {ConfigKey::ToolTipTextColor, &Settings::ToolTipTextColor},
    {ConfigKey::PopupHelpTextColor, &Settings::PopupHelpTextColor},
    {ConfigKey::CensoredBloodColor, &Settings::CensoredBloodColor},
};

// Both limits are inclusive, and low must not exceed high because std::clamp requires it.
// INT32_MIN or INT32_MAX stands for no limit on that side.
struct ClampKey {
    int id;
    int32_t Settings::*field;
    int32_t low;
    int32_t high;
};
constexpr ClampKey kClampedKeys[] = {
    {ConfigKey::ToolTipFont, &Settings::ToolTipFont, 0, 2},
    {ConfigKey::ToolTipPreDelay, &Settings::ToolTipPreDelay, 100, INT32_MAX},
    {ConfigKey::PopupHelpPreDelay, &Settings::PopupHelpPreDelay, 100, INT32_MAX},
    {ConfigKey::PopupHelpTextFont, &Settings::PopupHelpTextFont, 0, 2},
    {ConfigKey::SkillReportDiff, &Settings::SkillReportDiff, INT32_MIN, 100},
    {ConfigKey::LastServerID, &Settings::LastServerID, 0, INT32_MAX},
    {ConfigKey::PingPort, &Settings::PingPort, 1, 65535},
    {ConfigKey::MessengerPort, &Settings::MessengerPort, 1, 65535},
};

// The width counts a terminator, so a row with a width of 8 would keep at most 7 characters. It
// must be at least 1, since Field subtracts one from it.
struct TextKey {
    int id;
    std::string Settings::*field;
    size_t bytes;
};
constexpr TextKey kTextKeys[] = {
    {ConfigKey::CdRomDataPath, &Settings::CdRomDataPath, kPathFieldBytes},
    {ConfigKey::PlayerName, &Settings::PlayerName, kNameFieldBytes},
    {ConfigKey::FullScreenRes, &Settings::FullScreenRes, kLineFieldBytes},
    {ConfigKey::LoginServerFile, &Settings::LoginServerFile, kPathFieldBytes},
    {ConfigKey::AcctID, &Settings::AcctID, kNameFieldBytes},
    {ConfigKey::AcctLastName, &Settings::AcctLastName, kNameFieldBytes},
    {ConfigKey::GamePlayWindowSize, &Settings::GamePlayWindowSize, kLineFieldBytes},
    {ConfigKey::TranslationServerTranslatorName, &Settings::TranslationServerTranslatorName, kLineFieldBytes},
    {ConfigKey::TranslationServerProgram, &Settings::TranslationServerProgram, kPathFieldBytes},
    {ConfigKey::MessengerProgram, &Settings::MessengerProgram, kPathFieldBytes},
    {ConfigKey::MessengerHost, &Settings::MessengerHost, kLineFieldBytes},
    {ConfigKey::MessengerHomePage, &Settings::MessengerHomePage, kPathFieldBytes},
    {ConfigKey::MusicSoundFont, &Settings::MusicSoundFont, kPathFieldBytes},
    {ConfigKey::TranslationServerTolkarNFWMarker, &Settings::TranslationServerTolkarNFWMarker, kLineFieldBytes},
    {ConfigKey::TranslationServerTolkarTopicalGlossaries, &Settings::TranslationServerTolkarTopicalGlossaries,
     kLineFieldBytes},
    {ConfigKey::TranslationServerTolkarDocumentType, &Settings::TranslationServerTolkarDocumentType, kLineFieldBytes},
};

// Taking the table by reference to an array lets the row count be deduced. The search is linear
// and the first matching row wins; null tells the caller to try the next table.
template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], int id) {
    for (const Row& r : rows) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

// Narrows the view without copying, so the result is valid only as long as the text behind it. A
// text of nothing but blanks becomes empty.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Rotates a byte within the 95 printable characters 32 to 126 and leaves all others as they are.
// With distance 41, 'z' (122) gives 90 + 41 = 131, 131 % 95 = 36, hence 'D' (68). The distance
// must not be negative, or the remainder could be too. A printable byte never becomes NUL, so a C
// string keeps its length.
uint8_t ScrambleByte(uint8_t c, int distance) {
    if (c < 32 || c > 126) return c;
    return static_cast<uint8_t>(32 + (c - 32 + distance) % 95);
}

// A character that is no hex digit counts as 0, so the caller cannot tell it from a written 0.
int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    char l = LowerAscii(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return 0;
}

}  // namespace

// --- values ----------------------------------------------------------------------------------

int32_t ParseColorText(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        int c[6] = {0, 0, 0, 0, 0, 0};
        // Digits missing from a short text stay 0 and those after the sixth are ignored: "#F"
        // reads as "#F00000".
        for (size_t i = 0; i < 6 && i + 1 < text.size(); ++i) c[i] = HexDigit(text[i + 1]);
        // Each channel drops from 8 to 5 bits, packed with red highest. "#FF8000" has r 255, g 128
        // and b 0, which become 31, 16 and 0, and so 31744 + 512 + 0 = 32256.
        int r = c[0] * 16 + c[1], g = c[2] * 16 + c[3], b = c[4] * 16 + c[5];
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }
    // A leading minus marks a value that is no colour; it is returned negative and unpacked so
    // that callers can tell it apart.
    if (!text.empty() && text[0] == '-') return ReadDecimal(text);
    // Any other number is taken as 24 bits with red in bits 16 to 23 and packed the same way:
    // 16711680 gives 31744. Text without digits gives 0.
    uint32_t v = static_cast<uint32_t>(ReadDecimal(text));
    return static_cast<int32_t>(((v >> 16) & 0xff) >> 3 << 10 | ((v >> 8) & 0xff) >> 3 << 5 | (v & 0xff) >> 3);
}

void ScrambleString(std::string& text) {
    // The cast to uint8_t matters where char is signed: bytes above 127 then arrive as values over
    // 126 and pass through unchanged.
    for (char& c : text) c = static_cast<char>(ScrambleByte(static_cast<uint8_t>(c), kScrambleDistance));
}
void UnscrambleString(std::string& text) {
    // Going on by 95 - 41 = 54 completes the full circle of 95, so the same rotation undoes the
    // scrambling: 'D' gives 36 + 54 = 90, which is 'z' again.
    for (char& c : text) c = static_cast<char>(ScrambleByte(static_cast<uint8_t>(c), 95 - kScrambleDistance));
}
void ScrambleString(char* text) {
    // Works in place up to the terminator; a null pointer is accepted and does nothing.
    for (; text && *text; ++text)
        *text = static_cast<char>(ScrambleByte(static_cast<uint8_t>(*text), kScrambleDistance));
}
void UnscrambleString(char* text) {
    for (; text && *text; ++text)
        *text = static_cast<char>(ScrambleByte(static_cast<uint8_t>(*text), 95 - kScrambleDistance));
}

// --- applying a setting ----------------------------------------------------------------------

void applyConfigDirective(int keyId, std::string_view value, bool mainFlag) {
    Settings& s = g_settings;
    // The tables are tried before the switch and each hit returns, so a case added below for a key
    // that is still in a table would never run.
    if (const BoolKey* r = FindRow(kPlainBoolKeys, keyId)) {
        s.*(r->field) = IsOnYes(value);
        return;
    }
    if (const IntKey* r = FindRow(kDecimalKeys, keyId)) {
        s.*(r->field) = ReadDecimal(value);
        return;
    }
    if (const IntKey* r = FindRow(kColorKeys, keyId)) {
        s.*(r->field) = ParseColorText(value);
        return;
    }
    if (const ClampKey* r = FindRow(kClampedKeys, keyId)) {
        // Text without a number reads as 0 and is then clamped too, so a PingPort of "abc" becomes
        // 1 and one of "70000" becomes 65535. std::clamp returns a reference that may point to the
        // temporary from ReadDecimal; it is copied within the same expression, before that
        // temporary ends.
        s.*(r->field) = std::clamp(ReadDecimal(value), r->low, r->high);
        return;
    }
    if (const TextKey* r = FindRow(kTextKeys, keyId)) {
        s.*(r->field) = Field(value, r->bytes);
        return;
    }
    switch (keyId) {
        case ConfigKey::HdUsage:
            s.HdUsage = ConfigKeyEquals(value, "max") ? 1 : 0;
            break;
        case ConfigKey::Password:
            s.Password = Unscrambled(value);
            break;
        case ConfigKey::FilterPassword:
            s.FilterPassword = Unscrambled(value);
            break;
        case ConfigKey::AcctPassword:
            // When the password is not to be remembered, the stored one is skipped and the setting
            // keeps what it had.
            if (!g_login.dontRememberPassword) s.AcctPassword = Unscrambled(value);
            break;
        case ConfigKey::PageFlip:
            // An explicit GDIFullScreen wins in either order: read earlier, its flag blocks both
            // writes here; read later, it overwrites them. Without it, PageFlip decides alone, and
            // "gdi" means page flipping off and the GDI switch on.
            if (!g_gdiFullScreenGiven) s.GDIFullScreen = false;
            s.PageFlip = IsOnYes(value);
            if (!s.PageFlip && ConfigKeyEquals(value, "gdi") && !g_gdiFullScreenGiven) s.GDIFullScreen = true;
            break;
        case ConfigKey::GDIFullScreen:
            s.GDIFullScreen = IsOnYes(value);
            g_gdiFullScreenGiven = true;
            break;
        case ConfigKey::UserCentral:
            ParseNumericAddress(value, s.UserCentral.address, s.UserCentral.port);
            break;
        case ConfigKey::EnableMessenger:
            s.EnableMessenger = IsOnYesTrue(value);
            break;
        case ConfigKey::MVMessengerPing:
            s.MVMessengerPing = IsOnYesTrue(value);
            break;
        case ConfigKey::OrderCache: {
            // The value is a comma-separated list, searched until "startup" turns up or the list
            // ends. For "disk, startup" the first piece fails, the rest is " startup", and
            // trimming makes it match. This writes the same member as the OrderCacheOnStartup key,
            // so whichever is applied last counts.
            bool on = false;
            std::string_view rest = value;
            while (!on) {
                size_t comma = rest.find(',');
                on = ConfigKeyEquals(TrimBlanks(rest.substr(0, comma)), "startup");
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            s.OrderCacheOnStartup = on;
            break;
        }
        case ConfigKey::LoginServer:
        case ConfigKey::BackupLoginServer:
            // With mainFlag set, login server lines are passed over and the list is left as it is.
            if (!mainFlag) AddLoginServer(keyId == ConfigKey::BackupLoginServer, value);
            break;
        case ConfigKey::NextLoginKey:
            // Only the low 8 bits are kept: 300 is stored as 44.
            s.NextLoginKey = static_cast<uint8_t>(ReadDecimal(value));
            break;
        case ConfigKey::DefaultChar: {
            int32_t slot = ReadDecimal(value);
            // A slot outside 0 to 4 is ignored and the former choice stays; text without digits
            // reads as 0 and therefore selects slot 0.
            if (slot >= 0 && slot <= 4) s.DefaultChar = slot;
            break;
        }
        case ConfigKey::MouseThread:
            // Unlike the Mouse key, which sets the same member but ignores words it does not know,
            // any other word here turns the setting off.
            s.MouseThread = IsOneOf(value, {"on", "yes", "fast"});
            break;
        case ConfigKey::Mouse:
            if (ConfigKeyEquals(value, "slow"))
                s.MouseThread = false;
            else if (ConfigKeyEquals(value, "fast"))
                s.MouseThread = true;
            break;
        case ConfigKey::JournalSaveFile:
            s.JournalSaveFile = Field(value, kPathFieldBytes);
            // Naming a journal file also turns journal saving on.
            s.SaveJournal = true;
            break;
        case ConfigKey::CircleTransRadius:
            s.CircleTransRadius = ReadDecimal(value);
            break;
        case ConfigKey::CircleTransPos: {
            int32_t x = 0, y = 0;
            // A malformed pair keeps the former position.
            if (!ReadTwoDecimals(value, ',', x, y)) break;
            s.CircleTransPos = {x, y};
            break;
        }
        case ConfigKey::HighlightColorInnocent:
        case ConfigKey::HighlightColorFriend:
        case ConfigKey::HighlightColorCanAttack:
        case ConfigKey::HighlightColorCriminal:
        case ConfigKey::HighlightColorEnemy:
        case ConfigKey::HighlightColorMurderer: {
            // Kept as given; HueManager::ResolveHighlightSlots turns it into a hue number. "#rrggbb"
            // is a colour (bit 0 set so that black stays a colour), "-n" names hue n, a plain number
            // is the hue number itself (what the options dialog saves).
            const int slot = keyId - 87;
            const bool colour = !value.empty() && value[0] == '#';
            const bool negative = !value.empty() && value[0] == '-';
            // Both members are written each time, so nothing of an earlier form survives.
            // "#000000" stores colour 1 and hue 0, "-5" stores colour -5 and hue 0, and "38"
            // stores colour 0 and hue 38.
            s.NotorietyColor[slot] = colour ? (ParseColorText(value) | 1) : negative ? ParseColorText(value) : 0;
            s.NotorietyHue[slot] = colour || negative ? 0 : ReadDecimal(value);
            break;
        }
        case ConfigKey::PopupHelpEnabled:
            // What the options screen saved; it keeps the language default of the first popup
            // text (InitPopupHelpDefault) from overriding the user's choice.
            s.PopupHelpEnabled = IsOnYesTrueOne(value);
            s.PopupHelpEnabledConfigured = true;
            break;
        case ConfigKey::PopupHelpSticky:
            s.PopupHelpSticky = IsOnYesTrueOne(value);
            break;
        case ConfigKey::PopupHelpPersistant:
            // Tested the other way round from its neighbours: only the listed words turn it off,
            // and an unknown word turns it on.
            s.PopupHelpPersistant = !IsOneOf(value, {"no", "off", "false", "0"});
            break;
        case ConfigKey::TranslationServer:
            s.TranslationServer = IsOnYesTrueOne(value);
            break;
        case ConfigKey::TranslationServerIPAddress:
            // If the text does not parse, address and port are replaced together by the loopback
            // host and a fixed port, so no half-read pair remains.
            if (!ParseNumericAddress(value, s.TranslationServerIPAddress.address, s.TranslationServerIPAddress.port))
                s.TranslationServerIPAddress = NetAddress{0x7f000001, 28888};
            break;
        case ConfigKey::AllowWindowResize:
            // A word from neither list leaves the setting as it was.
            if (IsOneOf(value, {"on", "yes", "true", "1"}))
                s.AllowWindowResize = true;
            else if (IsOneOf(value, {"off", "no", "false", "0"}))
                s.AllowWindowResize = false;
            break;
        case ConfigKey::FileManagerAddSearchPath:
            // Takes effect in FileManager rather than in g_settings, and the path is not cut to a
            // field width.
            FileManager::addSearchPath(std::string(value), 1, 0);
            break;
        default:
            break;  // the keys whose reading changes nothing
    }
}

// The flag has to be cleared along with the settings, or a GDIFullScreen line from an earlier test
// would still keep PageFlip from setting the GDI switch.
void ResetConfigForTest() {
    g_settings = Settings{};
    ResetLoginStateForTest();
    g_gdiFullScreenGiven = false;
}
