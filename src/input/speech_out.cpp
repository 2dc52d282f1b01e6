/*
 * Turns typed lines into speech packets and charges the throttle for them. Both throttled entry
 * points ask for budget first: without it they report the wait and queue the line, with it they
 * send the packet and then add the cost. A line that waited comes back through the installed
 * output object into the same entry points, so it is tested and charged just like a fresh one.
 */
#include "input/speech_out.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/text/language_manager.h"
#include "core/text/unicode.h"
#include "input/screen_messages.h"
#include "input/speech_throttle.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {
// The throttle hands its queued lines and its notice back through this.
class TextSpeechOutput final : public SpeechOutput {
  public:
    void sendQueued(const std::string& text, int value, int speechType) override {
        SendSpeech(text.c_str(), value, speechType);
    }
    void sendQueuedUnicode(const std::u16string& text, int speechType) override {
        UnicodeSpeechInput(text.c_str(), speechType);
    }
    void showNotice(const char* line) override { ShowSystemLine(line); }
};
TextSpeechOutput g_speechOutput;

// A build result of 0 bytes or a missing connection sends nothing; the callers charge the budget
// either way.
void Send(const std::vector<uint8_t>& message, size_t n) {
    if (n && g_clientSock) g_clientSock->sendPacket(message.data(), n);
}
}  // namespace

void CollapseSpaces(char* text) {
    if (!text || !text[0] || !text[1]) return;
    char* out = text;
    // The write position never passes the read position, so one buffer is enough. The out == text
    // test keeps out[-1] inside the buffer and lets one leading space through: "  a  b" becomes "
    // a b".
    for (const char* in = text; *in; ++in)
        if (*in != ' ' || out == text || out[-1] != ' ') *out++ = *in;
    *out = 0;
}

void InstallSpeechOut() { SetSpeechOutput(&g_speechOutput); }
void UninstallSpeechOut() { SetSpeechOutput(nullptr); }

void SendSpeech(const char* text, int lengthWithTerminator, int speechType) {
    if (!text) return;
    if (!SpeechBudgetAvailable()) {
        ReportSpeechQueued();
        QueueSpeech(text, lengthWithTerminator, speechType);
        return;
    }
    const size_t length = std::strlen(text);  // the budget is charged the line as typed
    std::string line(text, length);
    CollapseSpaces(line.data());
    // Collapsing only moves the terminator forward, so the string must be cut to match before its
    // size is used.
    line.resize(std::strlen(line.c_str()));
    if (speechType == 2) line = "*" + line + "*";
    std::vector<uint8_t> message(line.size() + 9);
    Send(message, PacketManager::buildAsciiSpeechRequest(message.data(), message.size(), line.c_str(), line.size(),
                                                         static_cast<uint8_t>(speechType)));
    // Charged after sending, so one line may overshoot: at limit 100 and budget 99, a 60-character
    // line still goes out and leaves 159.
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

// Neither tests nor charges the budget; UnicodeSpeechInput does both around this call. A line of
// spaces alone is still sent, as an empty text.
void SendUnicodeSpeech(const char16_t* text, int speechType) {
    if (!text) return;
    std::u16string line(text, UnicodeStrLen(text));
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (speechType == 2) line = u"*" + line + u"*";
    const char* language = LanguageManager::getUserLanguageCodeString();
    std::vector<uint8_t> message(2 * line.size() + 16);
    Send(message,
         PacketManager::buildUnicodeSpeechRequest(message.data(), message.size(), static_cast<uint8_t>(speechType),
                                                  language ? language : "", line.data(), line.size()));
}
