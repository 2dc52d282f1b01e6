#include "core/files/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "core/files/safe_path.h"
#include "platform/net_resolve.h"

namespace fs = std::filesystem;

Settings g_settings;
LoginState g_login;

namespace {

ConfigHooks g_hooks;
// GDIFullScreen was given in a file read so far: PageFlip then leaves the GDI switch alone.
bool g_gdiFullScreenGiven = false;
// One counter for every name, so that repeated attempts visit all addresses of a name in turn.
size_t g_rotatingAddressIndex = 0;

const char* const kMainConfigFileName = "mv.cfg";
// The distance of the stored-password scrambling along the 95 printable bytes.
constexpr int kScrambleDistance = 41;

struct KeyRow {
    const char* name;
    int id;
};
constexpr KeyRow kKeyRows[] = {
#define MV_CONFIG_KEY_ROW(name, id) {#name, id},
    MV_CONFIG_KEYS(MV_CONFIG_KEY_ROW)
#undef MV_CONFIG_KEY_ROW
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOneOf(std::string_view v, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (ConfigKeyEquals(v, w)) return true;
    }
    return false;
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A signed decimal in the manner of atoi (leading white space, sign, digits; anything else
// ends it), saturating at the limits of 32 bits instead of overflowing.
int32_t ReadDecimal(std::string_view s, size_t* used = nullptr) {
    size_t i = 0;
    while (i < s.size() && IsCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digitsAt = i;
    int64_t v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t{1} << 31);
    if (used) *used = i > digitsAt ? i : 0;
    if (negative) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "%d<sep>%d": both numbers must be there.
bool ReadTwoDecimals(std::string_view s, char sep, int32_t& a, int32_t& b) {
    size_t used = 0;
    int32_t x = ReadDecimal(s, &used);
    if (!used || used >= s.size() || s[used] != sep) return false;
    std::string_view rest = s.substr(used + 1);
    size_t used2 = 0;
    int32_t y = ReadDecimal(rest, &used2);
    if (!used2) return false;
    a = x;
    b = y;
    return true;
}

bool IsOnYes(std::string_view v) { return IsOneOf(v, {"on", "yes"}); }
bool IsOnYesTrue(std::string_view v) { return IsOneOf(v, {"on", "yes", "true"}); }
bool IsOnYesTrueOne(std::string_view v) { return IsOneOf(v, {"on", "yes", "true", "1"}); }

// A text field of the given width (terminator included): a longer value is cut.
std::string Field(std::string_view v, size_t bytes) { return std::string(v.substr(0, bytes - 1)); }

std::string Unscrambled(std::string_view v) {
    std::string s = Field(v, kNameFieldBytes);
    UnscrambleString(s);
    return s;
}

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
};

struct TextKey {
    int id;
    std::string Settings::*field;
    size_t bytes;
    void (*ConfigHooks::*hook)(const char*);
};
constexpr TextKey kTextKeys[] = {
    {ConfigKey::CdRomDataPath, &Settings::CdRomDataPath, kPathFieldBytes, nullptr},
    {ConfigKey::PlayerName, &Settings::PlayerName, kNameFieldBytes, nullptr},
    {ConfigKey::FullScreenRes, &Settings::FullScreenRes, kMaxConfigLineBytes + 1, nullptr},
    {ConfigKey::LoginServerFile, &Settings::LoginServerFile, kPathFieldBytes, nullptr},
    {ConfigKey::AcctID, &Settings::AcctID, kNameFieldBytes, nullptr},
    {ConfigKey::AcctLastName, &Settings::AcctLastName, kNameFieldBytes, nullptr},
    {ConfigKey::TranslationServerTranslatorName, &Settings::TranslationServerTranslatorName, kMaxConfigLineBytes + 1,
     &ConfigHooks::translationSetTranslatorName},
    {ConfigKey::TranslationServerTolkarNFWMarker, &Settings::TranslationServerTolkarNFWMarker, kMaxConfigLineBytes + 1,
     &ConfigHooks::translationSetTolkarNFWMarker},
    {ConfigKey::TranslationServerTolkarTopicalGlossaries, &Settings::TranslationServerTolkarTopicalGlossaries,
     kMaxConfigLineBytes + 1, &ConfigHooks::translationSetTolkarTopicalGlossaries},
    {ConfigKey::TranslationServerTolkarDocumentType, &Settings::TranslationServerTolkarDocumentType,
     kMaxConfigLineBytes + 1, &ConfigHooks::translationSetTolkarDocumentType},
};

template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], int id) {
    for (const Row& r : rows) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

void AppendLoginServer(int keyId, std::string_view value) {
    auto& list = keyId == ConfigKey::LoginServer ? g_login.loginServers : g_login.backupLoginServers;
    if (list.size() >= kMaxLoginServers) {
        MVReport::warning("applyConfigDirective: more than %zu entries of '%s', the rest is ignored.\n",
                          kMaxLoginServers, ConfigKeyName(keyId));
        return;
    }
    LoginServerEntry entry;
    if (!ParseNumericAddress(value, entry.address, entry.port)) entry.name = std::string(value);
    list.push_back(entry);
    if (keyId == ConfigKey::LoginServer && g_login.currentLoginServer < 0) g_login.currentLoginServer = 0;
}

bool IsRememberGuardedKey(int keyId) {
    return keyId == ConfigKey::RememberAcctPW || keyId == ConfigKey::AcctPassword || keyId == ConfigKey::NumPassTries;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FolderOfExists(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    return fs::is_directory(parent, ec);
}

// The line to store for a key, or false when the key must not be written now: the remembered
// password and its companions stay out of the per-character copy and out of every file while
// the player chose not to save the password.
bool LineToStore(int keyId, const char* value, bool perCharacterRules, std::string& line) {
    if (IsRememberGuardedKey(keyId) && (perCharacterRules || g_login.dontRememberPassword)) return false;
    if (keyId == ConfigKey::AcctPassword && !g_settings.RememberAcctPW) return false;
    std::string_view v = value ? value : "";
    v = v.substr(0, v.find_first_of("\t\n\r\f"));  // the reader would end the value there
    line = std::string(ConfigKeyName(keyId)) + "=" + std::string(v);
    return true;
}

// The writers: the file searched for the key is the per-character copy when it is active and
// readable, else the main file. A found line is rewritten into the per-character copy when its
// folder exists, else into the main file; a new line goes to the first of them that can be
// written.
bool StoreDirective(const char* who, int keyId, const char* value, bool mainOnly) {
    if (!ConfigKeyName(keyId)) {
        MVReport::error("%s: no key with the id %d.\n", who, keyId);
        return false;
    }
    bool perActive = !mainOnly && PerCharacterConfigActive();
    std::string perPath;
    bool perUsable = perActive && PerCharacterConfigPath(perPath);
    const std::string mainPath = MainConfigFileName();
    std::string line;
    bool store = LineToStore(keyId, value, perActive, line);

    std::string text;
    bool read = perUsable && FileExists(perPath) && ReadConfigFile(perPath, text);
    if (!read) read = ReadConfigFile(mainPath, text);
    bool found = false;
    std::string rewritten;
    if (read) rewritten = RewriteConfigText(text, keyId, store ? &line : nullptr, &found);
    if (found) {
        if (perUsable && FolderOfExists(perPath) && WriteConfigFileAtomic(perPath, rewritten)) return true;
        if (WriteConfigFileAtomic(mainPath, rewritten)) return true;
        MVReport::error("%s: cannot open 'mv.cfg'. why? mode is 'wb'.\n", who);
        return false;
    }
    if (!store) return true;
    std::vector<std::string> targets;
    if (perUsable) targets.push_back(perPath);
    targets.push_back(mainPath);
    for (const std::string& target : targets) {
        if (!FolderOfExists(target)) continue;
        std::string current;
        if (FileExists(target) && !ReadConfigFile(target, current)) continue;  // never clobber
        if (WriteConfigFileAtomic(target, RewriteConfigText(current, keyId, &line))) return true;
    }
    MVReport::error("%s: cannot open 'mv.cfg'.\n", who);
    return false;
}

bool ValidHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

uint8_t ScrambleByte(uint8_t c, int distance) {
    if (c < 32 || c > 126) return c;
    return static_cast<uint8_t>(32 + (c - 32 + distance) % 95);
}

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    char l = LowerAscii(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return 0;
}

}  // namespace

ConfigHooks& configHooks() { return g_hooks; }

bool ConfigKeyEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// --- the key table and the line format -------------------------------------------------------

const char* ConfigKeyName(int keyId) {
    for (const KeyRow& r : kKeyRows) {
        if (r.id == keyId) return r.name;
    }
    return nullptr;
}

int LookupConfigKey(std::string_view key) {
    for (const KeyRow& r : kKeyRows) {
        if (ConfigKeyEquals(key, r.name)) return r.id;
    }
    return ConfigKey::NoKey;
}

bool IsGlobalConfigKey(int keyId) {
    switch (keyId) {
        case ConfigKey::FullScreen:
        case ConfigKey::RememberAcctPW:
        case ConfigKey::AcctPassword:
        case ConfigKey::NextLoginKey:
        case ConfigKey::TranslationServer:
        case ConfigKey::TranslationServerIPAddress:
        case ConfigKey::TranslationServerTranslatorName:
        case ConfigKey::TranslationServerTolkarNFWMarker:
        case ConfigKey::TranslationServerTolkarTopicalGlossaries:
        case ConfigKey::TranslationServerTolkarDocumentType:
        case ConfigKey::NumPassTries:
            return true;
        default:
            return false;
    }
}

std::vector<ConfigLineSpan> SplitConfigLines(std::string_view text) {
    std::vector<ConfigLineSpan> lines;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        ConfigLineSpan span;
        span.begin = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        span.end = i;
        if (i < n) {
            char c = text[i++];
            if (i < n && (text[i] == '\r' || text[i] == '\n') && text[i] != c) ++i;
        }
        span.next = i;
        lines.push_back(span);
    }
    return lines;
}

bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value, bool firstWord) {
    line = line.substr(0, std::min(line.size(), kMaxConfigLineBytes));
    line = line.substr(0, line.find('\0'));
    auto endsKey = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '='; };
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && endsKey(line[i])) ++i;
    if (i == n) return false;
    size_t keyAt = i;
    while (i < n && !endsKey(line[i])) ++i;
    key = line.substr(keyAt, i - keyAt);
    if (i < n) ++i;  // only the byte that ended the key: "Key = v" gives the value "= v"
    size_t valueAt = i;
    while (i < n) {
        char c = line[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (firstWord && c == ' ')) break;
        ++i;
    }
    value = line.substr(valueAt, i - valueAt);
    return true;
}

