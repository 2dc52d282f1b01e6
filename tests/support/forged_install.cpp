#include "support/forged_install.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "forge/data_files.h"

namespace fs = std::filesystem;

namespace mvtest {

ForgedInstall::ForgedInstall(const forge::Options& options, Contents contents) : options_(options) {
    dir_ = fs::absolute(MakeTempDir("install")).lexically_normal().string();
    std::string error;
    bool written = false;
    if (contents == Contents::Everything) {
        written = forge::WriteInstall(dir_, options_, &error);
    } else {
        std::string cdPath = options_.cdLayout ? dir_ + "/cd/" : "";
        written = forge::WriteText(registry(), forge::RegistryText(dir_ + "/moravel", cdPath), &error);
        std::error_code ec;
        if (written && options_.cdLayout && !fs::create_directories(cd(), ec)) {
            written = false;
            error = "cannot create " + cd();
        }
    }
    if (!written) {
        error_ = "forging an install in " + dir_ + ": " + (error.empty() ? "failed" : error);
        ADD_FAILURE() << error_;
    }
    env_.Set("MORAVEL_REGISTRY", registry());
}

std::string ForgedInstall::where(const std::string& name) const {
    return (options_.cdLayout && forge::IsCdOnlyFile(name) ? cd() : dir_) + "/" + name;
}

}  // namespace mvtest
