// The data forge: writes a small synthetic install folder in the real file formats, for the
// demo run and for test fixtures. Each data format has its writer beside it in this folder; the
// install writer calls them all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct Options {
    // Put some data files only in a separate CD folder ("<out>/cd/client/"), registered as
    // "InstCDPath" = "cd/" (relative to the registry file, as "ExePath" = "moravel" is).
    bool cdLayout = false;
    // Extra "key=value" lines appended to mv.cfg (tests override settings this way).
    std::vector<std::string> extraConfig;
    // Records that a loader must skip with a warning (a region of index 9000), for the tests of
    // those loaders. Never in the demo install: its start would warn every time.
    bool hostileRecords = false;
    // The intro movie ("music/intro.wve" and its "intro" subtitles) with ShowIntroAnim on.
    bool movies = false;
    // Pictures of the same shapes (every transparent pixel stays so) in one colour a row: the
    // gump art and the tutorial pages. A screen then draws a run a row where the patterned
    // pieces cost a run a pixel; the fuzz targets of the screens look at no pixel, and most of
    // their time went into drawing the patterns.
    bool plainPictures = false;
};

// Write the whole install into dir (created if missing). The registry stand-in goes to
// "<dir>/registry.txt"; point MORAVEL_REGISTRY at it.
bool WriteInstall(const std::string& dir, const Options& options, std::string* error);

// Small file helpers shared by the writers.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
bool WriteText(const std::string& path, const std::string& text, std::string* error);
std::string Join(const std::string& dir, const std::string& name);

// The settings the demo install starts with: intro, messenger, translation server, sound,
// music and the cursor thread off.
std::string DefaultConfigText();
std::string RegistryText(const std::string& exePath, const std::string& cdPath);

}  // namespace forge