// --- values ----------------------------------------------------------------------------------

int32_t ParseColorText(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        int c[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < 6 && i + 1 < text.size(); ++i) c[i] = HexDigit(text[i + 1]);
        int r = c[0] * 16 + c[1], g = c[2] * 16 + c[3], b = c[4] * 16 + c[5];
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }
    if (!text.empty() && text[0] == '-') return ReadDecimal(text);
    uint32_t v = static_cast<uint32_t>(ReadDecimal(text));
    return static_cast<int32_t>(((v >> 16) & 0xff) >> 3 << 10 | ((v >> 8) & 0xff) >> 3 << 5 | (v & 0xff) >> 3);
}

bool ParseNumericAddress(std::string_view text, uint32_t& address, uint16_t& port) {
    uint32_t a = 0;
    size_t i = 0;
    for (int group = 0; group < 4; ++group) {
        size_t start = i;
        uint32_t v = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 3)
            v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
        if (i == start || v > 255) return false;
        if (i < text.size() && IsDigit(text[i])) return false;  // a fourth digit
        a = a << 8 | v;
        char want = group < 3 ? '.' : ',';
        if (i >= text.size() || text[i] != want) return false;
        ++i;
    }
    size_t start = i;
    uint32_t p = 0;
    while (i < text.size() && IsDigit(text[i]) && i - start < 5) p = p * 10 + static_cast<uint32_t>(text[i++] - '0');
    size_t digits = i - start;
    if (i != text.size() || digits < 4 || p < 1 || p > 65535) return false;
    address = a;
    port = static_cast<uint16_t>(p);
    return true;
}

