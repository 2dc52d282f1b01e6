// SIGINT, SIGTERM and SIGHUP ask the program to close its main window, as a close from the
// desktop does. A second one after that (the loop blocked in a modal box, a shutdown that hangs,
// or a user who means it) ends the process at once with exit code 1, after a line on stderr and
// in the log file named by SetQuitSignalLog.
#pragma once
#include <string>

namespace platform {
void InstallQuitSignalHandlers();
// True once a quit signal arrived (async-signal-safe flag); the event pump turns it into a close.
bool QuitSignalled();
void ClearQuitSignalForTest();
// The file that the at-once ending appends its line to (opened now, so the handler only writes).
void SetQuitSignalLog(const std::string& path);
}  // namespace platform
