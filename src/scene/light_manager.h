// Lighting of the view: the global and personal light and the light sources.
#pragma once

namespace thelightthingie {
void startup();
void shutdown();
}  // namespace thelightthingie
