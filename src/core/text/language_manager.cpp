/*
 * Keeps the known language codes and the text sections read so far, and finds a section in the
 * best language available. Startup makes the built-in default record, reads further codes from a
 * file, settles the user's code and then preloads the common sections. A later request goes
 * through loadSection, which tries loaded sections and the disk, language by language. All state
 * is in the globals below and no lock guards it. Returned pointers belong to the two lists:
 * shutdown frees everything, and a forced load can free one section.
 */
#include "core/text/language_manager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/file_manager.h"
#include "platform/locale.h"

namespace {

// Set at the very end of startup, so isStarted() is still false while sections are being
// preloaded.
bool g_started = false;
// Goes up at each shutdown, when all records and sections are freed, so a pointer kept from an
// earlier number is dead.
uint32_t g_generation = 0;
// Newest first. A code read from the file therefore hides the built-in record of the same code in
// FindCode, while g_default keeps pointing at the built-in one. The records are held by pointer,
// so their addresses stay put as the list grows.
std::deque<std::unique_ptr<LanguageCode>> g_codes;
const LanguageCode* g_default = nullptr;
const LanguageCode* g_user = nullptr;
// Up to three characters and a terminator; empty means that no language has been chosen yet.
char g_userCode[4] = {};
std::deque<std::unique_ptr<LanguageSection>> g_sections;
// Files looked for on disk in one language and not found ("file.code", lower case). Asking
// again does not search the disk again until the user's language changes or a load is forced.
std::set<std::string> g_misses;

const char* const kPreloadedSections[] = {"intro",   "gt_0000", "gt_1010",  "gt_2000", "gt_2310", "gt_2400",
                                          "gt_5000", "gt_5400", "skilname", "chat",    "options"};
constexpr int kGenSections = 6;  // "%dgen"
constexpr int kSkillSections = 46;  // "skill%02d"

// A code argument is read only up to its third character.
std::string CodeOf(const char* code) { return code ? std::string(code, strnlen(code, 3)) : std::string(); }

// Returns the first match, which is the record added last when a code occurs twice.
const LanguageCode* FindCode(const std::string& code) {
    for (const auto& record : g_codes) {
        if (LanguageNamesEqual(record->code, code)) return record.get();
    }
    return nullptr;
}

// An empty code stands for no language and matches nothing, which lets findSection pass on to its
// fall-backs.
LanguageSection* FindLoaded(const std::string& file, const std::string& code, const std::string& section) {
    if (code.empty()) return nullptr;
    for (const auto& s : g_sections) {
        if (LanguageNamesEqual(s->getFileName(), file) && LanguageNamesEqual(s->getLanguage(), code) &&
            LanguageNamesEqual(s->getSectionName(), section)) {
            return s.get();
        }
    }
    return nullptr;
}

// A freshly read section joins the list, unless the same file, language and section is already
// there (a file whose INFO names another language than its extension): then that one is kept,
// so that asking again does not pile up copies.
LanguageSection* Adopt(std::unique_ptr<LanguageSection> section) {
    // Looked up before the move, while the new section's names can still be read. If a match is
    // found, the new section is freed on return.
    LanguageSection* same = FindLoaded(section->getFileName(), section->getLanguage(), section->getSectionName());
    if (same) return same;
    g_sections.push_front(std::move(section));
    return g_sections.front().get();
}

std::string Lowered(const std::string& text) {
    std::string out = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char may give for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string MissKey(const std::string& file, const std::string& code) { return Lowered(file + "." + code); }

// One step of the fall-back chain: the section read from file in code, unless that file is known
// to be missing. looked is set when the disk was searched.
std::unique_ptr<LanguageSection> ReadFromDisk(const char* file, const std::string& code, bool& looked) {
    // The key holds file and language but no section, so one failed load rules out the whole file
    // in that language. In that case looked keeps its value.
    if (code.empty() || g_misses.count(MissKey(file, code))) return nullptr;
    looked = true;
    auto section = std::make_unique<LanguageSection>();
    if (section->load(file, {code}, false)) return section;
    g_misses.insert(MissKey(file, code));
    return nullptr;
}

// The set is sorted, so all keys of one file stand together from lower_bound on. The dot in the
// prefix keeps "chat" from also removing the misses of a file named "chat2".
void ForgetMisses(const char* file) {
    std::string prefix = Lowered(std::string(file) + ".");
    for (auto it = g_misses.lower_bound(prefix); it != g_misses.end() && it->rfind(prefix, 0) == 0;)
        it = g_misses.erase(it);
}

}  // namespace

// Takes at most three characters, in lower case, and writes no terminator itself. Null texts
// become empty strings.
LanguageCode::LanguageCode(const char* code_, uint8_t id_, const char* name_, const char* country_)
    : id(id_), name(name_ ? name_ : ""), country(country_ ? country_ : "") {
    for (int i = 0; i < 3 && code_ && code_[i]; ++i)
        code[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(code_[i])));
}

