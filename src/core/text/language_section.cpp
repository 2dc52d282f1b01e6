#include "core/text/language_section.h"

#include <cctype>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"

namespace {

const char* SourceFileName() {
    const char* name = __FILE__;
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

constexpr size_t kMaxSafeNameLength = 64;

}  // namespace

bool IsSafeLanguageName(const char* name) {
    if (!name || !*name) return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p, ++length) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok || length >= kMaxSafeNameLength) return false;
    }
    return true;
}

bool LanguageNamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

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

// The section name comes from the file's INFO chunk; the one asked for is not needed to read it.
bool LanguageSection::load(const char* file, const char* code, [[maybe_unused]] const char* section) {
    std::vector<std::string> codes;
    codes.push_back(code ? std::string(code, strnlen(code, 3)) : "");
    codes.push_back(LanguageManager::getUserLanguageCodeString());
    const LanguageCode* fallback = LanguageManager::getDefaultLanguageCode();
    codes.push_back(fallback ? fallback->code : "");
    if (loadFirstOf(file, codes)) return true;
    MVReport::warning("LanguageSection::load: cannot load from file '%s'.\n", file ? file : "");
    return false;
}

bool LanguageSection::loadFirstOf(const char* file, const std::vector<std::string>& codes) {
    if (!IsSafeLanguageName(file)) {
        MVReport::error("LanguageSection::load: refusing file name '%s'.\n", file ? file : "");
        return false;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        bool tried = false;
        for (size_t k = 0; k < i; ++k) tried = tried || LanguageNamesEqual(codes[k], code);
        if (code.empty() || tried) continue;
        if (!IsSafeLanguageName(code.c_str())) {
            MVReport::error("LanguageSection::load: refusing language code '%s'.\n", code.c_str());
            continue;
        }
        for (const std::string& prefix : {std::string(), std::string("language\\")}) {
            std::string name = prefix + file + "." + code;
            std::vector<uint8_t> bytes = FileManager::load(name);
            if (bytes.empty()) continue;
            fileName_ = file;
            if (!read(bytes.data(), bytes.size(), name.c_str())) return false;
            MVReport::outputText(
                "LanguageSection::load: loaded section '%s' of language '%s' from file '%s' (%d strings).\n",
                sectionName_.c_str(), language_.c_str(), name.c_str(), stringCount_);
            return true;
        }
    }
    return false;
}

bool LanguageSection::read(const uint8_t* data, size_t size, const char* name) {
    const char* function = "LanguageSection::load:";
    loaded_ = false;
    Iff iff(data, size);
    iff.setFileName(name);
    iff.enterForm(IFF_TAG_DATA);
    iff.enterForm(IFF_TAG_LANG);
    iff.enterChunk(IFF_TAG_INFO);
    char text[kLanguageInfoTextSize];
    iff.readString(text, sizeof text);
    language_ = text;
    charSize_ = iff.readInt32(false);
    infoValue1_ = iff.readInt32(false);
    iff.readString(text, sizeof text);
    sectionName_ = text;
    infoValue2_ = iff.readInt32(false);
    stringCount_ = iff.readInt32(false);
    // A fatal report does not return; the returns keep this safe should that ever change.
    if (iff.charsLeft() != 0) {
        iff.reportError(function, "Extra data in CHUNK INFO.", true);
        return false;
    }
    iff.exitChunk(IFF_TAG_INFO, true);
    if (charSize_ != 1 && charSize_ != 2) {
        iff.reportError(function, "Illegal character size.", true);
        return false;
    }
    if (stringCount_ < 1) {
        iff.reportError(function, "stringCount <= 0.", true);
        return false;
    }
    // Every string takes at least its terminator in the TEXT chunk that is still to come.
    if (stringCount_ > kMaxSectionStrings ||
        static_cast<uint64_t>(stringCount_) * static_cast<uint64_t>(charSize_) > iff.charsLeft()) {
        iff.reportError(function, "stringCount larger than the file can hold.", true);
        return false;
    }
    strings_.clear();
    strings_.resize(static_cast<size_t>(stringCount_));
    frameStarts_.clear();
    frameEnds_.clear();
    xPositions_.clear();
    yPositions_.clear();
    colors_.clear();
    fonts_.clear();
    textKeys_.clear();

    while (!iff.atEndOfBlock()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == IFF_TAG_COLR || tag == IFF_TAG_FONT || tag == IFF_TAG_POSN || tag == IFF_TAG_TIME) {
            iff.enterChunk(tag);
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
            iff.enterChunk(tag);
            readTextKeys(iff);
            iff.exitChunk(tag, true);
        } else if (tag == IFF_TAG_TEXT) {
            iff.enterChunk(tag);
            if (charSize_ == 1)
                loadText(iff, iff.getCurrentPointer(), iff.getLastChunkSize());
            else
                loadWideText(iff, iff.getCurrentPointer(), iff.getLastChunkSize());
            iff.exitChunk(tag, false);
        } else if (!SkipUnexpectedLanguageBlock(iff, tag, function)) {
            break;
        }
    }
    iff.exitForm(IFF_TAG_LANG);
    iff.exitForm(IFF_TAG_DATA);
    loaded_ = true;
    return true;
}

