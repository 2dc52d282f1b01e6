// Helpers every test may use: a temporary work folder per process, fatal reports as exceptions,
// and a scoped installer for every injected thing, so that a failed assertion (which leaves the
// test early) cannot leave a fake installed for the tests after it.
//
// The helpers come in libraries by layer, as the code under test does: mv_testsupport_platform
// (work folder, files, the installers below; every test), mv_testsupport_core (fatal reports,
// the report log, the forged install of forged_install.h; tests of core and above).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/system_info.h"

namespace mvtest {

// ---- mv_testsupport_platform -------------------------------------------------------------------

// The process's work folder; also points MORAVEL_RUNTIME_DIR and MORAVEL_REGISTRY into it, picks
// the dummy SDL drivers and names the checkout in MV_SOURCE_DIR (each unless already set, but the
// two MORAVEL_ ones always).
void EnterTempWorkFolder();
void LeaveTempWorkFolder();
const std::string& WorkFolder();
// A fresh empty folder under the work folder.
std::string MakeTempDir(const std::string& stem);
std::string ReadFile(const std::string& path);
// Write (replace) a whole file; false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text);

// The clock in force for the scope; time moves only when the test says so.
class ScopedSteppedClock {
  public:
    ScopedSteppedClock() { platform::SetClock(&clock); }
    ~ScopedSteppedClock() { platform::SetClock(nullptr); }
    ScopedSteppedClock(const ScopedSteppedClock&) = delete;
    ScopedSteppedClock& operator=(const ScopedSteppedClock&) = delete;
    platform::SteppedClock clock;
};

// The random source for the scope: hands out the given values in turn (again from the first after
// the last) and records the seeds it is given.
class ScopedRandom : public platform::Random {
  public:
    explicit ScopedRandom(std::vector<uint32_t> values = {0});
    ~ScopedRandom() override;
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;
    uint32_t Next() override;
    void Seed(uint32_t seed) override { seeds.push_back(seed); }
    // The next value handed out is the first again.
    void Reset() { next_ = 0; }

    std::vector<uint32_t> values;
    std::vector<uint32_t> seeds;

  private:
    size_t next_ = 0;
};

// What the system-information reader reports for the scope; change `info` at will.
class ScopedSystemInfo : public platform::SystemInfoSource {
  public:
    explicit ScopedSystemInfo(const platform::SystemInfo& info = {});
    ~ScopedSystemInfo() override;
    ScopedSystemInfo(const ScopedSystemInfo&) = delete;
    ScopedSystemInfo& operator=(const ScopedSystemInfo&) = delete;
    platform::SystemInfo Read() override { return info; }

    platform::SystemInfo info;
};

// Every message box of the scope, as "caption: text", instead of a box on the screen.
class ScopedMessageBoxRecorder {
  public:
    ScopedMessageBoxRecorder();
    ~ScopedMessageBoxRecorder();
    ScopedMessageBoxRecorder(const ScopedMessageBoxRecorder&) = delete;
    ScopedMessageBoxRecorder& operator=(const ScopedMessageBoxRecorder&) = delete;

    std::vector<std::string> boxes;
};

// Environment variables for the scope: each variable it sets (a null value unsets) gets back the
// value it had before, at the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const std::string& name, const char* value);
    void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }

  private:
    std::map<std::string, std::optional<std::string>> before_;
};

// ---- mv_testsupport_core -----------------------------------------------------------------------

// What a fatal report throws in a test (the handler is installed for the whole test process).
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void InstallThrowingFatalHandler();

// The text of the fatal report that f ends in ("" when it ends normally).
std::string FatalTextOf(const std::function<void()>& f);
// The report log's full name (the facility is started on first use; tests may change folders).
const std::string& LogPath();
// What the report log gained while f ran.
std::string LogDuring(const std::function<void()>& f);

}  // namespace mvtest
