// demo-frame [OUT.png]: draw the demo frame on a forged install and write it as a PNG
// (demo-frame.png in the current folder by default).
#include <cstdio>
#include <string>

#include "demo/demo_frame.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: demo-frame [OUT.png]\n");
        return 2;
    }
    const std::string out = argc == 2 ? argv[1] : "demo-frame.png";
    std::string error;
    if (!demo::WriteDemoFrame(out, &error)) {
        std::fprintf(stderr, "demo-frame: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo-frame: wrote %s\n", out.c_str());
    return 0;
}
