// A fatal report ends one input, not the whole run: the handler throws and the target catches.
// The run's log is not looked at, so its lines need not reach the file one by one.
#pragma once
#include "core/app/mv_report.h"

namespace fuzzing {
struct FatalReport {};
[[noreturn]] inline void ThrowFatal(const char*) { throw FatalReport{}; }
inline void InstallThrowingFatalHandler() {
    static bool installed = (MVReport::setFatalHandler(&ThrowFatal), MVReport::setFlushEachReport(false), true);
    (void)installed;
}
}  // namespace fuzzing
