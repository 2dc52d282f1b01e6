// The main window's part of start-up: the routing of its messages into the game (the one sink,
// which also starts the cursor timer on the window's creation when MouseThread is on), the window
// itself, and the system cursor hidden over it.
#pragma once

// Install the program's sink; the window's messages reach src/input from now on.
void InstallWindowRouting();
// Install the sink, create the window and hide the system cursor (the software cursor is drawn).
// False when the window cannot be made.
bool OpenMainWindow();
