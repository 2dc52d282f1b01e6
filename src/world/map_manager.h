// The map manager: map and statics around the view centre.
#pragma once

namespace MapManager {
void startup();
}  // namespace MapManager
