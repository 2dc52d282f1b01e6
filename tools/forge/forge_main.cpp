// forge --out DIR [--desktop skills]: write a small synthetic install folder in the real file formats.
#include <cstdio>
#include <cstring>
#include <string>

#include "forge/forge.h"
#include "forge/skill_window_files.h"

int main(int argc, char** argv) {
    std::string out, desktop;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        if (std::strcmp(argv[i], "--desktop") == 0 && i + 1 < argc) desktop = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: forge --out DIR\n");
        return 2;
    }
    std::string err;
    if (!forge::WriteInstall(out, forge::Options{}, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // A saved desktop of the demo character: "skills" (the skills and fighting style windows).
    if (desktop == "skills" && !forge::WriteSkillsDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    std::printf("forge: wrote %s\n", out.c_str());
    return 0;
}
