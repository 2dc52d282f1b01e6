// mv_forge_installs ROOT: forges the installs that the tests share read-only, one folder per
// layout below ROOT, each with its manifest beside it. Run by the build before any test links.
#include <cstdio>
#include <filesystem>
#include <string>

#include "forge/forge.h"
#include "support/shared_install.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mv_forge_installs ROOT\n");
        return 2;
    }
    const std::string root = fs::absolute(argv[1]).lexically_normal().string();
    for (const bool cdLayout : {false, true}) {
        const std::string layout = cdLayout ? mvtest::kSharedInstallCd : mvtest::kSharedInstallPlain;
        const std::string dir = root + "/" + layout;
        const std::string manifest = mvtest::ManifestPath(root, layout);
        std::error_code ec;
        fs::remove(manifest, ec);  // no manifest while the folder is half written
        fs::remove_all(dir, ec);
        forge::Options options;
        options.cdLayout = cdLayout;
        std::string error;
        if (!forge::WriteInstall(dir, options, &error)) {
            std::fprintf(stderr, "mv_forge_installs: %s: %s\n", dir.c_str(), error.c_str());
            return 1;
        }
        if (!forge::WriteText(manifest, mvtest::InstallManifest(dir), &error)) {
            std::fprintf(stderr, "mv_forge_installs: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
