// The forged install a target runs over, written into root (a folder of the target's own), with
// plain pictures (forge::Options::plainPictures: the screens draw a run a row, not a pixel). When
// $MV_FUZZ_INSTALL names a forged install (scripts/test forges one for all the runs, with
// --plain-pictures), root is a copy of it: under the sanitizers a forge cost 2 to 4 s of a 15 s
// run, and in CI every target forged at once; a copy costs a tenth of a second. Else it is forged
// here. The copy is the same install (the forge writes the same bytes whatever the folder), and
// each target has its own, so that what one writes into its install no other run sees. The
// world's map and statics, which the client only maps for reading, are links to the shared ones:
// the map is 77 MB of mostly zeros, and its copy was most of a copy's time (all targets at once
// wrote it to the disk).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "forge/forge.h"

namespace fuzzing {
inline bool IsMappedOnly(std::string_view name) {
    return name == "map0.mul" || name == "staidx0.mul" || name == "statics0.mul";
}

inline bool WriteInstall(const std::string& root) {
    namespace fs = std::filesystem;
    if (const char* made = std::getenv("MV_FUZZ_INSTALL"); made && *made) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(made) / "registry.txt", ec) && fs::create_directories(root, ec)) {
            for (const fs::directory_entry& e : fs::directory_iterator(made, ec)) {
                const std::string name = e.path().filename().string();
                const fs::path to = fs::path(root) / name;
                if (IsMappedOnly(name))
                    fs::create_symlink(fs::absolute(e.path(), ec), to, ec);
                else
                    fs::copy(e.path(), to, fs::copy_options::recursive, ec);
                if (ec) break;
            }
            if (!ec) return true;
            fs::remove_all(root, ec);
        }
    }
    forge::Options plain;
    plain.plainPictures = true;
    return forge::WriteInstall(root, plain, nullptr);
}
}  // namespace fuzzing
