// The allocator's new-handler: leave full screen so the box can be seen, say "Out of memory" and
// end with code 1. Everything it needs is prepared when it is installed; at the time it runs
// nothing may be allocated and no shutdown handler may run (see MVReport::fatalAtOnce).
#pragma once

namespace CApp {
// Prepare the text and a reserve of memory, then install OutOfMemoryHandler as the new-handler.
void InstallOutOfMemoryHandler();
[[noreturn]] void OutOfMemoryHandler();
}  // namespace CApp
