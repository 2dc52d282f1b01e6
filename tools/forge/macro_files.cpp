/*
 * Produces the text of the key name list and of raw macro files, and writes both for a player
 * folder. Macro text is joined without any checking, so odd input reaches the file as given.
 */
#include "forge/macro_files.h"

#include <cstdint>

#include "forge/forge.h"
#include "platform/keyboard.h"

namespace forge {

namespace {
constexpr uint32_t kKeyNameLines = 89;
}

std::string KeyNamesText() {
    std::string out;
    for (uint32_t scan = 0; scan < kKeyNameLines; ++scan) {
        // The scan code sits from bit 16 up in the argument, so code 30 is passed as 0x1E0000.
        out += platform::KeyNameText(scan << 16);
        out += '\n';
    }
    return out;
}

bool WriteKeyNames(const std::string& dir, std::string* error) {
    return WriteText(Join(dir, "keynames.txt"), KeyNamesText(), error);
}

std::string MacroFileText(const std::vector<RawMacro>& macros, const std::string& lineEnd) {
    std::string out;
    for (const RawMacro& m : macros) {
        out += m.header + lineEnd;
        for (const std::string& a : m.actions) out += a + lineEnd;
        out += "########" + lineEnd;
    }
    return out;
}

bool WriteMacroFile(const std::string& path, const std::string& rawText, std::string* error) {
    return WriteText(path, rawText, error);
}

}  // namespace forge
