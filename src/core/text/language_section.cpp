/*
 * Finds one text section's file on the search paths, checks it against its IFF structure and
 * answers string look-ups from it. Control runs from load, which builds the candidate names, to
 * read, which takes the INFO chunk first because its string count and character size steer the
 * reading of the chunks after it. The chunk readers report faults to the shared Iff object, and
 * read decides from its failed state whether the whole file is kept or dropped. Look-ups return
 * pointers into the section's own strings, so they last only until the section is destroyed or
 * read again.
 */
#include "core/text/language_section.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "platform/file_system.h"

namespace {

// Only '/' counts as a separator; a path without one is returned whole.
const char* SectionSourceFileName() {
    const char* name = __FILE__;
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

constexpr size_t kMaxSafeNameLength = 64;

// Whether a name can be found on the search paths, as FileManager::open would find it (as given
// or ignoring case), but without its report of a failed open: the fall-back chain tries several
// names per section, most of which are expected to be missing. Without search paths the file
// manager is not started yet, and only its own look-up can tell.
bool OnSearchPaths(const std::string& name) {
    std::vector<std::string> folders = FileManager::searchPaths();
    if (folders.empty()) return true;
    std::string native = FileManager::NativeName(name);
    for (const std::string& folder : folders)
        if (!platform::fs::FindIgnoringCase(folder, native).empty()) return true;
    return false;
}

}  // namespace

// Dots, slashes and colons are refused, so a name cannot add a folder or a second extension to the
// path that load builds. The ranges are spelled out so that the C locale has no say in what counts
// as a letter.
bool IsSafeLanguageName(const char* name) {
    if (!name || !*name) return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p, ++length) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        // length is the number of characters before this one, so a name of 64 passes and the 65th
        // character refuses it.
        if (!ok || length >= kMaxSafeNameLength) return false;
    }
    return true;
}

bool LanguageNamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative value other than EOF, which a
        // plain char above 127 may be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Callers loop over blocks, so this must either move past the block or return false; otherwise the
// loop would meet the same tag again. A FORM is entered and left at once, which passes over
// everything inside it.
bool SkipUnexpectedLanguageBlock(Iff& iff, IffTag tag, const char* function) {
    if (tag == 0) {
        iff.reportError(function, "Very Strange Error. Maybe Premature EOF?", false);
        return false;
    }
    iff.reportError(function, "Ignoring Unexpected FORM or CHUNK.", false);
    if (tag == IFF_TAG_FORM) {
        iff.enterForm(0);
        iff.exitForm(0);
    } else {
        iff.enterChunk(tag);
        iff.exitChunk(tag, false);
    }
    return true;
}

LanguageSection::LanguageSection() = default;
LanguageSection::~LanguageSection() = default;

bool LanguageSection::load(const char* file, const std::vector<std::string>& codes, bool warn) {
    if (!IsSafeLanguageName(file)) {
        MVReport::error("LanguageSection::load: refusing file name '%s'.\n", file ? file : "");
        return false;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        bool tried = false;
        for (size_t k = 0; k < i; ++k) tried = tried || LanguageNamesEqual(codes[k], code);
        if (code.empty() || tried) continue;
        // A refused code costs only its own turn; a refused file name above ends the call, since
        // every candidate contains it.
        if (!IsSafeLanguageName(code.c_str())) {
            MVReport::error("LanguageSection::load: refusing language code '%s'.\n", code.c_str());
            continue;
        }
        for (const std::string& prefix : {std::string(), std::string("language\\")}) {
            std::string name = prefix + file + "." + code;
            if (!OnSearchPaths(name)) continue;
            std::vector<uint8_t> bytes = FileManager::load(name);
            // An empty result counts as not found, and the search goes on.
            if (bytes.empty()) continue;
            fileName_ = file;
            // A damaged file ends the search: later codes are not tried, and the warning below is
            // not given because read has already reported the fault.
            if (!read(bytes.data(), bytes.size(), name.c_str())) return false;
            MVReport::outputText(
                "LanguageSection::load: loaded section '%s' of language '%s' from file '%s' (%d strings).\n",
                sectionName_.c_str(), language_.c_str(), name.c_str(), stringCount_);
            return true;
        }
    }
    if (warn) MVReport::warning("LanguageSection::load: cannot load from file '%s'.\n", file);
    return false;
}

