#include "app/win_main.h"

#include "core/mv_report.h"

int WinMain(int, char**) {
    MVReport::start();
    MVReport::outputText("reached winmain!\n");
    return 0;
}