namespace LanguageManager {

void startup() {
    if (g_started) return;
    // Made before the file is read, so there is a default record even when the file is missing.
    g_codes.push_front(std::make_unique<LanguageCode>(kDefaultCode, kDefaultId, "English", "United States"));
    g_default = g_codes.front().get();
    loadLanguageCodes();
    // Runs once before the configured code is looked at, so a language is already chosen if that
    // setting is absent or refused.
    setLanguageDefaults();
    std::string wanted;
    if (getMVCfgDirective(ConfigKey::UserLanguageCodeString, wanted) && !wanted.empty()) {
        // Cut to three characters before the check, so only the part that will be used is judged:
        // "ENUS" counts as "ENU".
        wanted = CodeOf(wanted.c_str());
        if (IsSafeLanguageName(wanted.c_str())) {
            setUserLanguageCodeString(wanted.c_str());
            // Needed again because setUserLanguageCodeString changes only the text; this call
            // looks up the matching g_user record, or goes back to the default code.
            setLanguageDefaults();
        } else {
            MVReport::warning("LanguageManager::startup: ignoring UserLanguageCodeString '%s'.\n", wanted.c_str());
        }
    }
    MVReport::message("LanguageManager::findSupportedLanguages.\n");
    preLoad();
    MVReport::message("LanguageManager::startup: user language set to '%s'.\n", g_userCode);
    g_started = true;
}

void shutdown() {
    // Everything is freed even after a start that did not finish.
    ++g_generation;
    g_sections.clear();
    g_misses.clear();
    // Frees the records that g_default and g_user point to, so both are cleared right after.
    g_codes.clear();
    g_default = nullptr;
    g_user = nullptr;
    g_userCode[0] = 0;
    g_started = false;
}

bool isStarted() { return g_started; }

uint32_t generation() { return g_generation; }

void setUserLanguageCodeString(const char* code) {
    // Copied first, so the argument may even be g_userCode itself, which is wiped below.
    std::string c = CodeOf(code);
    if (!LanguageNamesEqual(c, g_userCode)) g_misses.clear();  // a new language may find other files
    // Clears all four bytes, so a shorter code leaves no tail of the old one and the last byte
    // stays a terminator.
    std::memset(g_userCode, 0, sizeof g_userCode);
    std::memcpy(g_userCode, c.data(), c.size());
    MVReport::message("LanguageManager::setUserLanguageCodeString: userLanguageCodeString='%s'.\n", g_userCode);
}

const LanguageCode* getUserLanguageCode() { return g_user; }
const char* getUserLanguageCodeString() { return g_userCode; }
const LanguageCode* getDefaultLanguageCode() { return g_default; }

// Needs the default record, so it may be called only after startup has made it and before
// shutdown.
const char* getDefaultFileExtension() {
    if (!g_default) {
        MVReport::fatal(
            "LanguageManager::getDefaultFileExtension: shouldn't really be here. perhaps 'defaultLanguageCode' was not "
            "set?\n");
    }
    return g_default->code;
}

// Looks the user's code up afresh instead of using g_user, and gives the default language's name
// when no record matches.
const char* getLanguageName() {
    const LanguageCode* record = FindCode(g_userCode);
    if (!record) record = g_default;
    if (!record)
        MVReport::fatal("LanguageManager::getLanguageName: cannot get language name. would be returning NULL.\n");
    return record->name.c_str();
}

// Null asks for the user's language and gives 0 if none is set; an unknown code gives the default
// id instead.
uint8_t getLanguageId(const char* code) {
    if (!code) return g_user ? g_user->id : 0;
    if (const LanguageCode* record = FindCode(CodeOf(code))) return record->id;
    return g_default ? g_default->id : kDefaultId;
}

// Tries the language folder first, then the bare name. If both give no bytes, the list keeps only
// what it already had, which during startup is the built-in record.
void loadLanguageCodes() {
    const char* shown = "langcode.iff";
    std::string name = "language\\langcode.iff";
    std::vector<uint8_t> bytes = FileManager::load(name);
    if (bytes.empty()) {
        name = shown;
        bytes = FileManager::load(name);
    }
    if (bytes.empty()) {
        MVReport::warning("LanguageManager::loadLanguageCodes: file '%s'. no bytes read.\n", shown);
    } else {
        MVReport::message("LanguageManager::loadLanguageCodes: loaded %d bytes from file '%s'.\n",
                          static_cast<int>(bytes.size()), shown);
        readLanguageCodes(bytes.data(), bytes.size(), name.c_str());
    }
    MVReport::message("LanguageManager::loadLanguageCodes: loaded language codes.\n");
}

// Goes down through three nested FORMs and adds one record for each CODE chunk of acceptable size:
// code, id, language name, country name.
void readLanguageCodes(const uint8_t* data, size_t size, const char* name) {
    const char* function = "LanguageManager::loadLanguageCodes:";
    Iff iff(data, size);
    iff.setFileName(name);
    iff.enterForm(IFF_TAG_DATA);
    iff.enterForm(IFF_TAG_LANG);
    iff.enterForm(IFF_TAG_WIN3);
    while (!iff.atEndOfBlock()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == IFF_TAG_CODE) {
            iff.enterChunk(tag);
            // This limit is also the size of the three buffers below, so a string that lies inside
            // the chunk with its terminator fits its buffer.
            if (iff.getLastChunkSize() > kMaxCodeChunkSize) {
                iff.reportError(function, "Ignoring Unusually large CHUNK CODE.", false);
                iff.exitChunk(tag, false);
                continue;
            }
            char code[kMaxCodeChunkSize], language[kMaxCodeChunkSize], country[kMaxCodeChunkSize];
            iff.readString(code, sizeof code);
            // The id is stored little-endian, unlike the block sizes around it.
            int id = iff.readInt32(false);
            iff.readString(language, sizeof language);
            iff.readString(country, sizeof country);
            iff.exitChunk(tag, false);
            // Only the low byte counts, so 0x0112 becomes 0x12. A byte equal to '?' (0x3F) is
            // stored as 0.
            uint8_t idByte = static_cast<uint8_t>(id & 0xFF);
            if (idByte == '?') idByte = 0;
            // Added at the front, so the last chunk in the file becomes the first record searched.
            g_codes.push_front(std::make_unique<LanguageCode>(code, idByte, language, country));
        } else if (!SkipUnexpectedLanguageBlock(iff, tag, function)) {
            // The helper must move the position on whenever it returns true, or this loop would
            // not end.
            break;
        }
    }
    // Left in reverse order of entry. Each exit goes to its block's end, so this also holds after
    // the loop was left early.
    iff.exitForm(IFF_TAG_WIN3);
    iff.exitForm(IFF_TAG_LANG);
    iff.exitForm(IFF_TAG_DATA);
}

