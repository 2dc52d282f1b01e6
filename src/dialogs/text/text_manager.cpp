#include "dialogs/text/text_manager.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "core/text/unicode.h"
#include "dialogs/text/bark_gump.h"

namespace {
// The journal ring: g_head is the slot of the oldest entry. Slots keep their strings' capacity
// from one line to the next, so a full journal records without allocating for lines no longer
// than the ones they replace.
std::array<JournalEntry, TextManager::kMaxJournalEntries> g_ring;
size_t g_head = 0, g_count = 0;
uint64_t g_nextSequence = 1;  // 0 is no line
bool g_suppress = false;
FILE* g_journalLog = nullptr;

// Control characters are no commands. The speech handlers blank them in server text before it
// reaches a bark (the 8-bit engine would stop drawing there), so an 8-bit line is kept as given
// and recording it costs what copying it does; the log blanks them again, so that a line stays
// one line of the file. UTF-16 lines are blanked here (keeping LF and CR, which break lines on
// screen); they cost more to draw than to check.
bool IsControl(unsigned char u) { return u < 32 || u == 127; }
void BlankControls(std::u16string& text) {
    for (char16_t& c : text)
        if ((c < 32 && c != u'\n' && c != u'\r') || (c >= 127 && c <= 0x9F)) c = u' ';
}

// Inlined into both appenders: a recorded line costs little more than copying it.
[[gnu::always_inline]] inline JournalEntry& NextSlot() {
    if (g_count == TextManager::kMaxJournalEntries) {
        // The oldest goes; windows that showed it find their number dropped and take the next.
        if (++g_head == TextManager::kMaxJournalEntries) g_head = 0;
        --g_count;
    }
    size_t slot = g_head + g_count;
    if (slot >= TextManager::kMaxJournalEntries) slot -= TextManager::kMaxJournalEntries;
    JournalEntry& e = g_ring[slot];
    ++g_count;
    e.sequence = g_nextSequence++;
    return e;
}

[[gnu::always_inline]] inline const JournalEntry& AppendBytes(const char* text, uint16_t hue) {
    JournalEntry& e = NextSlot();
    e.text.assign(text);
    if (!e.wideText.empty()) e.wideText.clear();
    e.hue = hue;
    e.unicode = false;
    return e;
}

const JournalEntry& Newest() {
    size_t slot = g_head + g_count - 1;
    if (slot >= TextManager::kMaxJournalEntries) slot -= TextManager::kMaxJournalEntries;
    return g_ring[slot];
}

bool LogWanted() { return g_settings.SaveJournal && !g_settings.JournalSaveFile.empty(); }

// The log, opened on the first line to write (and again after a failed open).
FILE* JournalLog() {
    if (!g_journalLog) g_journalLog = FileManager::openAbsolute(g_settings.JournalSaveFile, "a+b");
    return g_journalLog;
}

void WriteUnits(FILE* f, const char16_t* units, size_t count) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * count + 4);
    for (size_t i = 0; i < count; ++i) {
        // One entry, one line: a line break (or any control character) is a blank in the log.
        const char16_t u = units[i] < 32 || (units[i] >= 127 && units[i] <= 0x9F) ? u' ' : units[i];
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    // Line feed before carriage return: the file's own line end, kept as files already have it.
    for (uint8_t b : {0x0A, 0x00, 0x0D, 0x00}) bytes.push_back(b);
    FileManager::write(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
}

void WriteBytesLine(FILE* f, const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (IsControl(static_cast<unsigned char>(c))) c = ' ';
    line += "\r\n";
    FileManager::write(line.data(), 1, line.size(), f);
    std::fflush(f);
}

JournalListener* g_listener = nullptr;

// The barks hand their journal lines over through this.
class JournalOfBarks final : public BarkJournalSink {
  public:
    void RecordLine(const char* text, uint16_t hue) override { TextManager::recordText(text, hue); }
    void RecordUnicodeLine(const char16_t* text, uint16_t hue) override { TextManager::recordUnicodeText(text, hue); }
};
JournalOfBarks g_barkJournal;
}  // namespace

namespace TextManager {
void SetJournalListener(JournalListener* listener) { g_listener = listener; }

void startup() {
    MVReport::outputText("TextManager::startup: begin.\n");
    for (JournalEntry& e : g_ring) e = JournalEntry{};
    g_head = g_count = 0;
    g_suppress = false;
    SetBarkJournalSink(&g_barkJournal);
}
void shutdown() {
    SetBarkJournalSink(nullptr);
    for (JournalEntry& e : g_ring) e = JournalEntry{};
    g_head = g_count = 0;
}

void recordText(const char* text, uint16_t hue) {
    if (g_suppress || !text) return;
    const JournalEntry& e = AppendBytes(text, hue);
    if (LogWanted()) logText(e.text.c_str());
    if (g_listener) g_listener->LineRecorded();
}
void recordUnicodeText(const char16_t* text, uint16_t hue) {
    if (g_suppress || !text) return;
    appendUnicodeEntry(text, hue);
    logUnicodeText(Newest().wideText.c_str());
    if (g_listener) g_listener->LineRecorded();
}

size_t appendEntry(const char* text, uint16_t hue) {
    AppendBytes(text ? text : "", hue);
    return g_count;
}
size_t appendUnicodeEntry(const char16_t* text, uint16_t hue) {
    JournalEntry& e = NextSlot();
    if (text)
        e.wideText.assign(text, UnicodeStrLen(text));
    else
        e.wideText.clear();
    BlankControls(e.wideText);
    e.text.clear();
    e.hue = hue;
    e.unicode = true;
    return g_count;
}

void logText(const char* text) {
    if (!text || !LogWanted()) return;
    FILE* f = JournalLog();
    if (!f) return;
    if (g_settings.JournalSaveUnicode) {
        std::u16string wide;
        for (const char* p = text; *p; ++p) wide.push_back(char16_t(static_cast<unsigned char>(*p)));
        WriteUnits(f, wide.data(), wide.size());
    } else {
        WriteBytesLine(f, text);
    }
}
void logUnicodeText(const char16_t* text) {
    if (!text || !LogWanted()) return;
    FILE* f = JournalLog();
    if (!f) return;
    if (g_settings.JournalSaveUnicode) {
        WriteUnits(f, text, UnicodeStrLen(text));
    } else {
        std::string narrow;
        for (const char16_t* p = text; *p; ++p)
            if (*p < 128) narrow.push_back(char(*p));  // wider units are dropped
        WriteBytesLine(f, narrow);
    }
}

void setSuppressJournal(bool on) { g_suppress = on; }
bool journalSuppressed() { return g_suppress; }

size_t journalCount() { return g_count; }
const JournalEntry& journalAt(size_t index) { return g_ring[(g_head + index) % kMaxJournalEntries]; }
uint64_t oldestSequence() { return g_nextSequence - g_count; }
uint64_t nextSequence() { return g_nextSequence; }
const JournalEntry* findEntry(uint64_t sequence) {
    const uint64_t oldest = oldestSequence();
    if (sequence < oldest || sequence >= g_nextSequence) return nullptr;
    return &journalAt(size_t(sequence - oldest));
}
void closeJournalLog() {
    if (g_journalLog) FileManager::close(g_journalLog);
    g_journalLog = nullptr;
}
}  // namespace TextManager
