// The seams through which lower modules reach the login flow: the choice list's login form (the
// three sorts, the choice, the "Connecting... " box, the way back), the connection's loss (the
// "Connection lost" box and the rebuild's reconnect) and the waiting gump's button. Installed
// once at start-up.
#pragma once

namespace Login {
void InstallLoginHooks();
}  // namespace Login
