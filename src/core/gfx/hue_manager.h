// The hue table and hueing of art.
#pragma once

namespace HueManager {
void startup();
}  // namespace HueManager
