#include "core/app/speech_lists.h"

SpeechLists& GetSpeechLists() {
    static SpeechLists lists;
    return lists;
}
void LoadIgnoreAndObsceneLists() {}
bool SaveIgnoreOrObsceneList(int) { return false; }
bool IsIgnored(uint32_t) { return false; }
std::u16string ReadScrambledWideLine(std::FILE*, bool* eof) {
    if (eof) *eof = true;
    return {};
}
std::vector<IgnoreEntry> ParseIgnoreList(const uint8_t*, size_t) { return {}; }
std::vector<std::u16string> ParseObsceneList(const uint8_t*, size_t) { return {}; }
std::vector<uint8_t> WriteIgnoreList(const std::vector<IgnoreEntry>&) { return {}; }
std::vector<uint8_t> WriteObsceneList(const std::vector<std::u16string>&) { return {}; }
