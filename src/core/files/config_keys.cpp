/*
 * Turns the key table into lookups from id to name and from name to id, and tells which keys count
 * as global. The macro list expands into rows, and one index built from them at first use serves
 * both directions. The same ASCII folding is applied to the table's names when the index is built
 * and to a key when it is looked up, so both sides agree whatever the case.
 */
#include "core/files/config_keys.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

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

namespace {

// The names by id (null where no key has the id), and the ids in the order of their lower-case
// names: both are looked up at each line of every settings file read or rewritten.
struct KeyIndex {
    const char* byId[ConfigKey::Count] = {};
    std::array<std::pair<std::string, int>, std::size(kKeyRows)> byName;
    KeyIndex() {
        for (size_t i = 0; i < std::size(kKeyRows); ++i) {
            const KeyRow& r = kKeyRows[i];
            if (r.id >= 0 && r.id < ConfigKey::Count) byId[r.id] = r.name;
            std::string lower(r.name);
            for (char& c : lower) c = KeyLowerAscii(c);
            byName[i] = {std::move(lower), r.id};
        }
        // Pairs compare by name first, which gives the order that the binary search in
        // LookupConfigKey depends on.
        std::sort(byName.begin(), byName.end());
    }
};
const KeyIndex& Index() {
    // Built once, at the first call; C++ makes the initialization of a local static thread-safe,
    // and the index is const afterwards.
    static const KeyIndex index;
    return index;
}

}  // namespace

const char* ConfigKeyName(int keyId) {
    if (keyId < 0 || keyId >= ConfigKey::Count) return nullptr;
    return Index().byId[keyId];
}

int LookupConfigKey(std::string_view key) {
    // The stack buffer spares an allocation per lookup. Longer keys are answered before it is
    // written, so a name added to the table must not exceed this length.
    constexpr size_t kLongestName = 64;
    if (key.empty() || key.size() > kLongestName) return ConfigKey::NoKey;
    char lower[kLongestName];
    for (size_t i = 0; i < key.size(); ++i) lower[i] = KeyLowerAscii(key[i]);
    const std::string_view wanted(lower, key.size());
    const auto& names = Index().byName;
    auto it = std::lower_bound(names.begin(), names.end(), wanted,
                               [](const std::pair<std::string, int>& row, std::string_view w) { return row.first < w; });
    // lower_bound gives the first name not less than the wanted one, so equality is still to be
    // checked: "sounds" lands on "soundvol" and yields NoKey.
    return it != names.end() && it->first == wanted ? it->second : ConfigKey::NoKey;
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
