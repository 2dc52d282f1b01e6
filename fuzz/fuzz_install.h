// The forged install a target runs over, written into root (a folder of the target's own), with
// plain pictures (forge::Options::plainPictures: the screens draw a run a row, not a pixel). When
// $MV_FUZZ_INSTALL names a forged install (scripts/test forges one for all the runs, with
// --plain-pictures), root is a copy of it: under the sanitizers a forge cost 2 to 4 s of a 15 s
// run, and in CI every target forged at once; a copy costs a tenth of a second. Else it is forged
// here. The copy is the same install (the forge writes the same bytes whatever the folder), and
// each target has its own, so that what one writes into its install no other run sees.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "forge/forge.h"

namespace fuzzing {
inline bool WriteInstall(const std::string& root) {
    namespace fs = std::filesystem;
    if (const char* made = std::getenv("MV_FUZZ_INSTALL"); made && *made) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(made) / "registry.txt", ec)) {
            fs::copy(made, root, fs::copy_options::recursive, ec);
            if (!ec) return true;
            fs::remove_all(root, ec);
        }
    }
    forge::Options plain;
    plain.plainPictures = true;
    return forge::WriteInstall(root, plain, nullptr);
}
}  // namespace fuzzing
