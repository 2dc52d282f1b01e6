// Rain and snow over the view.
#pragma once

namespace WeatherManager {
void startup();
void shutdown();
void Update();
}  // namespace WeatherManager
