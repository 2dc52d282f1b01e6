#include "core/files/save_config_options.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/login_servers.h"
#include "platform/file_system.h"

// clang-format off
BoolConfigOption boolConfigOptions[] = {
    {"Sound", &g_settings.Sound, true},
    {"Music", &g_settings.Music, true},
    {"Footsteps", &g_settings.Footsteps, true},
    {"AllowPathfind", &g_settings.AllowPathfind, true},
    {"HoldTabForCombat", &g_settings.HoldTabForCombat, true},
    {"OffsetGumps", &g_settings.OffsetGumps, true},
    {"AutoArrangeMinimized", &g_settings.AutoArrangeMinimized, true},
    {"AssumePlayAsGhost", &g_settings.AssumePlayAsGhost, false},
    {"UseCircleTrans", &g_settings.UseCircleTrans, false},
    {"ScaleBarkTimes", &g_settings.ScaleBarkTimes, true},
    {"FrameSkipping", &g_settings.FrameSkipping, false},
    {"NotorietyQuery", &g_settings.NotorietyQuery, true},
    {"ShowIntroAnim", &g_settings.ShowIntroAnim, false},
    {"OrderCacheOnStartup", &g_settings.OrderCacheOnStartup, false},
    {"SaveJournal", &g_settings.SaveJournal, false},
    {"JournalSaveUnicode", &g_settings.JournalSaveUnicode, false},
    {"RememberAcctPW", &g_settings.RememberAcctPW, false},
    {"FilterPWOn", &g_settings.FilterPWOn, false},
    {"ObscenityFilter", &g_settings.ObscenityFilter, true},
    {"FullScreen", &g_settings.FullScreen, false},
    {"UseToolTips", &g_settings.UseToolTips, true},
    {"PopupHelpEnabled", &g_settings.PopupHelpEnabled, true},
    {"PopupHelpSticky", &g_settings.PopupHelpSticky, false},
    {"PopupHelpPersistant", &g_settings.PopupHelpPersistant, true},
    {"TranslationServer", &g_settings.TranslationServer, false},
    {"TranslationServerAutomatic", &g_settings.TranslationServerAutomatic, true},
    {"ColoredLighting", &g_settings.ColoredLighting, false},
    {"ShadedFonts", &g_settings.ShadedFonts, false},
    {"ShowIncomingNames", &g_settings.ShowIncomingNames, true},
    {"StatReport", &g_settings.StatReport, true},
    {nullptr, nullptr, false},
};

RestartBoolConfigOption restartBoolConfigOptions[] = {
    {"Sound8Bit", &g_settings.Sound8Bit, false, false, false},
    {"ReverseSpeakers", &g_settings.ReverseSpeakers, false, false, false},
    {"UnicodeSpeech", &g_settings.UnicodeSpeech, false, false, false},
    {"MouseThread", &g_settings.MouseThread, false, false, true},
    {"PageFlip", &g_settings.PageFlip, false, false, true},
    {"GDIFullScreen", &g_settings.GDIFullScreen, false, false, false},
    {"Use565", &g_settings.use565, false, false, false},
    {"EnableMessenger", &g_settings.EnableMessenger, false, false, true},
    {"MVMessengerPing", &g_settings.MVMessengerPing, false, false, true},
    {nullptr, nullptr, false, false, false},
};