bool IsNumericAddress(std::string_view text) {
    uint32_t a;
    uint16_t p;
    return ParseNumericAddress(text, a, p);
}

bool resolveLoginServerAddress(const char* text, uint8_t address[4], uint16_t& port) {
    std::string_view t = text ? text : "";
    size_t comma = t.find(',');
    std::string_view host = TrimBlanks(t.substr(0, comma));
    int32_t p = 0;
    if (comma != std::string_view::npos) p = ReadDecimal(t.substr(comma + 1));
    if (p < 0 || p > 65535) {
        MVReport::warning("resolveLoginServerAddress: port %d is out of range.\n", p);
        return false;
    }
    if (!ValidHostName(host)) {
        MVReport::warning("resolveLoginServerAddress: '%.*s' is not a host name.\n", static_cast<int>(host.size()),
                          host.data());
        return false;
    }
    std::vector<uint32_t> list;
    if (!platform::ResolveIPv4(std::string(host), list)) return false;
    if (g_rotatingAddressIndex >= list.size()) g_rotatingAddressIndex = 0;
    uint32_t a = list[g_rotatingAddressIndex++];
    address[0] = static_cast<uint8_t>(a >> 24);
    address[1] = static_cast<uint8_t>(a >> 16);
    address[2] = static_cast<uint8_t>(a >> 8);
    address[3] = static_cast<uint8_t>(a);
    port = static_cast<uint16_t>(p);
    return true;
}

