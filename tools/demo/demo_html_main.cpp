// demo-html [OUT_DIR]: draw the text boxes on the forged HTML pages headless and write html.png
// into OUT_DIR (the current folder by default).
#include <cstdio>
#include <string>

#include "demo/demo_html.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: demo-html [OUT_DIR]\n");
        return 2;
    }
    const std::string out = argc == 2 ? argv[1] : ".";
    std::string error;
    if (!demo::WriteDemoHtml(out, &error)) {
        std::fprintf(stderr, "demo-html: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo-html: wrote %s/html.png\n", out.c_str());
    return 0;
}
