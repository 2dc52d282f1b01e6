// Run-length art skipping for the blitters.
#pragma once

namespace SkipDrawHandler {
void startup();
}  // namespace SkipDrawHandler