bool LanguageSection::read(const uint8_t* data, size_t size, const char* name) {
    const char* function = "LanguageSection::load:";
    loaded_ = false;
    Iff iff(data, size);
    iff.setFileName(name);
    // Faults have to come back through failed() so that read can refuse the file itself.
    iff.setFatalErrors(false);
    auto clearTables = [&] {
        strings_.clear();
        frameStarts_.clear();
        frameEnds_.clear();
        xPositions_.clear();
        yPositions_.clear();
        colors_.clear();
        fonts_.clear();
        textKeys_.clear();
    };
    // A damaged file is refused whole with one line: its window goes without its texts.
    auto refuse = [&] {
        // The INFO values read so far stay in their fields, but with the tables empty stringAt
        // finds nothing whatever stringCount_ says.
        clearTables();
        MVReport::error("LanguageSection::load: the file '%s' is damaged and not used: %s\n", name ? name : "",
                        iff.firstError().c_str());
        return false;
    };
    iff.enterForm(IFF_TAG_DATA);
    iff.enterForm(IFF_TAG_LANG);
    iff.enterChunk(IFF_TAG_INFO);
    char text[kLanguageInfoTextSize];
    iff.readString(text, sizeof text);
    // The language is what the file states, not the code in its name. The copy is taken here
    // because the same buffer is used again for the section name.
    language_ = text;
    charSize_ = iff.readInt32(false);
    infoValue1_ = iff.readInt32(false);
    iff.readString(text, sizeof text);
    sectionName_ = text;
    infoValue2_ = iff.readInt32(false);
    stringCount_ = iff.readInt32(false);
    if (iff.failed()) return refuse();
    if (iff.charsLeft() != 0) iff.reportError(function, "Extra data in CHUNK INFO.", true);
    if (!iff.failed()) iff.exitChunk(IFF_TAG_INFO, true);
    // The size picks the TEXT reader below: 1 for bytes, 2 for 16-bit units.
    if (!iff.failed() && charSize_ != 1 && charSize_ != 2) iff.reportError(function, "Illegal character size.", true);
    if (!iff.failed() && stringCount_ < 1) iff.reportError(function, "stringCount <= 0.", true);
    // The tables and the TEXT chunk are each checked against the count as they are read; a
    // file may hold INFO alone.
    if (!iff.failed() && stringCount_ > kMaxSectionStrings)
        iff.reportError(function, "stringCount larger than the file can hold.", true);
    if (iff.failed()) return refuse();
    // An object may be read twice, and the new file may lack chunks that the old one had; without
    // this the old tables would remain beside the new strings.
    clearTables();

    while (!iff.failed() && !iff.atEndOfBlock()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == IFF_TAG_COLR || tag == IFF_TAG_FONT || tag == IFF_TAG_POSN || tag == IFF_TAG_TIME) {
            if (!iff.enterChunk(tag)) break;
            if (tag == IFF_TAG_COLR)
                readTable(iff, tag, &colors_, nullptr);
            else if (tag == IFF_TAG_FONT)
                readTable(iff, tag, &fonts_, nullptr);
            else if (tag == IFF_TAG_POSN)
                readTable(iff, tag, &xPositions_, &yPositions_);
            else
                readTable(iff, tag, &frameStarts_, &frameEnds_);
            iff.exitChunk(tag, true);
        } else if (tag == IFF_TAG_TKEY) {
            if (!iff.enterChunk(tag)) break;
            readTextKeys(iff);
            iff.exitChunk(tag, true);
        } else if (tag == IFF_TAG_TEXT) {
            if (!iff.enterChunk(tag)) break;
            // Both loaders work on the raw bytes and use iff only to report, so its position does
            // not move through the chunk. That is why the chunk is left with false here, while the
            // table chunks, consumed through iff, pass true.
            if (charSize_ == 1)
                loadText(iff, iff.getCurrentPointer(), iff.getLastChunkSize());
            else
                loadWideText(iff, iff.getCurrentPointer(), iff.getLastChunkSize());
            iff.exitChunk(tag, false);
        } else if (!SkipUnexpectedLanguageBlock(iff, tag, function)) {
            break;
        }
    }
    if (!iff.failed()) iff.exitForm(IFF_TAG_LANG);
    if (!iff.failed()) iff.exitForm(IFF_TAG_DATA);
    // Faults from the chunk readers are caught here, including those found after a reader had
    // already stored its table.
    if (iff.failed()) return refuse();
    loaded_ = true;
    return true;
}

