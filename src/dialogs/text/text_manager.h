// Text of the world: the journal of everything said and shown, and the sending of typed speech.
// The lines of the system-message stack are barks (dialogs/text/bark_gump.h).
//
// The journal is a ring of the last 100 lines, each 8-bit or UTF-16 with its hue. Every line gets
// the next 64-bit sequence number; a window that shows the journal keeps the number of its first
// line and looks it up, so a line that has been dropped is found missing instead of read freed.
// With "SaveJournal" on and "JournalSaveFile" set, every recorded line is also appended to the
// journal log (8-bit lines end in CR LF; with "JournalSaveUnicode" UTF-16LE lines end in the units
// LF, CR). Main thread only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

struct JournalEntry {
    uint64_t sequence = 0;
    std::string text;  // the 8-bit line (unicode false)
    std::u16string wideText;  // the UTF-16 line (unicode true)
    uint32_t hue = 0;
    bool unicode = false;
};

// The journal windows stand above the journal: they install this to hear of every recorded
// line (the journal includes nothing of theirs).
class JournalListener {
  public:
    virtual ~JournalListener() = default;
    virtual void LineRecorded() = 0;
};

namespace TextManager {
constexpr size_t kMaxJournalEntries = 100;
// Null: nobody listens.
void SetJournalListener(JournalListener* listener);
void startup();
void shutdown();
// The recording paths of the barks: unless recording is suppressed, append the line, log it, and
// bring every open journal window along (it follows the newest line unless its lock is on).
// A UTF-16 line's control characters become blanks (LF and CR stay: they break lines on
// screen); an 8-bit line is kept as given (the speech handlers blank server text before it
// reaches a bark). The log writes every control character as a blank: one entry, one line.
void recordText(const char* text, uint16_t hue = 0);
void recordUnicodeText(const char16_t* text, uint16_t hue);
// Append a copy as the newest entry, dropping the oldest at 100; the new count.
size_t appendEntry(const char* text, uint16_t hue);
size_t appendUnicodeEntry(const char16_t* text, uint16_t hue);
// One line to the journal log when logging is on (the file is opened on the first line and again
// on the next line after an open failed).
void logText(const char* text);
void logUnicodeText(const char16_t* text);
// While on, recording does nothing (the world re-creating the kept texts of an object).
void setSuppressJournal(bool on);
bool journalSuppressed();

// ---- reading the journal ----
size_t journalCount();
// The entry at index (0 the oldest); index must be below journalCount().
const JournalEntry& journalAt(size_t index);
// The number of the oldest entry kept (nextSequence() when the journal is empty), and the number
// the next entry will get (the newest is nextSequence() - 1).
uint64_t oldestSequence();
uint64_t nextSequence();
// The entry of that number while it is kept, else null.
const JournalEntry* findEntry(uint64_t sequence);

// The journal log file while journal saving is on; the program's entry closes it after the loop.
void closeJournalLog();
}  // namespace TextManager
