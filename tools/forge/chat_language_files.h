// The forged install's "chat" text section (enu): menu labels, dialog titles and prompts, the
// texts of the numbered chat messages with their placeholders, the short command keywords and
// the welcome line, which shows a unit that the chat's font has no glyph for.
#pragma once
#include <string>

#include "forge/language_files.h"

namespace forge {

// Strings 0 to 105 (62 to 64 and 91 are unused fillers).
LanguageSectionDesc ChatLanguageSection();
bool WriteChatLanguageFiles(const std::string& dir, std::string* error);

}  // namespace forge
