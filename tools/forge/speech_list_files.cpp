/*
 * Packs ignored names and obscene words into the byte layouts of the two speech list files, and
 * writes both files with a small fixed set of entries.
 */
#include "forge/speech_list_files.h"

#include "core/app/speech_lists.h"
#include "forge/forge.h"

namespace forge {

std::vector<uint8_t> IgnoreListBytes(const std::vector<IgnoreRecord>& records) {
    std::vector<uint8_t> b;
    for (const IgnoreRecord& r : records) {
        std::vector<uint8_t> name(30, 0);
        // A name of 30 characters or more is cut and leaves no zero byte; a shorter one keeps the
        // zeros behind it.
        for (size_t i = 0; i < r.name.size() && i < 30; ++i) name[i] = uint8_t(r.name[i]);
        b.insert(b.end(), name.begin(), name.end());
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(r.serial >> (8 * k)));
    }
    return b;
}

std::vector<uint8_t> ObsceneListBytes(const std::vector<std::u16string>& words, const std::u16string& lineEnd) {
    std::vector<uint8_t> b;
    auto unit = [&](char16_t u) {
        // The line-end units pass through here too, and the sum is cut to 16 bits, so a high unit
        // wraps round.
        const uint16_t s = uint16_t(u + kObsceneShift);
        b.push_back(uint8_t(s));
        b.push_back(uint8_t(s >> 8));
    };
    for (const std::u16string& w : words) {
        for (char16_t u : w) unit(u);
        for (char16_t u : lineEnd) unit(u);
    }
    return b;
}

std::vector<IgnoreRecord> ForgedIgnoreList() { return {{"Pester", 0x0000BEEF}, {"Heckler", 0x0000BEF0}}; }

std::vector<std::u16string> ForgedObsceneWords() { return {u"drat", u"blast", u"\u304f\u305d"}; }

bool WriteSpeechListFiles(const std::string& dir, std::string* error) {
    return WriteFile(dir + "/" + kIgnoreListFile, IgnoreListBytes(ForgedIgnoreList()), error) &&
           WriteFile(dir + "/" + kObsceneListFile, ObsceneListBytes(ForgedObsceneWords()), error);
}

}  // namespace forge
