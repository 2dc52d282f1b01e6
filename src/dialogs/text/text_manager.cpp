#include "dialogs/text/text_manager.h"

#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "input/speech_throttle.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {
std::deque<JournalEntry> g_journal;
std::deque<ScreenLine> g_screen;
bool g_suppress = false;
FILE* g_journalLog = nullptr;
constexpr int kFontCount = 25;  // the 8-bit fonts are numbered 0 to 24
}  // namespace

namespace TextManager {
void startup() {
    MVReport::outputText("TextManager::startup: begin.\n");
    g_journal.clear();
    g_screen.clear();
    g_suppress = false;
}
void shutdown() {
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
void closeJournalLog() {
    if (g_journalLog) std::fclose(g_journalLog);
    g_journalLog = nullptr;
}
}  // namespace TextManager

const ScreenLine* ShowScreenMessage(uint16_t hue, int font, const char* text) {
    if (!text || font < 0 || font >= kFontCount) return nullptr;
    if (g_screen.size() >= TextManager::kMaxScreenLines) g_screen.pop_front();
    g_screen.push_back({hue, font, text});
    TextManager::recordText(text);
    return &g_screen.back();
}

void SendSpeech(const char* text, int lengthWithTerminator, int speechType) {
    if (!text) return;
    if (!SpeechBudgetAvailable()) {
        ReportSpeechQueued();
        QueueSpeech(text, lengthWithTerminator, speechType);
        return;
    }
    size_t length = std::strlen(text);
    std::string line = speechType == 2 ? "*" + std::string(text) + "*" : std::string(text);
    std::vector<uint8_t> message(line.size() + 9);
    size_t n = PacketManager::buildAsciiSpeechRequest(message.data(), message.size(), line.c_str(), line.size(),
                                                      static_cast<uint8_t>(speechType));
    if (n && g_clientSock) g_clientSock->sendPacket(message.data(), n);
    AddSpeechCost(static_cast<int64_t>(length));
}
