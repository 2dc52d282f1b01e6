// The speech throttle: every line sent adds its length to a budget that drains at SpamLimit
// characters a second; while the budget is at or above the limit new lines wait in a queue that
// the game tick sends as the budget drains. A queued line is never dropped.
//
// The senders of speech call the throttle before they send, and the throttle hands queued lines
// back to them: so that the two do not call each other, the throttle knows the senders only
// through SpeechOutput, which the senders (input/speech_out.h) implement and the program installs
// at start-up.
#pragma once
#include <cstdint>
#include <string>

class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;
    // Sends a line that waited in the queue, with the values it was queued with; the sender adds
    // its cost as for a typed line.
    virtual void sendQueued(const std::string& text, int value, int speechType) = 0;
    // The same for a UTF-16 line (UnicodeSpeechInput sends it and adds its cost).
    virtual void sendQueuedUnicode(const std::u16string& text, int speechType) {
        (void)text;
        (void)speechType;
    }
    // Shows a line on the system-message stack (the spam notice).
    virtual void showNotice(const char* line) = 0;
};

// Installed once at start-up (InstallSpeechOut); null uninstalls. Without an output queued
// lines wait and the notice goes to the log only.
void SetSpeechOutput(SpeechOutput* output);

// The budget drain of one game tick (budget minus elapsed ms x SpamLimit / 1000, not below 0).
void DrainSpeechBudget(uint32_t now);
bool SpeechBudgetAvailable();
void AddSpeechCost(int64_t characters);
void QueueSpeech(const std::string& text, int value, int speechType);
void QueueUnicodeSpeech(const std::u16string& text, int speechType);
// Sends queued lines while the budget allows; called by every game tick after the drain.
void DrainSpeechQueue();
void ReportSpeechQueued();

int64_t SpeechBudget();
size_t SpeechQueueLength();
void ResetSpeechThrottle();
// The limit in force: SpamLimit, at least 1 (0 would never send and divide by zero).
int64_t EffectiveSpamLimit();

// Empties the queue (logged with why and the count); at log-out and at connection loss, so that
// lines typed by one character are never spoken by the next. Never while logged in.
void EmptySpeechQueue(const char* why);

// ---- typed commands ---------------------------------------------------------------------------

class CDrawItem;
// What the typed commands do to the world beyond the throttle: the text-command message on the
// wire and the target mode. The program's entry installs it (the speech code stands below the
// connection and the cursor); without one, commands only log.
class CommandOutput {
  public:
    virtual ~CommandOutput() = default;
    virtual void sendTextCommand(int commandType, const char* text) = 0;
    // Target mode on with OnCommandTarget as the reply, the target cursor showing.
    virtual void beginTarget() = 0;
    // Target mode off (OnCommandTarget no longer the reply), the plain cursor again.
    virtual void endTarget() = 0;
};
void SetCommandOutput(CommandOutput* output);

// Sends the text-command message (0x12) with that type and text.
void SendTextCommand(int commandType, const char* text);

// A command scroll: kind 0 immediate, 1 a location target, 2 a mobile target; number 0 when the
// name is used. Kinds 1 and 2 put the client into target mode with OnCommandTarget as the reply.
constexpr int kCommandImmediate = 0, kCommandLocation = 1, kCommandMobile = 2;
constexpr int kCommandByName = 39, kCommandByNumber = 47;
void BeginCommandTarget(const char* name, int kind, int number);
void OnCommandTarget(CDrawItem* target);
