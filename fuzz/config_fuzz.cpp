// The configuration line parser, the value readers, the login-server address forms and the
// rewrite of a file, on arbitrary bytes. The rewrite must leave exactly one line of the key (or
// none when dropping) and keep every other line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/login_servers.h"
#include "core/files/save_config_options.h"

namespace {

size_t CountKeyLines(std::string_view text, int keyId, size_t* others) {
    size_t n = 0;
    *others = 0;
    for (const ConfigLineSpan& s : SplitConfigLines(text)) {
        std::string_view key, value;
        bool parsed = ParseConfigLine(text.substr(s.begin, s.end - s.begin), key, value);
        if (parsed && LookupConfigKey(key) == keyId)
            ++n;
        else if (s.end > s.begin)
            ++*others;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ResetConfigForTest();
    for (const ConfigLineSpan& s : SplitConfigLines(text)) {
        std::string_view line = text.substr(s.begin, s.end - s.begin);
        std::string_view key, value, word;
        if (!ParseConfigLine(line, key, value)) continue;
        ParseConfigLine(line, key, word, true);
        int id = LookupConfigKey(key);
        // A search path goes to the file manager, whose full table is a fatal report by design.
        if (id != ConfigKey::NoKey && id != ConfigKey::FileManagerAddSearchPath && !value.empty())
            applyConfigDirective(id, value, false);
        IsConfigOptionLine(line);
        uint32_t address;
        uint16_t port;
        if (ParseNumericAddress(value, address, port) && (port == 0 || !IsNumericAddress(value))) std::abort();
        ParseColorText(value);
    }
    if (g_login.loginServers.size() > kMaxLoginServers || g_login.backupLoginServers.size() > kMaxLoginServers)
        std::abort();

    int keyId = size ? data[0] % ConfigKey::Count : 0;
    if (ConfigKeyName(keyId)) {
        size_t othersBefore, othersAfter;
        CountKeyLines(text, keyId, &othersBefore);
        std::string line = std::string(ConfigKeyName(keyId)) + "=v";
        std::string stored = RewriteConfigText(text, keyId, &line);
        if (CountKeyLines(stored, keyId, &othersAfter) != 1 || othersAfter != othersBefore) std::abort();
        std::string dropped = RewriteConfigText(text, keyId, nullptr);
        if (CountKeyLines(dropped, keyId, &othersAfter) != 0 || othersAfter != othersBefore) std::abort();
    }
    ComposeConfigOptionsText(text, size & 1);
    return 0;
}
