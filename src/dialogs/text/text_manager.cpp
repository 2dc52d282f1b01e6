#include "dialogs/text/text_manager.h"

#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "core/text/language_manager.h"
#include "core/text/unicode.h"
#include "dialogs/text/bark_gump.h"
#include "input/speech_throttle.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {
std::deque<JournalEntry> g_journal;
bool g_suppress = false;
FILE* g_journalLog = nullptr;

// The throttle hands its queued lines and its notice back through this.
class TextSpeechOutput final : public SpeechOutput {
  public:
    void sendQueued(const std::string& text, int value, int speechType) override {
        SendSpeech(text.c_str(), value, speechType);
    }
    void sendQueuedUnicode(const std::u16string& text, int speechType) override {
        UnicodeSpeechInput(text.c_str(), speechType);
    }
    void showNotice(const char* line) override { ShowScreenMessage(0, 3, line); }
};
TextSpeechOutput g_speechOutput;
}  // namespace

namespace TextManager {
void startup() {
    MVReport::outputText("TextManager::startup: begin.\n");
    g_journal.clear();
    g_suppress = false;
    SetSpeechOutput(&g_speechOutput);
}
void shutdown() {
    SetSpeechOutput(nullptr);
    g_journal.clear();
}
void recordText(const char* text) {
    if (g_suppress || !text) return;
    g_journal.push_back({text});
}
void setSuppressJournal(bool on) { g_suppress = on; }
const std::deque<JournalEntry>& journal() { return g_journal; }
void closeJournalLog() {
    if (g_journalLog) std::fclose(g_journalLog);
    g_journalLog = nullptr;
}
}  // namespace TextManager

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

void UnicodeSpeechInput(const char16_t* text, int speechType) {
    if (!text) return;
    if (!SpeechBudgetAvailable()) {
        ReportSpeechQueued();
        QueueUnicodeSpeech(text, speechType);
        return;
    }
    SendUnicodeSpeech(text, speechType);
    AddSpeechCost(static_cast<int64_t>(UnicodeStrLen(text)));
}

void SendUnicodeSpeech(const char16_t* text, int speechType) {
    if (!text) return;
    std::u16string line(text, UnicodeStrLen(text));
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (speechType == 2) line = u"*" + line + u"*";
    const char* language = LanguageManager::getUserLanguageCodeString();
    std::vector<uint8_t> message(2 * line.size() + 16);
    const size_t n =
        PacketManager::buildUnicodeSpeechRequest(message.data(), message.size(), static_cast<uint8_t>(speechType),
                                                 language ? language : "", line.data(), line.size());
    if (n && g_clientSock) g_clientSock->sendPacket(message.data(), n);
}
