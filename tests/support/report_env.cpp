// The helpers over the report facility (core): fatal reports as exceptions and the report log.
#include <filesystem>

#include "core/app/mv_report.h"
#include "core/app/report_bounds.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace mvtest {
namespace {
[[noreturn]] void ThrowFatal(const char* text) { throw FatalError(text ? text : ""); }
}  // namespace

void InstallThrowingFatalHandler() { MVReport::setFatalHandler(&ThrowFatal); }

std::string FatalTextOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "";
}

const std::string& LogPath() {
    static const std::string path = [] {
        MVReport::start();
        return fs::absolute(MVReport::logFileName()).string();
    }();
    return path;
}

std::string LogDuring(const std::function<void()>& f) {
    // Each call sees every line, however often its kind was logged by the tests before.
    MVReport::forgetRepeatsForTest();
    size_t before = ReadFile(LogPath()).size();
    f();
    const std::string after = ReadFile(LogPath());
    return after.size() >= before ? after.substr(before) : after;  // a smaller file was rolled over
}

}  // namespace mvtest
