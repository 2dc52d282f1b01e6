// Saving the settings that the options screen owns back into "mv.cfg" (the global file and the
// current character's copy), together with the character data. The tables below name each
// setting by its configuration key, point at the value the program reads and hold the default;
// every line of a file that no table owns is kept in its place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct BoolConfigOption {
    const char* key;
    bool* value;
    bool defaultValue;
};
// A value that takes effect at the next start: the options screen holds a new choice as pending.
struct RestartBoolConfigOption {
    const char* key;
    bool* value;
    bool pending;
    bool pendingValue;
    bool defaultValue;
};
enum : uint8_t { kColorKindPixel = 0, kColorKindHue = 1 };
struct ColorConfigOption {
    const char* key;
    int32_t* value;
    int32_t defaultValue;
    uint8_t kind;
};
struct SliderConfigOption {
    const char* key;
    int32_t* value;
    int32_t defaultValue;
};
struct UnifontConfigOption {
    const char* key;
    int32_t* value;
    int32_t defaultValue;
};
struct RadioConfigOption {
    const char* key;
    std::string* value;
    const char* defaultValue;
};

// Each table ends with a row whose key is null.
extern BoolConfigOption boolConfigOptions[];
extern RestartBoolConfigOption restartBoolConfigOptions[];
extern ColorConfigOption colorConfigOptions[];
extern SliderConfigOption sliderConfigOptions[];
extern UnifontConfigOption unifontConfigOptions[];
extern RadioConfigOption radioConfigOptions[];

// The line that separates the kept lines from the ones the tables write.
constexpr const char* kConfigOptionsSeparator = ";------------------------------";

// True for the separator and for a line whose key a table owns (keys compared without case, as
// the reader compares them).
bool IsConfigOptionLine(std::string_view line);
// The text of a configuration file after a save: its kept lines, the separator and the table
// rows. characterFile leaves the remembered-password lines out always.
std::string ComposeConfigOptionsText(std::string_view oldText, bool characterFile);
// Rewrite the global "mv.cfg" (created when missing).
void SaveConfigOptionsOldWay();
// The global file, the character data and the character's copy (created when missing and its
// folder exists).
void SaveConfigOptions();
