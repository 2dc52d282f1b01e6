// The speech throttle: every line sent adds its length to a budget that drains at SpamLimit
// characters a second; while the budget is at or above the limit new lines wait in a queue that
// the game tick sends as the budget drains. A queued line is never dropped.
#pragma once
#include <cstdint>
#include <string>

// The budget drain of one game tick (budget minus elapsed ms x SpamLimit / 1000, not below 0).
void DrainSpeechBudget(uint32_t now);
bool SpeechBudgetAvailable();
void AddSpeechCost(int64_t characters);
void QueueSpeech(const std::string& text, int value, int speechType);
// Sends queued lines while the budget allows; called by every game tick after the drain.
void DrainSpeechQueue();
void ReportSpeechQueued();

int64_t SpeechBudget();
size_t SpeechQueueLength();
void ResetSpeechThrottle();
// The limit in force: SpamLimit, at least 1 (0 would never send and divide by zero).
int64_t EffectiveSpamLimit();
