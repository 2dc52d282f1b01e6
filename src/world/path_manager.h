// Path finding: click-to-walk and the server's path requests.
#pragma once

namespace PathManager {
void startup();
void shutdown();
}  // namespace PathManager

// The next step along a walking path, once per game tick.
void StepAlongPath();
