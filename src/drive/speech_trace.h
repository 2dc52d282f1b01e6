// The speech's trace in an unattended run: one log line per speech, prompt and server-window
// message the server sends (0x1C, 0xAE, 0xC1, 0x9A, 0xC2, 0x98, 0xA5, 0xA6, 0xAB, 0xB0, 0x7C,
// 0xB7), with the client's clock and the fields decoded, read before the installed handler runs
// (each is called as before). Server text is escaped in the line. The input script turns it on
// when the world first shows, beside the walk's trace.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace SpeechTrace {

void Start();  // idempotent; the handlers installed at start-up must be in place
void Stop();  // the handlers as they were
bool Active();
// The line of one message (without the clock), for tests.
std::string Describe(const uint8_t* data, size_t size);

}  // namespace SpeechTrace
