// Text of the world: the journal of everything said and shown, the lines of the system-message
// stack, and the sending of typed speech. The bark windows that show these lines over heads and
// on the screen come with the gump framework; until then a screen line is a journal entry plus
// a record on the system-message stack.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

struct JournalEntry {
    std::string text;
};

// A line of the system-message stack by number. Lines scroll off the stack, so a caller keeps
// the number and looks the line up (TextManager::findScreenLine) when it needs it; numbers are
// never reused while the program runs. 0 is none.
using ScreenLineId = uint32_t;

struct ScreenLine {
    ScreenLineId id = 0;
    uint16_t hue = 0;
    int font = 0;
    std::string text;
};

namespace TextManager {
constexpr size_t kMaxScreenLines = 64;
// Also installs the senders below as the speech throttle's output.
void startup();
void shutdown();
// Writes a line to the journal unless the journal-suppression flag is set.
void recordText(const char* text);
void setSuppressJournal(bool on);
const std::deque<JournalEntry>& journal();
const std::deque<ScreenLine>& screenLines();
// The line of that number while it is on the stack, else null.
const ScreenLine* findScreenLine(ScreenLineId id);
// The journal log file while journal saving is on; the program's entry closes it after the loop.
void closeJournalLog();
}  // namespace TextManager

// A line on the system-message stack and in the journal; none (0) for a font that does not exist.
ScreenLineId ShowScreenMessage(uint16_t hue, int font, const char* text);

// The senders of typed speech moved to their own module; included here for the old callers.
#include "dialogs/text/speech_out.h"
