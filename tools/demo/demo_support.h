// Small helpers the demo pictures share: a scoped environment variable and a fresh folder to
// forge an install into.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace demo {

// An environment variable set for a scope, then given back its earlier value.
class ScopedEnvVar {
  public:
    ScopedEnvVar(const char* name, const std::string& value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A new, empty folder under the system's temporary folder, named prefix + a random number;
// empty when none could be made.
std::string FreshTempFolder(const std::string& prefix);

// Forges an install into a fresh folder named from prefix, runs body with the registry stand-in
// pointing into it, and removes the folder; false (with error) when any step fails.
bool InForgedInstall(const std::string& prefix, std::string* error, const std::function<bool()>& body);

// An install forged into a fresh folder named from prefix, with the registry stand-in pointing
// into it, for the life of the object (the benchmarks keep one for the run); the folder is removed
// at the end. ready() is false when the folder or the forge failed.
class ForgedFolder {
  public:
    explicit ForgedFolder(const std::string& prefix);
    ~ForgedFolder();
    ForgedFolder(const ForgedFolder&) = delete;
    ForgedFolder& operator=(const ForgedFolder&) = delete;
    bool ready() const { return ready_; }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    bool ready_ = false;
    std::optional<ScopedEnvVar> registry_;
};

}  // namespace demo
