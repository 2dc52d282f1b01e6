// The process exit list: handlers run in reverse order of registration on a normal exit.
// Ending the process "at once" (ExitImmediately) skips it. Nothing relies on atexit order.
// The report facility logs through this list's sink rather than being called from here, so the
// two modules do not include each other.
#pragma once

namespace ExitList {
using Handler = void (*)();
// The name is what the list logs when it runs the handler (kept as given: a literal).
void Register(Handler h, const char* name);
// Run every registered handler once, newest first; later calls run only what was added since.
void Run();
// A normal exit: run the list, then end the process with the code.
[[noreturn]] void Exit(int code);
// End the process at once without running the list.
[[noreturn]] void ExitImmediately(int code);
// Told the name of each handler just before it runs (the report facility installs it).
using LogSink = void (*)(const char* handlerName);
void SetLogSink(LogSink sink);
// For tests: forget every handler without running it.
void Clear();
int Count();
}  // namespace ExitList
