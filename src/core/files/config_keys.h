// The key table of the configuration files: each key's name as the files spell it and its id.
// Other modules name a key by its id when they ask the writers to store it. Names compare
// without ASCII case, as the reader compares them.
#pragma once
#include <string_view>

// (name, id) in the order of the table. Id 21 has no key; it stays reserved so that every other
// id keeps its number. PingPort, our own, comes after the system's keys: the UDP port of the
// server round-trip measurement (both ends). TranslationServerProgram, ours too, names the
// translation server's program (relative to the install folder unless absolute). The messenger's
// four, ours too: its program (as the translation server's), its loopback port, the host of the
// messenger addresses (the mail domain) and the address of its start page. MusicSoundFont, ours:
// the soundfont the music's synthesizer plays with.
// clang-format off
#define MV_CONFIG_KEYS(X) \
    X(CdRomDataPath, 0) \
    X(CacheSize, 1) \
    X(HdUsage, 2) \
    X(PlayerName, 3) \
    X(Password, 4) \
    X(Sound, 5) \
    X(SoundVol, 6) \
    X(Music, 7) \
    X(MusicVol, 8) \
    X(ObscenityFilter, 9) \
    X(ObsceneWord, 10) \
    X(FilterPassword, 11) \
    X(PageFlip, 12) \
    X(GDIFullScreen, 13) \
    X(FrameCounter, 14) \
    X(SavePassword, 15) \
    X(FullScreen, 16) \
    X(FullScreenRes, 17) \
    X(GamePlayWindowSize, 18) \
    X(UserLanguageCodeString, 19) \
    X(UserCentral, 20) \
    X(ShowIntroAnim, 22) \
    X(use565, 23) \
    X(EnableMessenger, 24) \
    X(MVMessengerPing, 25) \
    X(autoLogIn, 26) \
    X(OrderCacheOnStartup, 27) \
    X(OrderCache, 28) \
    X(RememberAcctPW, 29) \
    X(LoginServerFile, 30) \
    X(LoginServer, 31) \
    X(BackupLoginServer, 32) \
    X(AcctID, 33) \
    X(AcctLastName, 34) \
    X(AcctPassword, 35) \
    X(NextLoginKey, 36) \
    X(DefaultChar, 37) \
    X(MouseThread, 38) \
    X(Mouse, 39) \
    X(UseVerData, 40) \
    X(SaveJournal, 41) \
    X(JournalSaveFile, 42) \
    X(JournalSaveUnicode, 43) \
    X(NotorietyQuery, 44) \
    X(UseCircleTrans, 45) \
    X(CircleTransRadius, 46) \
    X(CircleTransPos, 47) \
    X(FilterPWOn, 48) \
    X(Footsteps, 49) \
    X(ShowTips, 50) \
    X(LastTip, 51) \
    X(CurrentVer, 52) \
    X(BarkTimeModifier, 53) \
    X(ScaleBarkTimes, 54) \
    X(CombatHueColor, 55) \
    X(FrameSkipping, 56) \
    X(AllowPathfind, 57) \
    X(HoldTabForCombat, 58) \
    X(OffsetGumps, 59) \
    X(AutoArrangeMinimized, 60) \
    X(UnicodeSpeech, 61) \
    X(AltKeyModNum, 62) \
    X(Sound8Bit, 63) \
    X(ReverseSpeakers, 64) \
    X(ChatColorSelfText, 65) \
    X(ChatColorSelfName, 66) \
    X(ChatColorOpsText, 67) \
    X(ChatColorOpsName, 68) \
    X(ChatColorMutedText, 69) \
    X(ChatColorMutedName, 70) \
    X(ChatColorText, 71) \
    X(ChatColorName, 72) \
    X(ChatColorMenuOption, 73) \
    X(ChatColorInput, 74) \
    X(ChatColorSystemMessage, 75) \
    X(ChatColorConferenceMenuBackground, 76) \
    X(ChatColorCommandMenuBackground, 77) \
    X(ChatColorUserListBackground, 78) \
    X(ChatColorTextBackground, 79) \
    X(ChatColorInputBackground, 80) \
    X(ChatColorDialogBackground, 81) \
    X(ChatFontNumber, 82) \
    X(ChatSpaceWidth, 83) \
    X(ChatAntiAlias, 84) \
    X(BarkFontNumber, 85) \
    X(ProfileColor1, 86) \
    X(ProfileColor2, 87) \
    X(HighlightColorInnocent, 88) \
    X(HighlightColorFriend, 89) \
    X(HighlightColorCanAttack, 90) \
    X(HighlightColorCriminal, 91) \
    X(HighlightColorEnemy, 92) \
    X(HighlightColorMurderer, 93) \
    X(AssumePlayAsGhost, 94) \
    X(UseToolTips, 95) \
    X(ToolTipFont, 96) \
    X(ToolTipPreDelay, 97) \
    X(ToolTipTextColor, 98) \
    X(PopupHelpEnabled, 99) \
    X(PopupHelpPreDelay, 100) \
    X(PopupHelpTextColor, 101) \
    X(PopupHelpTextFont, 102) \
    X(PopupHelpSticky, 103) \
    X(PopupHelpPersistant, 104) \
    X(CensorFlesh, 105) \
    X(CensorBlood, 106) \
    X(CensoredBloodColor, 107) \
    X(TranslationServer, 108) \
    X(TranslationServerIPAddress, 109) \
    X(TranslationServerTranslatorName, 110) \
    X(TranslationServerTolkarNFWMarker, 111) \
    X(TranslationServerTolkarTopicalGlossaries, 112) \
    X(TranslationServerTolkarDocumentType, 113) \
    X(TranslationServerAutomatic, 114) \
    X(SpamLimit, 115) \
    X(AllowWindowResize, 116) \
    X(FileManagerAddSearchPath, 117) \
    X(GMHelpQueueLinesPerRequest, 118) \
    X(GMHelpQueueMaxCharactersPerLine, 119) \
    X(ColoredLighting, 120) \
    X(ShadedFonts, 121) \
    X(ClientFirstLaunch, 122) \
    X(SkillReportDiff, 123) \
    X(ShowIncomingNames, 124) \
    X(StatReport, 125) \
    X(LastServerID, 126) \
    X(FilterWeather, 127) \
    X(NumPassTries, 128) \
    X(PingPort, 129) \
    X(TranslationServerProgram, 130) \
    X(MessengerProgram, 131) \
    X(MessengerPort, 132) \
    X(MessengerHost, 133) \
    X(MessengerHomePage, 134) \
    X(MusicSoundFont, 135)
// clang-format on

namespace ConfigKey {
#define MV_CONFIG_KEY_ENUM(name, id) name = id,
enum : int { MV_CONFIG_KEYS(MV_CONFIG_KEY_ENUM) Reserved21 = 21, Count = 136, NoKey = 136 };
#undef MV_CONFIG_KEY_ENUM
}  // namespace ConfigKey

const char* ConfigKeyName(int keyId);  // null for 21 and ids outside 0..135
bool ConfigKeyEquals(std::string_view a, std::string_view b);  // without ASCII case
int LookupConfigKey(std::string_view key);  // case-insensitive; ConfigKey::NoKey if none
// The keys that only the main file sets: the per-character copy skips them.
bool IsGlobalConfigKey(int keyId);
