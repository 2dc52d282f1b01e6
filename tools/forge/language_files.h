// The language files of the forged install: "language\langcode.iff" with the known languages,
// and text section files "language\<section>.<code>" in 8-bit and UTF-16 form. The demo install
// has enu, deu and jpn, every section that the client loads at its start in enu and one of them
// (skilname) in deu, so that a German user sees both a German section and the fall-back to enu;
// jpn has no sections of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct LanguageCodeEntry {
    std::string code;
    uint32_t id = 0;
    std::string name;
    std::string country;  // the reader wants at least 3 characters in the last string
};

struct LanguageTextKey {
    int32_t stringIndex = 0;
    std::vector<int32_t> ids;
};

struct LanguageSectionDesc {
    std::string language;  // the INFO code, also the file's extension
    std::string name;  // the INFO section name, also the file's name
    int32_t charSize = 2;  // 1: each unit is written as one byte (Windows-1252); 2: UTF-16
    std::vector<std::u16string> texts;
    // Optional tables, one record per text when present.
    std::vector<uint32_t> colors;  // 0xRRGGBB, written as red, green, blue
    std::vector<int32_t> fonts;
    std::vector<std::pair<int32_t, int32_t>> positions;
    std::vector<std::pair<int32_t, int32_t>> frames;
    std::vector<LanguageTextKey> keys;
};

std::vector<LanguageCodeEntry> DemoLanguageCodes();
std::vector<LanguageSectionDesc> DemoLanguageSections();

std::vector<uint8_t> LanguageCodesFile(const std::vector<LanguageCodeEntry>& codes);
std::vector<uint8_t> LanguageSectionFile(const LanguageSectionDesc& desc);

// Writes "<dir>/language/<name>.<language>".
bool WriteLanguageSection(const std::string& dir, const LanguageSectionDesc& desc, std::string* error);
// The whole demo set: langcode.iff and the demo sections.
bool WriteLanguageFiles(const std::string& dir, std::string* error);

}  // namespace forge
