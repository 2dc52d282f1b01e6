#include "core/files/config_keys.h"

namespace {

struct KeyRow {
    const char* name;
    int id;
};
constexpr KeyRow kKeyRows[] = {
#define MV_CONFIG_KEY_ROW(name, id) {#name, id},
    MV_CONFIG_KEYS(MV_CONFIG_KEY_ROW)
#undef MV_CONFIG_KEY_ROW
};

char KeyLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ConfigKeyEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (KeyLowerAscii(a[i]) != KeyLowerAscii(b[i])) return false;
    }
    return true;
}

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
        case ConfigKey::TranslationServerProgram:
        case ConfigKey::MessengerProgram:
        case ConfigKey::MessengerPort:
        case ConfigKey::MessengerHost:
        case ConfigKey::MessengerHomePage:
        case ConfigKey::MusicSoundFont:
        case ConfigKey::TranslationServerTolkarNFWMarker:
        case ConfigKey::TranslationServerTolkarTopicalGlossaries:
        case ConfigKey::TranslationServerTolkarDocumentType:
        case ConfigKey::NumPassTries:
            return true;
        default:
            return false;
    }
}
