// Text of the world: the journal of everything said and shown, and the sending of typed speech.
// The lines of the system-message stack are barks (dialogs/text/bark_gump.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

struct JournalEntry {
    std::string text;
};

namespace TextManager {
// Also installs the senders below as the speech throttle's output.
void startup();
void shutdown();
// Writes a line to the journal unless the journal-suppression flag is set.
void recordText(const char* text);
void setSuppressJournal(bool on);
const std::deque<JournalEntry>& journal();
// The journal log file while journal saving is on; the program's entry closes it after the loop.
void closeJournalLog();
}  // namespace TextManager

// Sends a typed line (length with terminator; type 0 say, 2 emote, 8 whisper, 9 yell), or queues
// it while the speech budget is spent.
void SendSpeech(const char* text, int lengthWithTerminator, int speechType);
// The UTF-16 form: sends the line (0xAD) and adds its units to the budget, or queues it while
// the budget is spent.
void UnicodeSpeechInput(const char16_t* text, int speechType);
// Builds and sends 0xAD: trailing spaces cut, an emote between two "*".
void SendUnicodeSpeech(const char16_t* text, int speechType);
