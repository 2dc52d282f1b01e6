// A fatal report ends one input, not the whole run: the handler throws and the target catches.
#pragma once
#include "core/app/mv_report.h"

namespace fuzzing {
struct FatalReport {};
[[noreturn]] inline void ThrowFatal(const char*) { throw FatalReport{}; }
inline void InstallThrowingFatalHandler() {
    static bool installed = (MVReport::setFatalHandler(&ThrowFatal), true);
    (void)installed;
}
}  // namespace fuzzing
