#include "platform/process_exit.h"

#include <cstdio>
#include <unistd.h>

namespace platform {
void ExitProcessNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}
}  // namespace platform