// COLR, FONT, POSN and TIME: count records of one, three or two values. A chunk given again
// replaces the first one's table.
void LanguageSection::readTable(Iff& iff, IffTag tag, std::vector<int32_t>* first, std::vector<int32_t>* second) {
    std::vector<int32_t> a, b;
    size_t count = static_cast<size_t>(stringCount_);
    // Reserved for what the chunk can hold: the count alone may promise far more.
    size_t recordBytes = tag == IFF_TAG_COLR ? 12 : second ? 8 : 4;
    // With a count of 1000 and a TIME chunk of 80 bytes, room is 80 / 8 = 10 records.
    size_t room = std::min(count, static_cast<size_t>(iff.charsLeft()) / recordBytes);
    a.reserve(room);
    if (second) b.reserve(room);
    for (size_t i = 0; i < count && !iff.failed(); ++i) {
        if (tag == IFF_TAG_COLR) {
            uint32_t red = static_cast<uint32_t>(iff.readInt32(false));
            uint32_t green = static_cast<uint32_t>(iff.readInt32(false));
            uint32_t blue = static_cast<uint32_t>(iff.readInt32(false));
            // Packed as 0xRRGGBB: 255, 128, 0 gives 16711680 + 32768 + 0 = 0xFF8000. The sum is
            // unsigned so that out-of-range components wrap instead of overflowing a signed int.
            a.push_back(static_cast<int32_t>(red * 65536u + green * 256u + blue));
        } else {
            a.push_back(iff.readInt32(false));
            if (second) b.push_back(iff.readInt32(false));
        }
    }
    *first = std::move(a);
    if (second) *second = std::move(b);
}

void LanguageSection::readTextKeys(Iff& iff) {
    std::vector<TextKey> keys;
    // An entry takes at least 8 bytes, its string index and its id count, which bounds the
    // reservation by the chunk's size.
    keys.reserve(std::min(static_cast<size_t>(stringCount_), static_cast<size_t>(iff.charsLeft()) / 8));
    for (int i = 0; i < stringCount_ && !iff.failed(); ++i) {
        TextKey key;
        key.stringIndex = iff.readInt32(false);
        int n = iff.readInt32(false);
        // Checked before the reserve below, where a negative count would turn into a huge size.
        // The string index is not checked here; stringAt does that at look-up.
        if (n < 0 || n > kMaxTextKeyIds) {
            iff.reportError("LanguageSection::load:", "TKEY id count above 1000.", true);
            return;
        }
        key.ids.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) key.ids.push_back(iff.readInt32(false));
        keys.push_back(std::move(key));
    }
    textKeys_ = std::move(keys);
}

void LanguageSection::loadText(Iff& iff, const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    // Every string takes at least its terminator.
    if (static_cast<uint64_t>(stringCount_) > size) {
        iff.reportError("LanguageSection::loadText:", "NOT ENOUGH DATA! Check string count.", true);
        return;
    }
    std::vector<std::unique_ptr<CWideString>> strings(static_cast<size_t>(stringCount_));
    for (auto& string : strings) {
        // The terminator is sought within the chunk before the text is handed on as a C string.
        // With a count of 3 the bytes "A", 0, 0, "B", 0 give "A", an empty string and "B".
        const void* nul = p < end ? std::memchr(p, 0, static_cast<size_t>(end - p)) : nullptr;
        if (!nul) {
            iff.reportError("LanguageSection::loadText:", "NOT ENOUGH DATA! Check string count.", true);
            return;
        }
        string = std::make_unique<CWideString>(reinterpret_cast<const char*>(p));
        p = static_cast<const uint8_t*>(nul) + 1;
    }
    if (p < end) iff.reportError("LanguageSection::loadText:", "TOO MUCH DATA! Check string count.", true);
    strings_ = std::move(strings);
}

