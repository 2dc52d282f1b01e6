// demo-controls [OUT_DIR]: draw the control gallery headless on a forged install and write one PNG
// per page (buttons.png, lists.png, fields.png) into OUT_DIR (the current folder by default).
#include <cstdio>
#include <string>

#include "demo/demo_controls.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: demo-controls [OUT_DIR]\n");
        return 2;
    }
    const std::string out = argc == 2 ? argv[1] : ".";
    std::string error;
    if (!demo::WriteDemoControls(out, &error)) {
        std::fprintf(stderr, "demo-controls: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo-controls: wrote the gallery into %s\n", out.c_str());
    return 0;
}
