/*
 * Chooses the folder that a test's install lives in and points MORAVEL_REGISTRY at a registry for
 * it. The constructor takes the first case that fits: registry only, hostile records, shared
 * folder without a manifest, shared folder changed, shared folder used read-only, or a copy of it.
 * A read-only install is compared with its manifest before use and again in the destructor.
 * Failures go through Fail, which makes ok() false and fails the test without stopping it.
 */
#include "support/forged_install.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "forge/data_files.h"
#include "support/shared_install.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace mvtest {

ForgedInstall::ForgedInstall(const forge::Options& options, Contents contents, Access access) : options_(options) {
    // Needed even when the shared folder is used, since the test's own registry is written here.
    const std::string own = fs::absolute(MakeTempDir("install")).lexically_normal().string();
    const std::string layout = options_.cdLayout ? kSharedInstallCd : kSharedInstallPlain;
    const std::string shared = std::string(SharedInstallsDir()) + "/" + layout;
    std::string error;
    if (contents == Contents::RegistryOnly) {
        dir_ = own;
        registry_ = dir_ + "/registry.txt";
        const std::string cdPath = options_.cdLayout ? dir_ + "/cd/" : "";
        std::error_code ec;
        if (!forge::WriteText(registry_, forge::RegistryText(dir_ + "/moravel", cdPath), &error))
            Fail("forging a registry in " + dir_ + ": " + error);
        else if (options_.cdLayout && !fs::create_directories(cd(), ec))
            Fail("cannot create " + cd());
    } else if (options_.hostileRecords) {
        // The shared installs hold no hostile record: this one is forged afresh.
        dir_ = own;
        registry_ = dir_ + "/registry.txt";
        if (!forge::WriteInstall(dir_, options_, &error)) Fail("forging an install in " + dir_ + ": " + error);
    } else if (const std::string forged = ReadFile(ManifestPath(SharedInstallsDir(), layout)); forged.empty()) {
        // manifest_ stays empty in this case and the next, so shared() is false and the destructor
        // does not report the same folder twice.
        dir_ = shared;
        registry_ = dir_ + "/registry.txt";
        Fail("no shared forged install at " + shared + ": build the target mv_shared_installs");
    } else if (const std::string change = ManifestDifference(forged, InstallManifest(shared)); !change.empty()) {
        dir_ = shared;
        registry_ = dir_ + "/registry.txt";
        Fail("the shared forged install at " + shared + " is not as the build forged it (" + change +
             "): a test wrote into it (its own failure says which); build mv_shared_installs again");
    } else if (access == Access::ReadOnly && options_.extraConfig.empty()) {
        dir_ = shared;
        // This is the only case that sets manifest_: it makes shared() true and is the text that
        // the destructor compares the folder with.
        manifest_ = forged;
        registry_ = own + "/registry.txt";
        // The test's own registry names the shared folder: relative paths would be taken from its own.
        const std::string cdPath = options_.cdLayout ? shared + "/cd/" : "";
        if (!forge::WriteText(registry_, forge::RegistryText(shared + "/moravel", cdPath), &error)) Fail(error);
    } else {
        // A copy is the same as forging afresh, but for the extra configuration lines at the end
        // of mv.cfg.
        dir_ = own + "/copy";
        registry_ = dir_ + "/registry.txt";
        // Its registry, copied, names the copy: the forge writes its paths relative to the registry.
        std::string cfg = ReadFile(shared + "/mv.cfg");
        for (const std::string& line : options_.extraConfig) cfg += line + "\n";
        // The order matters: mv.cfg is written over the copied one, and only if the copy
        // succeeded.
        if (!CopyInstall(shared, dir_, &error) || !forge::WriteText(dir_ + "/mv.cfg", cfg, &error))
            Fail("copying the shared forged install " + shared + ": " + error);
    }
    // Set after a failure too, so that code run later in the test looks at this object's registry
    // path and not at an earlier one.
    env_.Set("MORAVEL_REGISTRY", registry_);
}

ForgedInstall::~ForgedInstall() {
    // A read-only install whose registry could not be written has a manifest but is not ok, so it
    // is skipped as well.
    if (!shared() || !ok()) return;
    if (const std::string change = ManifestDifference(manifest_, InstallManifest(dir_)); !change.empty())
        ADD_FAILURE() << "this test wrote into the shared forged install at " << dir_ << " (" << change
                      << "): give it a writable ForgedInstall; build mv_shared_installs again";
}

void ForgedInstall::Fail(const std::string& error) {
    error_ = error;
    ADD_FAILURE() << error_;
}

// The parentheses pick the folder before the name is added: a CD-only file in the CD layout is at
// dir_/cd/client/name, anything else at dir_/name.
std::string ForgedInstall::where(const std::string& name) const {
    return (options_.cdLayout && forge::IsCdOnlyFile(name) ? cd() : dir_) + "/" + name;
}

}  // namespace mvtest
