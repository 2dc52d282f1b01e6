// Reading and setting the options screen's settings by key. Keys are UTF-16 and name a row of the
// settings tables (core/files/save_config_options.h) when they equal its key exactly; the first such
// row counts. An on/off key that names no on/off row and ends with "$" names the restart row of the
// key without it. The colour accessors also know "%SpeechHue" and "%EmoteHue" (the player's speech
// colours and the current character slot's). Keys that name nothing read 0 (an empty text) and
// are ignored by the setters. Some setters also push the value into a running module at once (full
// screen, sound, music, the circle of transparency); a restart-only change sets the restart flag.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

bool IsBoolConfigOption(std::u16string_view key);
bool GetSavedBoolConfigOption(std::u16string_view key);
bool GetDefaultBoolConfigOption(std::u16string_view key);
void SetSavedBoolConfigOption(std::u16string_view key, bool value);

bool IsColorConfigOption(std::u16string_view key);
int32_t GetSavedColorConfigOption(std::u16string_view key);
// The two speech colours' default is a random hue 1..1000, new on every call.
int32_t GetDefaultColorConfigOption(std::u16string_view key);
// A hue (the hue kind and the two speech colours) is kept within 0..65535, a colour within 15 bits.
void SetSavedColorConfigOption(std::u16string_view key, int32_t value);
// True when the key is a colour row of the hue kind or one of the two speech colours.
bool IsHueConfigOption(std::u16string_view key);

bool IsSliderConfigOption(std::u16string_view key);
int32_t GetSavedSliderConfigOption(std::u16string_view key);
int32_t GetDefaultSliderConfigOption(std::u16string_view key);
void SetSavedSliderConfigOption(std::u16string_view key, int32_t value);

bool IsUnifontConfigOption(std::u16string_view key);
int32_t GetSavedUnifontConfigOption(std::u16string_view key);
int32_t GetDefaultUnifontConfigOption(std::u16string_view key);
void SetSavedUnifontConfigOption(std::u16string_view key, int32_t value);

bool IsRadioConfigOption(std::u16string_view key);
std::string GetSavedRadioConfigOption(std::u16string_view key);
std::string GetDefaultRadioConfigOption(std::u16string_view key);
// The text is taken as 8-bit (units above 255 become '?'), at most 511 characters.
void SetSavedRadioConfigOption(std::u16string_view key, std::u16string_view text);

// Set by a setter when a value that takes effect only at the next start changed; cleared by the
// options screen's Apply before it applies its rows.
bool RestartNeeded();
void ClearRestartNeeded();

// The longest choice text a choice row keeps.
constexpr size_t kMaxRadioOptionText = 511;
// The warning of the full-screen resolution rule.
constexpr const char* kFullScreenResWarning =
    "SetSavedRadioConfigOption: cannot set 'GamePlayWindowSize' to '800x600' unless 'FullScreenRes' is at least "
    "'800x600'. Setting 'FullScreenRes=800x600'\n";

// 8-bit text to UTF-16 and back (units above 255 become '?').
std::u16string WidenSettingText(std::string_view text);
std::string NarrowSettingText(std::u16string_view text);
// ASCII case folded equality of two UTF-16 texts.
bool SettingTextEqualsNoCase(std::u16string_view a, std::u16string_view b);
