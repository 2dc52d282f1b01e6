// forge --out DIR [--desktop skills|spells] [--messenger PROGRAM [--messenger-port PORT]]: write a small
// synthetic install folder in the real file formats; with --desktop skills the demo character's
// saved desktop opens the skills and fighting style windows; with --messenger its mv.cfg turns the
// messenger on and points it at PROGRAM (the stand-in messenger) on PORT (5300).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forge/forge.h"
#include "forge/messenger_files.h"
#include "forge/skill_window_files.h"
#include "forge/spell_files.h"

int main(int argc, char** argv) {
    std::string out, desktop, messenger;
    long port = 5300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--desktop") == 0 && i + 1 < argc) desktop = argv[++i];
        else if (std::strcmp(argv[i], "--messenger") == 0 && i + 1 < argc) messenger = argv[++i];
        else if (std::strcmp(argv[i], "--messenger-port") == 0 && i + 1 < argc) port = std::strtol(argv[++i], nullptr, 10);
    }
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "forge: bad messenger port\n");
        return 2;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: forge --out DIR [--desktop skills|spells] [--messenger PROGRAM [--messenger-port PORT]]\n");
        return 2;
    }
    std::string err;
    forge::Options options;
    if (!messenger.empty()) options.extraConfig = forge::MessengerConfigLines(messenger, static_cast<uint16_t>(port));
    if (!forge::WriteInstall(out, options, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // A saved desktop of the demo character: "skills" (the skills and fighting style windows).
    if (desktop == "skills" && !forge::WriteSkillsDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // "spells": the icons of two spells.
    if (desktop == "spells" && !forge::WriteSpellsDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    std::printf("forge: wrote %s\n", out.c_str());
    return 0;
}
