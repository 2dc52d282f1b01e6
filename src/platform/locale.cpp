#include "platform/locale.h"

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

struct LocaleCode {
    const char* prefix;  // "ll" matches any country, "ll_CC" one country
    const char* code;
};

// Countries first, so that en_GB is not taken by en.
const LocaleCode kCodes[] = {
    {"en_GB", "eng"}, {"zh_TW", "cht"}, {"zh_CN", "chs"}, {"pt_BR", "ptb"}, {"en", "enu"}, {"de", "deu"},
    {"fr", "fra"},    {"es", "esp"},    {"it", "ita"},    {"ja", "jpn"},    {"ko", "kor"},
};

}  // namespace

std::string LanguageCodeFromLocale(const std::string& locale) {
    // Cut the encoding and the modifier; the language and country parts stay.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    for (const LocaleCode& entry : kCodes) {
        std::string prefix = entry.prefix;
        if (name.size() < prefix.size()) continue;
        bool same = true;
        for (size_t i = 0; i < prefix.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(prefix[i]));
        }
        if (!same) continue;
        // The language part must end here ("de" is not "dev_XX").
        if (name.size() == prefix.size() || (prefix.size() == 2 && name[2] == '_')) return entry.code;
    }
    return "";
}

std::string UserLanguageCode() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageCodeFromLocale(value);
    }
    return "";
}

}  // namespace platform
