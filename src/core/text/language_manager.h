// LanguageManager decides the user's language at start (the system locale, overridden by the
// UserLanguageCodeString setting), knows the languages listed in "language\langcode.iff", and
// loads text sections on demand: a section asked for in one language falls back to the user's
// language and then to the default "enu". Loaded sections stay until shutdown, so callers may
// keep the pointers they get. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/text/iff.h"
#include "core/text/language_section.h"

constexpr IffTag IFF_TAG_WIN3 = MakeIffTag("WIN3");
constexpr IffTag IFF_TAG_CODE = MakeIffTag("CODE");

// One language of langcode.iff. The record begins with its code, three lower-case letters and a
// NUL, so a record can stand wherever a code text is expected.
struct LanguageCode {
    LanguageCode(const char* code, uint8_t id, const char* name, const char* country);

    char code[4] = {};
    uint8_t id = 0;  // the translation link's number of the language; 0 for '?' in the file
    std::string name;
    std::string country;
};

namespace LanguageManager {

constexpr const char* kDefaultCode = "enu";
constexpr uint8_t kDefaultId = 101;
constexpr size_t kMaxCodeChunkSize = 1024;

// Once; later calls return at once.
void startup();
void shutdown();
bool isStarted();
// Counts the shutdowns: a caller that keeps section pointers compares it before using them again
// (a shutdown frees every section; a later startup loads new ones).
uint32_t generation();

// The section of file and section name (callers pass the same name for both) in a language (a
// code text or a record; null means the user's). force reloads; report makes a missing section
// fatal; exact accepts an already loaded section only in that language. The requested
// language's own file is tried before a loaded section of another language is returned. A file
// that is not found in a language is remembered as missing (and reported once) until the user's
// language changes or a load of it is forced.
LanguageSection* loadSection(const char* file, const char* language, const char* section, bool force, bool report,
                             bool exact);
LanguageSection* loadSection(const char* file, const LanguageCode* language, const char* section, bool force,
                             bool report, bool exact);
LanguageSection* findSection(const char* file, const char* language, const char* section, bool exact);

const LanguageCode* getUserLanguageCode();
// Three letters and a NUL ("" before a language is chosen).
const char* getUserLanguageCodeString();
void setUserLanguageCodeString(const char* code);
const char* getDefaultFileExtension();
// The built-in default record; null before startup.
const LanguageCode* getDefaultLanguageCode();
const char* getLanguageName();
uint8_t getLanguageId(const char* code);

void loadLanguageCodes();
// Parses a langcode.iff already in memory, adding its codes to the list (name for messages).
void readLanguageCodes(const uint8_t* data, size_t size, const char* name);
void setLanguageDefaults();
void preLoad();
// The sections preLoad loads, in its order: the named ones, "%dgen" and "skill%02d".
std::vector<std::string> preloadedSectionNames();

// The known languages, the last one of the file first and the built-in default last.
const std::deque<std::unique_ptr<LanguageCode>>& languageCodes();
// Loaded sections, newest first.
const std::deque<std::unique_ptr<LanguageSection>>& loadedSections();

}  // namespace LanguageManager
