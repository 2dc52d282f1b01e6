// A forged install folder for the scope of a test: the forge library writes it into a fresh
// temporary folder, and MORAVEL_REGISTRY points at its registry until the scope ends. Tests of
// core and above (mv_testsupport_core).
#pragma once
#include <string>

#include "forge/forge.h"
#include "support/test_env.h"

namespace mvtest {

class ForgedInstall {
  public:
    enum class Contents {
        Everything,  // every data, language and configuration file, as the demo run has them
        RegistryOnly,  // only the registry (and the CD folder in the CD layout): tests that put their own files
    };
    explicit ForgedInstall(const forge::Options& options = {}, Contents contents = Contents::Everything);
    ForgedInstall(const ForgedInstall&) = delete;
    ForgedInstall& operator=(const ForgedInstall&) = delete;

    // False (with a failure already added to the test) when the forge could not write it.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The install folder, absolute, without a trailing "/".
    const std::string& dir() const { return dir_; }
    // The CD layout's client folder ("<dir>/cd/client").
    std::string cd() const { return dir_ + "/cd/client"; }
    // Where the forge put a data file in this layout.
    std::string where(const std::string& name) const;
    std::string registry() const { return dir_ + "/registry.txt"; }

  private:
    forge::Options options_;
    std::string dir_;
    std::string error_;
    ScopedEnv env_;
};

}  // namespace mvtest
