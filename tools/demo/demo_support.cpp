/*
 * Gives a demo a throwaway install on disk and points MORAVEL_REGISTRY at it. InForgedInstall does
 * so around one call of body, ForgedFolder for the life of an object. The environment belongs to
 * the whole process, so overlapping scopes must end in reverse order.
 */
#include "demo/demo_support.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "forge/forge.h"

namespace fs = std::filesystem;

namespace demo {

// Keeps the name pointer without copying the text, so the name must outlive the object. A variable
// that was unset leaves old_ empty, and the destructor then unsets it again.
ScopedEnvVar::ScopedEnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnvVar::~ScopedEnvVar() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

std::string FreshTempFolder(const std::string& prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path p = fs::temp_directory_path() / (prefix + std::to_string(rd()));
        std::error_code ec;
        // Returns false for a folder that already exists, so a clash draws another number.
        if (fs::create_directory(p, ec)) return p.string();
    }
    return {};
}

bool InForgedInstall(const std::string& prefix, std::string* error, const std::function<bool()>& body) {
    const std::string dir = FreshTempFolder(prefix);
    if (dir.empty()) {
        if (error) *error = "cannot make a temporary folder";
        return false;
    }
    bool ok = forge::WriteInstall(dir, forge::Options{}, error);
    if (ok) {
        ScopedEnvVar registry("MORAVEL_REGISTRY", dir + "/registry.txt");
        ok = body();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok;
}

ForgedFolder::ForgedFolder(const std::string& prefix) : dir_(FreshTempFolder(prefix)) {
    std::string error;
    ready_ = !dir_.empty() && forge::WriteInstall(dir_, forge::Options{}, &error);
    if (ready_) registry_.emplace("MORAVEL_REGISTRY", dir_ + "/registry.txt");
}

ForgedFolder::~ForgedFolder() {
    // Members die only after this body, so the variable is restored by hand before the folder
    // goes.
    registry_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace demo
