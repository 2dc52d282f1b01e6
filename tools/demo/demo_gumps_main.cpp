// demo-gumps [OUT.png]: draw framed and tiled windows and a tooltip over a forged background,
// headless, and write the presented picture as a PNG (demo-gumps.png in the current folder by
// default).
#include <cstdio>
#include <string>

#include "demo/demo_gumps.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: demo-gumps [OUT.png]\n");
        return 2;
    }
    const std::string out = argc == 2 ? argv[1] : "demo-gumps.png";
    std::string error;
    if (!demo::WriteDemoGumps(out, &error)) {
        std::fprintf(stderr, "demo-gumps: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo-gumps: wrote %s\n", out.c_str());
    return 0;
}
