// The process exit list: handlers run in reverse order of registration on a normal exit.
// Ending the process "at once" (ExitImmediately) skips it. Nothing relies on atexit order.
#pragma once

namespace ExitList {
using Handler = void (*)();
void Register(Handler h, const char* name);
// Run every registered handler once, newest first; later calls run only what was added since.
void Run();
// A normal exit: run the list, then end the process with the code.
[[noreturn]] void Exit(int code);
// End the process at once without running the list.
[[noreturn]] void ExitImmediately(int code);
// For tests: forget every handler without running it.
void Clear();
int Count();
}  // namespace ExitList
