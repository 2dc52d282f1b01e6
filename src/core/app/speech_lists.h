// The player's two speech lists: the ignore list (speakers whose texts are dropped, by serial)
// and the player's own obscenity list (words the obscenity filter masks), read once at start-up
// and written when the options screen applies them.
//
// "ignore.lst": 34-byte records, a name of 30 bytes terminated within them and a 32-bit
// little-endian serial; at most 20 are read. "mvobscene.lst": UTF-16LE words each followed by a
// line feed, every unit stored plus kObsceneShift (modulo 65536); at most 80 words of 29 units.
// A short record or an odd last byte ends the reading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* kIgnoreListFile = "ignore.lst";
constexpr const char* kObsceneListFile = "mvobscene.lst";
constexpr size_t kIgnoreCapacity = 20;
constexpr size_t kIgnoreNameBytes = 30;
constexpr size_t kIgnoreRecordBytes = 34;
constexpr size_t kObsceneCapacity = 80;
constexpr size_t kObsceneWordUnits = 29;
// Our fixed shift of the units of "mvobscene.lst".
constexpr uint16_t kObsceneShift = 0x2A5D;

struct IgnoreEntry {
    std::string name;  // at most 29 characters
    uint32_t serial = 0;
};

struct SpeechLists {
    std::vector<IgnoreEntry> ignore;
    std::vector<std::u16string> obscene;
};
SpeechLists& GetSpeechLists();

// Empties both lists, reads both files through the file manager, and hands the words to the
// obscenity filter.
void LoadIgnoreAndObsceneLists();
// which 0: "mvobscene.lst"; 1: "ignore.lst"; others do nothing. Written through a temporary file
// renamed over the old one; false (logged) when it cannot be written.
bool SaveIgnoreOrObsceneList(int which);
bool IsIgnored(uint32_t serial);

// One word of "mvobscene.lst" (units unshifted, at most 29 kept); stops after a line feed or a
// carriage return (and its partner directly after it) or at the end. eof is set at the end.
std::u16string ReadScrambledWideLine(std::FILE* stream, bool* eof = nullptr);

// The parsers and writers of the two files, over bytes.
std::vector<IgnoreEntry> ParseIgnoreList(const uint8_t* data, size_t size);
std::vector<std::u16string> ParseObsceneList(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteIgnoreList(const std::vector<IgnoreEntry>& entries);
std::vector<uint8_t> WriteObsceneList(const std::vector<std::u16string>& words);
