// The configuration of the client: the settings (one field per configuration key, holding the
// default until a file sets it), the reader and the writers of the configuration files ("mv.cfg",
// its per-character copy under "Desktop\account\server\character\" and the login-server file),
// the stored-password scrambling and the login-server addresses with their resolution.
//
// Main thread only. Every file read here is outside input: lines are cut to 255 bytes, numbers
// saturate, unknown keys and empty values are skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The key table: (name as written in the files, id). Id 21 has no key; it stays reserved so that
// every other id keeps its number.
#define MV_CONFIG_KEYS(X)                                                                                                  \
    X(CdRomDataPath, 0)                                                                                                    \
    X(CacheSize, 1) X(HdUsage, 2) X(PlayerName, 3) X(Password, 4) X(Sound, 5) X(SoundVol, 6) X(Music, 7) X(                \
        MusicVol, 8) X(ObscenityFilter, 9) X(ObsceneWord, 10) X(FilterPassword, 11) X(PageFlip, 12)                        \
        X(GDIFullScreen, 13) X(FrameCounter, 14) X(SavePassword, 15) X(FullScreen, 16) X(FullScreenRes, 17) X(             \
            GamePlayWindowSize, 18) X(UserLanguageCodeString, 19) X(UserCentral, 20) X(ShowIntroAnim, 22)                  \
            X(use565, 23) X(EnableMessenger, 24) X(MVMessengerPing, 25) X(autoLogIn, 26) X(OrderCacheOnStartup, 27) X(     \
                OrderCache, 28) X(RememberAcctPW, 29) X(LoginServerFile, 30) X(LoginServer, 31)                            \
                X(BackupLoginServer, 32) X(AcctID, 33) X(AcctLastName, 34) X(AcctPassword, 35) X(NextLoginKey, 36)         \
                    X(DefaultChar, 37) X(MouseThread, 38) X(Mouse, 39) X(UseVerData, 40) X(SaveJournal, 41) X(             \
                        JournalSaveFile, 42) X(JournalSaveUnicode, 43) X(NotorietyQuery, 44)                               \
                        X(UseCircleTrans, 45) X(CircleTransRadius, 46) X(CircleTransPos, 47) X(FilterPWOn, 48) X(          \
                            Footsteps, 49) X(ShowTips,                                                                     \
                                             50) X(LastTip, 51)                                                            \
                            X(CurrentVer, 52) X(BarkTimeModifier, 53) X(ScaleBarkTimes, 54) X(CombatHueColor, 55) X(       \
                                FrameSkipping, 56) X(AllowPathfind,                                                        \
                                                     57) X(HoldTabForCombat, 58)                                           \
                                X(OffsetGumps, 59) X(AutoArrangeMinimized, 60) X(UnicodeSpeech, 61) X(                     \
                                    AltKeyModNum,                                                                          \
                                    62) X(Sound8Bit, 63) X(ReverseSpeakers, 64)                                            \
                                    X(ChatColorSelfText, 65) X(ChatColorSelfName, 66) X(ChatColorOpsText, 67) X(           \
                                        ChatColorOpsName,                                                                  \
                                        68) X(ChatColorMutedText, 69)                                                      \
                                        X(ChatColorMutedName, 70) X(ChatColorText, 71) X(ChatColorName, 72) X(             \
                                            ChatColorMenuOption, 73) X(ChatColorInput, 74)                                 \
                                            X(ChatColorSystemMessage, 75) X(ChatColorConferenceMenuBackground, 76) X(      \
                                                ChatColorCommandMenuBackground,                                            \
                                                77) X(ChatColorUserListBackground, 78)                                     \
                                                X(ChatColorTextBackground, 79) X(ChatColorInputBackground, 80) X(          \
                                                    ChatColorDialogBackground, 81) X(ChatFontNumber,                       \
                                                                                     82) X(ChatSpaceWidth, 83)             \
                                                    X(ChatAntiAlias, 84) X(BarkFontNumber, 85) X(ProfileColor1, 86) X(     \
                                                        ProfileColor2, 87) X(HighlightColorInnocent,                       \
                                                                             88) X(HighlightColorFriend,                   \
                                                                                   89) X(HighlightColorCanAttack, 90)      \
                                                        X(HighlightColorCriminal, 91) X(HighlightColorEnemy, 92) X(        \
                                                            HighlightColorMurderer,                                        \
                                                            93) X(AssumePlayAsGhost, 94) X(UseToolTips, 95)                \
                                                            X(ToolTipFont, 96) X(ToolTipPreDelay,                          \
                                                                                 97) X(ToolTipTextColor,                   \
                                                                                       98) X(PopupHelpEnabled,             \
                                                                                             99) X(PopupHelpPreDelay, 100) \
                                                                X(PopupHelpTextColor, 101) X(PopupHelpTextFont, 102) X(    \
                                                                    PopupHelpSticky,                                       \
                                                                    103) X(PopupHelpPersistant,                            \
                                                                           104) X(CensorFlesh, 105)                        \
                                                                    X(CensorBlood,                                         \
                                                                      106) X(CensoredBloodColor,                           \
                                                                             107) X(TranslationServer, 108)                \
                                                                        X(TranslationServerIPAddress, 109) X(              \
                                                                            TranslationServerTranslatorName,               \
                                                                            110) X(TranslationServerTolkarNFWMarker,       \
                                                                                   111)                                    \
                                                                            X(TranslationServerTolkarTopicalGlossaries,    \
                                                                              112) X(TranslationServerTolkarDocumentType,  \
                                                                                     113) X(TranslationServerAutomatic,    \
                                                                                            114) X(SpamLimit, 115)         \
                                                                                X(AllowWindowResize, 116) X(               \
                                                                                    FileManagerAddSearchPath,              \
                                                                                    117) X(GMHelpQueueLinesPerRequest,     \
                                                                                           118)                            \
                                                                                    X(GMHelpQueueMaxCharactersPerLine,     \
                                                                                      119) X(ColoredLighting,              \
                                                                                             120) X(ShadedFonts, 121)      \
                                                                                        X(ClientFirstLaunch, 122) X(       \
                                                                                            SkillReportDiff,               \
                                                                                            123) X(ShowIncomingNames,      \
                                                                                                   124) X(StatReport,      \
                                                                                                          125)             \
                                                                                            X(LastServerID, 126) X(        \
                                                                                                FilterWeather, 127)        \
                                                                                                X(NumPassTries, 128)

