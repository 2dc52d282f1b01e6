/*
 * Looks a settings key up in static tables and reads or writes the value that the found row points
 * to, or reads the row's default. The accessors for each kind of option share one linear search,
 * Find, and the setters with a live effect also call the running module. Restart-only on/off rows
 * are different: the setter parks the new value in the row as pending and leaves the running one
 * alone, and the getter then reports the pending one. Changes that need a restart raise the shared
 * flag g_restartNeeded, which stays up until ClearRestartNeeded.
 */
#include "dialogs/options/settings_access.h"

#include <algorithm>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/save_config_options.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "platform/clock.h"
#include "scene/circle_trans.h"

namespace {

// The setters only raise it: switching a value and then back again leaves it set.
bool g_restartNeeded = false;

// The key equals an 8-bit table key exactly.
bool KeyIs(std::u16string_view key, const char* name) {
    size_t i = 0;
    for (; name[i]; ++i) {
        if (i >= key.size() || key[i] != char16_t(static_cast<unsigned char>(name[i]))) return false;
    }
    // i is now the length of name, so a longer key fails here: "Sound" matches the first five
    // units of "SoundVol", but 5 is not 8.
    return i == key.size();
}

template <typename Row>
Row* Find(Row* rows, std::u16string_view key) {
    // The table must end with a row whose key is null; without a match nothing else stops the
    // walk.
    for (Row* r = rows; r->key; ++r) {
        if (KeyIs(key, r->key)) return r;
    }
    return nullptr;
}

BoolConfigOption* FindBool(std::u16string_view key) { return Find(boolConfigOptions, key); }
RestartBoolConfigOption* FindRestart(std::u16string_view key) {
    // A plain on/off row wins even if its key ends with "$". The empty test has to precede back(),
    // which is undefined on an empty view.
    if (FindBool(key) || key.empty() || key.back() != u'$') return nullptr;
    return Find(restartBoolConfigOptions, key.substr(0, key.size() - 1));
}

constexpr std::u16string_view kSpeechHueKey = u"%SpeechHue", kEmoteHueKey = u"%EmoteHue";

// Clamped before any narrowing to 16 bits, which would otherwise wrap: 70000 becomes 65535 and not
// 4464.
int32_t BoundHue(int32_t v) { return std::clamp<int32_t>(v, 0, 0xFFFF); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::u16string WidenSettingText(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Goes through unsigned char, since a signed byte such as 0xE9 would widen to 0xFFE9.
    for (char c : text) out += char16_t(static_cast<unsigned char>(c));
    return out;
}

std::string NarrowSettingText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) out += u < 256 ? char(u) : '?';
    return out;
}

bool SettingTextEqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

bool RestartNeeded() { return g_restartNeeded; }
void ClearRestartNeeded() { g_restartNeeded = false; }

// ---- on/off ----
bool IsBoolConfigOption(std::u16string_view key) { return FindBool(key) || FindRestart(key); }

bool GetSavedBoolConfigOption(std::u16string_view key) {
    if (BoolConfigOption* r = FindBool(key)) return *r->value;
    // The pending choice comes first, so the caller sees what was picked and not what is still
    // running.
    if (RestartBoolConfigOption* r = FindRestart(key)) return r->pending ? r->pendingValue : *r->value;
    return false;
}

bool GetDefaultBoolConfigOption(std::u16string_view key) {
    if (BoolConfigOption* r = FindBool(key)) return r->defaultValue;
    if (RestartBoolConfigOption* r = FindRestart(key)) return r->defaultValue;
    return false;
}

void SetSavedBoolConfigOption(std::u16string_view key, bool value) {
    // The popup help reads its flags from the settings themselves, so the row's value is enough.
    if (KeyIs(key, "FullScreen")) {
        SetFullScreen(value);
    } else if (KeyIs(key, "Sound")) {
        SoundManager::SetSoundOn(value);
    } else if (KeyIs(key, "Music")) {
        MusicManager::SetMusicOn(value);
    }
    // Stored after the module call, so the row ends with the requested value whatever that call
    // did to it.
    if (BoolConfigOption* r = FindBool(key)) {
        *r->value = value;
        return;
    }
    if (RestartBoolConfigOption* r = FindRestart(key)) {
        // Compared with the last pending value if there is one, else with the running one. With
        // false running, setting true raises the flag; setting true again does not, so a repeated
        // Apply gives no second notice for it.
        if (r->pending ? value != r->pendingValue : value != *r->value) g_restartNeeded = true;
        r->pending = true;
        r->pendingValue = value;
    }
}

// ---- colours ----
bool IsColorConfigOption(std::u16string_view key) {
    return Find(colorConfigOptions, key) || key == kSpeechHueKey || key == kEmoteHueKey;
}

bool IsHueConfigOption(std::u16string_view key) {
    if (ColorConfigOption* r = Find(colorConfigOptions, key)) return r->kind == kColorKindHue;
    return key == kSpeechHueKey || key == kEmoteHueKey;
}

int32_t GetSavedColorConfigOption(std::u16string_view key) {
    if (ColorConfigOption* r = Find(colorConfigOptions, key)) return *r->value;
    if (key == kSpeechHueKey) return g_playerSpeech.speechHue;
    if (key == kEmoteHueKey) return g_playerSpeech.emoteHue;
    return 0;
}