void ScrambleString(std::string& text) {
    for (char& c : text) c = static_cast<char>(ScrambleByte(static_cast<uint8_t>(c), kScrambleDistance));
}
void UnscrambleString(std::string& text) {
    for (char& c : text) c = static_cast<char>(ScrambleByte(static_cast<uint8_t>(c), 95 - kScrambleDistance));
}
void ScrambleString(char* text) {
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
        s.*(r->field) = std::clamp(ReadDecimal(value), r->low, r->high);
        return;
    }
    if (const TextKey* r = FindRow(kTextKeys, keyId)) {
        s.*(r->field) = Field(value, r->bytes);
        if (r->hook && g_hooks.*(r->hook)) (g_hooks.*(r->hook))((s.*(r->field)).c_str());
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
            if (!g_login.dontRememberPassword) s.AcctPassword = Unscrambled(value);
            break;
        case ConfigKey::PageFlip:
            if (!g_gdiFullScreenGiven) s.GDIFullScreen = false;
            s.PageFlip = IsOnYes(value);
            if (!s.PageFlip && ConfigKeyEquals(value, "gdi") && !g_gdiFullScreenGiven) s.GDIFullScreen = true;
            break;
        case ConfigKey::GDIFullScreen:
            s.GDIFullScreen = IsOnYes(value);
            g_gdiFullScreenGiven = true;
            break;
        case ConfigKey::GamePlayWindowSize: {
            s.GamePlayWindowSize = Field(value, kMaxConfigLineBytes + 1);
            int32_t w = 0, h = 0;
            if (ReadTwoDecimals(value, 'x', w, h) && g_hooks.setGameplayWindowPixelWidthAndHeight)
                g_hooks.setGameplayWindowPixelWidthAndHeight(w, h);
            break;
        }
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
            if (!mainFlag) AppendLoginServer(keyId, value);
            break;
        case ConfigKey::NextLoginKey:
            s.NextLoginKey = static_cast<uint8_t>(ReadDecimal(value));
            break;
        case ConfigKey::DefaultChar: {
            int32_t slot = ReadDecimal(value);
            if (slot >= 0 && slot <= 4) s.DefaultChar = slot;
            break;
        }
        case ConfigKey::MouseThread:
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
            s.SaveJournal = true;
            break;
        case ConfigKey::CircleTransRadius:
            s.CircleTransRadius = ReadDecimal(value);
            if (g_hooks.circleTransSetRadius) g_hooks.circleTransSetRadius(s.CircleTransRadius);
            break;
        case ConfigKey::CircleTransPos: {
            int32_t x = 0, y = 0;
            if (!ReadTwoDecimals(value, ',', x, y)) break;
            s.CircleTransPos = {x, y};
            if (g_hooks.circleTransSetCentre) g_hooks.circleTransSetCentre(x, y);
            break;
        }
        case ConfigKey::HighlightColorInnocent:
        case ConfigKey::HighlightColorFriend:
        case ConfigKey::HighlightColorCanAttack:
        case ConfigKey::HighlightColorCriminal:
        case ConfigKey::HighlightColorEnemy:
        case ConfigKey::HighlightColorMurderer:
            s.NotorietyColor[keyId - 87] = ParseColorText(value) | 1;
            s.NotorietyHue[keyId - 87] = ReadDecimal(value);
            break;
        case ConfigKey::PopupHelpSticky:
            s.PopupHelpSticky = IsOnYesTrueOne(value);
            break;
        case ConfigKey::PopupHelpPersistant:
            s.PopupHelpPersistant = !IsOneOf(value, {"no", "off", "false", "0"});
            break;
        case ConfigKey::TranslationServer:
            s.TranslationServer = IsOnYesTrueOne(value);
            if (s.TranslationServer && g_hooks.translationEnable) g_hooks.translationEnable();
            break;
        case ConfigKey::TranslationServerIPAddress:
            if (!ParseNumericAddress(value, s.TranslationServerIPAddress.address, s.TranslationServerIPAddress.port))
                s.TranslationServerIPAddress = NetAddress{0x7f000001, 28888};
            if (g_hooks.translationSetIPAddress) g_hooks.translationSetIPAddress(s.TranslationServerIPAddress.address);
            if (g_hooks.translationSetPort) g_hooks.translationSetPort(s.TranslationServerIPAddress.port);
            break;
        case ConfigKey::AllowWindowResize:
            if (IsOneOf(value, {"on", "yes", "true", "1"}))
                s.AllowWindowResize = true;
            else if (IsOneOf(value, {"off", "no", "false", "0"}))
                s.AllowWindowResize = false;
            break;
        case ConfigKey::FileManagerAddSearchPath:
            if (g_hooks.addSearchPath) g_hooks.addSearchPath(std::string(value).c_str(), 1, 0);
            break;
        default:
            break;  // the keys whose reading changes nothing
    }
}

