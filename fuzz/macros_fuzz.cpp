// "keynames.txt" with "macros.txt" on arbitrary bytes: the first two bytes (big-endian) give the
// length of the key-name text, the rest is the macro text. Every parsed macro must stay within its
// bounds, and what SaveMacros would write must read back to the same text (with the platform's
// key names, which it writes).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/macros.h"

namespace {

void CheckBounds(const std::vector<Macro>& macros) {
    for (const Macro& m : macros) {
        if (m.actionCount < 0 || m.actionCount > kMaxMacroActions) std::abort();
        if ((m.ctrl | m.alt | m.shift) & ~1) std::abort();
        if ((m.keyData >> 16) >= uint32_t(kKeyNameCount)) std::abort();
        for (int32_t a = 0; a < m.actionCount; ++a) {
            const MacroStep& s = m.actions[size_t(a)];
            if (s.type < 0 || s.type >= MacroAction::Count) std::abort();
            if (s.text.size() > kMaxMacroLineBytes) std::abort();
            MacroDelayTicks(s.text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min(size - 2, size_t(data[0]) << 8 | data[1]);
    const std::string_view keyText(reinterpret_cast<const char*>(data) + 2, split);
    const std::string_view macroText(reinterpret_cast<const char*>(data) + 2 + split, size - 2 - split);

    std::array<std::string, kKeyNameCount> names;
    ParseKeyNames(keyText, names);
    for (const std::string& n : names)
        if (n.size() > kMaxMacroLineBytes) std::abort();
    const std::vector<Macro> withNames = ParseMacroText(macroText, names);
    CheckBounds(withNames);
    FormatMacroText(withNames);

    const std::array<std::string, kKeyNameCount> none;
    const std::vector<Macro> plain = ParseMacroText(macroText, none);
    CheckBounds(plain);
    const std::string saved = FormatMacroText(plain);
    const std::vector<Macro> back = ParseMacroText(saved, none);
    if (back.size() != plain.size()) std::abort();
    if (FormatMacroText(back) != saved) std::abort();
    return 0;
}