int32_t GetDefaultColorConfigOption(std::u16string_view key) {
    if (ColorConfigOption* r = Find(colorConfigOptions, key)) return r->defaultValue;
    if (key == kSpeechHueKey || key == kEmoteHueKey) return int32_t(platform::GetRandom().Next() % 1000) + 1;
    return 0;
}

// Hues and colours treat excess differently: a hue is clamped, while a colour loses its upper
// bits, so 0x8001 is stored as 0x0001.
void SetSavedColorConfigOption(std::u16string_view key, int32_t value) {
    // The popup help's text colour is the setting itself.
    if (ColorConfigOption* r = Find(colorConfigOptions, key)) {
        *r->value = r->kind == kColorKindHue ? BoundHue(value) : (value & 0x7FFF);
        return;
    }
    const int32_t slot = CApp::CurrentCharDataSlot();
    // Without a valid slot the live speech colour still changes and just the per-character copy is
    // skipped. The sign is tested first because the cast would turn a negative slot into a huge
    // number.
    const bool slotValid = slot >= 0 && size_t(slot) < kCharDataSlots;
    const uint16_t hue = uint16_t(BoundHue(value));
    if (key == kSpeechHueKey) {
        g_playerSpeech.speechHue = hue;
        if (slotValid) g_charData.speechHues[size_t(slot)] = hue;
    } else if (key == kEmoteHueKey) {
        g_playerSpeech.emoteHue = hue;
        if (slotValid) g_charData.emoteHues[size_t(slot)] = hue;
    }
}

// ---- numbers ----
bool IsSliderConfigOption(std::u16string_view key) { return Find(sliderConfigOptions, key); }
int32_t GetSavedSliderConfigOption(std::u16string_view key) {
    SliderConfigOption* r = Find(sliderConfigOptions, key);
    return r ? *r->value : 0;
}
int32_t GetDefaultSliderConfigOption(std::u16string_view key) {
    SliderConfigOption* r = Find(sliderConfigOptions, key);
    return r ? r->defaultValue : 0;
}
void SetSavedSliderConfigOption(std::u16string_view key, int32_t value) {
    if (KeyIs(key, "CircleTransRadius")) {
        CircleTrans::setRadius(value);
    } else if (KeyIs(key, "SoundVol")) {
        SoundManager::SetVolume(value);
    } else if (KeyIs(key, "MusicVol")) {
        MusicManager::SetVolume(value);
    }
    if (SliderConfigOption* r = Find(sliderConfigOptions, key)) *r->value = value;
}

// ---- unicode fonts ----
bool IsUnifontConfigOption(std::u16string_view key) { return Find(unifontConfigOptions, key); }
int32_t GetSavedUnifontConfigOption(std::u16string_view key) {
    UnifontConfigOption* r = Find(unifontConfigOptions, key);
    return r ? *r->value : 0;
}
int32_t GetDefaultUnifontConfigOption(std::u16string_view key) {
    UnifontConfigOption* r = Find(unifontConfigOptions, key);
    return r ? r->defaultValue : 0;
}
void SetSavedUnifontConfigOption(std::u16string_view key, int32_t value) {
    // The tooltips and the popup help read their fonts from the settings.
    if (UnifontConfigOption* r = Find(unifontConfigOptions, key)) *r->value = value;
}

// ---- choices ----
bool IsRadioConfigOption(std::u16string_view key) { return Find(radioConfigOptions, key); }
std::string GetSavedRadioConfigOption(std::u16string_view key) {
    RadioConfigOption* r = Find(radioConfigOptions, key);
    return r ? *r->value : std::string();
}
std::string GetDefaultRadioConfigOption(std::u16string_view key) {
    RadioConfigOption* r = Find(radioConfigOptions, key);
    return r ? std::string(r->defaultValue) : std::string();
}

void SetSavedRadioConfigOption(std::u16string_view key, std::u16string_view text) {
    RadioConfigOption* r = Find(radioConfigOptions, key);
    if (!r) return;
    std::string value = NarrowSettingText(text.substr(0, std::min(text.size(), kMaxRadioOptionText)));
    // Both comparisons need the old text, so they precede the store; a difference in letter case
    // alone counts as no change.
    if (KeyIs(key, "GamePlayWindowSize") && !EqualsNoCase(value, *r->value)) g_restartNeeded = true;
    const bool resolutionChanged = KeyIs(key, "FullScreenRes") && !EqualsNoCase(value, *r->value);
    *r->value = value;
    if (resolutionChanged && GetDisplayState().fullScreen) {
        // Leave and enter at once, so that the new resolution takes effect.
        LeaveFullScreen();
        EnterFullScreen();
    }
    // Checked after each stored choice, whichever key it had, so picking 640x480 while the game
    // window is 800x600 is turned back too. The nested call stores 800x600, which makes this test
    // fail there and ends the recursion after one level.
    if (EqualsNoCase(g_settings.FullScreenRes, "640x480") && EqualsNoCase(g_settings.GamePlayWindowSize, "800x600")) {
        MVReport::warning("%s", kFullScreenResWarning);
        SetSavedRadioConfigOption(u"FullScreenRes", u"800x600");
    }
}
