// The client program: hand the command line to the program's entry, then run the exit list.
#include "app/win_main.h"
#include "core/app/exit_list.h"

int main(int argc, char** argv) { ExitList::Exit(WinMain(argc, argv)); }
