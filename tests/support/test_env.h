// Helpers every test may use: a temporary work folder per process, fatal reports as exceptions,
// and a stepped clock installed for the scope of a test.
#pragma once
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

class ScopedSteppedClock {
public:
    ScopedSteppedClock() { platform::SetClock(&clock); }
    ~ScopedSteppedClock() { platform::SetClock(nullptr); }
    platform::SteppedClock clock;
};

}  // namespace mvtest
