// The settings of the client (one field per configuration key, holding the default until a file
// sets it) and what each key does when a file sets it, with the value forms: booleans, numbers
// with their clamps, colours, and the stored-password scrambling. Modules that are not running
// yet when the files are read (the circle of transparency, the translation link, the game view)
// read their values here when they start.
//
// Map of the configuration: config_keys.h the key table; config_file.h the line format, the
// files, the reader and the writers; login_servers.h the login-server lists and addresses.
//
// Main thread only. Values come from outside: numbers saturate, texts are cut to their field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/config_keys.h"

// Widths of the text fields that receive names and passwords (with the terminator the system
// counts): a longer value is cut to its field.
constexpr size_t kNameFieldBytes = 32;
constexpr size_t kPathFieldBytes = 260;
// A text that is the rest of its line: a line keeps at most 255 bytes, so nothing more is cut.
constexpr size_t kLineFieldBytes = 256;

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
// lists of LoginState (login_servers.h); FileManagerAddSearchPath goes straight to the file
// manager. Passwords are held unscrambled and are never logged.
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
    // Set by a PopupHelpEnabled line of a configuration file: the language default then keeps out.
    bool PopupHelpEnabledConfigured = false;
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
    std::string TranslationServerProgram;  // empty: the built-in name in the install folder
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
    int32_t PingPort = 12000;  // 1 to 65535
    // The messenger program (empty: the built-in name in the install folder), its loopback port,
    // the host of messenger addresses and the start page of its web pages.
    std::string MessengerProgram;
    int32_t MessengerPort = 5300;  // 1 to 65535
    std::string MessengerHost = "messenger.moravel.example";
    std::string MessengerHomePage = "moravel://home";
    std::string MusicSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // The options screen's language choice; no configuration key sets it.
    std::string Language = "English";
};

extern Settings g_settings;

// Apply one setting as the key table says. LoginServer and BackupLoginServer are ignored with the
// main flag (they belong to the login-server file).
void applyConfigDirective(int keyId, std::string_view value, bool mainFlag);

// Stored passwords: each byte 32..126 moves a fixed distance along that range (wrapping); other
// bytes are left as they are. Unscrambling inverts it exactly.
void ScrambleString(std::string& text);
void UnscrambleString(std::string& text);
void ScrambleString(char* text);
void UnscrambleString(char* text);

// The colour reader of the settings: "#rrggbb", a negative decimal (a hue number, returned
// as is), or a decimal 0xRRGGBB; the result is a 5-5-5 pixel.
int32_t ParseColorText(std::string_view text);

// For tests: defaults back, login lists emptied.
void ResetConfigForTest();
