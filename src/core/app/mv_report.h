// The report facility: five levels through which every diagnostic of the client passes. Every
// report is written (and flushed) to "MVReport%d.log" of the running instance; only a fatal
// report reaches the user, as a box captioned "MVReport::fatal: ", and then ends the program.
#pragma once
#include <cstddef>
#include <string>

#define MV_PRINTF(a, b) __attribute__((format(printf, a, b)))

namespace MVReport {

constexpr size_t kBufferSize = 2048;

void start();
void stop();
int getInstance();

// Formats into the 2048-byte buffer (at most 2047 bytes kept). fatal does not return.
[[noreturn]] void fatal(const char* fmt, ...) MV_PRINTF(1, 2);
void error(const char* fmt, ...) MV_PRINTF(1, 2);
void warning(const char* fmt, ...) MV_PRINTF(1, 2);
void message(const char* fmt, ...) MV_PRINTF(1, 2);
void outputText(const char* fmt, ...) MV_PRINTF(1, 2);

// What a fatal report does once its text is formatted and logged. It must not return. The
// program's handler shows the box and makes a normal exit with code 1; tests install their own
// (which may throw to the test).
using FatalHandler = void (*)(const char* text);
void setFatalHandler(FatalHandler handler);
void defaultFatalHandler(const char* text);

// The fatal path for the allocator's new-handler: the prepared caption and text are logged and
// shown without allocating here, then the process ends at once with code 1. The exit list does not
// run: its handlers allocate, and the allocation that failed may have left their data half-changed.
[[noreturn]] void fatalAtOnce(const std::string& caption, const std::string& text);

// Name of the open log file ("" when none) and of the errata file once one exists.
std::string logFileName();
// Echo every report to stderr too (the run script turns it on).
void setEcho(bool on);
// Whether each report reaches the log file at once (the default: a crash loses no line). The fuzz
// targets turn it off: their logs are thrown away, and a write a line was most of the cost of
// their many short reports. Turning it on again flushes what is held.
void setFlushEachReport(bool on);
// For tests: true when another thread could take the report lock now.
bool lockIsFreeForTest();
// For tests: close the files and forget all state, as before the first start.
void resetForTest();

}  // namespace MVReport