namespace ConfigKey {
#define MV_CONFIG_KEY_ENUM(name, id) name = id,
enum : int { MV_CONFIG_KEYS(MV_CONFIG_KEY_ENUM) Reserved21 = 21, Count = 129, NoKey = 129 };
#undef MV_CONFIG_KEY_ENUM
}  // namespace ConfigKey

// Widths of the text fields that receive names and passwords (with the terminator the system
// counts): a longer value is cut to its field.
constexpr size_t kNameFieldBytes = 32;
constexpr size_t kPathFieldBytes = 260;
// A configuration line keeps at most this many bytes; the rest of a longer line is ignored.
constexpr size_t kMaxConfigLineBytes = 255;
constexpr size_t kMaxLoginServers = 8;
// Files larger than this are not configuration files; they are refused as unreadable.
constexpr size_t kMaxConfigFileBytes = 4u << 20;

struct NetAddress {
    uint32_t address = 0;  // IPv4, first part in the high byte
    uint16_t port = 0;
};

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// One field per key of the key table, named after the key. Keys whose reading changes nothing
// (ObsceneWord, SavePassword, GMHelpQueue..., NumPassTries) have no field; the few of them that
// the options screen keeps a value for (SaveJournal, UnicodeSpeech, PopupHelpEnabled,
// TranslationServerAutomatic) have one, which only the options screen sets. Mouse and
// OrderCache set MouseThread and OrderCacheOnStartup; LoginServer and BackupLoginServer fill the
// lists of LoginState. Passwords are held unscrambled and are never logged.
struct Settings {
    std::string CdRomDataPath;
    int32_t CacheSize = 0;
    int32_t HdUsage = 1;
    std::string PlayerName = "MV Player";
    std::string Password;
    bool Sound = true;
    int32_t SoundVol = 255;
    bool Music = true;
    int32_t MusicVol = 255;
    bool ObscenityFilter = true;
    std::string FilterPassword;
    bool PageFlip = true;
    bool GDIFullScreen = false;
    bool FrameCounter = false;
    bool FullScreen = false;
    std::string FullScreenRes = "640x480";
    std::string GamePlayWindowSize = "640x480";
    // Not set by the reader: the language manager asks getMVCfgDirective for it.
    std::string UserLanguageCodeString;
    NetAddress UserCentral;
    bool ShowIntroAnim = false;
    bool use565 = false;
    bool EnableMessenger = true;
    bool MVMessengerPing = true;
    bool autoLogIn = false;
    bool OrderCacheOnStartup = false;
    bool RememberAcctPW = false;
    std::string LoginServerFile = "login.cfg";
    std::string AcctID;
    std::string AcctLastName;
    std::string AcctPassword;
    uint8_t NextLoginKey = 0;
    int32_t DefaultChar = 0;
    bool MouseThread = true;
    bool UseVerData = true;
    bool SaveJournal = false;  // journal saving; JournalSaveFile turns it on
    std::string JournalSaveFile;
    bool JournalSaveUnicode = false;
    bool NotorietyQuery = true;
    bool UseCircleTrans = false;
    int32_t CircleTransRadius = 64;
    // The centre of the default 640 x 480 view; the circle module recentres it on entering the
    // game for other view sizes.
    ScreenPoint CircleTransPos{320, 240};
    bool FilterPWOn = false;
    bool Footsteps = true;
    bool ShowTips = true;
    int32_t LastTip = -1;
    int32_t CurrentVer = -1;
    int32_t BarkTimeModifier = 100;
    bool ScaleBarkTimes = true;
    int32_t CombatHueColor = 0;
    bool FrameSkipping = false;
    bool AllowPathfind = true;
    bool HoldTabForCombat = true;
    bool OffsetGumps = true;
    bool AutoArrangeMinimized = true;
    bool UnicodeSpeech = false;
    int32_t AltKeyModNum = -1;
    bool Sound8Bit = false;
    bool ReverseSpeakers = false;
    int32_t ChatColorSelfText = 0x7fff;
    int32_t ChatColorSelfName = 0x3def;
    int32_t ChatColorOpsText = 0x7c1f;
    int32_t ChatColorOpsName = 0x3c0f;
    int32_t ChatColorMutedText = 0x001f;
    int32_t ChatColorMutedName = 0x000f;
    int32_t ChatColorText = 0x7fe0;
    int32_t ChatColorName = 0x3de0;
    int32_t ChatColorMenuOption = 0x7fe0;
    int32_t ChatColorInput = 0x7bde;
    int32_t ChatColorSystemMessage = 0x03e0;
    int32_t ChatColorConferenceMenuBackground = 0x0c63;
    int32_t ChatColorCommandMenuBackground = 0x0c63;
    int32_t ChatColorUserListBackground = 0;
    int32_t ChatColorTextBackground = 0;
    int32_t ChatColorInputBackground = 0;
    int32_t ChatColorDialogBackground = 0;
    int32_t ChatFontNumber = 2;
    int32_t ChatSpaceWidth = 6;
    bool ChatAntiAlias = false;
    int32_t BarkFontNumber = 0;
    int32_t ProfileColor1 = 0x0860;
    int32_t ProfileColor2 = 0x0860;
    // The highlight settings (HighlightColorInnocent ... HighlightColorMurderer) fill entries 1 to
    // 6 (key id minus 87) of these two tables; entry 0 belongs to no setting.
    int32_t NotorietyColor[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t NotorietyHue[7] = {0, 89, 63, 946, 946, 144, 34};
    bool AssumePlayAsGhost = true;
    bool UseToolTips = true;
    int32_t ToolTipFont = 1;
    int32_t ToolTipPreDelay = 1000;
    int32_t ToolTipTextColor = 0x7fff;
    bool PopupHelpEnabled = true;
    int32_t PopupHelpPreDelay = 1000;
    int32_t PopupHelpTextColor = 0x7fff;
    int32_t PopupHelpTextFont = 1;
    bool PopupHelpSticky = false;
    bool PopupHelpPersistant = true;
    bool CensorFlesh = false;
    bool CensorBlood = false;
    int32_t CensoredBloodColor = 0x03e0;
    bool TranslationServer = false;
    NetAddress TranslationServerIPAddress{0x7f000001, 28888};
    std::string TranslationServerTranslatorName;
    std::string TranslationServerTolkarNFWMarker;
    std::string TranslationServerTolkarTopicalGlossaries;
    std::string TranslationServerTolkarDocumentType;
    bool TranslationServerAutomatic = true;
    int32_t SpamLimit = 30;
    bool AllowWindowResize = true;
    bool ColoredLighting = false;
    bool ShadedFonts = false;
    bool ClientFirstLaunch = true;
    int32_t SkillReportDiff = 1;
    bool ShowIncomingNames = true;
    bool StatReport = true;
    int32_t LastServerID = 0;
    bool FilterWeather = false;
    // The options screen's language choice; no configuration key sets it.
    std::string Language = "English";
};

extern Settings g_settings;

// A login server: a host-name text ("name,port" as written), or a numeric address and port.
struct LoginServerEntry {
    std::string name;
    uint32_t address = 0;
    uint16_t port = 0;
};

// The login state that the configuration files fill or consult.
struct LoginState {
    std::vector<LoginServerEntry> loginServers;  // at most kMaxLoginServers
    std::vector<LoginServerEntry> backupLoginServers;  // at most kMaxLoginServers
    int currentLoginServer = -1;  // becomes 0 with the first LoginServer entry
    int currentBackupServer = -1;
    // The name of the chosen game server, as the login server sent it. With the character name it
    // makes the per-character copy of the configuration active.
    std::string serverName;
    // Set by the account login screen when the player chooses not to save the password.
    bool dontRememberPassword = false;
};

extern LoginState g_login;

// Modules above the core (or not built yet) that some keys pass their value to. Unset hooks
// are skipped; the value stays in g_settings for the module to read when it starts.
struct ConfigHooks {
    void (*setGameplayWindowPixelWidthAndHeight)(int width, int height) = nullptr;
    void (*circleTransSetRadius)(int radius) = nullptr;
    void (*circleTransSetCentre)(int x, int y) = nullptr;
    void (*translationEnable)() = nullptr;
    void (*translationSetIPAddress)(uint32_t address) = nullptr;
    void (*translationSetPort)(uint16_t port) = nullptr;
    void (*translationSetTranslatorName)(const char* text) = nullptr;
    void (*translationSetTolkarNFWMarker)(const char* text) = nullptr;
    void (*translationSetTolkarTopicalGlossaries)(const char* text) = nullptr;
    void (*translationSetTolkarDocumentType)(const char* text) = nullptr;
    void (*addSearchPath)(const char* path, int flag1, int flag2) = nullptr;  // FileManager::addSearchPath
};
ConfigHooks& configHooks();

namespace CApp {
// Apply every line of a file. With mainFlag the name is ignored and the active file is read (the
// per-character copy, else "mv.cfg"); while the copy is active the global keys are skipped.
// False when nothing could be opened (logged; the settings keep their values).
bool readConfig(const char* fileName, bool mainFlag);
// The login-server file: the name given by LoginServerFile, read without the main flag.
bool readLoginServerFile();
}  // namespace CApp

// Apply one setting as the key table says. LoginServer and BackupLoginServer are ignored with the
// main flag (they belong to the login-server file).
void applyConfigDirective(int keyId, std::string_view value, bool mainFlag);
// Search the active file for the key and copy its value's first word; the last line wins.
bool getMVCfgDirective(int keyId, std::string& out);
// Store one setting in the active file / in the main file: the key's last line is rewritten in
// place (earlier duplicates dropped), or a line is appended. The file is replaced atomically and
// kept at mode 0600 when it holds a password. A value is cut at its first tab or line break (the
// reader would end it there). False when the file could not be written (logged).
bool saveConfigDirective(int keyId, const char* value);
bool saveMainConfigDirective(int keyId, const char* value);

// Four groups 0-255 of 1 to 3 digits separated by ".", then "," and a port 1-65535 of 4 or 5
// digits, and nothing else.
bool IsNumericAddress(std::string_view text);
// Read a numeric address; false (outputs unchanged) when the text is not one.
bool ParseNumericAddress(std::string_view text, uint32_t& address, uint16_t& port);
// Resolve "host[,port]": the addresses of a name are handed out in turn over repeated calls.
// False, outputs unchanged, when the name does not resolve or the text is malformed.
bool resolveLoginServerAddress(const char* text, uint8_t address[4], uint16_t& port);

// Stored passwords: each byte 32..126 moves a fixed distance along that range (wrapping); other
// bytes are left as they are. Unscrambling inverts it exactly.
void ScrambleString(std::string& text);
void UnscrambleString(std::string& text);
void ScrambleString(char* text);
void UnscrambleString(char* text);

// The colour reader of the settings: "#rrggbb", a negative decimal (a hue number, returned
// as is), or a decimal 0xRRGGBB; the result is a 5-5-5 pixel.
int32_t ParseColorText(std::string_view text);

// The key table.
const char* ConfigKeyName(int keyId);  // null for 21 and ids outside 0..128
bool ConfigKeyEquals(std::string_view a, std::string_view b);  // without ASCII case
int LookupConfigKey(std::string_view key);  // case-insensitive; ConfigKey::NoKey if none
bool IsGlobalConfigKey(int keyId);  // skipped in the per-character copy

// Lines of a file: [begin, end) is the text, next the start of the following line. CR LF and
// LF CR end one line; two equal line-end bytes end two.
struct ConfigLineSpan {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
};
std::vector<ConfigLineSpan> SplitConfigLines(std::string_view text);
// Cut a line into key and value. The line is first cut to kMaxConfigLineBytes and at a NUL. The
// key is the first run of bytes other than space, tab, LF, CR, FF and "=" (leading ones
// skipped); exactly the one byte that ended it is consumed, and the value runs to the next tab,
// LF, CR or FF. With firstWord the value also ends at a blank. False for a line without a key.
bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value, bool firstWord = false);

// The text of a file after storing one key: the last line of the key becomes newLine (without
// its line end; CR LF is added) and earlier lines of the key are dropped; without such a line
// newLine is appended. A null newLine drops every line of the key. Every other byte is kept.
// found tells whether the key had a line.
std::string RewriteConfigText(std::string_view text, int keyId, const std::string* newLine, bool* found = nullptr);
// True when a line of the text sets Password, FilterPassword or AcctPassword.
bool ConfigTextHoldsPassword(std::string_view text);

// The files. Names are system names ("\" separators) turned into local ones.
const char* MainConfigFileName();
bool PerCharacterConfigActive();
// The per-character copy's local path; false when a name part is not a safe file name.
bool PerCharacterConfigPath(std::string& out);
bool ReadConfigFile(const std::string& path, std::string& out);
// Write beside the target and rename over it, so that a crash leaves the old or the new file.
// A text that holds a password is written with mode 0600; otherwise an existing file's mode is
// kept.
bool WriteConfigFileAtomic(const std::string& path, const std::string& text);

// For tests: defaults back, lists emptied, hooks cleared.
void ResetConfigForTest();
