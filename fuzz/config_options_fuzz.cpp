// The options screen's save over arbitrary "mv.cfg" text: the lines that no table owns stay, in
// their order, before the separator; composing the composed text again changes nothing; and the
// composed text read back gives every table the values the input gave it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/login_servers.h"
#include "core/files/save_config_options.h"

namespace {

bool IsRemember(std::string_view line) {
    std::string_view key, value;
    if (!ParseConfigLine(line, key, value)) return false;
    const int id = LookupConfigKey(key);
    return id == ConfigKey::AcctPassword || id == ConfigKey::RememberAcctPW || id == ConfigKey::NumPassTries;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (const ConfigLineSpan& s : SplitConfigLines(text)) out.push_back(text.substr(s.begin, s.end - s.begin));
    return out;
}

void Apply(std::string_view text) {
    for (std::string_view line : Lines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(line, key, value)) continue;
        const int id = LookupConfigKey(key);
        // A search path goes to the file manager, whose full table is a fatal report by design.
        if (id != ConfigKey::NoKey && id != ConfigKey::FileManagerAddSearchPath && !value.empty())
            applyConfigDirective(id, value, false);
    }
}

// Every table's values, in table order.
struct Values {
    std::vector<int64_t> numbers;
    std::vector<std::string> texts;
    bool operator==(const Values&) const = default;
};
Values Snapshot(bool skipRemember) {
    Values v;
    for (const BoolConfigOption* r = boolConfigOptions; r->key; ++r)
        if (!(skipRemember && r->value == &g_settings.RememberAcctPW)) v.numbers.push_back(*r->value);
    for (const RestartBoolConfigOption* r = restartBoolConfigOptions; r->key; ++r) v.numbers.push_back(*r->value);
    for (const ColorConfigOption* r = colorConfigOptions; r->key; ++r) v.numbers.push_back(*r->value);
    for (const SliderConfigOption* r = sliderConfigOptions; r->key; ++r) v.numbers.push_back(*r->value);
    for (const UnifontConfigOption* r = unifontConfigOptions; r->key; ++r) v.numbers.push_back(*r->value);
    for (const RadioConfigOption* r = radioConfigOptions; r->key; ++r) v.texts.push_back(*r->value);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxConfigFileBytes) return 0;
    const bool characterFile = size && (data[0] & 1);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ResetConfigForTest();
    Apply(text);
    const bool leaveOutPassword = characterFile || g_login.dontRememberPassword;
    const Values before = Snapshot(leaveOutPassword);

    const std::string composed = ComposeConfigOptionsText(text, characterFile);
    // The kept lines, in order, then the separator.
    std::vector<std::string_view> expected;
    for (std::string_view line : Lines(text))
        if (!IsConfigOptionLine(line) && !IsRemember(line)) expected.push_back(line);
    const std::vector<std::string_view> out = Lines(composed);
    std::vector<std::string_view> kept;
    size_t i = 0;
    for (; i < out.size() && out[i] != kConfigOptionsSeparator; ++i)
        if (!IsRemember(out[i])) kept.push_back(out[i]);
    if (i == out.size()) std::abort();  // no separator
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    if (kept != expected) std::abort();
    if (ComposeConfigOptionsText(composed, characterFile) != composed) std::abort();

    // Read back: the same values.
    ResetConfigForTest();
    Apply(composed);
    if (!(Snapshot(leaveOutPassword) == before)) std::abort();
    ResetConfigForTest();
    return 0;
}
