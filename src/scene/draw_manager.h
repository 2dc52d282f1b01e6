// The draw manager: the 64 x 64 cell draw lists of the scene around the view centre.
#pragma once

namespace DrawManager {
void startup();
}  // namespace DrawManager
