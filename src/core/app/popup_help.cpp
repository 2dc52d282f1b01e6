/*
 * Turns popup help on unless the language name, compared in lower case, is "english"; a missing
 * name counts as another language, and a configured setting skips the choice.
 */
#include "core/app/popup_help.h"

#include <cctype>
#include <string>

#include "core/files/config.h"
#include "core/text/language_manager.h"

void InitPopupHelpDefault() {
    static bool chosen = false;
    if (chosen || g_settings.PopupHelpEnabledConfigured) return;
    chosen = true;
    LanguageManager::startup();
    std::string name = LanguageManager::getLanguageName() ? LanguageManager::getLanguageName() : "";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    g_settings.PopupHelpEnabled = name != "english";
}