void setLanguageDefaults() {
    MVReport::message("LanguageManager::setLanguageDefaults: start...\n");
    // A code that is already set is kept, so the system's language counts only when nothing was
    // chosen before.
    if (!g_userCode[0]) {
        std::string system = platform::UserLanguageCode();
        if (system.empty() || !IsSafeLanguageName(system.c_str())) system = g_default ? g_default->code : kDefaultCode;
        setUserLanguageCodeString(system.c_str());
    }
    // A code without a record, such as "xyz", is replaced by the default code, and the second
    // lookup then finds the record made in startup.
    g_user = FindCode(g_userCode);
    if (!g_user) {
        MVReport::warning(
            "LanguageManager::setLanguageDefaults: Your O.S. is currently running in a language not supported by the "
            "Translation Server. Text may not be translated for you.\n");
        setUserLanguageCodeString(kDefaultCode);
        g_user = FindCode(g_userCode);
    }
    MVReport::message("LanguageManager::setLanguageDefaults: stop...\n");
}

// Fills the list ahead of use, each name serving as both file and section. Missing sections are
// not fatal here, and the user's language may be replaced by the default one.
void preLoad() {
    MVReport::message("LanguageManager::preLoad.\n");
    MVReport::message("LanguageManager::preLoad: user language set to '%s'.\n", g_userCode);
    for (const std::string& n : preloadedSectionNames())
        loadSection(n.c_str(), g_userCode, n.c_str(), false, false, false);
}

// Gives 63 names: the 11 listed above, "1gen" to "6gen" and "skill01" to "skill46".
std::vector<std::string> preloadedSectionNames() {
    std::vector<std::string> names(std::begin(kPreloadedSections), std::end(kPreloadedSections));
    char name[16];
    for (int i = 1; i <= kGenSections; ++i) {
        std::snprintf(name, sizeof name, "%dgen", i);
        names.push_back(name);
    }
    for (int i = 1; i <= kSkillSections; ++i) {
        std::snprintf(name, sizeof name, "skill%02d", i);
        names.push_back(name);
    }
    return names;
}

