/*
 * Writes out stdio's buffers before ending, because _exit would drop them.
 */
#include "platform/process_exit.h"

#include <unistd.h>
#include <cstdio>

namespace platform {
void ExitProcessNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}
}  // namespace platform