ColorConfigOption colorConfigOptions[] = {
    {"ChatColorInput", &g_settings.ChatColorInput, 0x7BDE, kColorKindPixel},
    {"ChatColorMenuOption", &g_settings.ChatColorMenuOption, 0x7FE0, kColorKindPixel},
    {"ChatColorName", &g_settings.ChatColorName, 0x3DE0, kColorKindPixel},
    {"ChatColorText", &g_settings.ChatColorText, 0x7FE0, kColorKindPixel},
    {"ChatColorMutedName", &g_settings.ChatColorMutedName, 0x000F, kColorKindPixel},
    {"ChatColorMutedText", &g_settings.ChatColorMutedText, 0x001F, kColorKindPixel},
    {"ChatColorOpsName", &g_settings.ChatColorOpsName, 0x3C0F, kColorKindPixel},
    {"ChatColorOpsText", &g_settings.ChatColorOpsText, 0x7C1F, kColorKindPixel},
    {"ChatColorSelfName", &g_settings.ChatColorSelfName, 0x3DEF, kColorKindPixel},
    {"ChatColorSelfText", &g_settings.ChatColorSelfText, 0x7FFF, kColorKindPixel},
    {"ChatColorSystemMessage", &g_settings.ChatColorSystemMessage, 0x03E0, kColorKindPixel},
    {"ChatColorTextBackground", &g_settings.ChatColorTextBackground, 0, kColorKindPixel},
    {"ChatColorInputBackground", &g_settings.ChatColorInputBackground, 0, kColorKindPixel},
    {"ChatColorUserListBackground", &g_settings.ChatColorUserListBackground, 0, kColorKindPixel},
    {"ChatColorConferenceMenuBackground", &g_settings.ChatColorConferenceMenuBackground, 0x0C63, kColorKindPixel},
    {"ChatColorCommandMenuBackground", &g_settings.ChatColorCommandMenuBackground, 0x0C63, kColorKindPixel},
    {"ChatColorDialogBackground", &g_settings.ChatColorDialogBackground, 0, kColorKindPixel},
    {"ToolTipTextColor", &g_settings.ToolTipTextColor, 0x7FFF, kColorKindPixel},
    {"HighlightColorInnocent", &g_settings.NotorietyHue[1], 89, kColorKindHue},
    {"HighlightColorFriend", &g_settings.NotorietyHue[2], 63, kColorKindHue},
    {"HighlightColorCanAttack", &g_settings.NotorietyHue[3], 946, kColorKindHue},
    {"HighlightColorCriminal", &g_settings.NotorietyHue[4], 946, kColorKindHue},
    {"HighlightColorEnemy", &g_settings.NotorietyHue[5], 144, kColorKindHue},
    {"HighlightColorMurderer", &g_settings.NotorietyHue[6], 34, kColorKindHue},
    {"PopupHelpTextColor", &g_settings.PopupHelpTextColor, 0x7FFF, kColorKindPixel},
    {nullptr, nullptr, 0, 0},
};

SliderConfigOption sliderConfigOptions[] = {
    {"SkillReportDiff", &g_settings.SkillReportDiff, 1},
    {"SoundVol", &g_settings.SoundVol, 255},
    {"MusicVol", &g_settings.MusicVol, 255},
    {"BarkTimeModifier", &g_settings.BarkTimeModifier, 100},
    {"CircleTransRadius", &g_settings.CircleTransRadius, 64},
    {"ToolTipPreDelay", &g_settings.ToolTipPreDelay, 1000},
    {"PopupHelpPreDelay", &g_settings.PopupHelpPreDelay, 1000},
    {nullptr, nullptr, 0},
};

UnifontConfigOption unifontConfigOptions[] = {
    {"ChatFontNumber", &g_settings.ChatFontNumber, 2},
    {"BarkFontNumber", &g_settings.BarkFontNumber, 0},
    {"PopupHelpTextFont", &g_settings.PopupHelpTextFont, 1},
    {"ToolTipFont", &g_settings.ToolTipFont, 1},
    {nullptr, nullptr, 0},
};

RadioConfigOption radioConfigOptions[] = {
    {"FullScreenRes", &g_settings.FullScreenRes, "640x480"},
    {"GamePlayWindowSize", &g_settings.GamePlayWindowSize, "640x480"},
    {"Language", &g_settings.Language, "English"},
    {nullptr, nullptr, nullptr},
};
// clang-format on

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Keys compared and hashed without case, as the reader compares them.
struct NoCaseHash {
    size_t operator()(std::string_view k) const {
        size_t h = 14695981039346656037ull;
        for (char c : k) h = (h ^ uint8_t(LowerAscii(c))) * 1099511628211ull;
        return h;
    }
};
struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return ConfigKeyEquals(a, b); }
};
using KeySet = std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual>;

template <typename Row>
void AddKeys(KeySet& set, const Row* rows) {
    for (const Row* r = rows; r->key; ++r) set.insert(r->key);
}

// Every key the tables write (the restart rows' keys as the file holds them) and the two speech
// colours; the tables' keys never change, so the set is made once.
const KeySet& OptionKeys() {
    static const KeySet keys = [] {
        KeySet k;
        AddKeys(k, boolConfigOptions);
        AddKeys(k, restartBoolConfigOptions);
        AddKeys(k, colorConfigOptions);
        AddKeys(k, sliderConfigOptions);
        AddKeys(k, unifontConfigOptions);
        AddKeys(k, radioConfigOptions);
        k.insert("%SpeechHue");
        k.insert("%EmoteHue");
        return k;
    }();
    return keys;
}

enum class LineKind { Kept, Option, Password, RememberFlag, PassTries };

LineKind KindOf(std::string_view line) {
    if (line == kConfigOptionsSeparator) return LineKind::Option;
    std::string_view key, value;
    if (!ParseConfigLine(line, key, value)) return LineKind::Kept;
    if (OptionKeys().count(key)) return LineKind::Option;
    // The account password and its companions, whatever the case of their key.
    if (ConfigKeyEquals(key, "AcctPassword")) return LineKind::Password;
    if (ConfigKeyEquals(key, "RememberAcctPW")) return LineKind::RememberFlag;
    if (ConfigKeyEquals(key, "NumPassTries")) return LineKind::PassTries;
    return LineKind::Kept;
}

