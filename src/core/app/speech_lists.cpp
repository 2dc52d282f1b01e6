/*
 * Turns the two list files into the shared SpeechLists object and back. Loading passes the files'
 * bytes through the parsers and then hands the obscene words to ObscenityFilter; saving runs the
 * writers and replaces the file atomically. The parsers and writers work on bytes alone, so they
 * can run without files. Both readers of obscene words, over bytes and over a stream, share
 * ReadWord, which undoes the shift that WriteObsceneList adds.
 */
#include "core/app/speech_lists.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/text/obscenity_filter.h"
#include "platform/file_system.h"

namespace {

// Sources of 16-bit little-endian units; an odd last byte is no unit and ends the source. A unit
// read past a line end is given back.
class ByteUnits {
  public:
    ByteUnits(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool take(uint16_t& unit) {
        if (size_ - at_ < 2 || at_ > size_) return false;
        unit = uint16_t(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    // Valid only straight after a take that succeeded, since it steps back exactly one unit.
    void putBack() { at_ -= 2; }

  private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

class StreamUnits {
  public:
    explicit StreamUnits(std::FILE* f) : f_(f) {}
    bool take(uint16_t& unit) {
        const int lo = std::fgetc(f_);
        if (lo < 0) return false;
        const int hi = std::fgetc(f_);
        if (hi < 0) return false;
        unit = uint16_t(lo | (hi << 8));
        return true;
    }
    // Needs a stream that can seek.
    void putBack() { std::fseek(f_, -2, SEEK_CUR); }

  private:
    std::FILE* f_;
};

// Works for any source with take and putBack. A word cut off by the end of the data is still
// returned, with eof set, so callers must look at the word before stopping.
template <typename Source>
std::u16string ReadWord(Source& source, bool& eof) {
    std::u16string word;
    uint16_t raw = 0;
    eof = false;
    while (true) {
        if (!source.take(raw)) {
            eof = true;
            return word;
        }
        // Unsigned 16-bit wraparound undoes the shift: stored 0x2A9E gives 0x41, 'A', and 0x2A67
        // gives 0x0A, the line feed.
        const char16_t u = char16_t(uint16_t(raw - kObsceneShift));
        if (u == u'\n' || u == u'\r') {
            // The other line-end unit directly after it belongs to the same line end.
            uint16_t nextRaw = 0;
            if (source.take(nextRaw)) {
                const char16_t n = char16_t(uint16_t(nextRaw - kObsceneShift));
                if (!((u == u'\n' && n == u'\r') || (u == u'\r' && n == u'\n'))) source.putBack();
            }
            return word;
        }
        // Units past the 29th are read and dropped, so the next call starts at the next line and
        // not inside this word.
        if (word.size() < kObsceneWordUnits) word.push_back(u);
    }
}

void HandWordsToFilter(const std::vector<std::u16string>& words) {
    // The array holds pointers into the strings of words, so those must stay unchanged during the
    // call.
    std::vector<const char16_t*> pointers;
    pointers.reserve(words.size());
    for (const std::u16string& w : words) pointers.push_back(w.c_str());
    ObscenityFilter::setWords(pointers.data(), int(pointers.size()));
}

bool SaveBytes(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = FileManager::NativeName(CApp::get_HDpath(name));
    int error = 0;
    if (platform::fs::WriteFileAtomic(path, std::string(bytes.begin(), bytes.end()), false, &error)) return true;
    MVReport::warning("SaveIgnoreOrObsceneList: cannot write file '%s' (error %d).\n", name, error);
    return false;
}

}  // namespace

SpeechLists& GetSpeechLists() {
    static SpeechLists lists;
    return lists;
}

std::vector<IgnoreEntry> ParseIgnoreList(const uint8_t* data, size_t size) {
    std::vector<IgnoreEntry> out;
    ByteReader r(data, data ? size : 0);
    while (out.size() < kIgnoreCapacity && r.remaining() >= kIgnoreRecordBytes) {
        uint8_t name[kIgnoreNameBytes];
        if (!r.bytes(name, kIgnoreNameBytes)) break;
        IgnoreEntry e;
        // The search leaves out the 30th byte, so a name with no zero byte is cut to 29
        // characters.
        const size_t n = size_t(std::find(name, name + kIgnoreNameBytes - 1, 0) - name);  // 29 at most
        e.name.assign(reinterpret_cast<const char*>(name), n);
        e.serial = r.u32le();
        if (r.error()) break;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::u16string> ParseObsceneList(const uint8_t* data, size_t size) {
    std::vector<std::u16string> out;
    if (!data) return out;
    ByteUnits source(data, size);
    bool eof = false;
    while (!eof && out.size() < kObsceneCapacity) {
        std::u16string w = ReadWord(source, eof);
        // Blank lines are dropped and do not count towards the 80 words.
        if (!w.empty()) out.push_back(std::move(w));
    }
    return out;
}

std::u16string ReadScrambledWideLine(std::FILE* stream, bool* eof) {
    // Without a stream the result is an empty word with eof set, so a reading loop ends.
    bool end = true;
    std::u16string w;
    if (stream) {
        StreamUnits source(stream);
        w = ReadWord(source, end);
    }
    if (eof) *eof = end;
    return w;
}

std::vector<uint8_t> WriteIgnoreList(const std::vector<IgnoreEntry>& entries) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < entries.size() && i < kIgnoreCapacity; ++i) {
        // Zeroed first, so a short name is padded and even a 29-character one keeps its
        // terminator.
        uint8_t record[kIgnoreRecordBytes] = {};
        const std::string& name = entries[i].name;
        std::copy_n(name.begin(), std::min(name.size(), kIgnoreNameBytes - 1), record);
        // Serial 0x12345678 becomes 78 56 34 12 at bytes 30 to 33, counted from 0.
        for (int b = 0; b < 4; ++b) record[kIgnoreNameBytes + size_t(b)] = uint8_t(entries[i].serial >> (8 * b));
        out.insert(out.end(), record, record + kIgnoreRecordBytes);
    }
    return out;
}

std::vector<uint8_t> WriteObsceneList(const std::vector<std::u16string>& words) {
    std::vector<uint8_t> out;
    auto put = [&](char16_t u) {
        const uint16_t s = uint16_t(uint16_t(u) + kObsceneShift);
        out.push_back(uint8_t(s & 0xFF));
        out.push_back(uint8_t(s >> 8));
    };
    for (size_t i = 0; i < words.size() && i < kObsceneCapacity; ++i) {
        const std::u16string& w = words[i];
        for (size_t k = 0; k < w.size() && k < kObsceneWordUnits; ++k) put(w[k]);
        put(u'\n');
    }
    return out;
}

void LoadIgnoreAndObsceneLists() {
    MVReport::outputText("LoadIgnoreAndObsceneLists: begin.\n");
    SpeechLists& lists = GetSpeechLists();
    lists.ignore.clear();
    lists.obscene.clear();
    const std::vector<uint8_t> obscene = FileManager::load(kObsceneListFile);
    lists.obscene = ParseObsceneList(obscene.data(), obscene.size());
    const std::vector<uint8_t> ignore = FileManager::load(kIgnoreListFile);
    lists.ignore = ParseIgnoreList(ignore.data(), ignore.size());
    HandWordsToFilter(lists.obscene);
}

bool SaveIgnoreOrObsceneList(int which) {
    const SpeechLists& lists = GetSpeechLists();
    if (which == 0) {
        // The filter is given the words before the write, so a failed save does not hold them
        // back.
        HandWordsToFilter(lists.obscene);
        return SaveBytes(kObsceneListFile, WriteObsceneList(lists.obscene));
    }
    if (which == 1) return SaveBytes(kIgnoreListFile, WriteIgnoreList(lists.ignore));
    return false;
}

bool IsIgnored(uint32_t serial) {
    // Only the serial decides; the stored name is not compared.
    for (const IgnoreEntry& e : GetSpeechLists().ignore)
        if (e.serial == serial) return true;
    return false;
}
