// LanguageSection: one loaded text section of one language, a numbered table of UTF-16 strings
// (8-bit sections widened) with optional colours, fonts, positions, frame times and an id table
// that maps other numbers to strings. Read from an IFF section file (FORM DATA, FORM LANG, then
// INFO and the TEXT, COLR, FONT, POSN, TIME and TKEY chunks; integers 32-bit little-endian).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/iff.h"
#include "core/text/wide_string.h"

constexpr IffTag IFF_TAG_DATA = MakeIffTag("DATA");
constexpr IffTag IFF_TAG_LANG = MakeIffTag("LANG");
constexpr IffTag IFF_TAG_INFO = MakeIffTag("INFO");
constexpr IffTag IFF_TAG_TEXT = MakeIffTag("TEXT");
constexpr IffTag IFF_TAG_COLR = MakeIffTag("COLR");
constexpr IffTag IFF_TAG_FONT = MakeIffTag("FONT");
constexpr IffTag IFF_TAG_POSN = MakeIffTag("POSN");
constexpr IffTag IFF_TAG_TIME = MakeIffTag("TIME");
constexpr IffTag IFF_TAG_TKEY = MakeIffTag("TKEY");

// The buffers that the INFO texts are read into.
constexpr size_t kLanguageInfoTextSize = 512;
// Ids of one TKEY entry; a file that gives more is malformed.
constexpr int kMaxTextKeyIds = 1000;
// Strings of one section; also never more than the bytes of the file could hold.
constexpr int kMaxSectionStrings = 1 << 20;

// Section, file and language names reach file paths ("language\" name "." code): only letters,
// digits, '_' and '-' are accepted, and at least one of them.
bool IsSafeLanguageName(const char* name);

// File, section and language names compare without regard to ASCII case.
bool LanguageNamesEqual(const std::string& a, const std::string& b);

// The language files' answer to a block they do not know at the position (tag): a warning
// from function, and the block is stepped over. False for a zero tag, where reading stops.
bool SkipUnexpectedLanguageBlock(Iff& iff, IffTag tag, const char* function);

class LanguageSection {
  public:
    struct TextKey {
        int stringIndex = 0;
        std::vector<int32_t> ids;  // at most kMaxTextKeyIds
    };

    LanguageSection();
    ~LanguageSection();
    LanguageSection(const LanguageSection&) = delete;
    LanguageSection& operator=(const LanguageSection&) = delete;

    // Looks for the file under file.code and "language\"file.code for each of codes in turn
    // (the manager passes the requested, the user's and the default code; empty and repeated
    // codes are skipped); the first that loads is read. With warn, a warning when none does.
    bool load(const char* file, const std::vector<std::string>& codes, bool warn = true);
    // Parses a section file already in memory; name is for messages. A file of malformed
    // structure is refused (false) with one error line naming the file and its first fault, and
    // the section is then empty; the language manager takes it as a missing file. A file without a
    // TEXT chunk is a section whose strings are all missing.
    bool read(const uint8_t* data, size_t size, const char* name);

    bool isLoaded() const { return loaded_; }
    const std::string& getFileName() const { return fileName_; }
    const std::string& getLanguage() const { return language_; }
    const std::string& getSectionName() const { return sectionName_; }
    int getCharSize() const { return charSize_; }
    int getStringCount() const { return stringCount_; }

    // With an id table, number is looked up among the ids; otherwise it is the string's index.
    // Null when there is no such string (an error unless quiet).
    const CWideString* getStr(int number, bool quiet = false) const;
    // The first string whose frame range holds frame, or null; index is -1 then.
    const CWideString* getStrForFrame(int frame, int* index) const;

    const std::vector<int32_t>& getColors() const { return colors_; }
    const std::vector<int32_t>& getFonts() const { return fonts_; }
    const std::vector<int32_t>& getXPositions() const { return xPositions_; }
    const std::vector<int32_t>& getYPositions() const { return yPositions_; }
    const std::vector<int32_t>& getFrameStarts() const { return frameStarts_; }
    const std::vector<int32_t>& getFrameEnds() const { return frameEnds_; }
    const std::vector<TextKey>& getTextKeys() const { return textKeys_; }

  private:
    const CWideString* stringAt(int index) const;  // null outside the table or for a missing string
    void loadText(Iff& iff, const uint8_t* data, size_t size);
    void loadWideText(Iff& iff, const uint8_t* data, size_t size);
    void readTable(Iff& iff, IffTag tag, std::vector<int32_t>* first, std::vector<int32_t>* second);
    void readTextKeys(Iff& iff);

    bool loaded_ = false;
    std::string fileName_;
    std::string language_;
    std::string sectionName_;
    int charSize_ = 0;
    int infoValue1_ = 0;  // stored by the files, read by nothing
    int infoValue2_ = 0;
    int stringCount_ = 0;
    std::vector<std::unique_ptr<CWideString>> strings_;  // empty until a TEXT chunk is read
    std::vector<int32_t> frameStarts_, frameEnds_;
    std::vector<int32_t> xPositions_, yPositions_;
    std::vector<int32_t> colors_;
    std::vector<int32_t> fonts_;
    std::vector<TextKey> textKeys_;
};
