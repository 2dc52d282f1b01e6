// The client program: hand the command line to the program's entry.
#include "app/win_main.h"

int main(int argc, char** argv) { return WinMain(argc, argv); }
