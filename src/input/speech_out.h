// Typed speech on its way out: the senders of an 8-bit line (0x03) and of a UTF-16 line (0xAD),
// both behind the speech throttle, and the throttle's output that hands queued lines back to
// them. The journal and the screen lines are the text manager's; this module only sends (its
// notice goes through ScreenMessages).
#pragma once
#include <cstdint>

// Installs the senders below as the speech throttle's output (the program's entry calls it right
// after TextManager::startup); UninstallSpeechOut takes them out again.
void InstallSpeechOut();
void UninstallSpeechOut();

// In place: every run of spaces becomes one space; texts shorter than 2 characters stay.
void CollapseSpaces(char* text);

// Sends a typed line (length with terminator; type 0 say, 2 emote, 8 whisper, 9 yell), or queues
// it while the speech budget is spent. Runs of spaces go out as one; the budget is charged the
// length as typed. A typed line is speech: nothing in it is run.
void SendSpeech(const char* text, int lengthWithTerminator, int speechType);
// The UTF-16 form: sends the line (0xAD) and adds its units to the budget, or queues it while
// the budget is spent.
void UnicodeSpeechInput(const char16_t* text, int speechType);
// Builds and sends 0xAD: trailing spaces cut, an emote between two "*", the user's language.
void SendUnicodeSpeech(const char16_t* text, int speechType);
