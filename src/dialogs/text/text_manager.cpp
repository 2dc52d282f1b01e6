#include "dialogs/text/text_manager.h"

#include <cstring>

#include "core/app/mv_report.h"

namespace {
std::deque<JournalEntry> g_journal;
std::deque<ScreenLine> g_screen;
bool g_suppress = false;
FILE* g_journalLog = nullptr;
constexpr int kFontCount = 25;  // the 8-bit fonts are numbered 0 to 24
// Not reset by startup, so that a number kept across a restart of the module finds nothing.
ScreenLineId g_lastScreenLineId = 0;

}  // namespace

namespace TextManager {
void startup() {
    MVReport::outputText("TextManager::startup: begin.\n");
    g_journal.clear();
    g_screen.clear();
    g_suppress = false;
    InstallSpeechOut();
}
void shutdown() {
    UninstallSpeechOut();
    g_journal.clear();
    g_screen.clear();
}
void recordText(const char* text) {
    if (g_suppress || !text) return;
    g_journal.push_back({text});
}
void setSuppressJournal(bool on) { g_suppress = on; }
const std::deque<JournalEntry>& journal() { return g_journal; }
const std::deque<ScreenLine>& screenLines() { return g_screen; }
const ScreenLine* findScreenLine(ScreenLineId id) {
    if (id == 0) return nullptr;
    for (const ScreenLine& line : g_screen)
        if (line.id == id) return &line;
    return nullptr;
}
void closeJournalLog() {
    if (g_journalLog) std::fclose(g_journalLog);
    g_journalLog = nullptr;
}
}  // namespace TextManager

ScreenLineId ShowScreenMessage(uint16_t hue, int font, const char* text) {
    if (!text || font < 0 || font >= kFontCount) return 0;
    if (g_screen.size() >= TextManager::kMaxScreenLines) g_screen.pop_front();
    if (++g_lastScreenLineId == 0) ++g_lastScreenLineId;  // 0 stays "none" after a wrap
    g_screen.push_back({g_lastScreenLineId, hue, font, text});
    TextManager::recordText(text);
    return g_lastScreenLineId;
}