// --- files -----------------------------------------------------------------------------------

const char* MainConfigFileName() { return kMainConfigFileName; }

bool PerCharacterConfigActive() { return !g_login.serverName.empty() && !g_settings.PlayerName.empty(); }

bool PerCharacterConfigPath(std::string& out) {
    std::string system;
    if (!MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kMainConfigFileName, system)) {
        out.clear();
        return false;
    }
    out = FileManager::NativeName(system);
    return true;
}

bool ReadConfigFile(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0) break;
        if (out.size() + n > kMaxConfigFileBytes) {
            MVReport::error("ReadConfigFile: '%s' is larger than %zu bytes; not read.\n", path.c_str(),
                            kMaxConfigFileBytes);
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    if (std::ferror(f)) ok = false;  // a folder opens but does not read
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

bool WriteConfigFileAtomic(const std::string& path, const std::string& text) {
    const bool secret = ConfigTextHoldsPassword(text);
    std::error_code ec;
    fs::perms keep = fs::perms::unknown;
    if (!secret) {
        fs::file_status st = fs::status(path, ec);
        if (!ec && fs::is_regular_file(st)) keep = st.permissions() & fs::perms::mask;
    }
    // A name of its own per write, so that two running clients never share a temporary file.
    static std::mt19937 rng{std::random_device{}()};
    std::string tmp;
    FILE* f = nullptr;
    for (int attempt = 0; attempt < 8 && !f; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(rng()));
        tmp = path + suffix;
        f = std::fopen(tmp.c_str(), "wbx");
    }
    if (!f) return false;
    // Restrict the file while it is still empty, before any secret reaches it.
    if (secret)
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    else if (keep != fs::perms::unknown)
        fs::permissions(tmp, keep, fs::perm_options::replace, ec);
    bool ok = !(secret && ec);
    ok = ok && (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size());
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        fs::rename(tmp, path, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(tmp, ec);
    return ok;
}

std::string RewriteConfigText(std::string_view text, int keyId, const std::string* newLine, bool* found) {
    if (found) *found = false;
    if (!ConfigKeyName(keyId)) return std::string(text);
    std::vector<ConfigLineSpan> lines = SplitConfigLines(text);
    std::vector<size_t> matches;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view key, value;
        if (ParseConfigLine(text.substr(lines[i].begin, lines[i].end - lines[i].begin), key, value) &&
            LookupConfigKey(key) == keyId)
            matches.push_back(i);
    }
    std::string out;
    if (matches.empty()) {
        out.assign(text);
        if (newLine) {
            if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";  // keep the last line whole
            out += *newLine;
            out += "\r\n";
        }
        return out;
    }
    if (found) *found = true;
    size_t pos = 0;
    for (size_t i : matches) {
        out.append(text.substr(pos, lines[i].begin - pos));
        if (i == matches.back() && newLine) {
            out += *newLine;
            out += "\r\n";
        }
        pos = lines[i].next;
    }
    out.append(text.substr(pos));
    return out;
}

