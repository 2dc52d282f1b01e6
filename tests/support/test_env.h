// Helpers every test may use: a temporary work folder per process, fatal reports as exceptions,
// and a stepped clock installed for the scope of a test.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/clock.h"

namespace mvtest {

struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void EnterTempWorkFolder();
void LeaveTempWorkFolder();
const std::string& WorkFolder();
// A fresh empty folder under the work folder.
std::string MakeTempDir(const std::string& stem);
void InstallThrowingFatalHandler();
std::string ReadFile(const std::string& path);

// The text of the fatal report that f ends in ("" when it ends normally).
std::string FatalTextOf(const std::function<void()>& f);
// The report log's full name (the facility is started on first use; tests may change folders).
const std::string& LogPath();
// What the report log gained while f ran.
std::string LogDuring(const std::function<void()>& f);

class ScopedSteppedClock {
  public:
    ScopedSteppedClock() { platform::SetClock(&clock); }
    ~ScopedSteppedClock() { platform::SetClock(nullptr); }
    platform::SteppedClock clock;
};

}  // namespace mvtest
