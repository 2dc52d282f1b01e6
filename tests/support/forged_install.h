// A forged install folder for the scope of a test, with MORAVEL_REGISTRY pointing at a registry
// of its own until the scope ends. The build forges the install once (shared_install.h); a
// read-only one (the default) is that folder, shared by every test, and a writable one is a copy of
// it in a temporary folder of the test's own. Tests of core and above (mv_testsupport_core).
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
    enum class Access {
        // The shared folder of the options' layout. The test fails when the folder is not as the
        // build forged it, at the start or at the end of the scope: a test that writes into its
        // install, or runs code that does (patches, the data cache, saved desktops), asks for
        // Writable. The registry is the test's own all the same.
        ReadOnly,
        // A folder of the test's own, which it may change. Always so for RegistryOnly and for
        // options with extra configuration lines.
        Writable,
    };
    explicit ForgedInstall(const forge::Options& options = {}, Contents contents = Contents::Everything,
                           Access access = Access::ReadOnly);
    // The whole install with the given access.
    explicit ForgedInstall(Access access, const forge::Options& options = {})
        : ForgedInstall(options, Contents::Everything, access) {}
    ~ForgedInstall();
    ForgedInstall(const ForgedInstall&) = delete;
    ForgedInstall& operator=(const ForgedInstall&) = delete;

    // False (with a failure already added to the test) when the install could not be written, or
    // the shared one is missing or changed.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // True for the shared folder (Access::ReadOnly).
    bool shared() const { return !manifest_.empty(); }

    // The install folder, absolute, without a trailing "/".
    const std::string& dir() const { return dir_; }
    // The CD layout's client folder ("<dir>/cd/client").
    std::string cd() const { return dir_ + "/cd/client"; }
    // Where the forge put a data file in this layout.
    std::string where(const std::string& name) const;
    // The registry in force (in the install folder, or beside the shared one's in a folder of the test's own).
    const std::string& registry() const { return registry_; }

  private:
    void Fail(const std::string& error);

    forge::Options options_;
    std::string dir_;
    std::string registry_;
    std::string manifest_;  // the shared folder's manifest; empty for a folder of the test's own
    std::string error_;
    ScopedEnv env_;
};

}  // namespace mvtest
