// The program's entry: starts every manager in the fixed order with the exit list, refuses a
// second copy, runs the main loop and shuts down in reverse order.
#pragma once

int WinMain(int argc, char** argv);
