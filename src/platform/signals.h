// SIGINT and SIGTERM ask the program to close its main window, as a close from the desktop does.
#pragma once

namespace platform {
void InstallQuitSignalHandlers();
// True once a quit signal arrived (async-signal-safe flag); the event pump turns it into a close.
bool QuitSignalled();
void ClearQuitSignalForTest();
}  // namespace platform
