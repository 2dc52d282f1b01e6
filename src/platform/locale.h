// The user's language as the system states it: the POSIX locale variables (LC_ALL, then
// LC_MESSAGES, then LANG; the first one set wins), turned into the three-letter language codes
// of the language files.
#pragma once
#include <string>

namespace platform {

// The three-letter code of a locale name such as "de_DE.UTF-8@euro"; "" when the language is
// not one the language files know by a code (also for "C" and "POSIX").
std::string LanguageCodeFromLocale(const std::string& locale);

// The code of the locale in force for messages; "" when none is set or it has no code.
std::string UserLanguageCode();

}  // namespace platform