void AppendRow(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

bool FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    return platform::fs::IsDirectory(slash == 0 ? "/" : path.substr(0, slash));
}

// A missing file is created (the character's only where its folder exists), so that a first run
// keeps its settings; a file that exists but cannot be read is left alone.
void SaveFile(const std::string& path, bool characterFile) {
    std::string text;
    if (!ReadConfigFile(path, text)) {
        if (platform::fs::Exists(path) || !FolderOf(path)) return;
        text.clear();
    }
    MVReport::outputText(characterFile ? "SaveConfigOptions: strip any trailing empty lines.\n"
                                       : "SaveConfigOptionsOldWay: strip any trailing empty lines.\n");
    if (!WriteConfigFileAtomic(path, ComposeConfigOptionsText(text, characterFile)))
        MVReport::error("SaveConfigOptions: cannot write '%s'.\n", path.c_str());
}

}  // namespace

bool IsConfigOptionLine(std::string_view line) { return KindOf(line) == LineKind::Option; }

std::string ComposeConfigOptionsText(std::string_view oldText, bool characterFile) {
    // The account password stays out while it is not to be remembered, and always out of the
    // character's copy.
    const bool leaveOutPassword = characterFile || g_login.dontRememberPassword;
    std::vector<std::string_view> kept;
    for (const ConfigLineSpan& span : SplitConfigLines(oldText)) {
        std::string_view line = oldText.substr(span.begin, span.end - span.begin);
        const LineKind kind = KindOf(line);
        if (kind == LineKind::Option) continue;
        if (kind != LineKind::Kept) {
            if (leaveOutPassword) continue;
            if (kind == LineKind::Password && !g_settings.RememberAcctPW) continue;
        }
        kept.push_back(line);
    }
    while (!kept.empty() && kept.back().empty()) kept.pop_back();

    std::string out;
    out.reserve(oldText.size() + 2048);
    for (std::string_view line : kept) {
        out += line;
        out += "\r\n";
    }
    out += kConfigOptionsSeparator;
    out += "\r\n";
    for (const BoolConfigOption* r = boolConfigOptions; r->key; ++r) {
        if (r->value == &g_settings.RememberAcctPW && leaveOutPassword) continue;
        AppendRow(out, r->key, *r->value ? "on" : "off");
    }
    for (const RestartBoolConfigOption* r = restartBoolConfigOptions; r->key; ++r) {
        bool v = r->pending ? r->pendingValue : *r->value;
        if (v != r->defaultValue) AppendRow(out, r->key, v ? "on" : "off");
    }
    for (const ColorConfigOption* r = colorConfigOptions; r->key; ++r) {
        int32_t v = *r->value;
        if (v == r->defaultValue) continue;
        char text[16];
        // A negative colour (the reader takes "-N" as it is) keeps its number: as #rrggbb of its
        // low bits it would read back as another colour.
        if (r->kind == kColorKindHue || v < 0) {
            std::snprintf(text, sizeof text, "%d", v);
        } else {
            std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>((v >> 7) & 0xF8),
                          static_cast<unsigned>((v >> 2) & 0xF8), static_cast<unsigned>((v & 0x1F) << 3));
        }
        AppendRow(out, r->key, text);
    }
    for (const SliderConfigOption* r = sliderConfigOptions; r->key; ++r) {
        if (*r->value != r->defaultValue) AppendRow(out, r->key, std::to_string(*r->value));
    }
    for (const UnifontConfigOption* r = unifontConfigOptions; r->key; ++r) {
        if (*r->value != r->defaultValue) AppendRow(out, r->key, std::to_string(*r->value));
    }
    for (const RadioConfigOption* r = radioConfigOptions; r->key; ++r) {
        if (*r->value != r->defaultValue) AppendRow(out, r->key, ConfigValueToStore(*r->value));
    }
    return out;
}

void SaveConfigOptionsOldWay() { SaveFile(MainConfigFileName(), false); }

void SaveConfigOptions() {
    MVReport::outputText("SaveConfigOptionsOldWay Start ---.\n");
    SaveConfigOptionsOldWay();
    MVReport::outputText("SaveConfigOptionsOldWay End ---.\n");
    MVReport::outputText("SaveConfigOptions: save character specific info.\n");
    CApp::SaveCharData();
    MVReport::outputText("SaveConfigOptions: saved character specific info.\n");
    if (!PerCharacterConfigActive()) {
        MVReport::outputText("Servername or CApp::name no good, returning.\n");
        return;
    }
    std::string path;
    if (!PerCharacterConfigPath(path)) {
        MVReport::warning("SaveConfigOptions: the account, server or character name is not a usable file name.\n");
        return;
    }
    SaveFile(path, true);
}