// Searches loaded sections only and never touches the disk. The order is the language asked for,
// then the user's, then the default. With a null language an exact search finds nothing, while a
// loose one starts at the user's.
LanguageSection* findSection(const char* file, const char* language, const char* section, bool exact) {
    if (!file || !section) return nullptr;
    if (LanguageSection* s = FindLoaded(file, CodeOf(language), section)) return s;
    if (exact) return nullptr;
    if (LanguageSection* s = FindLoaded(file, g_userCode, section)) return s;
    return FindLoaded(file, g_default ? g_default->code : kDefaultCode, section);
}

LanguageSection* loadSection(const char* file, const LanguageCode* language, const char* section, bool force,
                             bool report, bool exact) {
    return loadSection(file, language ? language->code : nullptr, section, force, report, exact);
}

// Returns a section in the best language it can get, or null. Asked for "fra" with user "deu" and
// default "enu", it tries "fra" loaded, then "fra" on disk. Unless exact is set, it next takes any
// loaded "deu" or "enu" section. Last come "deu" and then "enu", each first as loaded, then from
// disk.
LanguageSection* loadSection(const char* file, const char* language, const char* section, bool force, bool report,
                             bool exact) {
    // Names and codes become parts of file names: nothing but plain name characters gets that far.
    std::string code = language ? CodeOf(language) : std::string(g_userCode);
    if (!IsSafeLanguageName(file) || !IsSafeLanguageName(section) || !IsSafeLanguageName(code.c_str())) {
        MVReport::error("LanguageManager::loadSection: refusing section '%s' of file '%s' in language '%s'.\n",
                        section ? section : "", file ? file : "", code.c_str());
        return nullptr;
    }
    if (force) {
        MVReport::warning("LanguageManager::loadSection: forcing load of section '%s' from file '%s'\n", section, file);
        // Found in the same order as a loose request, so when the language asked for is not
        // loaded, the section dropped may be in the user's or the default language.
        if (LanguageSection* old = findSection(file, code.c_str(), section, false)) {
            for (auto it = g_sections.begin(); it != g_sections.end(); ++it) {
                if (it->get() == old) {
                    // Frees the section, so pointers to it handed out earlier are dead. The loop
                    // must stop here because the erase makes the iterator invalid.
                    g_sections.erase(it);
                    break;
                }
            }
        }
        // Clears the misses of this file in all languages, or ReadFromDisk would skip files that
        // have appeared since.
        ForgetMisses(file);
    }
    if (LanguageSection* s = findSection(file, code.c_str(), section, true)) return s;

    // The language asked for first: its own file wins over a loaded section of another language.
    bool looked = false;
    if (auto fresh = ReadFromDisk(file, code, looked)) return Adopt(std::move(fresh));
    // A loose request prefers any loaded section to another disk search, so a loaded default
    // section wins over a user's file not yet read.
    if (!exact) {
        if (LanguageSection* s = findSection(file, code.c_str(), section, false)) return s;
    }
    std::vector<std::string> rest;
    for (std::string fallback : {std::string(g_userCode), std::string(g_default ? g_default->code : kDefaultCode)}) {
        // Leaves out the language already tried and a repeat: asked for "fra" with both user and
        // default "enu", the list holds "enu" once.
        if (!LanguageNamesEqual(fallback, code) && (rest.empty() || !LanguageNamesEqual(rest.back(), fallback)))
            rest.push_back(fallback);
    }
    for (const std::string& fallback : rest) {
        // An exact request for a language without its own file gets the fall-back section too;
        // one already loaded is not read again.
        if (LanguageSection* s = FindLoaded(file, fallback, section)) return s;
        // Adopt may hand back a section loaded earlier instead of the fresh one, so only its
        // result may be used.
        if (auto fresh = ReadFromDisk(file, fallback, looked)) return Adopt(std::move(fresh));
    }
    // Reported when the disk was searched: a miss that is remembered is not logged again.
    if (looked) MVReport::warning("LanguageSection::load: cannot load from file '%s'.\n", file);
    // Without report, a missing section is simply a null that the caller has to handle.
    if (report) {
        char detail[MVReport::kBufferSize];
        std::snprintf(detail, sizeof detail, "no section <%s> found for language <%s> in file <%s>.\n", section,
                      g_userCode, file);
        MVReport::fatal("LanguageManager::loadSection: %s\n", detail);
    }
    return nullptr;
}

// Both lists run newest first, as all additions go to the front. The references follow later loads
// and are empty after shutdown.
const std::deque<std::unique_ptr<LanguageCode>>& languageCodes() { return g_codes; }
const std::deque<std::unique_ptr<LanguageSection>>& loadedSections() { return g_sections; }

}  // namespace LanguageManager
