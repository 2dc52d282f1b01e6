// "ignore.lst" and "mvobscene.lst", the player's two speech lists. "ignore.lst": 34-byte records,
// a 30-byte name (terminated within them unless a writer says otherwise) and a 32-bit
// little-endian serial. "mvobscene.lst": UTF-16LE words each followed by a line feed, every unit
// stored plus the client's shift. Writers may also break the files, which the client must survive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct IgnoreRecord {
    std::string name;  // up to 30 bytes are written; 30 leaves no terminator
    uint32_t serial = 0;
};

std::vector<uint8_t> IgnoreListBytes(const std::vector<IgnoreRecord>& records);
// lineEnd: the units after each word (LF by default; CR LF and CR are read as well).
std::vector<uint8_t> ObsceneListBytes(const std::vector<std::u16string>& words, const std::u16string& lineEnd = u"\n");

// The lists of the forged install: two ignored speakers and three words.
std::vector<IgnoreRecord> ForgedIgnoreList();
std::vector<std::u16string> ForgedObsceneWords();
// Both files into dir.
bool WriteSpeechListFiles(const std::string& dir, std::string* error = nullptr);

}  // namespace forge
