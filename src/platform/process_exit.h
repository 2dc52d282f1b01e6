// Ending the process. The explicit exit list lives above this layer; this only ends the process.
#pragma once

namespace platform {
// End at once: no exit handlers, no static destructors, buffered logs flushed by the caller.
[[noreturn]] void ExitProcessNow(int code);
}  // namespace platform
