// forge --out DIR [--desktop skills|fighting|spells|web] [--settings] [--messenger PROGRAM [--messenger-port PORT]]
// [--audio [--soundfont SF2]] [--menu-on-death] [--intro-avi] [--movies] [--plain-pictures]: write a small synthetic install folder in the real
// file formats; with --desktop skills the demo character's saved desktop opens the skills and
// fighting style windows, with --desktop fighting the fighting style window alone, with
// --desktop spells the icons of two spells, with --desktop web
// the messenger's web page window; with --settings the
// settings demo's fixture is added; with --messenger its mv.cfg turns the messenger on and points it at PROGRAM (the stand-in messenger) on PORT (5300);
// with --audio sound and music are on, with the soundfont SF2 (the system's default one without
// --soundfont); with --menu-on-death its mv.cfg says AssumePlayAsGhost=off (a death ends in the
// death menu); with --intro-avi the intro's fall-back movie is written and ShowIntroAnim is on;
// with --movies the intro movie and its subtitles are written and ShowIntroAnim is on; with
// --plain-pictures the pictures are plain (forge::Options::plainPictures: the fuzz runs' install).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forge/audio_files.h"
#include "forge/options_files.h"
#include "forge/forge.h"
#include "forge/messenger_files.h"
#include "forge/movie_avi_files.h"
#include "forge/skill_window_files.h"
#include "forge/spell_files.h"

int main(int argc, char** argv) {
    std::string out, desktop, messenger, soundFont;
    bool audio = false;
    bool settings = false;
    bool menuOnDeath = false;
    bool introAvi = false;
    bool movies = false;
    bool plainPictures = false;
    long port = 5300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--desktop") == 0 && i + 1 < argc) desktop = argv[++i];
        else if (std::strcmp(argv[i], "--settings") == 0) settings = true;
        else if (std::strcmp(argv[i], "--messenger") == 0 && i + 1 < argc) messenger = argv[++i];
        else if (std::strcmp(argv[i], "--audio") == 0) audio = true;
        else if (std::strcmp(argv[i], "--soundfont") == 0 && i + 1 < argc) soundFont = argv[++i];
        else if (std::strcmp(argv[i], "--menu-on-death") == 0) menuOnDeath = true;
        else if (std::strcmp(argv[i], "--intro-avi") == 0) introAvi = true;
        else if (std::strcmp(argv[i], "--movies") == 0) movies = true;
        else if (std::strcmp(argv[i], "--plain-pictures") == 0) plainPictures = true;
        else if (std::strcmp(argv[i], "--messenger-port") == 0 && i + 1 < argc) port = std::strtol(argv[++i], nullptr, 10);
    }
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "forge: bad messenger port\n");
        return 2;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: forge --out DIR [--desktop skills|fighting|spells|web] [--settings] [--messenger PROGRAM [--messenger-port PORT]] [--audio [--soundfont SF2]] [--menu-on-death] [--intro-avi] [--movies] [--plain-pictures]\n");
        return 2;
    }
    std::string err;
    forge::Options options;
    if (!messenger.empty()) options.extraConfig = forge::MessengerConfigLines(messenger, static_cast<uint16_t>(port));
    if (audio)
        for (const std::string& line :
             forge::AudioConfigLines(soundFont.empty() ? "/usr/share/sounds/sf2/TimGM6mb.sf2" : soundFont))
            options.extraConfig.push_back(line);
    if (menuOnDeath) options.extraConfig.push_back("AssumePlayAsGhost=off");
    if (introAvi) options.extraConfig.push_back("ShowIntroAnim=on");
    options.movies = movies;
    options.plainPictures = plainPictures;
    if (!forge::WriteInstall(out, options, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // A saved desktop of the demo character: "skills" (the skills and fighting style windows),
    // "fighting" (the fighting style window alone).
    if (desktop == "skills" && !forge::WriteSkillsDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    if (desktop == "fighting" && !forge::WriteFightingDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // The settings demo's fixture: full filter lists, a filter password, kept lines, the Alt+O macro.
    if (settings && !forge::WriteSettingsFixture(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // "spells": the icons of two spells.
    if (desktop == "spells" && !forge::WriteSpellsDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // The intro's fall-back movie "music/intro.avi" (and ShowIntroAnim=on above).
    if (introAvi && !forge::WriteIntroAvi(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    // "web": the messenger's web page window open.
    if (desktop == "web" && !forge::WriteWebPageDesktop(out, &err)) {
        std::fprintf(stderr, "forge: %s\n", err.c_str());
        return 1;
    }
    std::printf("forge: wrote %s\n", out.c_str());
    return 0;
}