void LanguageSection::loadWideText(Iff& iff, const uint8_t* data, size_t size) {
    // A chunk of 7 bytes is read as 6, three units.
    ByteReader reader(data, size / 2 * 2);  // counted in units; an odd last byte is not one
    if (static_cast<uint64_t>(stringCount_) > size / 2) {
        iff.reportError("LanguageSection::loadText:", "NOT ENOUGH DATA! Check string count.", true);
        return;
    }
    std::vector<std::unique_ptr<CWideString>> strings(static_cast<size_t>(stringCount_));
    std::u16string text;
    for (auto& string : strings) {
        text.clear();
        for (;;) {
            // Reached when a string has no zero unit before the end; the strings gathered so far
            // are dropped with the local vector.
            if (reader.remaining() < 2) {
                iff.reportError("LanguageSection::loadText:", "NOT ENOUGH DATA! Check string count.", true);
                return;
            }
            char16_t unit = reader.u16le();
            if (unit == 0) break;
            text.push_back(unit);
        }
        string = std::make_unique<CWideString>(text.c_str());
    }
    if (reader.remaining() >= 2)
        iff.reportError("LanguageSection::loadText:", "TOO MUCH DATA! Check string count.", true);
    strings_ = std::move(strings);
}

const CWideString* LanguageSection::stringAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= strings_.size()) return nullptr;
    return strings_[static_cast<size_t>(index)].get();
}

// When there is an id table it alone decides, and a plain index is not tried. With an entry of
// string index 2 and ids 100 and 101, getStr(101) gives string 2, while getStr(2) gives null
// unless some entry lists 2.
const CWideString* LanguageSection::getStr(int number, bool quiet) const {
    if (!textKeys_.empty()) {
        for (const TextKey& key : textKeys_) {
            bool listed = false;
            for (int32_t id : key.ids) listed = listed || id == number;
            if (!listed) continue;
            if (const CWideString* s = stringAt(key.stringIndex)) return s;
            // The first entry that lists the number settles it, even if its string is missing.
            break;
        }
        if (!quiet) MVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
        return nullptr;
    }
    if (number < 0 || number >= stringCount_) {
        if (!quiet) {
            MVReport::error("FILE:%s, Function:LanguageSection::getStr: given string number (%d) out of range (0-%d)\n",
                            SectionSourceFileName(), number, stringCount_ - 1);
        }
    } else if (const CWideString* s = stringAt(number)) {
        return s;
    }
    if (!quiet) {
        MVReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n", SectionSourceFileName(),
                        number);
        MVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
    }
    return nullptr;
}

// Frame ranges belong to strings by position, without the id table. Both ends are inclusive and
// the first match wins: with ranges 0-50 and 50-99, frame 50 gives index 0. A frame between ranges
// gives null without an error, unlike a section without times.
const CWideString* LanguageSection::getStrForFrame(int frame, int* index) const {
    if (index) *index = -1;
    if (frameStarts_.empty()) {
        MVReport::error("FILE:%s, Function:LanguageSection::getStrForFrame: no frame timing information\n",
                        SectionSourceFileName());
        return nullptr;
    }
    // The tables can differ in length, as when TIME is present without TEXT, so the index is held
    // within all three.
    for (size_t i = 0; i < frameStarts_.size() && i < frameEnds_.size() && i < strings_.size(); ++i) {
        if (frameStarts_[i] <= frame && frame <= frameEnds_[i]) {
            if (index) *index = static_cast<int>(i);
            return strings_[i].get();
        }
    }
    return nullptr;
}