// COLR, FONT, POSN and TIME: count records of one, three or two values. A chunk given again
// replaces the first one's table.
void LanguageSection::readTable(Iff& iff, IffTag tag, std::vector<int32_t>* first, std::vector<int32_t>* second) {
    std::vector<int32_t> a, b;
    size_t count = static_cast<size_t>(stringCount_);
    a.reserve(count);
    if (second) b.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (tag == IFF_TAG_COLR) {
            uint32_t red = static_cast<uint32_t>(iff.readInt32(false));
            uint32_t green = static_cast<uint32_t>(iff.readInt32(false));
            uint32_t blue = static_cast<uint32_t>(iff.readInt32(false));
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
    keys.reserve(static_cast<size_t>(stringCount_));
    for (int i = 0; i < stringCount_; ++i) {
        TextKey key;
        key.stringIndex = iff.readInt32(false);
        int n = iff.readInt32(false);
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
    std::vector<std::unique_ptr<CWideString>> strings(static_cast<size_t>(stringCount_));
    for (auto& string : strings) {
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
    ByteReader reader(data, size / 2 * 2);  // counted in units; an odd last byte is not one
    std::vector<std::unique_ptr<CWideString>> strings(static_cast<size_t>(stringCount_));
    std::u16string text;
    for (auto& string : strings) {
        text.clear();
        for (;;) {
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

const CWideString* LanguageSection::getStr(int number, bool quiet) const {
    if (!textKeys_.empty()) {
        for (const TextKey& key : textKeys_) {
            bool listed = false;
            for (int32_t id : key.ids) listed = listed || id == number;
            if (!listed) continue;
            if (key.stringIndex >= 0 && key.stringIndex < stringCount_ &&
                strings_[static_cast<size_t>(key.stringIndex)]) {
                return strings_[static_cast<size_t>(key.stringIndex)].get();
            }
            break;
        }
        if (!quiet) MVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
        return nullptr;
    }
    if (number < 0 || number >= stringCount_) {
        if (!quiet) {
            MVReport::error("FILE:%s, Function:LanguageSection::getStr: given string number (%d) out of range (0-%d)\n",
                            SourceFileName(), number, stringCount_ - 1);
        }
    } else if (strings_[static_cast<size_t>(number)]) {
        return strings_[static_cast<size_t>(number)].get();
    }
    if (!quiet) {
        MVReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n", SourceFileName(),
                        number);
        MVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
    }
    return nullptr;
}

const CWideString* LanguageSection::getStrForFrame(int frame, int* index) const {
    if (index) *index = -1;
    if (frameStarts_.empty()) {
        MVReport::error("FILE:%s, Function:LanguageSection::getStrForFrame: no frame timing information\n",
                        SourceFileName());
        return nullptr;
    }
    for (size_t i = 0; i < frameStarts_.size() && i < frameEnds_.size() && i < strings_.size(); ++i) {
        if (frameStarts_[i] <= frame && frame <= frameEnds_[i]) {
            if (index) *index = static_cast<int>(i);
            return strings_[i].get();
        }
    }
    return nullptr;
}
