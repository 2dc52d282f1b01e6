/*
 * Writes a complete install folder by running the writers of the single formats one after another.
 * WriteInstall first makes the folder, the settings, the login file and the registry text, then
 * calls the data writers in a fixed order, since some of them add to files made by earlier ones.
 * The first failure ends the run with false and leaves what was written so far on disk. The file
 * helpers above it are shared with the other writers, and they report through the same optional
 * error string.
 */
#include "forge/audio_files.h"
#include "forge/movie_files.h"
#include "forge/forge.h"

#include <cstdio>
#include <filesystem>

#include "core/files/file_manager.h"
#include "forge/options_files.h"
#include "forge/anim_files.h"
#include "forge/art_files.h"
#include "forge/appearance_files.h"
#include "forge/char_data_files.h"
#include "forge/chat_art_files.h"
#include "forge/html_page_files.h"
#include "forge/messenger_art_files.h"
#include "forge/messenger_files.h"
#include "forge/control_files.h"
#include "forge/data_files.h"
#include "forge/effect_files.h"
#include "forge/font_files.h"
#include "forge/gump_files.h"
#include "forge/hue_files.h"
#include "forge/item_files.h"
#include "forge/key_files.h"
#include "forge/language_files.h"
#include "forge/chat_files.h"
#include "forge/city_files.h"
#include "forge/login_files.h"
#include "forge/macro_files.h"
#include "forge/profession_files.h"
#include "forge/scene_land_files.h"
#include "forge/shard_files.h"
#include "forge/commerce_book_files.h"
#include "forge/skill_window_files.h"
#include "forge/commerce_files.h"
#include "forge/dialog_art_files.h"
#include "forge/spell_files.h"
#include "forge/speech_files.h"
#include "forge/table_files.h"
#include "forge/unifont_files.h"
#include "forge/window_files.h"
#include "forge/world_files.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace forge {

// Follows the path library's rule for "/": a separator is put in only where needed, and an
// absolute name replaces dir altogether.
std::string Join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

// Replaces the whole file, since "wb" empties an existing one. The error string is set only on
// failure and may be null.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error) {
    std::error_code ec;
    // The result in ec is not looked at: if the folder could not be made, the fopen below fails
    // and reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    // Size 0 skips fwrite, so an empty vector, whose data() may be null, still gives an empty
    // file.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose stands left of the && so that the file is closed even after a failed write. Its
    // result counts too, because buffered bytes may reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok && error) *error = "short write to " + path;
    return ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteFile(path, bytes.data(), bytes.size(), error);
}

// The bytes go out as they are, without a terminating zero and without any change of line ends.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
    return WriteFile(path, text.data(), text.size(), error);
}

// The last line ends in a newline as well, which lets WriteInstall append further settings
// directly.
std::string DefaultConfigText() {
    return "ShowIntroAnim=off\n"
           "ClientFirstLaunch=no\n"
           "EnableMessenger=off\n"
           "TranslationServer=off\n"
           "Sound=off\n"
           "Music=off\n"
           "MouseThread=off\n"
           "FullScreen=off\n";
}

// The section name comes from FileManager's own key, so writer and reader cannot drift apart. An
// empty cdPath leaves the InstCDPath entry out instead of writing it empty.
std::string RegistryText(const std::string& exePath, const std::string& cdPath) {
    std::string t = std::string("[") + FileManager::kRegistryKey + "]\n";
    t += platform::registry::FormatString("ExePath", exePath);
    if (!cdPath.empty()) t += platform::registry::FormatString("InstCDPath", cdPath);
    return t;
}

bool WriteInstall(const std::string& dir, const Options& options, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir;
        return false;
    }
    // The writers get an absolute path, so a relative dir such as "out/" is resolved once. The
    // trailing slash it leaves is dropped, because the CD folder is built below as abs +
    // "/cd/client".
    std::string abs = fs::absolute(dir).lexically_normal().string();
    if (!abs.empty() && abs.back() == '/') abs.pop_back();
    // Must be a named object: it then lives until the function returns, across all the writers
    // below. An unnamed temporary would be gone at the end of this line.
    const PlainPictures plain(options.plainPictures);

    std::string cfg = DefaultConfigText();
    cfg += std::string("AcctID=") + kDemoAccount + "\n";  // the test shard's demo account
    // Added lines follow the defaults, so with movies the file holds ShowIntroAnim=off and,
    // further down, ShowIntroAnim=on. The extra lines come last so that a caller can override
    // either.
    if (options.movies) cfg += "ShowIntroAnim=on\n";
    for (const std::string& line : options.extraConfig) cfg += line + "\n";
    if (!WriteText(Join(abs, "mv.cfg"), cfg, error)) return false;
    if (!WriteText(Join(abs, "login.cfg"), "LoginServer=127.0.0.1,7775\n", error)) return false;
    // Relative to the registry file's folder: a copy of the folder reads its own files.
    if (!WriteText(Join(abs, "registry.txt"), RegistryText("moravel", options.cdLayout ? "cd/" : ""), error))
        return false;

    // Data writers of each format are called from here as they arrive.
    if (!WriteDataFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    // The second argument follows one pattern in all these calls: the CD client folder with
    // cdLayout, otherwise an empty string, which stands for no CD folder.
    if (!WriteAnimFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteLanguageFiles(abs, error)) return false;
    if (!WriteChatFiles(abs, error)) return false;
    if (!WriteHueFile(abs, error)) return false;
    if (!WriteFontFile(abs, error)) return false;
    if (!WriteUnifontFiles(abs, error)) return false;
    // Off by default, so a plain Options gives a world whose loaders have no bad region to skip.
    if (!WriteWorldFiles(abs, options.hostileRecords, error)) return false;
    if (!WriteKeyFile(abs, error)) return false;
    if (!WriteKeyNames(abs, error)) return false;
    if (!WriteTableFiles(abs, error)) return false;
    if (!WriteGumpFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteTooltipSections(abs, error)) return false;
    if (!WriteControlArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteChatArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteHtmlPages(abs, error)) return false;
    if (!WriteMessengerArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!AppendMessengerMacros(abs, error)) return false;
    if (!WriteSpellFiles(abs, error)) return false;
    if (!WriteCharData(Join(abs, "chardata.mul"), CharDataFile{{90, 33, 690, 690, 1153}, {549, 34, 549, 549, 40}},
                       error))
        return false;
    if (!WriteLoginArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteCityFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteAppearanceArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    // Appends to the art and gump files, so it has to stay below the writers that create them; the
    // same holds for WriteDialogArts on the next line.
    if (!WriteEffectArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteDialogArts(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteSceneLandFiles(abs, error)) return false;
    if (!WriteItemFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteAudioFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    // Without the movies option the writer is not called at all, and that does not count as a
    // failure.
    if (options.movies && !WriteMovieFiles(abs, error)) return false;
    if (!WriteCommerceFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteShardFiles(abs, error)) return false;
    if (!WriteSpeechFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteProfessionFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteSkillGroupsFile(Join(abs, "skillgrp.mul"), DemoSkillGroups(), error)) return false;
    if (!WriteMessengerStore(abs, error)) return false;
    if (!WriteOptionsFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    if (!WriteCommerceBookFiles(abs, options.cdLayout ? abs + "/cd/client" : "", error)) return false;
    // Reached only when each step above has succeeded.
    return true;
}

}  // namespace forge