bool ConfigTextHoldsPassword(std::string_view text) {
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(text.substr(span.begin, span.end - span.begin), key, value) || value.empty()) continue;
        int id = LookupConfigKey(key);
        if (id == ConfigKey::Password || id == ConfigKey::FilterPassword || id == ConfigKey::AcctPassword) return true;
    }
    return false;
}

// --- the reader and the writers --------------------------------------------------------------

namespace CApp {

bool readConfig(const char* fileName, bool mainFlag) {
    const bool perActive = mainFlag && PerCharacterConfigActive();
    std::string text;
    bool opened = false;
    if (mainFlag) {
        std::string perPath;
        if (perActive && PerCharacterConfigPath(perPath)) opened = ReadConfigFile(perPath, text);
        if (!opened) opened = ReadConfigFile(kMainConfigFileName, text);
    } else {
        opened = fileName && ReadConfigFile(FileManager::NativeName(fileName), text);
    }
    if (!opened) {
        MVReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", __FILE__);
        return false;
    }
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(std::string_view(text).substr(span.begin, span.end - span.begin), key, value)) continue;
        int id = LookupConfigKey(key);
        if (id == ConfigKey::NoKey || value.empty()) continue;
        // The per-character copy (or the main file read in its place) must not change the global
        // settings.
        if (perActive && IsGlobalConfigKey(id)) continue;
        applyConfigDirective(id, value, mainFlag);
    }
    return true;
}

bool readLoginServerFile() {
    const std::string& name =
        g_settings.LoginServerFile.empty() ? std::string("login.cfg") : g_settings.LoginServerFile;
    return readConfig(name.c_str(), false);
}

}  // namespace CApp

bool getMVCfgDirective(int keyId, std::string& out) {
    std::string text;
    std::string perPath;
    bool opened = PerCharacterConfigActive() && PerCharacterConfigPath(perPath) && ReadConfigFile(perPath, text);
    if (!opened) opened = ReadConfigFile(kMainConfigFileName, text);
    if (!opened) return false;
    bool found = false;
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(std::string_view(text).substr(span.begin, span.end - span.begin), key, value, true))
            continue;
        MVReport::outputText("getMVCfgDirective: found '%s'.\n", std::string(key).c_str());
        if (LookupConfigKey(key) == keyId && keyId != ConfigKey::NoKey && !value.empty()) {
            out.assign(value);
            found = true;
        }
    }
    return found;
}

bool saveConfigDirective(int keyId, const char* value) {
    return StoreDirective("saveConfigDirective", keyId, value, false);
}

bool saveMainConfigDirective(int keyId, const char* value) {
    return StoreDirective("saveMainConfigDirective", keyId, value, true);
}

void ResetConfigForTest() {
    g_settings = Settings{};
    g_login = LoginState{};
    g_hooks = ConfigHooks{};
    g_gdiFullScreenGiven = false;
    g_rotatingAddressIndex = 0;
}
